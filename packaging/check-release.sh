#!/usr/bin/env bash
# Checks a release folder, as packaging/release.sh makes it, against the
# commit checked out, whose CHANGELOG names the version:
#
#   packaging/check-release.sh [--prove] [--keep DIR | --rebuilt DIR] FOLDER [FILE...]
#
# One rule holds for every file: it must be, byte for byte, the file
# that the source makes.  The source tarball must be the commit, as git
# archive makes it; the release is then rebuilt from that tarball, with
# its own packaging/release.sh, in a scratch folder, and every file is
# compared with the one rebuilt.  A file that differs is named, and
# diffoscope reports what differs.  The folder must hold exactly the
# release's files, hidden ones included, and SHA256SUMS must be the one
# that the rebuild makes, and hold.
#
# Before it rebuilds, the check compares this machine's packages with
# the toolchain that the release's .buildinfo records, and names each
# package whose version differs: a rebuild with another toolchain may
# give other bytes, and the refusals then say so.
#
# With FILE..., only those files are checked, and only what they need is
# rebuilt: one .deb, or one static program, needs its compiler alone.
# --prove also proves, on the files rebuilt and the builds that made
# them, what packaging/expected says of each (packaging/prove.sh); CI's
# release gate gives it, and its tests gate runs the commit's tests.
# --keep leaves the rebuild in DIR, and --rebuilt takes the rebuild from
# DIR instead of making one, so that many copies of a release can be
# checked against one rebuild.
#
# Each fault is a line of its own that names the file, and the check
# fails, with status 1, if it found any.  It changes nothing on the
# machine outside its scratch folder and DIR.
set -Eeuo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

usage="usage: packaging/check-release.sh [--prove] [--keep DIR | --rebuilt DIR] FOLDER [FILE...]"
prove='' keep='' rebuilt_from=''
while (($# > 0)); do
    case $1 in
    --prove) prove=yes && shift ;;
    --keep | --rebuilt)
        (($# >= 2)) || { echo "$usage" >&2; exit 2; }
        if [[ $1 == --keep ]]; then keep=$2; else rebuilt_from=$2; fi
        shift 2
        ;;
    -*)
        echo "$usage" >&2
        exit 2
        ;;
    *) break ;;
    esac
