#!/usr/bin/env bash
# Checks one release folder, as packaging/release.sh makes it, against
# the commit checked out, whose CHANGELOG names the version, and against
# what packaging/expected says of each file:
#
#   packaging/check-release.sh [FOLDER]      (default: build/release)
#
# The folder must hold every file and a SHA256SUMS list that holds, and
# no file may hold a time later than the commit.  Each .deb must pass
# lintian, carry the expected fields, Depends and paths, and hold a
# program that runs; each static program's archive must hold its folder,
# and a program that needs no library, is what file(1) must say, and
# runs where there is no library; the Windows zip must hold its three
# files with Windows line ends and a version resource that names the
# version; the source package must pass lintian, its .orig.tar.gz be the
# source tarball and its debian folder packaging/debian; and the source
# tarball must be the commit, and build and pass its own tests.  It changes nothing on the machine.  A check that this
# machine cannot make (dpkg-shlibdeps for another architecture than its
# own, apt without a Debian architecture's package lists, as Debian 12
# has none for riscv64) is named and passed over; CI makes them
# elsewhere.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

folder=$(cd "${1:-build/release}" && pwd)
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
expected_version=$version
. packaging/expected.sh

# Says why the release is refused, and fails.
refuse() {
    echo "check-release: $*" >&2
    return 1
}

# Runs the program of the row given as the table says, with the folder
# that holds it alone, if any: the table must be 852 bytes, and on
# /dev/full it must fail with the error line.
check_program() {
    local row=$1 program=$2 root=$3 scratch=$4 status=0
    local -a run
    expected_run run "$row" "$program" "$root"
    "${run[@]}" </dev/null >"$scratch/table" 2>"$scratch/errors" || status=$?
    if ((status != 0)) || [[ $(wc -c <"$scratch/table") -ne 852 ]]; then
        refuse "$row: its program, run as \"${run[*]}\", gave status $status and" \
            "$(wc -c <"$scratch/table") bytes; on stderr: $(head -c 500 "$scratch/errors")"
    fi
    status=0
    "${run[@]}" </dev/null >/dev/full 2>"$scratch/errors" || status=$?
    if ((status != 1)) ||
        [[ $(cat "$scratch/errors") != "dealhands: write error: No space left on device" ]]; then
        refuse "$row: on /dev/full its program gave status $status and \"$(cat "$scratch/errors")\""
    fi
}

# Prints the time of each entry of an archive, in UTC, as "YYYY-MM-DD
# HH:MM:SS": the tar files of a .deb, a tar file's entries, and a zip's.
entry_times() {
    case $1 in
    *.deb)
        dpkg-deb --ctrl-tarfile "$1" | tar --full-time --utc -tvf - | awk '{ print $4, $5 }'
        dpkg-deb --fsys-tarfile "$1" | tar --full-time --utc -tvf - | awk '{ print $4, $5 }'
        ;;
    *.tar.*) tar --full-time --utc -tvf "$1" | awk '{ print $4, $5 }' ;;
    *.zip)
        # A zip keeps the local time; release.sh makes it in UTC.
        TZ=UTC zipinfo -T "$1" | awk '/^-/ { t = $7
            printf "%s-%s-%s %s:%s:%s\n", substr(t, 1, 4), substr(t, 5, 2), substr(t, 7, 2),
                substr(t, 10, 2), substr(t, 12, 2), substr(t, 14, 2) }'
        ;;
    esac
}

# Refuses a file that holds a time later than the commit, which a
# release dated after its commit would carry.  A zip keeps times in
# steps of 2 seconds, rounded up, so it may hold one second more.
check_times() {
    local file=$1 committed newest latest
    committed=$(git log -1 --format=%ct HEAD)
    [[ $file == *.zip ]] && committed=$((committed + 1))
    latest=$(date -u -d "@$committed" '+%Y-%m-%d %H:%M:%S')
    newest=$(entry_times "$file" | sort | tail -n 1)
    if [[ $newest > $latest ]]; then
        refuse "$(basename "$file") holds a time, $newest UTC, later than its commit's"
    fi
}

