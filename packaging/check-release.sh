#!/usr/bin/env bash
# Checks one release folder, as packaging/release.sh makes it, against
# the commit checked out, whose CHANGELOG names the version, and against
# what packaging/expected says of each file:
#
#   packaging/check-release.sh [FOLDER]      (default: build/release)
#
# Every file must be the one that the source makes, and nothing else:
#
# - the folder holds exactly the files of the table and SHA256SUMS, which
#   lists every other file once and holds;
# - every time in every file is the CHANGELOG entry's, which release.sh
#   stamps; the source tarball is the commit, as git archive makes it;
# - each .deb passes lintian; its control file is what
#   packaging/debian/control, the version, the architecture and its
#   Depends give; it has no maintainer script, conffile or trigger; it
#   holds exactly the paths, modes and files that it must, and a program
#   that is hardened, runs, and fails on /dev/full as it must;
# - each static program's archive holds exactly its folder's files, the
#   notice of the libraries linked in and their license texts among
#   them, and a program that needs no library, is hardened, and runs
#   where no library exists;
# - the Windows zip holds its files with Windows line ends and no
#   writable mode, and a hardened program whose version resource names
#   the version, run under wine;
# - the source package is the one that the source tarball and
#   packaging/debian make, and passes lintian;
# - and the source tarball passes its own tests.
#
# It names every fault it finds, each on a line of its own that names
# the file, and fails if it found any.  It changes nothing on the
# machine.  A check that this machine cannot make (dpkg-shlibdeps for
# another architecture than its own, apt without a Debian architecture's
# package lists) is named and passed over; CI makes them elsewhere.
set -Eeuo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

trap 'echo "check-release: could not check the release: \"$BASH_COMMAND\" failed" \
    "(line $LINENO)" >&2' ERR
if [[ ! -d ${1:-build/release} ]]; then
    echo "check-release: ${1:-build/release}: no such folder" >&2
    exit 1
fi
folder=$(cd "${1:-build/release}" && pwd)
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
# The time of every file of the release, as release.sh stamps it.
dated=$(dpkg-parsechangelog -l CHANGELOG -STimestamp)
# packaging/expected.sh reads it.
# shellcheck disable=SC2034
expected_version=$version
. packaging/expected.sh
. packaging/hardened.sh

# Says why a file of the release is refused.  The check goes on, to name
# every fault, and fails at the end.  The files are checked at once, so
# each fault is a line of a file that they share.
refuse() {
    local file=$1
    shift
    echo "check-release: $file: $*" >&2
    echo "$file" >>"$scratch/faults"
}

# Refuses a file for each line that one text has and the other lacks,
# the first being what the file must hold, the second what it holds.
#   differences FILE WHAT EXPECTED ACTUAL
differences() {
    local line
    while IFS= read -r line; do
        refuse "$1" "${2:+$2 }$line"
    done < <(diff --unchanged-line-format= --old-line-format=$'lacks "%l", which it must have\n' \
        --new-line-format=$'has "%l", which it must not\n' "$3" "$4" || true)
}

# Refuses a program that is not what the table says file(1) must say.
program_is() {
    local why
    why=$(expected_program "$1" "$2" 2>&1) || refuse "$1" "${why#"$1: "}"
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
        refuse "$row" "its program, run as \"${run[*]}\", gave status $status and" \
            "$(wc -c <"$scratch/table") bytes; on stderr: $(head -c 500 "$scratch/errors")"
    fi
    status=0
    "${run[@]}" </dev/null >/dev/full 2>"$scratch/errors" || status=$?
    if ((status != 1)) ||
        [[ $(cat "$scratch/errors") != "dealhands: write error: No space left on device" ]]; then
        refuse "$row" "on /dev/full its program gave status $status and" \
            "\"$(head -c 500 "$scratch/errors")\", not status 1 and the error line"
    fi
}

