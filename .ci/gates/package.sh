# needs: git dpkg-dev gzip zip g++ cmake make g++-mingw-w64-x86-64 debhelper targets
# after:
# checks: that packaging/release.sh makes the release, into build/release
packaging/release.sh build/release </dev/null