# Checks one .deb: lintian, its fields, Depends, its paths, and that the
# program it holds is the one expected and runs.
check_deb() {
    local deb=$1 row=$2 arch=$3 scratch=$4/$3
    mkdir -p "$scratch"
    packaging/lintian.sh "$deb"
    dpkg-deb -f "$deb" Architecture Section Depends
    [[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || refuse "$row: not for $arch"
    [[ $(dpkg-deb -f "$deb" Section) == games ]] || refuse "$row: not in the section games"
    [[ $(dpkg-deb -f "$deb" Multi-Arch) == foreign ]] || refuse "$row: not Multi-Arch: foreign"
    local expected
    expected=$(expected "$row" depends)
    if [[ $(dpkg-deb -f "$deb" Depends) != "$expected" ]]; then
        refuse "$arch's Depends is not \"$expected\""
    fi
    dpkg-deb -x "$deb" "$scratch/root"
    local path program=$scratch/root/usr/games/dealhands
    for path in usr/games/dealhands usr/share/man/man6/dealhands.6.gz \
        usr/share/doc/dealhands/copyright usr/share/doc/dealhands/changelog.gz; do
        [[ -f $scratch/root/$path ]] || refuse "$row: no $path"
    done
    expected_program "$row" "$program"

    # dpkg-shlibdeps reads the machine's own libraries, so it can only
    # derive Depends for the machine's own architecture; apt resolves
    # Depends against Debian's packages of any architecture whose lists
    # the machine has.
    if [[ $arch == "$(dpkg --print-architecture)" ]]; then
        mkdir -p "$scratch/shlibs/debian"
        printf 'Source: dealhands\n\nPackage: dealhands\nArchitecture: any\n' \
            >"$scratch/shlibs/debian/control"
        local derived
        derived=$(cd "$scratch/shlibs" && dpkg-shlibdeps -O "$program" 2>/dev/null)
        [[ $derived == "shlibs:Depends=$expected" ]] ||
            refuse "$row: dpkg-shlibdeps derives $derived"
    elif apt-cache show "libc6:$arch" >/dev/null 2>&1; then
        # A relative path would read as a package and a release.
        apt-get install -s "$(realpath "$deb")" | grep -q "^Conf dealhands:$arch " ||
            refuse "$row: apt cannot install it"
    else
        echo "check-release: not checked that apt resolves the $arch package's Depends:" \
            "this machine has no $arch package lists" \
            "(as root: dpkg --add-architecture $arch && apt-get update)"
    fi
    check_program "$row" "$program" "" "$scratch"
}

# Checks one static program's archive: one folder with the program, its
# manual page, the license and the readme, with fixed modes and owners
# (root, by number); a program with no loader and no library to load,
# linked as the table says; and that it runs where no library exists, in
# a root that holds it alone.
check_static() {
    local archive=$1 row=$2 arch=$3 scratch=$4/static-$3
    local top=dealhands-$version-linux-$arch
    mkdir -p "$scratch/root"
    tar -tvzf "$archive" | awk '{ print $1, $2, $6 }' >"$scratch/listing"
    diff "$scratch/listing" - <<EOF
drwxr-xr-x 0/0 $top/
-rw-r--r-- 0/0 $top/LICENSE
-rw-r--r-- 0/0 $top/README.md
-rwxr-xr-x 0/0 $top/dealhands
-rw-r--r-- 0/0 $top/dealhands.6
EOF
    tar -xzf "$archive" -C "$scratch"
    local program=$scratch/$top/dealhands interpreter needed
    interpreter=$(readelf -lW "$program" | sed -n 's/.*program interpreter: \(.*\)\]$/\1/p')
    needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | paste -sd' ')
    [[ -z $interpreter ]] ||
        refuse "$row: its program is not fully static: an INTERP header names $interpreter"
    [[ -z $needed ]] || refuse "$row: its program is not fully static: NEEDED names $needed"
    expected_program "$row" "$program"
    cmp "$scratch/$top/dealhands.6" "$source/$(git ls-files '*/dealhands.6')"
    cmp "$scratch/$top/LICENSE" "$source/LICENSE"
    cmp "$scratch/$top/README.md" "$source/README.md"
    cp "$program" "$scratch/root/dealhands"
    check_program "$row" "$scratch/root/dealhands" "$scratch/root" "$scratch"
}

# Checks the source package: lintian, its format and version, and that
# it unpacks, the sums that it lists holding, to the source tarball with
# packaging/debian as its debian folder.
check_dsc() {
    local dsc=$1 row=$2 scratch=$3/source-package
    mkdir -p "$scratch"
    packaging/lintian.sh "$dsc"
    [[ $(sed -n 's/^Format: //p' "$dsc") == "3.0 (quilt)" ]] || refuse "$row: not in 3.0 (quilt)"
    local package_version=${row#dealhands_}
    [[ $(sed -n 's/^Version: //p' "$dsc") == "${package_version%.dsc}" ]] ||
        refuse "$row: not of version ${package_version%.dsc}"
    dpkg-source -x "$dsc" "$scratch/unpacked" >/dev/null
    [[ -x $scratch/unpacked/debian/rules ]] || refuse "$row: debian/rules cannot be run"
    diff -r "$scratch/unpacked/debian" "$source/packaging/debian" ||
        refuse "$row: its debian folder is not packaging/debian"
    # .pc is quilt's record of the patches applied, none here.
    rm -rf "$scratch/unpacked/debian" "$scratch/unpacked/.pc"
    diff -r "$scratch/unpacked" "$source" || refuse "$row: its source is not the tarball's"
}

# Checks the Windows zip: what it holds, the text files' line ends, the
# program's version resource, numbers and texts, and the program itself
# under wine.
check_zip() {
    local zip=$1 row=$2 scratch=$3/windows
    mkdir -p "$scratch"
    [[ $(zipinfo -1 "$zip" | paste -sd' ') == "dealhands.exe LICENSE.txt README.txt" ]] ||
        refuse "$row: does not hold exactly dealhands.exe LICENSE.txt README.txt"
    unzip -q "$zip" -d "$scratch/files"
    local text program=$scratch/files/dealhands.exe
    for text in LICENSE.txt README.txt; do
        [[ $(grep -c $'\r$' "$scratch/files/$text") -eq $(wc -l <"$scratch/files/$text") ]] ||
            refuse "$row: $text has lines that do not end in CR LF"
    done
    expected_program "$row" "$program"
    exiftool -s -FileDescription -ProductName -FileVersion -ProductVersion \
        -FileVersionNumber -ProductVersionNumber -LegalCopyright "$program" | tee "$scratch/resource"
    diff "$scratch/resource" - <<EOF
FileDescription                 : Deals four hands of cards from a shuffled deck
ProductName                     : dealhands
FileVersion                     : $version
ProductVersion                  : $version
FileVersionNumber               : $version.0
ProductVersionNumber            : $version.0
LegalCopyright                  : $(grep -m1 '^Copyright ' "$source/LICENSE")
EOF
    # The table's command is the emulator and then the program.
    local -a run
    expected_run run "$row" "$program"
    WINEDEBUG=-all WINEPREFIX=$scratch/wine cmake "-DEMULATOR=${run[*]:0:${#run[@]}-1}" \
        -DPROGRAM="$program" -DSCRATCH="$scratch/run" -P "$source/tests/windows_run.cmake"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

files="SHA256SUMS $(expected_files | sort | paste -sd' ')"
if [[ $(cd "$folder" && ls | paste -sd' ') != "$files" ]]; then
    refuse "$folder does not hold exactly: $files"
fi
(cd "$folder" && sha256sum --strict -c SHA256SUMS)

# The tarball is the commit, file for file; the other files are checked
# against what it holds.
tarball=$folder/dealhands-$version.tar.gz
diff <(tar -tzf "$tarball" | grep -v '/$' | sed "s|^dealhands-$version/||" | sort) \
    <(git ls-files | sort)
tar -xzf "$tarball" -C "$scratch"
source=$scratch/dealhands-$version

for name in $(expected_files); do
    check_times "$folder/$name"
done
for name in $(expected_files); do
    case $name in
    # The source tarball is checked above, the debian tarball with the .dsc.
    "dealhands-$version.tar.gz" | *.debian.tar.xz) ;;
    "dealhands_$version.orig.tar.gz")
        cmp "$folder/$name" "$tarball" || refuse "$name is not dealhands-$version.tar.gz"
        ;;
    *.dsc) check_dsc "$folder/$name" "$name" "$scratch" ;;
    *.deb)
        arch=${name##*_}
        check_deb "$folder/$name" "$name" "${arch%.deb}" "$scratch"
        ;;
    *-linux-*.tar.gz)
        arch=${name##*-linux-}
        check_static "$folder/$name" "$name" "${arch%.tar.gz}" "$scratch"
        ;;
    *.zip) check_zip "$folder/$name" "$name" "$scratch" ;;
    *) refuse "no check is known for $name" ;;
    esac
done

# The tarball passes its own tests, with the test command of its own
# README.
(cd "$source" && bash -c "$(tests/readme_command.sh Test)" </dev/null) 2>&1 |
    tee "$scratch/tests.log"
tests/ctest_summary.sh "$scratch/tests.log"
echo "check-release: $folder holds a sound release of $version"
