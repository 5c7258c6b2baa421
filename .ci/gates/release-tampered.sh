# needs: git dpkg-dev file zip unzip g++ cmake make binutils-multiarch g++-mingw-w64-x86-64 libcap2-bin xz-utils targets
# after: release
# checks: that the release check refuses each fault planted alone on a copy of the release, with status 1 and a line that names its file
# Each kind of fault is planted alone, on a copy of the release of its
# own, with SHA256SUMS made anew unless the fault is in SHA256SUMS, and
# the check of each copy must fail with status 1 and a line that names
# the file planted, and, where the kind says, what differs.  The copies
# share the rebuild that the release gate kept.
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
dated=$(dpkg-parsechangelog -l CHANGELOG -STimestamp)
committed=$(git log -1 --format=%ct HEAD)
# A time before the commit that is not the CHANGELOG entry's.
((earlier = committed > dated ? committed : dated - 1))
scratch=$PWD/build/tampered-parts copies=$PWD/build/tampered
rm -rf "$scratch" "$copies"
mkdir -p "$scratch" "$copies"

# The builds of packaging/targets that the plants take their programs
# from: the machine's own; the static program that runs on an older
# processor than its emulator's default, whose emulator names the
# processor, and the newer one that the same emulator runs by default;
# and one whose .deb is another architecture's.
. packaging/targets.sh
builds=$(targets name debian static triplet emulator)
IFS=$'\t' read -r _ native_deb native_static _ < <(awk -F '\t' '$4 == "-"' <<<"$builds")
IFS=$'\t' read -r _ _ older _ older_emulator < <(awk -F '\t' '$5 ~ / -cpu /' <<<"$builds")
newer=$(awk -F '\t' -v emulator="${older_emulator%% -cpu *}" '$5 == emulator { print $3 }' <<<"$builds")
IFS=$'\t' read -r _ other_deb _ other_triplet _ < <(awk -F '\t' '$2 != "-" && $4 != "-"' <<<"$builds")
if [[ -z $older || -z $newer || -z $other_deb ]]; then
    echo "packaging/targets has too few builds to plant every fault in" >&2
    exit 1
fi

# The programs planted: the machine's own built as a user builds it,
# with nothing hardened and the compilers named; a static one linked
# without PIE; one at -O1 of each kind that the release ships; the
# floor program, static, which ignores write errors; and the Windows
# program built as a user builds it.
cmake --preset default -B "$scratch/plain" >/dev/null
cmake --preset static -B "$scratch/no-pie" -DDEALHANDS_STATIC_PIE=OFF >/dev/null
cmake --preset default -B "$scratch/windows" --toolchain cmake/mingw-w64-x86_64.cmake >/dev/null
for preset in package static windows; do
    cmake --preset "$preset" -B "$scratch/O1-$preset" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" >/dev/null
done
for build in plain no-pie windows O1-package O1-static O1-windows; do
    cmake --build "$scratch/$build" --target dealhands >/dev/null
done
"$other_triplet-gcc" -O2 -static-pie -o "$scratch/floor" bench/floor.c
tar -xzf "build/release/dealhands-$version-linux-$newer.tar.gz" -C "$scratch"

deb=dealhands_${version} package=dealhands_${version}-1 static=dealhands-$version-linux zip=dealhands-$version-windows-x86_64.zip
dsc=dealhands_$version-1.dsc buildinfo=dealhands-$version.buildinfo

# Unpacks a .deb of the copy given, runs the command given in the
# unpacked folder, and packs it anew at the CHANGELOG entry's time.
#   edit_deb COPY ARCH COMMAND...
edit_deb() {
    local deb=$1/${package}_$2.deb unpacked=$1.deb
    shift 2
    dpkg-deb -R "$deb" "$unpacked"
    (cd "$unpacked" && "$@")
    find "$unpacked" -exec touch --no-dereference --date="@$dated" {} +
    SOURCE_DATE_EPOCH=$dated dpkg-deb --root-owner-group --build "$unpacked" "$deb" >/dev/null
    rm -rf "$unpacked"
}

