# The proofs of what packaging/expected says of each release file, on
# the rebuild, which check-release.sh --prove sources; RELEASING.md says
# what each holds.  They read nothing of release.sh's, which would agree
# with its own faults.
. packaging/faults.sh
. packaging/hardened.sh
# shellcheck source=tests/geometry
. tests/geometry

# Sets what the proofs read: the version, the rebuild (with release/ and
# builds/), and a scratch folder.
#   prove_setup VERSION REBUILT SCRATCH
prove_setup() {
    version=$1 name=dealhands-$1 rebuilt=$2 scratch=$3
}

# Refuses a program that is not what the table says file(1) must say.
program_is() {
    local why
    why=$(expected_program "$1" "$2" 2>&1) || refuse "$1" "${why#"$1: "}"
}

# Runs the program of the row given as the table says, with the folder
# that holds it alone, if any: the table must be its size, and on
# /dev/full it must fail with the error line.
run_program() {
    local row=$1 program=$2 root=$3 work=$4 status=0
    local -a run
    expected_run run "$row" "$program" "$root"
    timeout 300 "${run[@]}" </dev/null >"$work/table" 2>"$work/errors" || status=$?
    if ((status != 0)) || [[ $(wc -c <"$work/table") -ne $table_bytes ]]; then
        refuse "$row" "its program, run as \"${run[*]}\", gave status $status and" \
            "$(wc -c <"$work/table") bytes; on stderr: $(head -c 500 "$work/errors")"
    fi
    status=0
    timeout 300 "${run[@]}" </dev/null >/dev/full 2>"$work/errors" || status=$?
    if ((status != 1)) ||
        [[ $(cat "$work/errors") != "dealhands: write error: No space left on device" ]]; then
        refuse "$row" "on /dev/full its program gave status $status and" \
            "\"$(head -c 500 "$work/errors")\", not status 1 and the error line"
    fi
}

# Prints the version of the package given that the rebuild's .buildinfo
# records, or nothing.
recorded_version() {
    recorded_toolchain "$rebuilt/release/$name.buildinfo" | awk -v package="$1" '$1 == package { print $2 }'
}

# Proves a static program's notice: it is dealhands' of this version for
# the platform given, and names exactly the packages that the table says
# the program holds, each at the version that the .buildinfo records;
# and the terms of those packages ship beside it, as Debian has them.
#   prove_notice ROW FOLDER PLATFORM SUFFIX
prove_notice() {
    local row=$1 files=$2 platform=$3 suffix=$4 notice package package_version recorded
    notice=$files/NOTICE$suffix
    if [[ ! -f $notice ]]; then
        refuse "$row" "has no NOTICE$suffix"
        return
    fi
    [[ $(head -n 1 "$notice" | tr -d '\r') == "dealhands $version for $platform: what the program holds" ]] ||
        refuse "$row" "its NOTICE$suffix is not dealhands $version's for $platform:" \
            "\"$(head -n 1 "$notice" | tr -d '\r')\""
    differences "$row" "its NOTICE$suffix's packages" <(expected "$row" holds | tr ' ' '\n' | sort) \
        <(tr -d '\r' <"$notice" | sed -n 's/^  Package:  \([^ ]*\) .*/\1/p' | sort)
    while read -r package package_version; do
        recorded=$(recorded_version "$package")
        [[ $package_version == "$recorded" ]] ||
            refuse "$row" "its NOTICE$suffix names $package $package_version, and the .buildinfo" \
                "${recorded:-no $package}"
    done < <(tr -d '\r' <"$notice" | sed -n 's/^  Package:  \([^ ]*\) \([^ ,]*\), from Debian$/\1 \2/p')
    # The terms that ship beside the program are those of the code it
    # holds, as Debian states them: each package's copyright file, and
    # each license text of /usr/share/common-licenses that the file names.
    local copyright path
    for package in $(expected "$row" holds); do
        copyright=/usr/share/doc/$package/copyright
        ships "$row" "$files" "$package.copyright$suffix" "$copyright"
        while read -r path; do
            ships "$row" "$files" "${path##*/}$suffix" "$path"
        done < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$copyright" |
            xargs -r realpath | sort -u)
    done
}

# Refuses a row whose files lack the text given, or hold it otherwise
# than Debian ships it, line ends aside.
#   ships ROW FOLDER NAME PATH
ships() {
    if [[ ! -f $2/$3 ]]; then
        refuse "$1" "lacks $3, the terms of what its program holds"
    elif ! cmp -s <(tr -d '\r' <"$2/$3") "$4"; then
        refuse "$1" "its $3 is not $4, as Debian ships it"
    fi
}

