# needs: git dpkg-dev lintian file zip unzip libimage-exiftool-perl qemu-user wine64 g++ cmake make
# after: package
# machine: arch:arm64 arch:armhf
# The release check must refuse a release tampered with in any of these
# ways, each for its own reason: the armhf Depends without its
# versions; a Windows program whose file or product version number is
# not what its texts say; a dynamic program in a static archive; the
# program for a newer processor in the archive for an older one (the
# ARMv7 program for the older ARMs); a static
# program that is not PIE where the release makes static-pie; and times
# later than the commit.
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
committed=$(git log -1 --format=%ct HEAD)
tampered=build/release-tampered scratch=build/tampered-parts
rm -rf "$scratch"
mkdir -p "$scratch"

# The static program that must run on an older processor than its
# emulator's default, which names the processor, and the one that the
# same emulator runs on its default, a newer one.
emulators=$(awk '!/^#/ { static = $3; $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print static, $0 }' \
    packaging/targets)
read -r older older_emulator < <(grep ' -cpu ' <<<"$emulators")
newer=$(awk -v emulator="${older_emulator%% -cpu *}" '{ static = $1; $1 = "" }
    $0 == " " emulator { print static }' <<<"$emulators")

# The parts planted: the amd64 .deb's program, the newer processor's
# static program, and a static x86-64 program linked without PIE.
dpkg-deb -x "build/release/dealhands_${version}_amd64.deb" "$scratch/deb"
tar -xzf "build/release/dealhands-$version-linux-$newer.tar.gz" -C "$scratch"
cmake --preset static -B "$scratch/no-pie" -DDEALHANDS_STATIC_PIE=OFF >/dev/null
cmake --build "$scratch/no-pie" --target dealhands >/dev/null

# Packs a static program's archive anew, with the program given in
# place of its own where one is given, and every time at the second
# given.
repack_static() {
    local arch=$1 program=$2 second=$3 top=dealhands-$version-linux-$1
    local archive=$tampered/$top.tar.gz unpacked=$tampered/unpacked
    mkdir "$unpacked"
    tar -xzf "$archive" -C "$unpacked"
    if [[ -n $program ]]; then
        cp "$program" "$unpacked/$top/dealhands"
    fi
    tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu --mtime="@$second" \
        -C "$unpacked" -cf - "$top" | gzip -9n >"$archive"
    rm -rf "$unpacked"
}

# Changes one of the Windows program's version numbers, and packs the
# zip anew.
bump_zip() {
    local zip=$PWD/$tampered/dealhands-$version-windows-x86_64.zip unpacked=$tampered/zip
    mkdir "$unpacked"
    unzip -q "$zip" -d "$unpacked"
    .ci/lib/bump-version-number "$1" "$unpacked/dealhands.exe"
    touch --date="@$committed" "$unpacked"/*
    rm "$zip"
    (cd "$unpacked" && TZ=UTC zip -q -X "$zip" dealhands.exe LICENSE.txt README.txt)
    rm -rf "$unpacked"
}

# Each way to tamper with the release, and the start of the line that
# must refuse it.
cases=(
    "depends|armhf's Depends is not"
    "file-version|^< FileVersionNumber "
    "product-version|^< ProductVersionNumber "
    "dynamic-static|linux-x86_64.tar.gz: its program is not fully static: an INTERP header"
    "newer-processor|linux-$older.tar.gz: its program, run as \"$older_emulator "
    "not-pie|linux-x86_64.tar.gz: its program is not \".*static-pie linked\""
    "later-than-commit|linux-riscv64.tar.gz holds a time, .* later than its commit's"
)
for case in "${cases[@]}"; do
    how=${case%%|*} reason=${case#*|}
    rm -rf "$tampered"
    cp -a build/release "$tampered"
    case $how in
    depends)
        deb=$tampered/dealhands_${version}_armhf.deb unpacked=$tampered/unpacked
        dpkg-deb -R "$deb" "$unpacked"
        sed -i 's/^Depends: .*/Depends: libc6, libgcc-s1/' "$unpacked/DEBIAN/control"
        SOURCE_DATE_EPOCH=$committed dpkg-deb --root-owner-group -Zgzip --build "$unpacked" \
            "$deb" >/dev/null
        rm -rf "$unpacked"
        ;;
    file-version) bump_zip file ;;
    product-version) bump_zip product ;;
    dynamic-static) repack_static x86_64 "$scratch/deb/usr/games/dealhands" "$committed" ;;
    newer-processor)
        repack_static "$older" "$scratch/dealhands-$version-linux-$newer/dealhands" "$committed"
        ;;
    not-pie) repack_static x86_64 "$scratch/no-pie/dealhands" "$committed" ;;
    later-than-commit) repack_static riscv64 "" $((committed + 86400)) ;;
    esac
    (cd "$tampered" && sha256sum -- dealhands[-_]* >SHA256SUMS)
    if packaging/check-release.sh "$tampered" >"$tampered.log" 2>&1; then
        echo "a release with its $how tampered passed its check" >&2
        exit 1
    fi
    if ! grep -q -- "$reason" "$tampered.log"; then
        echo "a release with its $how tampered was refused for another reason:" >&2
        tail -n 20 "$tampered.log" >&2
        exit 1
    fi
    echo "refused, as it must be, with the $how tampered: $(grep -m1 -- "$reason" "$tampered.log")"
done
rm -rf "$tampered" "$tampered.log" "$scratch"