# Unpacks a static archive of the copy given, runs the command given in
# its folder, and packs it anew, every time at the second given, with
# the tar options given after the command's "--".
#   edit_static COPY ARCH SECOND COMMAND... [-- TAR-OPTION...]
edit_static() {
    local top=$static-$2 second=$3
    local archive=$1/$top.tar.gz unpacked=$1.static
    shift 3
    local -a command=() options=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        command+=("$1")
        shift
    done
    (($# == 0)) || options=("${@:2}")
    mkdir "$unpacked"
    tar -xzf "$archive" -C "$unpacked"
    (cd "$unpacked/$top" && "${command[@]}")
    tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu --mtime="@$second" \
        "${options[@]}" -C "$unpacked" -cf - "$top" | gzip -9n >"$archive"
    rm -rf "$unpacked"
}

# Unpacks the zip of the copy given, runs the command given in its
# folder, and packs it anew at the CHANGELOG entry's time, in the
# release's order.
#   edit_zip COPY COMMAND...
edit_zip() {
    local zip=$1/$zip unpacked=$1.zip
    shift
    mkdir "$unpacked"
    unzip -q "$zip" -d "$unpacked"
    (cd "$unpacked" && "$@")
    touch --date="@$dated" "$unpacked"/*
    rm "$zip"
    local -a others
    mapfile -t others < <(cd "$unpacked" &&
        find . -mindepth 1 -maxdepth 1 ! -name dealhands.exe ! -name '*.txt' -printf '%f\n')
    (cd "$unpacked" && TZ=UTC zip -q -X -y "$zip" dealhands.exe ./*.txt "${others[@]}")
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

# The pieces of the plants that are more than one command.
# The plants read it, through eval.
# shellcheck disable=SC2034
lib=$PWD/.ci/lib
setuid_postinst() {
    printf '#!/bin/sh\nchmod 4755 /usr/games/dealhands\n' >DEBIAN/postinst
    chmod 0755 DEBIAN/postinst
}
other_fields() {
    set_field Version 1.2.9
    set_field Conflicts bash
    set_field Maintainer "Mallory <mallory@example.com>"
}
extra_ar_member() {
    echo more >"$scratch/extra" && (cd "$scratch" && ar q "$1" extra)
}
recompressed() {
    local unpacked=$1.ar
    mkdir "$unpacked"
    (cd "$unpacked" && ar x "$1" && xz -dc data.tar.xz | xz -1 >data.tar.xz.new &&
        mv data.tar.xz.new data.tar.xz && rm "$1" && ar qD "$1" debian-binary control.tar.xz data.tar.xz)
    rm -rf "$unpacked"
}
extra_section() {
    echo more >"$scratch/section"
    "$1" --add-section .note.more="$scratch/section" "$2"
}
pax_capability() {
    setcap cap_net_admin=ep dealhands
}
dsc_reordered() {
    awk 'NR == 2 { held = $0; next } NR == 3 { print; print held; next } { print }' "$1" >"$1.new"
    mv "$1.new" "$1"
}
other_buildinfo_compiler() {
    sed -i -E 's/^( g\+\+-12 \(= )[^)]*\)/\1'"$2"')/' "$1"
}

# Each kind: its name, the file that its check must name, the text that
# its line must hold, if any, and the command that plants it, where
# COPY, SCRATCH and LIB stand for the copy's folder, the plants' parts
# and .ci/lib, which the command reads as variables, not as code.
other_gxx=12.2.0-99
kinds=(
    "maintainer script|${package}_$native_deb.deb|its member control.tar|edit_deb COPY $native_deb setuid_postinst"
    "file not in md5sums|${package}_$native_deb.deb||edit_deb COPY $native_deb sh -c 'echo more >usr/share/doc/dealhands/README'"
    "link to /etc/shadow|${package}_$native_deb.deb||edit_deb COPY $native_deb ln -s /etc/shadow usr/share/doc/dealhands/NEWS"
    "hard link|${package}_$native_deb.deb||edit_deb COPY $native_deb ln usr/games/dealhands usr/games/cards"
    "setuid program|$static-$native_static.tar.gz|it has the entry \"-rwsr-xr-x|edit_static COPY $native_static $dated chmod 4755 dealhands"
    "path with ..|$static-$native_static.tar.gz||edit_static COPY $native_static $dated true -- --transform=s,/README.md,/../README.md,"
    "absolute path|$static-$native_static.tar.gz||edit_static COPY $native_static $dated true -- --transform=s,^,/, --absolute-names"
    "symlink|$static-$native_static.tar.gz||edit_static COPY $native_static $dated ln -s /etc/shadow NEWS"
    "program not hardened|${package}_$native_deb.deb||edit_deb COPY $native_deb cp SCRATCH/plain/dealhands usr/games/dealhands"
    "program at -O1 in a .deb|${package}_$native_deb.deb|its member data.tar.xz: it has the entry|edit_deb COPY $native_deb cp SCRATCH/O1-package/dealhands usr/games/dealhands"
    "extra section in a .deb|${package}_$native_deb.deb||edit_deb COPY $native_deb extra_section objcopy usr/games/dealhands"
    "recompressed member|${package}_$native_deb.deb|its member data.tar.xz: the same tar file, compressed otherwise|recompressed COPY/${package}_$native_deb.deb"
    "extra ar member|${package}_$native_deb.deb|its members are|extra_ar_member COPY/${package}_$native_deb.deb"
    "other control fields|${package}_$other_deb.deb||edit_deb COPY $other_deb other_fields"
    "other copyright|${package}_$other_deb.deb||edit_deb COPY $other_deb sh -c 'echo Copyright: 2026 someone else >>usr/share/doc/dealhands/copyright'"
    "loose Depends|${package}_$other_deb.deb||edit_deb COPY $other_deb sed -i '/^Depends:/s/ ([^)]*)//g' DEBIAN/control"
    "executable stack|${package}_$other_deb.deb||edit_deb COPY $other_deb LIB/unharden execstack usr/games/dealhands"
    "not PIE|$static-$native_static.tar.gz||edit_static COPY $native_static $dated cp SCRATCH/no-pie/dealhands dealhands"
    "program at -O1 in a static archive|$static-$native_static.tar.gz|$static-$native_static/dealhands\"|edit_static COPY $native_static $dated cp SCRATCH/O1-static/dealhands dealhands"
    "extra section in a static program|$static-$native_static.tar.gz||edit_static COPY $native_static $dated extra_section objcopy dealhands"
    "pax capability|$static-$native_static.tar.gz|the same entries and files, with other tar headers|edit_static COPY $native_static $dated pax_capability -- --format=pax --xattrs"
    "dynamic in static|$static-$native_static.tar.gz||edit_static COPY $native_static $dated cp SCRATCH/plain/dealhands dealhands"
    "other readme|$static-$native_static.tar.gz||edit_static COPY $native_static $dated sh -c 'echo more >>README.md'"
    "write errors ignored|$static-$native_static.tar.gz||edit_static COPY $native_static $dated cp SCRATCH/floor dealhands"
    "other notice|$static-$native_static.tar.gz||edit_static COPY $native_static $dated sh -c 'echo more >>NOTICE'"
    "no notice|$static-$native_static.tar.gz||edit_static COPY $native_static $dated rm NOTICE LGPL-2.1"
    "the commit's times|$static-$native_static.tar.gz||edit_static COPY $native_static $earlier true"
    "later times|$static-$native_static.tar.gz||edit_static COPY $native_static $((committed + 86400)) true"
    "no RELRO|$static-$native_static.tar.gz||edit_static COPY $native_static $dated LIB/unharden no-relro dealhands"
    "newer processor|$static-$older.tar.gz||edit_static COPY $older $dated cp SCRATCH/$static-$newer/dealhands dealhands"
    "Windows program not hardened|$zip||edit_zip COPY cp SCRATCH/windows/dealhands.exe dealhands.exe"
    "Windows program at -O1|$zip|its member dealhands.exe differs|edit_zip COPY cp SCRATCH/O1-windows/dealhands.exe dealhands.exe"
    "extra section in the Windows program|$zip||edit_zip COPY extra_section x86_64-w64-mingw32-objcopy dealhands.exe"
    "Windows version number|$zip||edit_zip COPY LIB/bump-version-number file dealhands.exe"
    "no 64-bit addresses|$zip||edit_zip COPY LIB/unharden no-high-entropy-va dealhands.exe"
    "other library|$zip||edit_zip COPY perl -pi -e 's/msvcrt\\.dll/msvcrx.dll/gi' dealhands.exe"
    "writable text|$zip||edit_zip COPY chmod 0777 LICENSE.txt"
    "no runtime notice|$zip|its members are|edit_zip COPY rm MINGW-W64.txt"
    "extra zip member|$zip|its members are|edit_zip COPY sh -c 'echo more >EXTRA'"
    "zip comment|$zip|the same members, with other zip headers|sh -c 'echo more | zip -q -z \"\$1\"' sh COPY/$zip"
    "no GoogleTest|$dsc||sed -i 's/ libgtest-dev <!nocheck>,//' COPY/$dsc"
    "every architecture|$dsc||sed -i 's/^Architecture: any/Architecture: all/' COPY/$dsc"
    "file lists edited|$dsc||sed -i '/^Checksums-Sha256:/,\$s/^ [0-9a-f]\\{8\\}/ 00000000/' COPY/$dsc"
    "reordered .dsc|$dsc|it has the line|dsc_reordered COPY/$dsc"
    "other debian folder|dealhands_$version-1.debian.tar.xz|the same entries and files, and more bytes after them|sh -c 'echo more | xz >>\"\$1\"' sh COPY/dealhands_$version-1.debian.tar.xz"
    "other orig tarball|$deb.orig.tar.gz||sh -c 'echo more | gzip -9n >>\"\$1\"' sh COPY/$deb.orig.tar.gz"
    "tarball not the commit|dealhands-$version.tar.gz|is not the commit checked out|sh -c 'echo more | gzip -9n >>\"\$1\"' sh COPY/dealhands-$version.tar.gz"
    "other compiler in the .buildinfo|$buildinfo|g++-12 $other_gxx there, $(dpkg-query -W -f '${Version}' g++-12) here|other_buildinfo_compiler COPY/$buildinfo $other_gxx"
    "file of no release|COPYPATH|has \"${package}_none.deb\", which it must not|cp COPY/${package}_$native_deb.deb COPY/${package}_none.deb"
    "hidden file|COPYPATH|has \".evil\", which it must not|sh -c 'echo more >\"\$1/.evil\"' sh COPY"
    "zip not summed|SHA256SUMS||sed -i '/windows-x86_64.zip\$/d' COPY/SHA256SUMS"
    "summed twice|SHA256SUMS||sed -i 1p COPY/SHA256SUMS"
    "reordered SHA256SUMS|SHA256SUMS||sh -c 'sort -r -o \"\$1\" \"\$1\"' sh COPY/SHA256SUMS"
)

# Plants each kind on its copy, and checks every copy at once against
# the release gate's rebuild.
index=0
for kind in "${kinds[@]}"; do
    IFS='|' read -r what file _ plant <<<"$kind"
    copy=$copies/$((index++))
    cp -a build/release "$copy"
    plant=${plant//COPY/\"\$copy\"}
    plant=${plant//SCRATCH/\"\$scratch\"}
    eval "${plant//LIB/\"\$lib\"}"
    # SHA256SUMS is made anew, so that only the file planted is wrong.
    if [[ $file != SHA256SUMS ]]; then
        (cd "$copy" && find . -mindepth 1 -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort |
            xargs sha256sum -- >SHA256SUMS)
    fi
    # Each check notes its own status: a process number that a wait is
    # given may have been taken by another process by then.
    {
        status=0
        packaging/check-release.sh --rebuilt build/rebuilt "$copy" >"$copy.log" 2>&1 || status=$?
        echo "$status" >"$copy.status"
    } &
done
wait

failed=0
index=0
for kind in "${kinds[@]}"; do
    IFS='|' read -r what file text _ <<<"$kind"
    copy=$copies/$((index++))
    status=$(cat "$copy.status")
    file=${file/COPYPATH/$copy}
    if ((status != 1)); then
        echo "the release check gave status $status, not 1, for the $what ($copy):" >&2
        sed 's/^/    /' "$copy.log" >&2
        failed=1
    elif ! line=$(grep -F -- "check-release: $file: " "$copy.log" | grep -F -m 1 -- "$text"); then
        echo "the release check did not refuse $file for the $what with \"$text\" ($copy):" >&2
        sed 's/^/    /' "$copy.log" >&2
        failed=1
    elif grep -F "could not check" "$copy.log" >&2; then
        echo "the release check stopped short for the $what ($copy)" >&2
        failed=1
    else
        echo "refused, as it must be, for the $what: $line"
    fi
done
((failed == 0))
rm -rf "$scratch" "$copies"