done
if (($# == 0)) || [[ -n $keep && -n $rebuilt_from ]]; then
    echo "$usage" >&2
    exit 2
fi
if [[ ! -d $1 ]]; then
    echo "check-release: $1: no such folder" >&2
    exit 1
fi
folder=$(cd "$1" && pwd)
shift
if ! command -v diffoscope >/dev/null; then
    echo "check-release: diffoscope is needed to show what differs: apt-get install diffoscope-minimal" >&2
    exit 2
fi

trap 'echo "check-release: could not check the release: \"$BASH_COMMAND\" failed" \
    "(line $LINENO)" >&2' ERR
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
name=dealhands-$version
# packaging/expected.sh reads it.
# shellcheck disable=SC2034
expected_version=$version
. packaging/expected.sh

# Every refusal, whichever check makes it, is printed and counted here
# alone, in a file that every job of the check shares.
faults=$scratch/faults
: >"$faults"
refuse() {
    local file=$1
    shift
    echo "check-release: $file: $*" >&2
    echo "$file" >>"$faults"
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

# The files to check: those named, or every file of the release.
mapfile -t release_files < <(expected_files)
release_files+=(SHA256SUMS)
if (($# > 0)); then
    files=("$@")
    for file in "${files[@]}"; do
        [[ " ${release_files[*]} " == *" $file "* ]] ||
            refuse "$file" "is no file of the release of $version"
        [[ -f $folder/$file ]] || refuse "$file" "is not in $folder"
    done
    if [[ -s $faults ]]; then
        echo "check-release: $folder is refused: only files of the release in it can be checked" >&2
        exit 1
    fi
else
    files=("${release_files[@]}")
    # The folder holds the release's files and nothing else: a hidden
    # file is a file too.
    differences "$folder" "" <(printf '%s\n' "${files[@]}" | sort) \
        <(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
fi

# The tarball is the commit, as git archive makes it and release.sh
# compresses it; the rest is rebuilt from it.
tarball=$scratch/$name.tar.gz
git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$tarball"
if [[ " ${files[*]} " == *" $name.tar.gz "* && -f $folder/$name.tar.gz ]] && ! cmp -s "$folder/$name.tar.gz" "$tarball"; then
    if cmp -s <(zcat "$tarball") <(zcat "$folder/$name.tar.gz" 2>/dev/null); then
        refuse "$name.tar.gz" "is the commit checked out, compressed otherwise than release.sh does"
    else
        refuse "$name.tar.gz" "is not the commit checked out, as git archive makes it"
    fi
    echo "check-release: $folder is refused: the other files are rebuilt from the tarball" >&2
    exit 1
fi

# Prints the packages that a .buildinfo records, "NAME VERSION" a line.
recorded_toolchain() {
    awk '/^[^ ]/ { on = /^Installed-Build-Depends:/; next }
        on { sub(/^ /, ""); sub(/,$/, ""); gsub(/[()=]/, ""); print $1, $2 }' "$1"
}

# The toolchain that the release records, against this machine's.
toolchain=()
buildinfo=$folder/$name.buildinfo
if [[ -f $buildinfo ]]; then
    while read -r package recorded; do
        here=$(dpkg-query -W -f '${db:Status-Status} ${Version}' "$package" 2>/dev/null || true)
        if [[ $here != "installed $recorded" ]]; then
            here=${here#installed }
            echo "check-release: the release was made with $package $recorded;" \
                "this machine has ${here:-no $package}" >&2
            toolchain+=("$package $recorded there, ${here:-none} here")
        fi
    done < <(recorded_toolchain "$buildinfo")
else
    echo "check-release: $folder has no $name.buildinfo, so this machine's toolchain is not" \
        "compared with the release's" >&2
fi
# What a refusal of a file that differs says of the toolchain.
toolchain_differs=''
if ((${#toolchain[@]} > 0)); then
    toolchain_differs="; this machine's toolchain differs from the release's: $(printf '%s; ' \
        "${toolchain[@]:0:5}" | sed 's/; $//')"
    ((${#toolchain[@]} <= 5)) || toolchain_differs+=", and $((${#toolchain[@]} - 5)) packages more"
fi

# Rebuilds the files to check, and each file that the proofs read.
if [[ -n $rebuilt_from ]]; then
    rebuilt=$(realpath "$rebuilt_from")
else
    rebuilt=${keep:-$scratch/rebuilt}
    if [[ -e $rebuilt ]] && [[ -n $(ls -A "$rebuilt") ]]; then
        echo "check-release: $rebuilt is not empty, so the rebuild cannot be kept there" >&2
        exit 2
    fi
    mkdir -p "$rebuilt"
    rebuilt=$(realpath "$rebuilt")
    tar -xzf "$tarball" -C "$scratch"
    wanted=()
    (($# == 0)) || wanted=("${files[@]}")
    [[ -z $prove ]] || wanted=()
    if ! "$scratch/$name/packaging/release.sh" --source "$tarball" --builds "$rebuilt/builds" \
        "$rebuilt/release" "${wanted[@]}" >"$scratch/rebuild.log" 2>&1; then
        tail -n 30 "$scratch/rebuild.log" >&2
        echo "check-release: $folder cannot be checked: its source did not rebuild here" >&2
        exit 1
    fi
fi

# Refuses a file that is not the one rebuilt, and shows what differs as
# diffoscope reports it, down into the archives' members.
compare() {
    local file=$1
    [[ -f $folder/$file ]] || return 0
    if [[ ! -f $rebuilt/release/$file ]]; then
        refuse "$file" "was not rebuilt here, so it cannot be compared"
        return
    fi
    cmp -s "$folder/$file" "$rebuilt/release/$file" && return
    refuse "$file" "is not the file that the source makes, as diffoscope reports below$toolchain_differs"
    timeout 600 diffoscope --no-progress --text - "$folder/$file" "$rebuilt/release/$file" 2>&1 |
        sed -n '3,42s/^/    /p' >&2 || true
}
checks=()
for file in "${files[@]}"; do
    if [[ $file == SHA256SUMS ]]; then
        compare SHA256SUMS
        [[ ! -f $folder/SHA256SUMS ]] ||
            (cd "$folder" && sha256sum --strict --quiet -c SHA256SUMS) >"$scratch/sums" 2>&1 ||
            refuse SHA256SUMS "does not hold: $(paste -sd' ' "$scratch/sums")"
    else
        compare "$file" &
        checks+=("$file:$!")
    fi
done

# The proofs of what the files are, on the files rebuilt.
if [[ -n $prove ]]; then
    . packaging/prove.sh
    for file in "${files[@]}"; do
        prove_file "$file" &
        checks+=("$file:$!")
    done
fi
for entry in "${checks[@]}"; do
    wait "${entry##*:}" || refuse "${entry%:*}" "could not be checked to the end"
done
if [[ -s $faults ]]; then
    echo "check-release: $folder is refused: $(wc -l <"$faults") faults" >&2
    exit 1
fi
if (($# > 0)); then
    echo "check-release: $* in $folder: the files that the source makes, of $version"
else
    echo "check-release: $folder holds a sound release of $version"
fi