# Prints the time of each entry of an archive, in UTC, as "YYYY-MM-DD
# HH:MM:SS": the members of a .deb and the files of its tar files, a tar
# file's entries, and a zip's.
entry_times() {
    case $1 in
    *.deb)
        perl -e 'open(my $deb, "<:raw", $ARGV[0]) or die; read($deb, my $magic, 8);
            while (read($deb, my $header, 60) == 60) {
                print substr($header, 16, 12) + 0, "\n";
                my $size = substr($header, 48, 10) + 0;
                seek($deb, $size + $size % 2, 1);
            }' "$1" | while read -r time; do date -u -d "@$time" '+%Y-%m-%d %H:%M:%S'; done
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

# Refuses a file that holds any time but the CHANGELOG entry's.  A zip
# keeps times in steps of 2 seconds, rounded up.
check_times() {
    local file=$1 name stamp others
    name=$(basename "$file")
    stamp=$dated
    [[ $file == *.zip ]] && stamp=$((stamp + stamp % 2))
    stamp=$(date -u -d "@$stamp" '+%Y-%m-%d %H:%M:%S')
    others=$(entry_times "$file" | sort -u | grep -vx "$stamp" | paste -sd, || true)
    [[ -z $others ]] ||
        refuse "$name" "holds the times $others UTC, not only the CHANGELOG entry's, $stamp UTC"
}

# Checks SHA256SUMS: one line for each other file of the release, and
# the sums holding.
check_sums() {
    local sums=$folder/SHA256SUMS name
    if [[ ! -f $sums ]]; then
        refuse SHA256SUMS "is missing"
        return
    fi
    while read -r name; do
        refuse SHA256SUMS "lists $name more than once"
    done < <(awk '{ print $2 }' "$sums" | sort | uniq -d)
    differences SHA256SUMS "" <(find "$folder" -mindepth 1 -maxdepth 1 ! -name SHA256SUMS -printf '%f\n' |
        sort) \
        <(awk '{ print $2 }' "$sums" | sort -u)
    (cd "$folder" && sha256sum --strict --quiet -c SHA256SUMS) >"$scratch/sums" 2>&1 ||
        refuse SHA256SUMS "does not hold: $(paste -sd' ' "$scratch/sums")"
}

# Prints a .deb's control file as the source makes it for the root given:
# packaging/debian/control's fields, the version, the architecture, and
# Depends as the table says.
made_control() {
    local arch=$1 depends=$2 root=$3
    (cd "$source/packaging" && DEB_HOST_ARCH=$arch dpkg-gencontrol -v"$version" -USource \
        -Vshlibs:Depends="$depends" -Vmisc:Depends= -P"$root" -f"$root.files" -O 2>/dev/null)
}

