# needs: debootstrap git dpkg-dev
# after: package
# checks: the dev and clang workflows in a Debian testing chroot, and apt resolving the Depends of the .debs that Debian 12 has no lists for
# The newest system, Debian testing: the developers' workflows pass with
# warnings as errors.  Debian 12 has no package lists for some of the
# .debs' architectures, which packaging/targets names, so apt resolves
# their Depends here.  (piuparts installs and purges the machine's own.)
. .ci/lib/chroot.sh
. packaging/targets.sh
root=$PWD/build/chroots/testing
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
make_chroot "$root" testing minbase g++ clang cmake make libgtest-dev groff-base mandoc strace
in_chroot "$root" cmake --version | head -n 1
for preset in dev clang; do
    in_chroot "$root" bash -c 'cd /src && cmake --workflow --preset "$1"' bash $preset \
        </dev/null 2>&1 | tee "$root/tests-$preset.log"
    tests/ctest_summary.sh "$root/tests-$preset.log"
done
while IFS=$'\t' read -r debian deb lists; do
    [[ $deb == yes && $lists == no ]] || continue
    cp "build/release/dealhands_${version}-1_$debian.deb" "$root/tmp/"
    in_chroot "$root" dpkg --add-architecture "$debian"
    in_chroot "$root" apt-get update -qq
    in_chroot "$root" apt-get install -s "/tmp/dealhands_${version}-1_$debian.deb" >"$root/tmp/$debian.plan"
    grep "^Conf dealhands:$debian " "$root/tmp/$debian.plan" >/dev/null
    echo "newest-system: apt resolves the Depends of the $debian package"
done < <(targets debian deb lists)
drop_chroot "$root"
