#!/usr/bin/env bash
# Checks one release folder, as packaging/release.sh makes it, against
# the commit checked out, whose CHANGELOG names the version:
#
#   packaging/check-release.sh [FOLDER]      (default: build/release)
#
# The folder must hold every file and a SHA256SUMS list that holds; each
# .deb must pass lintian, carry the expected fields, Depends and paths,
# and hold a program that runs; each static program's archive must hold
# its folder, and a program that needs no library and runs where there
# is none; the Windows zip must hold its three files
# with Windows line ends and a version resource that names the version;
# and the source tarball must be the commit, and build and pass its own
# tests.  It changes nothing on the machine.  A check that this machine
# cannot make (dpkg-shlibdeps for another architecture than its own, apt
# without a Debian architecture's package lists, as Debian 12 has none
# for riscv64) is named and passed over; CI makes them elsewhere.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

folder=$(cd "${1:-build/release}" && pwd)

# What each architecture's program must ask for: the packages of the
# libraries it loads, and the newest symbol version it asks of each.
expected_depends=(
    "amd64: libc6 (>= 2.34)"
    "arm64: libc6 (>= 2.34)"
    "armhf: libc6 (>= 2.34), libgcc-s1 (>= 3.5)"
    "riscv64: libc6 (>= 2.34)"
)

# The processor of each static program, as file(1) names it.
static_machines=(
    "x86_64: x86-64"
    "i686: Intel 80386"
    "aarch64: ARM aarch64"
    "armv7: ARM, EABI5"
    "armv6: ARM, EABI5"
    "riscv64: UCB RISC-V"
)

# The emulator that runs a program of a Debian architecture; none for
# one this machine runs itself.
emulator_for() {
    case $1 in
    arm64) echo "qemu-aarch64 -L /usr/aarch64-linux-gnu" ;;
    armhf) echo "qemu-arm -L /usr/arm-linux-gnueabihf" ;;
    riscv64) echo "qemu-riscv64 -L /usr/riscv64-linux-gnu" ;;
    esac
}

# The command that runs a static program of the given processor where no
# library exists: a root that holds the program alone, or an emulator
# whose root is empty.  The ARMv6 program runs on the processor of the
# Raspberry Pi Zero and Pi 1.
static_runner_for() {
    local root=$2
    case $1 in
    x86_64 | i686)
        if ((EUID == 0)); then
            echo "chroot $root"
        else
            echo "unshare --map-root-user chroot $root"
        fi
        ;;
    aarch64) echo "qemu-aarch64 -L $root" ;;
    armv7) echo "qemu-arm -L $root" ;;
    armv6) echo "qemu-arm -cpu arm1176 -L $root" ;;
    riscv64) echo "qemu-riscv64 -L $root" ;;
    esac
}


# Runs the program with the command given before it: the table must be
# 852 bytes, and on /dev/full it must fail with the error line.
check_program() {
    local scratch=$1
    shift
    "$@" </dev/null >"$scratch/table"
    [[ $(wc -c <"$scratch/table") -eq 852 ]]
    local status=0
    "$@" </dev/null >/dev/full 2>"$scratch/errors" || status=$?
    [[ $status -eq 1 ]]
    [[ $(cat "$scratch/errors") == "dealhands: write error: No space left on device" ]]
}

# Checks one .deb: lintian, its fields, Depends, its paths, and that the
# program it holds runs.
check_deb() {
    local deb=$1 arch=$2 machine=$3 scratch=$4/$2
    mkdir -p "$scratch"
    lintian --fail-on error,warning "$deb"
    dpkg-deb -f "$deb" Architecture Section Depends
    [[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]]
    [[ $(dpkg-deb -f "$deb" Section) == games ]]
    local expected
    expected=$(printf '%s\n' "${expected_depends[@]}" | sed -n "s/^$arch: //p")
    if [[ $(dpkg-deb -f "$deb" Depends) != "$expected" ]]; then
        echo "check-release: $arch's Depends is not \"$expected\"" >&2
        return 1
    fi
    dpkg-deb -x "$deb" "$scratch/root"
    local path program=$scratch/root/usr/games/dealhands
    for path in usr/games/dealhands usr/share/man/man6/dealhands.6.gz \
        usr/share/doc/dealhands/copyright usr/share/doc/dealhands/changelog.gz; do
        [[ -f $scratch/root/$path ]]
    done
    file "$program" | grep -q "$machine"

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
        [[ $derived == "shlibs:Depends=$expected" ]]
    elif apt-cache show "libc6:$arch" >/dev/null 2>&1; then
        # A relative path would read as a package and a release.
        apt-get install -s "$(realpath "$deb")" | grep -q "^Conf dealhands:$arch "
    else
        echo "check-release: not checked that apt resolves the $arch package's Depends:" \
            "this machine has no $arch package lists" \
            "(as root: dpkg --add-architecture $arch && apt-get update)"
    fi
    local -a emulator
    read -ra emulator <<<"$(emulator_for "$arch")"
    check_program "$scratch" "${emulator[@]}" "$program"
}

