# needs: git dpkg-dev lintian file zip unzip libimage-exiftool-perl qemu-user wine64 g++ cmake make binutils-multiarch devscripts g++-mingw-w64-x86-64
# after: package
# order: 160
# targets: packages lists
# checks: that the release check refuses every fault planted in the release, each with the line that names it
# The release check must refuse a release tampered with in any of the
# ways planted below, each for its own reason, named on a line of its
# own: .debs with a maintainer script, other control fields, other
# files, or a program that is not hardened; a SHA256SUMS that leaves a
# file out or lists one twice; a source package with other fields or
# files; static archives with a dynamic program, the program of a newer
# processor, a program that is not PIE, not hardened, names its
# compiler or ignores write errors, without the notices of what is
# linked in, or with times that are not the CHANGELOG entry's; a
# Windows zip whose program is not hardened or whose version numbers
# are not what its texts say, with other texts, modes or files; and a
# source tarball that is not the commit.  The faults are planted on two
# copies of the release, each fault where no other can hide it, and the
# two are checked at once.
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
dated=$(dpkg-parsechangelog -l CHANGELOG -STimestamp)
committed=$(git log -1 --format=%ct HEAD)
# A time before the commit that is not the CHANGELOG entry's.
((earlier = committed > dated ? committed : dated - 1))
scratch=$PWD/build/tampered-parts
rm -rf "$scratch" build/release-tampered-*
mkdir -p "$scratch"

# The builds of packaging/targets, by what they are for: the machine's
# own; the static program that runs on an older processor than its
# emulator's default, whose emulator names the processor, and the newer
# one that the same emulator runs by default; the one whose program must
# sign its return addresses, as packaging/expected says; and the others,
# in the table's order.
. packaging/targets.sh
builds=$(targets name debian static triplet emulator)
IFS=$'\t' read -r _ native_deb native_static _ < <(awk -F '\t' '$4 == "-"' <<<"$builds")
IFS=$'\t' read -r _ _ older _ older_emulator < <(awk -F '\t' '$5 ~ / -cpu /' <<<"$builds")
newer=$(awk -F '\t' -v emulator="${older_emulator%% -cpu *}" '$5 == emulator { print $3 }' <<<"$builds")
pac_static=$(awk -F ' *[|] *' '$1 ~ /-linux-.*\.tar\.gz$/ && $5 ~ /(^| )paciasp( |$)/ {
    sub(/.*-linux-/, "", $1); sub(/\.tar\.gz$/, "", $1); print $1; exit }' packaging/expected)
IFS=$'\t' read -r _ _ pac pac_triplet _ < <(awk -F '\t' -v static="$pac_static" '$3 == static' <<<"$builds")
mapfile -t other_statics < <(awk -F '\t' -v skip=" $native_static $older $pac " \
    'index(skip, " " $3 " ") == 0 { print $3 }' <<<"$builds")
mapfile -t other_debs < <(awk -F '\t' -v skip="$native_deb" '$2 != "-" && $2 != skip { print $2 }' \
    <<<"$builds")
