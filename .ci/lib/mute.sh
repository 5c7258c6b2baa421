# Sourced by the gates that show that a .deb's tests fail on a program
# that writes nothing.

# mute_deb DEB MUTE: DEB repacked as MUTE, whose program exits 0 and
# writes nothing, with its md5sums made to match, as a sound package's.
mute_deb() {
    local root=$2.root
    rm -rf "$root"
    dpkg-deb -R "$1" "$root"
    printf '#!/bin/sh\nexit 0\n' >"$root/usr/games/dealhands"
    sed -i "s|^[0-9a-f]*  usr/games/dealhands\$|$(cd "$root" && md5sum usr/games/dealhands)|" "$root/DEBIAN/md5sums"
    dpkg-deb --root-owner-group --build "$root" "$2" >/dev/null
}
