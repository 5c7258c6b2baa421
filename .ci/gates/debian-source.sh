# needs: mmdebstrap git dpkg-dev lintian g++ devscripts binutils-multiarch
# after: package
# checks: the source package built, tested and checked as Debian builds it, in a Debian 12 chroot
# That the build gives the same bytes however it is varied is the
# reproducible gate's, whose reprotest builds the .debs from the .dsc.
. .ci/lib/chroot.sh
version=$(packaging/changelog Version)
package=dealhands_$(packaging/changelog Version packaging/debian/changelog)
root=$PWD/build/chroots/bookworm
make_chroot "$root" bookworm buildd autopkgtest
mkdir "$root/build"
cp "build/release/dealhands_$version.orig.tar.gz" "build/release/$package.debian.tar.xz" \
    "build/release/$package.dsc" "$root/build/"
in_chroot "$root" apt-get build-dep -y -qq "/build/$package.dsc" >/dev/null
# Builders build as a user, not as root.
in_chroot "$root" useradd --home-dir /build builder
in_chroot "$root" chown builder: /build

# Unpacks and builds the source package in the folder given, with the
# build options and the build profiles given, and keeps the log.  The
# build and its tests use every processor, as builders let them.
#   build_in FOLDER OPTIONS PROFILES
build_in() {
    in_chroot "$root" runuser -u builder -- env HOME=/build \
        DEB_BUILD_OPTIONS="parallel=$(nproc)${2:+ $2}" \
        DEB_BUILD_PROFILES="$3" bash -c 'mkdir "$1" && cd "$1" &&
            dpkg-source -x "../$2.dsc" source >/dev/null && cd source &&
            dpkg-buildpackage -us -uc' bash "/build/$1" "$package" \
        </dev/null >"$root/build/$1.log" 2>&1 ||
        fail "the build in /build/$1 failed: $(tail -n 20 "$root/build/$1.log")"
}

# Runs the autopkgtests on the .deb given, and prints each test's
# result, "NAME PASS" or "NAME FAIL", a line.
autopkgtests() {
    local status=0
    in_chroot "$root" autopkgtest "$1" /build/one/source -- null \
        </dev/null >"$root/build/$2.log" 2>&1 || status=$?
    sed -n '/@@@@ summary$/,$p' "$root/build/$2.log" >&2
    # 0 is all passed, 4 some failed; anything else is no run at all.
    ((status == 0 || status == 4)) ||
        fail "autopkgtest gave status $status: $(tail -n 30 "$root/build/$2.log")"
    sed -n '/@@@@ summary$/,$p' "$root/build/$2.log" |
        awk 'NR > 1 && $2 ~ /^(PASS|FAIL|SKIP|FLAKY)$/ { print $1, $2 }'
}

build_in one "" ""
tests/ctest_summary.sh "$root/build/one.log"
one=$root/build/one
packaging/lintian.sh "$one/$package.dsc" "$one/${package}_amd64.changes" "$one/${package}_amd64.deb"

# nocheck as a build option runs no test; as a build profile it also
# drops the build dependencies that only the tests need, GoogleTest
# among them.  Each is tried alone, as a builder may give it: what fails
# here is rules that run the tests outside dh_auto_test, which dh skips
# under either, or that need GoogleTest under the profile.
build_in option nocheck ""
! grep -E "tests passed|Test +#" "$root/build/option.log" >/dev/null ||
    fail "the build with the nocheck option ran the tests"
in_chroot "$root" apt-get remove -y -qq --purge libgtest-dev googletest >/dev/null
! in_chroot "$root" dpkg -s libgtest-dev >/dev/null 2>&1 || fail "GoogleTest is still installed"
build_in profile "" nocheck
for build in option profile; do
    cmp "$one/${package}_amd64.deb" "$root/build/$build/${package}_amd64.deb" ||
        fail "the .deb of the build with the nocheck $build differs from the tested build's"
done

results=$(autopkgtests "/build/one/${package}_amd64.deb" autopkgtest)
[[ -z $(grep -v ' PASS$' <<<"$results") && -n $results ]] ||
    fail "the autopkgtests did not all pass: $results"
# On a program that writes nothing and exits 0, every test of the
# program must fail; the manual page's is of the page alone.
mkdir -p "$root/build/mute"
. .ci/lib/mute.sh
mute_deb "$one/${package}_amd64.deb" "$root/build/mute/${package}_amd64.deb"
results=$(autopkgtests "/build/mute/${package}_amd64.deb" autopkgtest-mute)
[[ $(grep -v '^manual-page ' <<<"$results" | grep -c ' PASS$' || true) -eq 0 &&
    $(grep -c ' FAIL$' <<<"$results" || true) -eq $(($(wc -l <<<"$results") - 1)) ]] ||
    fail "the autopkgtests do not all fail on a program that writes nothing: $results"

# A game needs no other architecture's, so it satisfies them all.
built=$one/${package}_amd64.deb
[[ $(dpkg-deb -f "$built" Multi-Arch) == foreign ]] || fail "the .deb is not Multi-Arch: foreign"
# Debian 12 builds it as hardened as the release's .deb, which is the
# same source package built on this machine: its program passes the
# proofs of the release's amd64 row, from its build's compile commands.
drift=build/debian-source
rm -rf "$drift"
mkdir -p "$drift"
dpkg-deb -x "$built" "$drift/built"
faults=$drift/faults
: >"$faults"
. packaging/faults.sh
. packaging/expected.sh
. packaging/hardened.sh
prove_hardened "${package}_amd64.deb" "$drift/built/usr/games/dealhands" \
    "$root/build/one/source/obj-x86_64-linux-gnu"
[[ ! -s $faults ]] || fail "Debian 12's build is not hardened as the release's"
# The logs stay for a look at what was built and run.
cp "$root/build/one.log" "$root/build/autopkgtest.log" "$root/build/autopkgtest-mute.log" "$drift/"
drop_chroot "$root"
echo "debian-source: built, checked, tested, rebuilt the same and hardened as the release"
