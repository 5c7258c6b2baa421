# needs: git reprotest disorderfs faketime dpkg-dev gzip zip g++ cmake make g++-mingw-w64-x86-64 debhelper targets util-linux
# after: package
# checks: reprotest on the release, and the release staged on another file system, which must refuse one whose program holds the processor count or its staging's file system, and a changed tree refused
work=$PWD/build/reproducible
rm -rf "$work"
mkdir -p "$work"
version=$(packaging/changelog Version)

# reprotest_release CLONE FILE...: makes the release files given, or all,
# under every variation, and compares them.  user_group is left out:
# reprotest asks sudo for "-h localhost", which Debian 12's sudo refuses.
reprotest_release() {
    reprotest --vary=-user_group --store-dir="$1.differences" \
        -c "packaging/release.sh release ${*:2} >/dev/null" "$1" 'release/*'
}

git clone -q --no-hardlinks . "$work/clone"
reprotest_release "$work/clone"

# plant NAME CMAKE: a clone whose program holds the value that the CMake
# code given sets as planted, committed, as a release needs.
plant() {
    git clone -q --no-hardlinks . "$work/$1"
    printf '%s\nadd_compile_definitions(DEALHANDS_PLANTED="${planted}")\n' "$2" >"$work/$1.cmake"
    sed -i "/^add_subdirectory(src\/deck)$/e cat $work/$1.cmake" "$work/$1/CMakeLists.txt"
    sed -i 's/^int main()$/[[gnu::used]] static const char planted[] = DEALHANDS_PLANTED;\n\nint main()/' \
        "$work/$1/src/console/main.cpp"
    git -C "$work/$1" -c user.name=plant -c user.email=plant@example.org commit -qam "plant $1"
}
plant processors 'execute_process(COMMAND nproc OUTPUT_VARIABLE planted OUTPUT_STRIP_TRAILING_WHITESPACE)'
status=0
reprotest_release "$work/processors" "dealhands-$version-linux-x86_64.tar.gz" >"$work/processors.log" 2>&1 ||
    status=$?
if ((status != 1)) || ! grep -q "dealhands-$version-linux-x86_64.tar.gz" "$work/processors.log"; then
    tail -n 20 "$work/processors.log" >&2
    fail "reprotest gave status $status, not 1 for a difference, on a release whose program holds the processor count"
fi
echo "reproducible: reprotest refuses a release whose program holds the processor count"

# reprotest stages both builds on one file system.  elsewhere ARG...
# runs packaging/release.sh with /tmp, where it stages, on another: a
# tmpfs, or /var/tmp's where /tmp is one.  The folder is seen at /mnt,
# since /tmp may hold it.
elsewhere() {
    local mount='mount -t tmpfs none /tmp'
    [[ $(stat -f -c %T /tmp) != tmpfs ]] || mount="mount --bind $(mktemp -d -p /var/tmp) /tmp"
    unshare --mount sh -c "mount --bind \"\$0\" /mnt && $mount && cd /mnt && exec packaging/release.sh \"\$@\"" \
        "$PWD" "$@"
}
elsewhere build/reproducible/elsewhere >"$work/elsewhere.log" 2>&1 ||
    fail "the release staged on another file system failed: $(tail -n 5 "$work/elsewhere.log")"
for file in build/release/*; do
    cmp -s "$file" "$work/elsewhere/${file##*/}" ||
        fail "staged on another file system, the release's ${file##*/} differs from the package gate's"
done
static=dealhands-$version-linux-x86_64.tar.gz
plant filesystem 'execute_process(COMMAND stat -f -c %T ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE planted OUTPUT_STRIP_TRAILING_WHITESPACE)'
(cd "$work/filesystem" && packaging/release.sh build/here "$static" && elsewhere build/there "$static") \
    >"$work/filesystem.log" 2>&1
! cmp -s "$work/filesystem/build/here/$static" "$work/filesystem/build/there/$static" ||
    fail "a program that holds the file system of its staging is the same on two file systems"
echo "reproducible: the release is the same staged on another file system, and one that holds it is not"

echo >>"$work/clone/README.md"
if (cd "$work/clone" && packaging/release.sh ../refused 2>"$work/refusal"); then
    echo "a release was made from a tree with uncommitted changes" >&2
    exit 1
fi
grep -q "uncommitted changes" "$work/refusal"
[[ ! -e $work/refused ]]
