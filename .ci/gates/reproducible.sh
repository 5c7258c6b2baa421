# needs: git faketime dpkg-dev gzip zip g++ cmake make g++-mingw-w64-x86-64 debhelper
# after: package
# order: 170
# machine: user:dealhands-rebuild
# targets: packages
# checks: that a second release, elsewhere, later, as another user, has the same bytes, and a changed tree is refused
# Makes the release a second time, from another clone in another folder,
# with its work on another file system where there is one, later by the
# clock, under umask 002, in another time zone and as another user, and
# compares every file with the package gate's release.  A tree with
# uncommitted changes must be refused first.
rebuild_user=dealhands-rebuild
base=/var/tmp
# tmpfs lists a folder's files in another order than a disk's file
# system does, which shows any order that a release leaves to it.
if [[ -d /dev/shm && -w /dev/shm ]] &&
    [[ $(stat -f -c %T /dev/shm) != "$(stat -f -c %T "${TMPDIR:-/tmp}")" ]]; then
    base=/dev/shm
fi
other=$(mktemp -d "$base/dealhands-rebuild.XXXXXX")
# The second release goes with its folder, which tmpfs would hold in
# memory; where they differ it stays in build/ for a look.
trap 'status=$?
    if ((status != 0)) && [[ -d $other/release ]]; then
        rm -rf build/reproducible-second
        cp -a "$other/release" build/reproducible-second
    fi
    rm -rf "$other"' EXIT
git clone -q --no-hardlinks . "$other/clone"
mkdir "$other/tmp"

echo >>"$other/clone/README.md"
if (cd "$other/clone" && packaging/release.sh "$other/release" 2>"$other/refusal"); then
    echo "a release was made from a tree with uncommitted changes" >&2
    exit 1
fi
grep -q "uncommitted changes" "$other/refusal"
[[ ! -e $other/release ]]
git -C "$other/clone" checkout -q README.md

as_user=()
if ((EUID == 0)); then
    chown -R "$rebuild_user:" "$other"
    as_user=(runuser -u "$rebuild_user" --)
elif [[ -n ${CI:-} ]]; then
    echo "the second release must run as another user, and only root can" >&2
    exit 1
fi
"${as_user[@]}" env HOME="$other" TMPDIR="$other/tmp" \
    CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL" TZ=Pacific/Auckland bash -c \
    'umask 002 && cd "$1/clone" && faketime -f +40d packaging/release.sh "$1/release"' \
    bash "$other"

diff <(cd build/release && ls) <(cd "$other/release" && ls)
differ=()
for name in $(cd build/release && ls); do
    if ! cmp "build/release/$name" "$other/release/$name"; then
        differ+=("$name")
        if command -v diffoscope >/dev/null; then
            diffoscope "build/release/$name" "$other/release/$name" >&2 || true
        else
            echo "(install diffoscope to see how $name differs)" >&2
        fi
    fi
done
if ((${#differ[@]} > 0)); then
    echo "the two releases differ in: ${differ[*]}; the second is left in build/reproducible-second" >&2
    exit 1
fi
