# needs: git dpkg-dev gzip zip g++ cmake make g++-mingw-w64-x86-64 debhelper
# after:
# order: 140
# targets: packages
# makes: build/release
# checks: that packaging/release.sh makes the release, into build/release
# Makes the release into build/release, as a maintainer does.
packaging/release.sh build/release </dev/null
