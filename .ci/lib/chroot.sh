# Sourced by the gates that build and test in a chroot of a Debian
# release, made from debootstrap's default mirror.

# Makes the chroot ROOT of the Debian release SUITE, with the packages
# given and nothing else but the base system of the variant VARIANT, the
# committed source in /src, and /proc and /dev/pts mounted for apt and
# the tests.  It is made anew each time, and its mounts go when the
# gate's shell ends.
#   make_chroot ROOT SUITE VARIANT PACKAGE...
make_chroot() {
    local root=$1 suite=$2 variant=$3
    shift 3
    if ((EUID != 0)); then
        echo "a chroot can only be made as root" >&2
        return 1
    fi
    drop_chroot "$root"
    mkdir -p "$(dirname "$root")"
    if ! debootstrap --variant="$variant" "$suite" "$root" >"$root.log" 2>&1; then
        tail -n 20 "$root.log" >&2
        return 1
    fi
    # Mounted before apt runs, which otherwise reports, as an error, that
    # it found no terminal for dpkg's log.
    mount -t proc proc "$root/proc"
    mount --bind /dev/pts "$root/dev/pts"
    trap 'drop_mounts '"$root" EXIT
    # testing's Release file may be served past its Valid-Until date.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99dealhands-ci"
    in_chroot "$root" apt-get update -qq
    in_chroot "$root" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
    mkdir "$root/src"
    git archive HEAD | tar -x -C "$root/src"
}

drop_mounts() {
    local mount
    for mount in "$1/dev/pts" "$1/proc"; do
        if mountpoint -q "$mount"; then umount "$mount"; fi
    done
}

drop_chroot() {
    drop_mounts "$1"
    rm -rf --one-file-system "$1" "$1.log"
}

# Runs a command in the chroot ROOT, with a clean environment but for
# what the tests and the build need.
#   in_chroot ROOT COMMAND...
in_chroot() {
    local root=$1
    shift
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive DEALHANDS_NO_SKIPS=ON \
        CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL" "$@"
}
