# needs: git reprotest disorderfs faketime dpkg-dev gzip zip g++ cmake make g++-mingw-w64-x86-64 debhelper targets
# after:
# checks: reprotest on the release, which must refuse one whose program holds the builder's home or processor count, and a changed tree refused
# The release is made twice by reprotest, from a clone, under every
# variation that it can run here: the build path, the environment, the
# home folder, the kernel, the address layout, the number of processors,
# the clock, the order of a folder's files, the host and domain names,
# the locale, the search path, the time zone and the umask.  Left out:
# user_group, since reprotest asks sudo for "-h localhost", which Debian
# 12's sudo refuses ("a remote host may only be specified when listing
# privileges").  Each of two planted faults, a program that holds the
# home folder and one that holds the processor count of its build, must
# make reprotest report a difference (status 1); they build only the
# static program, which a plain CMake build makes, as a user's does.
# Last, a tree with uncommitted changes must be refused.
work=$PWD/build/reproducible
rm -rf "$work"
mkdir -p "$work"
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)

# reprotest_release CLONE FILE...: makes the release files given, or all,
# under every variation, and compares them.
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
plant home 'set(planted "$ENV{HOME}")'
plant processors 'execute_process(COMMAND nproc OUTPUT_VARIABLE planted OUTPUT_STRIP_TRAILING_WHITESPACE)'
for planted in home processors; do
    status=0
    reprotest_release "$work/$planted" "dealhands-$version-linux-x86_64.tar.gz" >"$work/$planted.log" 2>&1 ||
        status=$?
    if ((status != 1)) || ! grep -q "dealhands-$version-linux-x86_64.tar.gz" "$work/$planted.log"; then
        echo "reprotest gave status $status, not 1 for a difference, on the release whose program holds the $planted:" >&2
        tail -n 20 "$work/$planted.log" >&2
        exit 1
    fi
    echo "reproducible: reprotest refuses a release whose program holds the $planted"
done

echo >>"$work/clone/README.md"
if (cd "$work/clone" && packaging/release.sh ../refused 2>"$work/refusal"); then
    echo "a release was made from a tree with uncommitted changes" >&2
    exit 1
fi
grep -q "uncommitted changes" "$work/refusal"
[[ ! -e $work/refused ]]
