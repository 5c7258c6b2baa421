# needs: git dpkg-dev lintian file zip unzip libimage-exiftool-perl qemu-user wine64 g++ cmake make libgtest-dev {tests} binutils-multiarch devscripts g++-mingw-w64-x86-64
# after: package
# order: 150
# targets: packages lists
# makes: build/rebuilt
# checks: packaging/check-release.sh --prove on the release that package made: every file rebuilt and compared byte for byte, and proved on the rebuild
# Checks every file of the release that the package gate made against a
# rebuild from its tarball, and proves on the rebuild what each file
# must be.  The rebuild is kept for release-tampered.
rm -rf build/rebuilt
packaging/check-release.sh --prove --keep build/rebuilt build/release
