# needs: piuparts mmdebstrap dpkg-dev
# after: package
# checks: piuparts installs, runs and purges the amd64 .deb in a clean Debian 12 base, and fails a .deb whose program writes nothing
work=build/piuparts
mirror=http://deb.debian.org/debian
rm -rf "$work"
mkdir -p "$work/scripts"
mmdebstrap --variant=minbase bookworm "$work/base.tar.gz" "$mirror" >"$work/mmdebstrap.log" 2>&1 || {
    tail -n 20 "$work/mmdebstrap.log" >&2
    exit 1
}
# piuparts runs the scripts named post_install_* in the chroot.
# shellcheck source=tests/geometry
. tests/geometry
cat >"$work/scripts/post_install_deal" <<EOF
#!/bin/sh
set -e
[ "\$(timeout 60 /usr/games/dealhands </dev/null | wc -c)" -eq $table_bytes ]
[ -f /usr/share/man/man6/dealhands.6.gz ]
EOF
chmod 0755 "$work/scripts/post_install_deal"

# try_package DEB LOG: piuparts on the .deb given, with its log kept.
try_package() {
    piuparts --basetgz="$work/base.tar.gz" --distribution=bookworm --mirror="$mirror" \
        --scriptsdir="$work/scripts" "$1" >"$2" 2>&1
}
version=$(packaging/changelog Version)
deb=build/release/dealhands_${version}-1_$(dpkg --print-architecture).deb
try_package "$deb" "$work/piuparts.log" || {
    grep -E 'ERROR|FAIL' "$work/piuparts.log" | tail -n 20 >&2
    exit 1
}
grep -q 'PASS: All tests' "$work/piuparts.log"

. .ci/lib/mute.sh
mute_deb "$deb" "$work/mute.deb"
if try_package "$work/mute.deb" "$work/mute.log"; then
    echo "piuparts passed a .deb whose program writes nothing" >&2
    exit 1
fi
grep -q 'ERROR: Command failed.*post_install_deal' "$work/mute.log"
echo "piuparts: the .deb installs, deals and purges cleanly; one whose program writes nothing fails"