# Checks one .deb: lintian, its control file and control archive, its
# files, Depends against what the machine derives or resolves, and that
# the program it holds is the one expected, hardened, and runs.
check_deb() {
    local deb=$1 row=$2 arch=$3 scratch=$4/$3
    mkdir -p "$scratch"
    if ! dpkg-deb -x "$deb" "$scratch/root" 2>"$scratch/errors"; then
        refuse "$row" "cannot be unpacked: $(head -n 1 "$scratch/errors")"
        return
    fi
    packaging/lintian.sh "$deb" || refuse "$row" "lintian refuses it"

    local expected
    expected=$(expected "$row" depends)
    dpkg-deb -f "$deb" >"$scratch/control"
    # The size counts the md5sums, as when release.sh made the control.
    mkdir "$scratch/root/DEBIAN"
    dpkg-deb -I "$deb" md5sums >"$scratch/root/DEBIAN/md5sums" 2>/dev/null || true
    made_control "$arch" "$expected" "$scratch/root" >"$scratch/made-control"
    differences "$row" "its control file" "$scratch/made-control" "$scratch/control"
    # No script runs as root on install or removal, and nothing of the
    # system is left to the package.
    dpkg-deb --ctrl-tarfile "$deb" | tar -tf - | sort >"$scratch/control-members"
    differences "$row" "its control archive, which only control and md5sums may be in," \
        <(printf '%s\n' ./ ./control ./md5sums) "$scratch/control-members"
    differences "$row" "its md5sums" <(cd "$scratch/root" && find usr -type f | sort | xargs md5sum) \
        "$scratch/root/DEBIAN/md5sums"

    # The paths, their types, modes and owners, and the targets of any
    # link: a game's program, its manual page and its documents.
    dpkg-deb -c "$deb" | awk '{ $3 = $4 = $5 = ""; print }' | tr -s ' ' >"$scratch/listing"
    differences "$row" "its files" - "$scratch/listing" <<'EOF'
drwxr-xr-x root/root ./
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/games/
-rwxr-xr-x root/root ./usr/games/dealhands
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/dealhands/
-rw-r--r-- root/root ./usr/share/doc/dealhands/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/dealhands/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man6/
-rw-r--r-- root/root ./usr/share/man/man6/dealhands.6.gz
EOF
    local path from
    for path in usr/share/man/man6/dealhands.6.gz:src/console/dealhands.6 \
        usr/share/doc/dealhands/copyright:packaging/debian/copyright \
        usr/share/doc/dealhands/changelog.gz:CHANGELOG; do
        from=${path#*:} path=${path%%:*}
        [[ ! -f $scratch/root/$path ]] || cmp -s <(zcat -f "$scratch/root/$path") "$source/$from" ||
            refuse "$row" "its $path is not the source's $from"
    done

    local program=$scratch/root/usr/games/dealhands
    [[ -f $program ]] || return 0
    program_is "$row" "$program"
    prove_hardened "$row" "$program"

    # dpkg-shlibdeps reads the machine's own libraries, so it can only
    # derive Depends for the machine's own architecture.  For another,
    # Debian's packages of the architecture, where the machine has their
    # lists, must hold a version of each package that Depends names that
    # satisfies it.  (An install that apt simulates would ask more: that
    # those packages go beside the machine's own, at the same versions,
    # which the archive does not always have at once.)
    if [[ $arch == "$(dpkg --print-architecture)" ]]; then
        mkdir -p "$scratch/shlibs/debian"
        printf 'Source: dealhands\n\nPackage: dealhands\nArchitecture: any\n' \
            >"$scratch/shlibs/debian/control"
        local derived
        derived=$(cd "$scratch/shlibs" && dpkg-shlibdeps -O "$program" 2>/dev/null)
        [[ $derived == "shlibs:Depends=$expected" ]] ||
            refuse "$row" "dpkg-shlibdeps derives $derived"
    elif apt-cache show "libc6:$arch" >/dev/null 2>&1; then
        local wanted package relation version offered
        while read -r wanted; do
            read -r package relation version <<<"$(sed 's/[()]//g' <<<"$wanted")"
            offered=$(apt-cache show "$package:$arch" 2>/dev/null | sed -n 's/^Version: //p' |
                sort -V | tail -n 1)
            [[ -n $offered ]] && { [[ -z $relation ]] ||
                dpkg --compare-versions "$offered" "$relation" "$version"; } ||
                refuse "$row" "its Depends on $wanted: Debian has ${offered:-no $package} for $arch"
        done < <(tr ',' '\n' <<<"$expected" | sed 's/^ *//')
    else
        echo "check-release: not checked that apt resolves the $arch package's Depends:" \
            "this machine has no $arch package lists" \
            "(as root: dpkg --add-architecture $arch && apt-get update)"
    fi
    check_program "$row" "$program" "" "$scratch"
}

# Checks that a program linked statically carries the notice of the
# libraries in it, as packaging/notice.sh makes it from this machine's
# packages, and the license texts it names, the text files being made
# by the command given from the files they stand for.
#   check_notices ROW FOLDER PLATFORM SUFFIX COMMAND...
check_notices() {
    local row=$1 files=$2 platform=$3 suffix=$4 name path
    shift 4
    local -a holds
    read -ra holds <<<"$(expected "$row" holds)"
    if ! packaging/notice.sh --suffix "$suffix" "$version" "$platform" "${holds[@]}" \
        >"$files.notice" 2>"$files.errors"; then
        refuse "$row" "its notice cannot be checked here: $(cat "$files.errors")"
        return
    fi
    [[ ! -f $files/NOTICE$suffix ]] || cmp -s <("$@" "$files.notice") "$files/NOTICE$suffix" ||
        refuse "$row" "its NOTICE$suffix is not the notice of ${holds[*]}:" \
            "$({ diff <("$@" "$files.notice") "$files/NOTICE$suffix" || true; } | head -n 6 |
                paste -sd' ')"
    while read -r name path; do
        [[ ! -f $files/$name$suffix ]] || cmp -s <("$@" "$path") "$files/$name$suffix" ||
            refuse "$row" "its $name$suffix is not $path"
    done < <(packaging/notice.sh --texts "${holds[@]}")
}

