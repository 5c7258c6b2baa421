# needs: git dpkg-dev gzip zip g++ cmake make g++-i686-linux-gnu g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-arm-linux-gnueabi g++-riscv64-linux-gnu g++-mingw-w64-x86-64
# after:
# Makes the release into build/release, as a maintainer does.
packaging/release.sh build/release </dev/null
