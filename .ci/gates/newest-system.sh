# needs: mmdebstrap git dpkg-dev
# after: package
# checks: the dev and clang workflows in a Debian testing chroot, and apt resolving the Depends of every .deb
. .ci/lib/chroot.sh
. packaging/targets.sh
root=$PWD/build/chroots/testing
version=$(packaging/changelog Version)
make_chroot "$root" testing minbase g++ clang cmake make libgtest-dev groff-base mandoc strace
in_chroot "$root" cmake --version | head -n 1
for preset in dev clang; do
    in_chroot "$root" bash -c 'cd /src && cmake --workflow --preset "$1"' bash $preset \
        </dev/null 2>&1 | tee "$root/tests-$preset.log"
    tests/ctest_summary.sh "$root/tests-$preset.log"
done
# Testing has package lists for every architecture; piuparts installs
# the machine's own .deb on Debian 12.
mapfile -t debs < <(targets debian deb | awk -F '\t' '$2 == "yes" { print $1 }')
for debian in "${debs[@]}"; do
    cp "build/release/dealhands_${version}-1_$debian.deb" "$root/tmp/"
    [[ $debian == "$(dpkg --print-architecture)" ]] || in_chroot "$root" dpkg --add-architecture "$debian"
done
in_chroot "$root" apt-get update -qq
for debian in "${debs[@]}"; do
    in_chroot "$root" apt-get install -s "/tmp/dealhands_${version}-1_$debian.deb" >"$root/tmp/$debian.plan"
    grep -E "^Conf dealhands(:$debian)? " "$root/tmp/$debian.plan" >/dev/null
    echo "newest-system: apt resolves the Depends of the $debian package"
done
drop_chroot "$root"
