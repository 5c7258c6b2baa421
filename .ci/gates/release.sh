# needs: git dpkg-dev lintian file unzip libimage-exiftool-perl qemu-user wine64 g++ cmake make libgtest-dev groff-base mandoc strace binutils-multiarch devscripts g++-i686-linux-gnu g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-arm-linux-gnueabi g++-riscv64-linux-gnu g++-mingw-w64-x86-64
# after: package
# machine: arch:arm64 arch:armhf
# Checks every file of the release that the package gate made.
packaging/check-release.sh build/release