# Proves one .deb: lintian; Depends as the table says and as
# dpkg-shlibdeps derives; and its program.  (CI's newest system has apt
# resolve each .deb's Depends.)
prove_deb() {
    local deb=$1 row=$2 arch=$3 work=$scratch/prove-$3
    mkdir -p "$work"
    dpkg-deb -x "$deb" "$work/root"
    packaging/lintian.sh "$deb" || refuse "$row" "lintian refuses it"

    local expected depends
    expected=$(expected "$row" depends)
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ $depends == "$expected" ]] || refuse "$row" "its Depends is \"$depends\", not \"$expected\""
    local program=$work/root/usr/games/dealhands
    program_is "$row" "$program"
    prove_hardened "$row" "$program" "$rebuilt/builds/build-$arch"

    # The machine's own .deb has the Depends that dpkg-shlibdeps derives,
    # the cross ones those that packaging/depends.sh derives in its stead
    # (debian/rules says why): on the machine's own program the two must
    # agree.
    if [[ $arch == "$(dpkg --print-architecture)" ]]; then
        local derived
        derived=$(packaging/depends.sh "$program" 2>&1) || true
        [[ $derived == "$depends" ]] ||
            refuse "$row" "packaging/depends.sh derives $derived where dpkg-shlibdeps derives $depends"
    fi
    run_program "$row" "$program" "" "$work"
}

# Proves one static program's archive: a program with no loader and no
# library to load, linked as the table says and hardened, with its
# notice; and that it runs where no library exists, in a root that holds
# it alone.
prove_static() {
    local archive=$1 row=$2 arch=$3 work=$scratch/prove-static-$3
    local top=dealhands-$version-linux-$3
    mkdir -p "$work/root"
    tar -xzf "$archive" -C "$work"
    prove_notice "$row" "$work/$top" "Linux on $arch" ""

    local program=$work/$top/dealhands interpreter needed
    interpreter=$(readelf -lW "$program" | sed -n 's/.*program interpreter: \(.*\)\]$/\1/p')
    needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | paste -sd' ')
    [[ -z $interpreter ]] ||
        refuse "$row" "its program is not fully static: an INTERP header names $interpreter"
    [[ -z $needed ]] || refuse "$row" "its program is not fully static: NEEDED names $needed"
    program_is "$row" "$program"
    prove_hardened "$row" "$program" "$rebuilt/builds/build-static-$arch"
    cp "$program" "$work/root/dealhands"
    run_program "$row" "$work/root/dealhands" "$work/root" "$work"
}

# Proves the Windows zip: its program's hardening, its version resource,
# numbers and texts, its notice, and the program itself under wine.
prove_zip() {
    local zip=$1 row=$2 work=$scratch/prove-windows
    mkdir -p "$work"
    unzip -q "$zip" -d "$work/files"
    prove_notice "$row" "$work/files" "Windows on x86-64" .txt
    local program=$work/files/dealhands.exe
    program_is "$row" "$program"
    prove_hardened "$row" "$program" "$rebuilt/builds/build-windows"
    exiftool -s -FileDescription -ProductName -FileVersion -ProductVersion \
        -FileVersionNumber -ProductVersionNumber -LegalCopyright "$program" >"$work/resource"
    differences "$row" "its program's version resource" - "$work/resource" <<EOF
FileDescription                 : Deals four hands of cards from a shuffled deck
ProductName                     : dealhands
FileVersion                     : $version
ProductVersion                  : $version
FileVersionNumber               : $version.0
ProductVersionNumber            : $version.0
LegalCopyright                  : $(grep -m1 '^Copyright ' LICENSE)
EOF
    # The table's command is the emulator and then the program.
    local -a run
    expected_run run "$row" "$program"
    WINEDEBUG=-all WINEPREFIX=$work/wine cmake "-DEMULATOR=${run[*]:0:${#run[@]}-1}" \
        -DPROGRAM="$program" -DSCRATCH="$work/run" -P tests/windows_run.cmake \
        >"$work/run.log" 2>&1 ||
        refuse "$row" "its program fails under wine: $(tail -n 5 "$work/run.log" | paste -sd' ')"
}

# Proves the .buildinfo: it names every package that the table says a
# program holds, and each at the version that this machine has, which
# built the release.
prove_buildinfo() {
    local row=$1 package here recorded
    for package in $(expected '*' holds | tr ' ' '\n' | grep -vx -- - | sort -u); do
        here=$(dpkg-query -W -f '${Version}' "$package")
        recorded=$(recorded_version "$package")
        [[ $recorded == "$here" ]] ||
            refuse "$row" "names ${recorded:+$package }${recorded:-no $package}, not $package $here"
    done
}

# Proves one file of the release as what its name says it is.
prove_file() {
    local file=$1 arch path=$rebuilt/release/$1
    case $file in
    *.dsc) packaging/lintian.sh "$path" || refuse "$file" "lintian refuses it" ;;
    *.deb)
        arch=${file##*_}
        prove_deb "$path" "$file" "${arch%.deb}"
        ;;
    *-linux-*.tar.gz)
        arch=${file##*-linux-}
        prove_static "$path" "$file" "${arch%.tar.gz}"
        ;;
    *.zip) prove_zip "$path" "$file" ;;
    *.buildinfo) prove_buildinfo "$file" ;;
    esac
}
