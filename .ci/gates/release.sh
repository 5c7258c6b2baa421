# needs: git dpkg-dev lintian file unzip libimage-exiftool-perl qemu-user wine64 g++ cmake make libgtest-dev {tests} binutils-multiarch devscripts g++-mingw-w64-x86-64
# after: package
# order: 150
# targets: packages lists
# checks: packaging/check-release.sh on the release that package made
# Checks every file of the release that the package gate made.
packaging/check-release.sh build/release
