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
# compared with the one rebuilt.  A file that differs is named, with
# what differs: diffoscope's report where it is installed, or else the
# first member that differs.  The folder must hold exactly the release's
# files, hidden ones included, and SHA256SUMS must be the one that the
# rebuild makes, and hold.
#
# Before it rebuilds, the check compares this machine's packages with
# the toolchain that the release's .buildinfo records, and names each
# package whose version differs: a rebuild with another toolchain may
# give other bytes, and the refusals then say so.
#
# With FILE..., only those files are checked, and only what they need is
# rebuilt: one .deb, or one static program, needs its compiler alone.
# --prove also proves, on the files rebuilt and the builds that made
# them, what packaging/expected says of each (packaging/prove.sh), and
# runs the source tarball's own tests; CI's release gate gives it.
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

# Prints the first difference found between two files of the same name,
# a release's and the one rebuilt, member by member down into the
# archives: a .deb's ar members, a tar file's entries and files, a zip's.
#   first_difference NAME FILE REBUILT
first_difference() {
    local name=$1 file=$2 made=$3 work
    work=$(mktemp -d "$scratch/difference.XXXXXX")
    case $name in
    *.deb)
        local member
        if [[ $(ar t "$file" 2>&1) != "$(ar t "$made")" ]]; then
            echo "its members are $(ar t "$file" 2>&1 | paste -sd' '), not $(ar t "$made" | paste -sd' ')"
            return
        fi
        mkdir "$work/a" "$work/b"
        (cd "$work/a" && ar x "$file") && (cd "$work/b" && ar x "$made")
        for member in $(ar t "$made"); do
            if ! cmp -s "$work/a/$member" "$work/b/$member"; then
                echo "its member $member: $(first_difference "$member" "$work/a/$member" "$work/b/$member")"
                return
            fi
        done
        echo "the same members, with other ar headers"
        ;;
    *.tar.gz | *.tar.xz | *.tar.zst)
        local unpack=(xz -dc)
        [[ $name != *.gz ]] || unpack=(gzip -dc)
        [[ $name != *.zst ]] || unpack=(zstd -dc)
        if ! "${unpack[@]}" "$file" >"$work/a.tar" 2>/dev/null; then
            echo "it cannot be decompressed with ${unpack[0]}"
        elif "${unpack[@]}" "$made" | cmp -s "$work/a.tar" -; then
            echo "the same tar file, compressed otherwise"
        else
            "${unpack[@]}" "$made" >"$work/b.tar"
            first_difference "${name%.*}" "$work/a.tar" "$work/b.tar"
        fi
        ;;
    *.tar)
        local entry where
        entry=$({ diff <(tar --full-time --numeric-owner -tvf "$file" 2>/dev/null) \
            <(tar --full-time --numeric-owner -tvf "$made") || true; } | grep -m 1 '^[<>]' || true)
        if [[ $entry == '<'* ]]; then
            echo "it has the entry \"${entry:2}\", which the source does not make"
            return
        elif [[ -n $entry ]]; then
            echo "it lacks the entry \"${entry:2}\", which the source makes"
            return
        fi
        mkdir "$work/a" "$work/b"
        tar -xf "$file" -C "$work/a" 2>/dev/null && tar -xf "$made" -C "$work/b"
        entry=$({ diff -rq "$work/a" "$work/b" || true; } | head -n 1)
        if [[ -n $entry ]]; then
            entry=${entry#Files "$work/a/"}
            echo "its file ${entry%% and *} differs"
            return
        fi
        where=$(cmp "$file" "$made" 2>&1 || true)
        case $where in
        *"EOF on $made"*) echo "the same entries and files, and more bytes after them" ;;
        *"EOF on $file"*) echo "the same entries and files, and fewer bytes after them" ;;
        *) echo "the same entries and files, with other tar headers from byte $(awk '{ print $5 }' \
            <<<"$where" | tr -d ,)" ;;
        esac
        ;;
    *.zip)
        local entry
        if [[ $(zipinfo -1 "$file" 2>&1) != "$(zipinfo -1 "$made")" ]]; then
            echo "its members are $(zipinfo -1 "$file" 2>&1 | paste -sd' '), not" \
                "$(zipinfo -1 "$made" | paste -sd' ')"
            return
        fi
        mkdir "$work/a" "$work/b"
        unzip -q "$file" -d "$work/a" && unzip -q "$made" -d "$work/b"
        entry=$({ diff -rq "$work/a" "$work/b" || true; } | head -n 1)
        if [[ -n $entry ]]; then
            entry=${entry#Files "$work/a/"}
            echo "its member ${entry%% and *} differs"
        else
            entry=$({ diff <(zipinfo -v "$file" | tail -n +3) <(zipinfo -v "$made" | tail -n +3) ||
                true; } | awk 'sub(/^< */, "") { print; exit }')
            echo "the same members, with other zip headers${entry:+: \"$entry\"}"
        fi
        ;;
    *)
        local line
        line=$({ diff "$file" "$made" || true; } | grep -m 1 '^[<>]' || true)
        if [[ $line == '<'* ]] && grep -Iq . "$made"; then
            echo "it has the line \"${line:2}\", which the source does not make"
        elif [[ -n $line ]] && grep -Iq . "$made"; then
            echo "it lacks the line \"${line:2}\", which the source makes"
        else
            { cmp "$file" "$made" || true; } | sed 's/^[^ ]* [^ ]* //'
        fi
        ;;
    esac
}

# Refuses a file that is not the one rebuilt, and says how it differs.
compare() {
    local file=$1
    [[ -f $folder/$file ]] || return 0
    if [[ ! -f $rebuilt/release/$file ]]; then
        refuse "$file" "was not rebuilt here, so it cannot be compared"
        return
    fi
    cmp -s "$folder/$file" "$rebuilt/release/$file" && return
    refuse "$file" "is not the file that the source makes: $(first_difference "$file" \
        "$folder/$file" "$rebuilt/release/$file")$toolchain_differs"
    if command -v diffoscope >/dev/null; then
        timeout 600 diffoscope --no-progress --text - "$folder/$file" "$rebuilt/release/$file" \
            2>/dev/null | sed -n '3,22s/^/    /p' >&2 || true
    fi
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
    prove_tests &
    checks+=("$name.tar.gz:$!")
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