# Prints the files that a program's folder must hold, one a line, in the
# C locale's order: the project's, the notice and the license texts.
folder_files() {
    local row=$1 suffix=$2 name
    local -a holds
    read -ra holds <<<"$(expected "$row" holds)"
    {
        printf '%s\n' "${@:3}" "NOTICE$suffix"
        packaging/notice.sh --texts "${holds[@]}" | while read -r name _; do
            echo "$name$suffix"
        done
    } | sort
}

# Checks one static program's archive: one folder with the program, its
# manual page, the license, the readme, and the notice of the libraries
# linked in with their license texts, with fixed modes and owners (root,
# by number); a program with no loader and no library to load, linked as
# the table says and hardened; and that it runs where no library exists,
# in a root that holds it alone.
check_static() {
    local archive=$1 row=$2 arch=$3 scratch=$4/static-$3
    local top=dealhands-$version-linux-$arch name mode
    mkdir -p "$scratch/root"
    if ! tar -xzf "$archive" -C "$scratch" 2>"$scratch/errors"; then
        refuse "$row" "cannot be unpacked: $(head -n 1 "$scratch/errors")"
        return
    fi
    tar -tvzf "$archive" | awk '{ print $1, $2, $6 }' >"$scratch/listing"
    differences "$row" "its files" <(
        echo "drwxr-xr-x 0/0 $top/"
        folder_files "$row" "" dealhands dealhands.6 LICENSE README.md | while read -r name; do
            mode=-rw-r--r--
            [[ $name != dealhands ]] || mode=-rwxr-xr-x
            echo "$mode 0/0 $top/$name"
        done) "$scratch/listing"
    local file
    for file in dealhands.6:src/console/dealhands.6 LICENSE:LICENSE README.md:README.md; do
        [[ ! -f $scratch/$top/${file%%:*} ]] || cmp -s "$scratch/$top/${file%%:*}" "$source/${file#*:}" ||
            refuse "$row" "its ${file%%:*} is not the source's ${file#*:}"
    done
    check_notices "$row" "$scratch/$top" "Linux on $arch" "" cat

    local program=$scratch/$top/dealhands interpreter needed
    [[ -f $program ]] || return 0
    interpreter=$(readelf -lW "$program" | sed -n 's/.*program interpreter: \(.*\)\]$/\1/p')
    needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | paste -sd' ')
    [[ -z $interpreter ]] ||
        refuse "$row" "its program is not fully static: an INTERP header names $interpreter"
    [[ -z $needed ]] || refuse "$row" "its program is not fully static: NEEDED names $needed"
    program_is "$row" "$program"
    prove_hardened "$row" "$program"
    cp "$program" "$scratch/root/dealhands"
    check_program "$row" "$scratch/root/dealhands" "$scratch/root" "$scratch"
}

