# needs: git dpkg-dev gzip zip g++ cmake make g++-mingw-w64-x86-64 debhelper targets diffoscope-minimal
# after: package
# checks: that no variable of the caller's environment reaches a byte: the release made with each of the build's variables set alone is the package gate's, byte for byte, and the check passes the sound release under each; a user's file in the release's folder left alone
version=$(packaging/changelog Version)
work=$PWD/build/release-environment
rm -rf "$work"
mkdir -p "$work/a folder"
settings=(CFLAGS=-O1 CXXFLAGS=-O1 CPPFLAGS=-DDEALHANDS_PLANTED "LDFLAGS=-Wl,--no-as-needed"
    DEB_BUILD_OPTIONS=nostrip DEB_BUILD_PROFILES=nodoc DEB_CXXFLAGS_APPEND=-O1
    "DEB_LDFLAGS_MAINT_APPEND=-Wl,-z,norelro" MAKEFLAGS=-n CMAKE_BUILD_TYPE=Debug
    "CMAKE_TOOLCHAIN_FILE=$work/none.cmake" "TMPDIR=$work/a folder")

# Runs the command given once with each setting, all at once, and fails
# on the first setting under which it fails, with its log.
#   each NAME COMMAND...: NAME-INDEX.log is each run's log, where INDEX
#   stands in the command for the setting's index.
each() {
    local index pids=() what=$1
    shift
    for index in "${!settings[@]}"; do
        env "${settings[index]}" "${@//INDEX/$index}" >"$work/$what-$index.log" 2>&1 &
        pids+=("$!")
    done
    for index in "${!settings[@]}"; do
        wait "${pids[index]}" ||
            fail "$what with ${settings[index]} failed: $(tail -n 5 "$work/$what-$index.log")"
    done
}
# A user's file in a folder that a release goes to stays as it was.
mkdir "$work/0"
echo "a user's notes" >"$work/0/dealhands-notes.txt"
each release timeout 900 packaging/release.sh "$work/INDEX"
[[ $(cat "$work/0/dealhands-notes.txt") == "a user's notes" ]] || fail "the release deleted a user's file in its folder"
for index in "${!settings[@]}"; do
    for file in build/release/*; do
        cmp -s "$file" "$work/$index/${file##*/}" ||
            fail "with ${settings[index]} the release's ${file##*/} differs from the package gate's"
    done
    echo "release-environment: with ${settings[index]}, the release is the package gate's, byte for byte"
done
each check timeout 900 packaging/check-release.sh build/release "dealhands_$version-1_amd64.deb" \
    "dealhands-$version-linux-x86_64.tar.gz" "dealhands-$version-windows-x86_64.zip"
echo "release-environment: the check passes the sound release under each setting"
