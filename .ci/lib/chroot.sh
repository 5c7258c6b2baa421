# Sourced by the gates that build and test in a chroot of a Debian
# release, which mmdebstrap makes from Debian's mirror.

# Makes the chroot ROOT of the Debian release SUITE, with the packages
# given and nothing else but the base system of the variant VARIANT, its
# package lists kept for apt, the committed source in /src, and /proc
# and /dev/pts mounted for apt and the tests.  It is made anew each
# time, and its mounts go when the gate's shell ends.
#   make_chroot ROOT SUITE VARIANT PACKAGE...
make_chroot() {
    local root=$1 suite=$2 variant=$3 packages
    shift 3
    if ((EUID != 0)); then
        echo "a chroot can only be made as root" >&2
        return 1
    fi
    drop_chroot "$root"
    mkdir -p "$(dirname "$root")"
    packages=$(IFS=, && echo "$*")
    # testing's Release file may be served past its Valid-Until date.
    if ! mmdebstrap --variant="$variant" --include="$packages" --skip=cleanup/apt/lists \
        --aptopt='Acquire::Check-Valid-Until "false"' "$suite" "$root" \
        http://deb.debian.org/debian >"$root.log" 2>&1; then
        tail -n 20 "$root.log" >&2
        return 1
    fi
    mount -t proc proc "$root/proc"
    mount --bind /dev/pts "$root/dev/pts"
    trap 'drop_mounts '"$root" EXIT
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