if ((${#other_statics[@]} < 3 || ${#other_debs[@]} < 2)) || [[ -z $pac || -z $older || -z $newer ]]; then
    echo "packaging/targets has too few builds to plant every fault in" >&2
    exit 1
fi

# The programs planted, built with the project's toolchain files: the
# machine's own built as a user builds it, with nothing hardened and the
# compilers named; a static one linked without PIE, without branch
# protection and with its .comment; the floor program, static, for the
# processor whose programs sign return addresses, which ignores write
# errors; and the Windows program built as a user builds it.
cmake --preset default -B "$scratch/plain" >/dev/null
cmake --build "$scratch/plain" --target dealhands >/dev/null
cmake --preset static -B "$scratch/no-pie" -DDEALHANDS_STATIC_PIE=OFF \
    -DDEALHANDS_HAS_fcf_protection=OFF >/dev/null
cmake --build "$scratch/no-pie" --target dealhands >/dev/null
"$pac_triplet-gcc" -O2 -static-pie -o "$scratch/floor-$pac" bench/floor.c
cmake --preset default -B "$scratch/windows" --toolchain cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$scratch/windows" --target dealhands >/dev/null
tar -xzf "build/release/dealhands-$version-linux-$newer.tar.gz" -C "$scratch"

# Unpacks a .deb of the copy given, runs the command given in the
# unpacked folder, and packs it anew at the CHANGELOG entry's time.
#   edit_deb COPY ARCH COMMAND...
edit_deb() {
    local deb=$1/dealhands_${version}_$2.deb unpacked=$scratch/deb-$2
    shift 2
    dpkg-deb -R "$deb" "$unpacked"
    (cd "$unpacked" && "$@")
    find "$unpacked" -exec touch --no-dereference --date="@$dated" {} +
    SOURCE_DATE_EPOCH=$dated dpkg-deb --root-owner-group -Zgzip --build "$unpacked" "$deb" >/dev/null
    rm -rf "$unpacked"
}

# Unpacks a static archive of the copy given, runs the command given in
# its folder, and packs it anew, every time at the second given.
#   edit_static COPY ARCH SECOND COMMAND...
edit_static() {
    local top=dealhands-$version-linux-$2
    local archive=$1/$top.tar.gz unpacked=$scratch/static-$2 second=$3
    shift 3
    mkdir "$unpacked"
    tar -xzf "$archive" -C "$unpacked"
    (cd "$unpacked/$top" && "$@")
    tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu --mtime="@$second" \
        -C "$unpacked" -cf - "$top" | gzip -9n >"$archive"
    rm -rf "$unpacked"
}

# Unpacks the zip of the copy given, runs the command given in its
# folder, and packs it anew at the CHANGELOG entry's time, in the
# release's order.
#   edit_zip COPY COMMAND...
edit_zip() {
    local zip=$PWD/$1/dealhands-$version-windows-x86_64.zip unpacked=$scratch/zip
    shift
    mkdir "$unpacked"
    unzip -q "$zip" -d "$unpacked"
    (cd "$unpacked" && "$@")
    touch --date="@$dated" "$unpacked"/*
    rm "$zip"
    (cd "$unpacked" && TZ=UTC zip -q -X "$zip" dealhands.exe ./*.txt)
    rm -rf "$unpacked"
}

# Sets a control field, or adds it.
set_field() {
    if grep -q "^$1:" DEBIAN/control; then
        sed -i "s/^$1: .*/$1: $2/" DEBIAN/control
    else
        echo "$1: $2" >>DEBIAN/control
    fi
}

# The plants, each run in the folder that it changes.  Those of the
# .debs: the machine's own gets a maintainer script that makes the
# program setuid root, a file that md5sums does not list, a link to the
# shadow passwords, and the program built as a user builds it; the next
# other fields and the copyright of another; the one after Depends
# without its versions, and a program whose stack is executable.
lib=$PWD/.ci/lib
unsafe_deb() {
    printf '#!/bin/sh\nchmod 4755 /usr/games/dealhands\n' >DEBIAN/postinst
    chmod 0755 DEBIAN/postinst
    echo more >usr/share/doc/dealhands/README
    ln -s /etc/shadow usr/share/doc/dealhands/NEWS
    cp "$scratch/plain/dealhands" usr/games/dealhands
}
other_fields_deb() {
    set_field Version 1.2.9
    set_field Conflicts bash
    set_field Replaces coreutils
    set_field Maintainer "Mallory <mallory@example.com>"
    echo "Copyright: 2026 someone else" >>usr/share/doc/dealhands/copyright
}
loose_deb() {
    sed -i '/^Depends:/s/ ([^)]*)//g' DEBIAN/control
    grep '^Depends:' DEBIAN/control >"$scratch/depends"
    "$lib/unharden" execstack usr/games/dealhands
}
plant_debs() {
    edit_deb "$1" "$native_deb" unsafe_deb
    edit_deb "$1" "${other_debs[0]}" other_fields_deb
    edit_deb "$1" "${other_debs[1]}" loose_deb
}

# The plants of the static archives: the native one without PIE; a
# dynamic program, and another readme; the program that ignores write
# errors, another notice and another license text; no notice and no
# license text, and the commit's times; the newer processor's program in
# the older one's archive; and times later than the commit, and no RELRO.
dynamic_static() {
    cp "$scratch/plain/dealhands" dealhands
    echo more >>README.md
}
careless_static() {
    cp "$scratch/floor-$pac" dealhands
    echo more >>NOTICE
    echo more >>LGPL-2.1
}
plant_statics() {
    edit_static "$1" "$native_static" "$dated" cp "$scratch/no-pie/dealhands" dealhands
    edit_static "$1" "${other_statics[0]}" "$dated" dynamic_static
    edit_static "$1" "$pac" "$dated" careless_static
    edit_static "$1" "${other_statics[1]}" "$earlier" rm NOTICE LGPL-2.1
    edit_static "$1" "$older" "$dated" cp "$scratch/dealhands-$version-linux-$newer/dealhands" dealhands
    edit_static "$1" "${other_statics[2]}" $((committed + 86400)) "$lib/unharden" no-relro dealhands
}

# The plants of the zip: the program built as a user builds it, with its
# version numbers one more than its texts, no 64-bit address space and a
# library of another name; another readme; a license that anyone may
# write; no runtime notice, and another notice.
careless_zip() {
    cp "$scratch/windows/dealhands.exe" dealhands.exe
    "$lib/bump-version-number" file dealhands.exe
    "$lib/bump-version-number" product dealhands.exe
    "$lib/unharden" no-high-entropy-va dealhands.exe
    perl -pi -e 's/msvcrt\.dll/msvcrx.dll/gi' dealhands.exe
    echo more >>README.txt
    chmod 0777 LICENSE.txt
    rm MINGW-W64.txt
    echo more >>NOTICE.txt
}
plant_zip() {
    edit_zip "$1" careless_zip
}

# The source package: Build-Depends without GoogleTest and with another
# package, for every architecture, and another debian folder and
# .orig.tar.gz.
plant_source_package() {
    local dsc=$1/dealhands_$version-1.dsc
    sed -i 's/ libgtest-dev <!nocheck>,//; s/^Build-Depends: /Build-Depends: fakeroot, /
        s/^Architecture: any/Architecture: all/' "$dsc"
    mkdir "$scratch/debian"
    tar -xJf "$1/dealhands_$version-1.debian.tar.xz" -C "$scratch/debian"
    echo "# more" >>"$scratch/debian/debian/rules"
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$dated" -C "$scratch/debian" \
        -cJf "$1/dealhands_$version-1.debian.tar.xz" debian
    echo more | gzip -9n >>"$1/dealhands_$version.orig.tar.gz"
}

# The folder: a file that is no release's, and SHA256SUMS without the
# zip's line and with another's twice.
plant_folder() {
    cp "$1/dealhands_${version}_$native_deb.deb" "$1/dealhands_${version}_none.deb"
    (cd "$1" && sha256sum -- dealhands[-_]* >SHA256SUMS)
    sed -i "/windows-x86_64.zip$/d; 1p" "$1/SHA256SUMS"
}

# The source tarball, with a file that is not the commit's.
plant_tarball() {
    local unpacked=$scratch/tarball
    mkdir "$unpacked"
    tar -xzf "$1/dealhands-$version.tar.gz" -C "$unpacked"
    echo more >>"$unpacked/dealhands-$version/README.md"
    tar --sort=name --owner=0 --group=0 --numeric-owner --format=pax --mtime="@$committed" \
        -C "$unpacked" -cf - "dealhands-$version" | gzip -9n >"$1/dealhands-$version.tar.gz"
    (cd "$1" && sha256sum -- dealhands[-_]* >SHA256SUMS)
}

every=build/release-tampered-every tarball=build/release-tampered-tarball
cp -a build/release "$every"
cp -a build/release "$tarball"
plant_debs "$every"
plant_statics "$every"
plant_zip "$every"
plant_source_package "$every"
plant_folder "$every"
plant_tarball "$tarball"

deb=dealhands_${version} static=dealhands-$version-linux zip=dealhands-$version-windows-x86_64.zip
utc() {
    date -u -d "@$1" '+%Y-%m-%d %H:%M:%S'
}
# Each fault, and the line that must refuse it, "..." standing for any
# text.
cases=(
    "maintainer script|${deb}_$native_deb.deb: its control archive, which only control and md5sums may be in, has \"./postinst\""
    "file not in md5sums|${deb}_$native_deb.deb: its md5sums lacks \"...  usr/share/doc/dealhands/README\""
    "extra file|${deb}_$native_deb.deb: its files has \"-rw-r--r-- root/root ./usr/share/doc/dealhands/README\""
    "link to /etc/shadow|${deb}_$native_deb.deb: its files has \"lrwxrwxrwx root/root ./usr/share/doc/dealhands/NEWS -> /etc/shadow\""
    "program not hardened|${deb}_$native_deb.deb: hardening-check finds its program lacking: Stack protected: no"
    "no stack probe|${deb}_$native_deb.deb: its program has no stack clash probe"
    "compilers named|${deb}_$native_deb.deb: its program names its compilers: GCC: ("
    "other version|${deb}_${other_debs[0]}.deb: its control file has \"Version: 1.2.9\""
    "conflicts|${deb}_${other_debs[0]}.deb: its control file has \"Conflicts: bash\""
    "replaces|${deb}_${other_debs[0]}.deb: its control file has \"Replaces: coreutils\""
    "other maintainer|${deb}_${other_debs[0]}.deb: its control file has \"Maintainer: Mallory"
    "other copyright|${deb}_${other_debs[0]}.deb: its usr/share/doc/dealhands/copyright is not the source's"
    "depends|${deb}_${other_debs[1]}.deb: its control file has \"DEPENDS\""
    "executable stack|${deb}_${other_debs[1]}.deb: its program's stack is not non-executable (GNU_STACK: RWE)"
    "not PIE|${static}-$native_static.tar.gz: its program is not \""
    "not bound at start|${static}-$native_static.tar.gz: its program does not bind its symbols at start"
    "no endbr|${static}-$native_static.tar.gz: the function of its stack probe begins with"
    "static compilers named|${static}-$native_static.tar.gz: its program names its compilers"
    "dynamic in static|${static}-${other_statics[0]}.tar.gz: its program is not fully static: an INTERP header"
    "other readme|${static}-${other_statics[0]}.tar.gz: its README.md is not the source's README.md"
    "write errors ignored|${static}-$pac.tar.gz: on /dev/full its program gave status 0"
    "no return address signing|${static}-$pac.tar.gz: its program signs no return address"
    "other notice|${static}-$pac.tar.gz: its NOTICE is not the notice of"
    "other license text|${static}-$pac.tar.gz: its LGPL-2.1 is not"
    "no notice|${static}-${other_statics[1]}.tar.gz: its files lacks \"-rw-r--r-- 0/0 $static-${other_statics[1]}/NOTICE\""
    "no license text|${static}-${other_statics[1]}.tar.gz: its files lacks \"-rw-r--r-- 0/0 $static-${other_statics[1]}/LGPL-2.1\""
    "the commit's times|${static}-${other_statics[1]}.tar.gz: holds the times $(utc "$earlier") UTC, not only"
    "newer processor|${static}-$older.tar.gz: its program, run as \"$older_emulator "
    "later than the commit|${static}-${other_statics[2]}.tar.gz: holds the times $(utc $((committed + 86400))) UTC"
    "no RELRO|${static}-${other_statics[2]}.tar.gz: its program has no RELRO segment"
    "Windows not hardened|$zip: its program lacks the stack protector's"
    "file version|$zip: its program's version resource has \"FileVersionNumber "
    "product version|$zip: its program's version resource has \"ProductVersionNumber "
    "no 64-bit addresses|$zip: its program lacks HIGH_ENTROPY_VA"
    "other library|$zip: its program loads KERNEL32.dll,msvcrx.dll, not"
    "not run under wine|$zip: its program fails under wine"
    "other Windows readme|$zip: its README.txt is not the source's README.md with CR LF line ends"
    "writable text|$zip: its LICENSE.txt may be written by others than its owner (-rwxrwxrwx)"
    "no runtime notice|$zip: its files lacks \"MINGW-W64.txt\""
    "other Windows notice|$zip: its NOTICE.txt is not the notice of"
    "no GoogleTest|${deb}-1.dsc: its Build-Depends lacks \"libgtest-dev <!nocheck>\""
    "another build dependency|${deb}-1.dsc: its Build-Depends has \"fakeroot\""
    "every architecture|${deb}-1.dsc: its Architecture is \"Architecture: all\""
    "other debian folder|${deb}-1.debian.tar.xz: is not the debian folder that packaging/debian makes"
    "other orig tarball|${deb}.orig.tar.gz: is not dealhands-$version.tar.gz"
    "file of no release|$PWD/$every: has \"${deb}_none.deb\", which it must not"
    "zip not summed|SHA256SUMS: lacks \"$zip\""
    "summed twice|SHA256SUMS: lists"
)
depends=$(cat "$scratch/depends")

# Both copies are checked at once, each in a folder of its own.
for copy in "$every" "$tarball"; do
    packaging/check-release.sh "$copy" >"$copy.log" 2>&1 &
    echo $! >"$copy.pid"
done
for copy in "$every" "$tarball"; do
    if wait "$(cat "$copy.pid")"; then
        echo "a release with faults planted passed its check: $copy" >&2
        exit 1
    fi
done
# Prints the extended regular expression for a reason given: its text,
# "..." standing for any.
pattern() {
    sed 's#[][\.*^$+?(){}|]#\\&#g; s#\\\.\\\.\\\.#.*#g' <<<"$1"
}
# A check that stopped short would hide the faults after the one it met.
for copy in "$every" "$tarball"; do
    if grep -F "could not check the release" "$copy.log" >&2; then
        exit 1
    fi
done
failed=0
for case in "${cases[@]}"; do
    what=${case%%|*} reason=check-release:\ ${case#*|}
    reason=${reason//DEPENDS/$depends}
    if line=$(grep -E -m 1 -- "$(pattern "$reason")" "$every.log"); then
        echo "refused, as it must be, for the $what: $line"
    else
        echo "not refused for the $what: no line \"$reason\"" >&2
        failed=1
    fi
done
reason="check-release: dealhands-$version.tar.gz: is not the commit checked out"
if line=$(grep -F -m 1 -- "$reason" "$tarball.log"); then
    echo "refused, as it must be, for the tarball not the commit: $line"
else
    echo "not refused for the tarball not the commit: no line \"$reason\"" >&2
    failed=1
fi
if ((failed)); then
    echo "the check of $every said:" >&2
    grep '^check-release:' "$every.log" >&2
    exit 1
fi
rm -rf "$every" "$tarball" "$every.log" "$tarball.log" "$every.pid" "$tarball.pid" "$scratch"
