# needs: git dpkg-dev lintian file unzip libimage-exiftool-perl qemu-user wine64 g++ cmake make libgtest-dev groff-base mandoc strace
# after: package
# machine: arch:arm64 arch:armhf
# Checks every file of the release that the package gate made.
packaging/check-release.sh build/release