# Prints each field of a Debian control file whose name is given, as
# "Name: value", its lines joined; or every field, where none is given.
fields() {
    awk -v wanted=" ${*:2} " '
        /^[^ \t]/ { name = $0; sub(/:.*/, "", name) }
        wanted == "  " || index(wanted, " " name " ") {
            if (/^[^ \t]/) { if (out != "") print out; out = $0 } else { out = out " /" $0 }
        }
        END { if (out != "") print out }' "$1"
}

# Checks the source package: lintian, and that it is the one that the
# source tarball and packaging/debian make, field by field, Build-Depends
# package by package, and its debian tarball byte for byte.
check_dsc() {
    local dsc=$1 row=$2 scratch=$3/source-package
    local name=dealhands-$version package=${row%.dsc}
    mkdir -p "$scratch/made"
    packaging/lintian.sh "$dsc" || refuse "$row" "lintian refuses it"
    # As release.sh makes it, from the tarball with packaging/debian as
    # its debian folder, at the CHANGELOG entry's time.
    cp "$tarball" "$scratch/made/dealhands_$version.orig.tar.gz"
    tar -xzf "$tarball" -C "$scratch/made"
    cp -r "$source/packaging/debian" "$scratch/made/$name/debian"
    (cd "$scratch/made" && SOURCE_DATE_EPOCH=$dated dpkg-source -b "$name" >/dev/null 2>&1)
    local made=$scratch/made/$row field
    cmp -s "$scratch/made/$package.debian.tar.xz" "$folder/$package.debian.tar.xz" ||
        refuse "$package.debian.tar.xz" "is not the debian folder that packaging/debian makes"
    # The fields that the source gives, then Build-Depends package by
    # package, then all the others.
    local -a named=(Source Binary Architecture Version Maintainer Standards-Version Testsuite)
    for field in "${named[@]}"; do
        [[ $(fields "$dsc" "$field") == "$(fields "$made" "$field")" ]] ||
            refuse "$row" "its $field is \"$(fields "$dsc" "$field")\", not" \
                "\"$(fields "$made" "$field")\""
    done
    differences "$row" "its Build-Depends" <(build_depends "$made") <(build_depends "$dsc")
    named+=(Build-Depends)
    differences "$row" "its fields" <(fields "$made" | grep -v -E "^($(IFS='|'; echo "${named[*]}")):" |
        sort) <(fields "$dsc" | grep -v -E "^($(IFS='|'; echo "${named[*]}")):" | sort)
}

# Prints the packages that a .dsc's Build-Depends names, one a line.
build_depends() {
    fields "$1" Build-Depends | sed 's/^Build-Depends: *//; s| /| |g' | tr ',' '\n' |
        sed 's/^ *//; s/ *$//' | sed '/^$/d' | sort
}

