# needs: git dpkg-dev lintian file zip unzip libimage-exiftool-perl qemu-user wine64 g++ cmake make libgtest-dev groff-base mandoc tmux strace binutils-multiarch devscripts g++-mingw-w64-x86-64 debhelper targets diffoscope-minimal
# after: package
# checks: packaging/check-release.sh --prove on the release that package made: every file rebuilt and compared byte for byte, and proved on the rebuild; lintian and the proof of the license texts each refusing a planted fault
# The rebuild is kept for release-tampered and verify-download.
rm -rf build/rebuilt
packaging/check-release.sh --complete --prove --keep build/rebuilt build/release
# The proofs' lintian refuses a .deb planted without its copyright file,
# and says why.
planted=build/lintian-planted
rm -rf "$planted"
mkdir -p "$planted"
version=$(packaging/changelog Version)
dpkg-deb -R "build/release/dealhands_${version}-1_$(dpkg --print-architecture).deb" "$planted/root"
rm "$planted/root/usr/share/doc/dealhands/copyright"
sed -i '\| usr/share/doc/dealhands/copyright$|d' "$planted/root/DEBIAN/md5sums"
dpkg-deb --root-owner-group -b "$planted/root" "$planted/dealhands.deb" >/dev/null
status=0
packaging/lintian.sh "$planted/dealhands.deb" >"$planted/lintian.log" 2>&1 || status=$?
((status != 0)) && grep -q 'no-copyright-file' "$planted/lintian.log"
# The proofs refuse a static archive that lacks a license text of what
# its program holds, as a notice.sh that left out glibc's LGPL-2.1
# would make it, though it is the file that such a release rebuilds.
static=dealhands-$version-linux-$(uname -m)
planted=build/notice-planted
rm -rf "$planted"
mkdir -p "$planted/release" "$planted/unpacked"
tar -xzf "build/rebuilt/release/$static.tar.gz" -C "$planted/unpacked"
rm "$planted/unpacked/$static/LGPL-2.1"
sed -i 's/, LGPL-2\.1$//' "$planted/unpacked/$static/NOTICE"
tar -czf "$planted/release/$static.tar.gz" -C "$planted/unpacked" "$static"
cp "build/rebuilt/release/dealhands-$version.buildinfo" "$planted/release/"
ln -s "$PWD/build/rebuilt/builds" "$planted/builds"
status=0
packaging/check-release.sh --prove --rebuilt "$planted" "$planted/release" "$static.tar.gz" \
    >"$planted/check.log" 2>&1 || status=$?
((status == 1)) && grep -q "$static.tar.gz: lacks LGPL-2.1" "$planted/check.log" ||
    fail "the proofs passed a static archive without LGPL-2.1, status $status: $(tail -n 3 "$planted/check.log")"