# Checks one static program's archive: one folder with the program, its
# manual page, the license and the readme, with fixed modes and owners
# (root, by number);
# a program with no loader and no library to load; and that it runs
# where no library exists.
check_static() {
    local archive=$1 arch=$2 version=$3 scratch=$4/static-$2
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
    local program=$scratch/$top/dealhands machine
    machine=$(printf '%s\n' "${static_machines[@]}" | sed -n "s/^$arch: //p")
    file "$program" | grep -q "$machine"
    if readelf -lW "$program" | grep -q INTERP || readelf -dW "$program" | grep -q NEEDED; then
        echo "check-release: the $arch program is not fully static:" >&2
        readelf -lW "$program" | grep INTERP >&2 || true
        readelf -dW "$program" | grep NEEDED >&2 || true
        return 1
    fi
    cmp "$scratch/$top/dealhands.6" "$source/src/console/dealhands.6"
    cmp "$scratch/$top/LICENSE" "$source/LICENSE"
    cmp "$scratch/$top/README.md" "$source/README.md"

    # The root holds the program alone.
    cp "$program" "$scratch/root/dealhands"
    local -a runner
    read -ra runner <<<"$(static_runner_for "$arch" "$scratch/root")"
    case $arch in
    x86_64 | i686) check_program "$scratch" "${runner[@]}" /dealhands ;;
    *) check_program "$scratch" "${runner[@]}" "$scratch/root/dealhands" ;;
    esac
}

# Checks the Windows zip: what it holds, the text files' line ends, the
# program's version resource, numbers and texts, and the program itself
# under wine.
check_zip() {
    local zip=$1 version=$2 scratch=$3/windows
    mkdir -p "$scratch"
    [[ $(zipinfo -1 "$zip" | paste -sd' ') == "dealhands.exe LICENSE.txt README.txt" ]]
    unzip -q "$zip" -d "$scratch/files"
    local text
    for text in LICENSE.txt README.txt; do
        [[ $(grep -c $'\r$' "$scratch/files/$text") -eq $(wc -l <"$scratch/files/$text") ]]
    done
    exiftool -s -FileDescription -ProductName -FileVersion -ProductVersion \
        -FileVersionNumber -ProductVersionNumber -LegalCopyright \
        "$scratch/files/dealhands.exe" | tee "$scratch/resource"
    diff "$scratch/resource" - <<EOF
FileDescription                 : Deals four hands of cards from a shuffled deck
ProductName                     : dealhands
FileVersion                     : $version
ProductVersion                  : $version
FileVersionNumber               : $version.0
ProductVersionNumber            : $version.0
LegalCopyright                  : $(grep -m1 '^Copyright ' "$source/LICENSE")
EOF
    WINEDEBUG=-all WINEPREFIX=$scratch/wine cmake -DEMULATOR=/usr/lib/wine/wine64 \
        -DPROGRAM="$scratch/files/dealhands.exe" -DSCRATCH="$scratch/run" \
        -P "$source/tests/windows_run.cmake"
}

version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

static_archs=(aarch64 armv6 armv7 i686 riscv64 x86_64)
files="SHA256SUMS $(printf "dealhands-$version-linux-%s.tar.gz " "${static_archs[@]}")\
dealhands-$version-windows-x86_64.zip dealhands-$version.tar.gz \
dealhands_${version}_amd64.deb dealhands_${version}_arm64.deb dealhands_${version}_armhf.deb \
dealhands_${version}_riscv64.deb"
if [[ $(cd "$folder" && ls | paste -sd' ') != "$files" ]]; then
    echo "check-release: $folder does not hold exactly: $files" >&2
    exit 1
fi
(cd "$folder" && sha256sum --strict -c SHA256SUMS)

# The tarball is the commit, file for file; the other files are checked
# against what it holds.
tarball=$folder/dealhands-$version.tar.gz
diff <(tar -tzf "$tarball" | grep -v '/$' | sed "s|^dealhands-$version/||" | sort) \
    <(git ls-files | sort)
tar -xzf "$tarball" -C "$scratch"
source=$scratch/dealhands-$version

check_zip "$folder/dealhands-$version-windows-x86_64.zip" "$version" "$scratch"
check_deb "$folder/dealhands_${version}_amd64.deb" amd64 'x86-64' "$scratch"
check_deb "$folder/dealhands_${version}_arm64.deb" arm64 'ARM aarch64' "$scratch"
check_deb "$folder/dealhands_${version}_armhf.deb" armhf 'ARM, EABI5' "$scratch"
check_deb "$folder/dealhands_${version}_riscv64.deb" riscv64 'UCB RISC-V' "$scratch"
for arch in "${static_archs[@]}"; do
    check_static "$folder/dealhands-$version-linux-$arch.tar.gz" "$arch" "$version" "$scratch"
done

# The tarball passes its own tests, with the test command of its own
# README.
test_command=$(awk '$0 == "## Test" { found = 1 } found && /^```/ { getline; print; exit }' \
    "$source/README.md")
(cd "$source" && bash -c "$test_command" </dev/null) 2>&1 | tee "$scratch/tests.log"
tests/ctest_summary.sh "$scratch/tests.log"
echo "check-release: $folder holds a sound release of $version"
