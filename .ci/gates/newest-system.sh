# needs: debootstrap git dpkg-dev
# after: package
# The newest system, Debian testing: the developers' workflows pass with
# warnings as errors, and the amd64 package installs with apt, runs and
# is removed.  Debian 12 has no riscv64 packages, so the riscv64
# package's Depends are resolved here.
. .ci/lib/chroot.sh
root=$PWD/build/chroots/testing
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
make_chroot "$root" testing minbase g++ clang cmake make libgtest-dev groff-base mandoc strace
in_chroot "$root" cmake --version | head -n 1
for preset in dev clang; do
    in_chroot "$root" bash -c 'cd /src && cmake --workflow --preset "$1"' bash $preset \
        </dev/null 2>&1 | tee "$root/tests-$preset.log"
    tests/ctest_summary.sh "$root/tests-$preset.log"
done
cp "build/release/dealhands_${version}_amd64.deb" "build/release/dealhands_${version}_riscv64.deb" \
    "$root/tmp/"
in_chroot "$root" apt-get install -y -qq "/tmp/dealhands_${version}_amd64.deb" >/dev/null
[[ $(in_chroot "$root" /usr/games/dealhands </dev/null | wc -c) -eq 852 ]]
[[ -f $root/usr/share/man/man6/dealhands.6.gz ]]
in_chroot "$root" apt-get remove -y -qq dealhands >/dev/null
[[ ! -e $root/usr/games/dealhands ]]
in_chroot "$root" dpkg --add-architecture riscv64
in_chroot "$root" apt-get update -qq
in_chroot "$root" apt-get install -s "/tmp/dealhands_${version}_riscv64.deb" |
    grep -q "^Conf dealhands:riscv64 "
drop_chroot "$root"
