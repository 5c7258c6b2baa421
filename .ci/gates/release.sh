# needs: git dpkg-dev lintian file zip unzip libimage-exiftool-perl qemu-user wine64 g++ cmake make libgtest-dev groff-base mandoc tmux strace binutils-multiarch devscripts g++-mingw-w64-x86-64 debhelper targets diffoscope-minimal
# after: package
# checks: packaging/check-release.sh --prove on the release that package made: every file rebuilt and compared byte for byte, and proved on the rebuild; lintian refusing a planted fault
# Checks every file of the release that the package gate made against a
# rebuild from its tarball, and proves on the rebuild what each file
# must be.  The rebuild is kept for release-tampered.
rm -rf build/rebuilt
packaging/check-release.sh --prove --keep build/rebuilt build/release
# The proofs' lintian refuses a .deb planted without its copyright file,
# and says why.
planted=build/lintian-planted
rm -rf "$planted"
mkdir -p "$planted"
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
dpkg-deb -R "build/release/dealhands_${version}-1_$(dpkg --print-architecture).deb" "$planted/root"
rm "$planted/root/usr/share/doc/dealhands/copyright"
sed -i '\| usr/share/doc/dealhands/copyright$|d' "$planted/root/DEBIAN/md5sums"
dpkg-deb --root-owner-group -b "$planted/root" "$planted/dealhands.deb" >/dev/null
status=0
packaging/lintian.sh "$planted/dealhands.deb" >"$planted/lintian.log" 2>&1 || status=$?
((status != 0)) && grep -q 'no-copyright-file' "$planted/lintian.log"