# Checks the Windows zip: what it holds, the modes, the text files, the
# program's version resource, numbers and texts, its hardening, and the
# program itself under wine.
check_zip() {
    local zip=$1 row=$2 scratch=$3/windows
    mkdir -p "$scratch"
    if ! unzip -q "$zip" -d "$scratch/files" 2>"$scratch/errors"; then
        refuse "$row" "cannot be unpacked: $(head -n 1 "$scratch/errors")"
        return
    fi
    differences "$row" "its files" <(echo dealhands.exe
        folder_files "$row" .txt LICENSE.txt README.txt) <(zipinfo -1 "$zip")
    local line
    while read -r line; do
        [[ ${line:5:1}${line:8:1} == -- ]] ||
            refuse "$row" "its ${line##* } may be written by others than its owner (${line%% *})"
    done < <(zipinfo "$zip" | grep '^[-d]')
    local text program=$scratch/files/dealhands.exe
    for text in LICENSE README.md; do
        [[ ! -f $scratch/files/${text%.md}.txt ]] ||
            cmp -s <(sed 's/$/\r/' "$source/$text") "$scratch/files/${text%.md}.txt" ||
            refuse "$row" "its ${text%.md}.txt is not the source's $text with CR LF line ends"
    done
    check_notices "$row" "$scratch/files" "Windows on x86-64" .txt sed 's/$/\r/'

    [[ -f $program ]] || return 0
    program_is "$row" "$program"
    prove_hardened "$row" "$program"
    exiftool -s -FileDescription -ProductName -FileVersion -ProductVersion \
        -FileVersionNumber -ProductVersionNumber -LegalCopyright "$program" >"$scratch/resource"
    differences "$row" "its program's version resource" - "$scratch/resource" <<EOF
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
        -DPROGRAM="$program" -DSCRATCH="$scratch/run" -P "$source/tests/windows_run.cmake" \
        >"$scratch/run.log" 2>&1 ||
        refuse "$row" "its program fails under wine: $(tail -n 5 "$scratch/run.log" | paste -sd' ')"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The folder holds the table's files, each once in SHA256SUMS.
differences "$folder" "" <({ expected_files; echo SHA256SUMS; } | sort) <(cd "$folder" && ls)
check_sums

# The tarball is the commit, as git archive makes it; the other files are
# checked against what it holds.
name=dealhands-$version
tarball=$folder/$name.tar.gz
if ! zcat "$tarball" >"$scratch/tarball.tar" 2>/dev/null ||
    ! cmp -s "$scratch/tarball.tar" <(git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD); then
    refuse "$name.tar.gz" "is not the commit checked out, as git archive makes it"
    echo "check-release: $folder is refused: the other files are checked against the tarball" >&2
    exit 1
fi
tar -xf "$scratch/tarball.tar" -C "$scratch"
source=$scratch/$name

# Checks one file of the release as what its name says it is.
check_file() {
    local file=$1 arch
    # The source tarball holds the commit's times, as git archive makes it,
    # and so does its copy; the .dsc holds none.
    case $file in
    "$name.tar.gz" | "dealhands_$version.orig.tar.gz" | *.dsc) ;;
    *) check_times "$folder/$file" ;;
    esac
    case $file in
    "$name.tar.gz" | *.debian.tar.xz) ;;
    "dealhands_$version.orig.tar.gz")
        cmp -s "$folder/$file" "$tarball" || refuse "$file" "is not $name.tar.gz"
        ;;
    *.dsc) check_dsc "$folder/$file" "$file" "$scratch" ;;
    *.deb)
        arch=${file##*_}
        check_deb "$folder/$file" "$file" "${arch%.deb}" "$scratch"
        ;;
    *-linux-*.tar.gz)
        arch=${file##*-linux-}
        check_static "$folder/$file" "$file" "${arch%.tar.gz}" "$scratch"
        ;;
    *.zip) check_zip "$folder/$file" "$file" "$scratch" ;;
    *) refuse "$file" "no check is known for it" ;;
    esac
}

# The tarball passes its own tests, with the test command of its own
# README.
check_tests() {
    (cd "$source" && bash -c "$(tests/readme_command.sh Test)" </dev/null) >"$scratch/tests.log" 2>&1 ||
        true
    tests/ctest_summary.sh "$scratch/tests.log" 2>/dev/null ||
        refuse "$name.tar.gz" "fails its own tests: $({ grep -E 'tests passed|Failed|Error' \
            "$scratch/tests.log" || true; } | tail -n 5 | paste -sd' ')"
}

# Every check at once, each in a job of its own; a job that stops short
# is a fault of its file.
checks=()
for file in $(expected_files); do
    [[ -f $folder/$file ]] || continue
    check_file "$file" &
    checks+=("$file:$!")
done
check_tests &
checks+=("$name.tar.gz:$!")
for entry in "${checks[@]}"; do
    wait "${entry##*:}" || refuse "${entry%:*}" "could not be checked to the end"
done
if [[ -s $scratch/faults ]]; then
    echo "check-release: $folder is refused: $(wc -l <"$scratch/faults") faults" >&2
    exit 1
fi
echo "check-release: $folder holds a sound release of $version"
