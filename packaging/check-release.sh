#!/usr/bin/env bash
# Checks a folder of release files, as downloaded: each file of the
# release that it holds must be, byte for byte, the file that the
# release's source makes, rebuilt here from its tarball.  RELEASING.md
# says what it proves and how to use it.
#
#   packaging/check-release.sh [--complete] [--prove] [--keyring FILE]
#                              [--keep DIR | --rebuilt DIR] FOLDER [FILE...]
set -Eeuo pipefail
export LC_ALL=C
usage="usage: packaging/check-release.sh [--complete] [--prove] [--keyring FILE] [--keep DIR | --rebuilt DIR] FOLDER [FILE...]"
complete='' prove='' keyring='' keep='' rebuilt_from=''
# Paths given are the caller's, so they are resolved before the check
# moves to its own tree.
while (($# > 0)); do
    case $1 in
    --complete) complete=yes && shift ;;
    --prove) prove=yes && shift ;;
    --keyring | --keep | --rebuilt)
        (($# >= 2)) || { echo "$usage" >&2 && exit 2; }
        case $1 in
        --keyring)
            keyring=$(realpath -e -- "$2") && [[ -f $keyring ]] ||
                { echo "check-release: $(printf %q "$2"): no such key file" >&2 && exit 2; }
            ;;
        --keep) keep=$(realpath -m -- "$2") ;;
        --rebuilt) rebuilt_from=$(realpath -e -- "$2") || exit 2 ;;
        esac
        shift 2
        ;;
    -*) echo "$usage" >&2 && exit 2 ;;
    *) break ;;
    esac
done
if (($# == 0)) || [[ -n $keep && -n $rebuilt_from ]]; then
    echo "$usage" >&2
    exit 2
fi
if [[ ! -d $1 ]]; then
    echo "check-release: $(printf %q "$1"): no such folder" >&2
    exit 1
fi
folder=$(realpath -e -- "$1")
shift
cd "$(dirname "$0")/.."
if ! command -v diffoscope >/dev/null; then
    echo "check-release: diffoscope is needed to show what differs: apt-get install diffoscope-minimal" >&2
    exit 2
fi

trap 'echo "check-release: could not check the release: \"$BASH_COMMAND\" failed" \
    "(line $LINENO)" >&2' ERR
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(packaging/changelog Version)
name=dealhands-$version
. packaging/expected.sh

# Every refusal, whichever check makes it, is counted in one file.
faults=$scratch/faults
: >"$faults"
. packaging/faults.sh

# The release's files, those whose checksums SHA256SUMS and the
# .buildinfo record, and the signatures that may come with them.
mapfile -t listed < <(expected_files | sort)
signatures=(SHA256SUMS.asc "$name.tar.gz.asc")
release_files=("${listed[@]}" SHA256SUMS "${signatures[@]}")
# Says whether the name given is one of those given after it, whole.
is_one_of() {
    local name
    for name in "${@:2}"; do
        [[ $name != "$1" ]] || return 0
    done
    return 1
}
is_release_file() {
    is_one_of "$1" "${release_files[@]}"
}

# The files to check: those named, or those of the release that the
# folder holds.  A name is read whole, whatever bytes it holds, and a
# file of the release must be a regular file: a link, a folder, a FIFO
# or a device named like one is refused, and never opened.
present=()
regular() {
    if [[ -L $folder/$1 || ! -f $folder/$1 ]]; then
        refuse "$(printf %q "$1")" "is not a regular file, so it is not checked"
    else
        present+=("$1")
    fi
}
if (($# > 0)); then
    for file in "$@"; do
        if ! is_release_file "$file"; then
            refuse "$(printf %q "$file")" "is no file of the release of $version"
        elif [[ ! -e $folder/$file && ! -L $folder/$file ]]; then
            refuse "$file" "is not in $folder"
        else
            regular "$file"
        fi
    done
else
    while IFS= read -r -d '' file; do
        if is_release_file "$file"; then
            regular "$file"
        else
            refuse "$(printf %q "$file")" "is no file of the release of $version, which the folder must not hold"
        fi
    done < <(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\0' | sort -z)
fi
has() {
    is_one_of "$1" "${present[@]}"
}
absent=()
for file in "${listed[@]}" SHA256SUMS; do
    has "$file" || absent+=("$file")
done
if [[ -n $complete ]]; then
    for file in "${absent[@]}"; do
        refuse "$file" "is missing: the folder lacks \"$file\", which it must have"
    done
fi

# The source: in a clone, the commit checked out, which the tarball must
# be; elsewhere, as in the tarball unpacked, the folder's own tarball.
tarball=$scratch/$name.tar.gz
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$PWD" ]]; then
    git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$tarball"
    if has "$name.tar.gz" && ! cmp -s "$folder/$name.tar.gz" "$tarball"; then
        refuse "$name.tar.gz" "is not the commit checked out, $(git rev-parse HEAD), as git archive makes it"
        echo "check-release: $folder is refused: the other files are rebuilt from the tarball" >&2
        exit 1
    fi
elif [[ -f $folder/$name.tar.gz && ! -L $folder/$name.tar.gz ]]; then
    cp "$folder/$name.tar.gz" "$tarball"
else
    echo "check-release: $folder holds no $name.tar.gz, from which the rest is rebuilt" >&2
    exit 1
fi
commit=$(zcat "$tarball" | head -c 2048 | grep -a -o 'comment=[0-9a-f]\{40\}' | head -n 1 || true)
commit=${commit#comment=}

# The toolchain that the release records, against this machine's: the
# packages that differ are named once, and in each refusal of a file.
buildinfo=$folder/$name.buildinfo
toolchain_differs=''
if has "$name.buildinfo"; then
    while read -r package recorded; do
        here=$(dpkg-query -W -f '${db:Status-Status} ${Version}' "$package" 2>/dev/null || true)
        [[ $here == "installed $recorded" ]] || echo "$package $recorded there, ${here#installed } here"
    done < <(recorded_toolchain "$buildinfo") | sed 's/ there,  here$/ there, none here/' >"$scratch/toolchain"
    if [[ -s $scratch/toolchain ]]; then
        count=$(wc -l <"$scratch/toolchain")
        toolchain_differs="; this machine differs from the .buildinfo in $count of its packages:"
        toolchain_differs+=" $(head -n 3 "$scratch/toolchain" | paste -sd';' | sed 's/;/; /g')"
        ((count <= 3)) || toolchain_differs+="; and more"
        echo "check-release: this machine's toolchain differs from the release's in $count of its packages:" >&2
        { head -n 5 "$scratch/toolchain" | paste -sd';' | sed 's/;/; /g'
            ((count <= 5)) || echo "and $((count - 5)) more: $(sed 1,5d "$scratch/toolchain" | cut -d' ' -f1 | paste -sd' ')"
        } | fold -s -w 76 | sed 's/^/    /' >&2
    fi
fi

# The files to rebuild: every one present but the records and the
# signatures, which are checked against the files themselves.
rebuild=()
for file in "${present[@]}"; do
    case $file in SHA256SUMS | *.asc | *.buildinfo) ;; *) rebuild+=("$file") ;; esac
done
if [[ -n $rebuilt_from ]]; then
    rebuilt=$rebuilt_from
else
    rebuilt=${keep:-$scratch/rebuilt}
    if [[ -e $rebuilt ]] && [[ -n $(ls -A "$rebuilt") ]]; then
        echo "check-release: $rebuilt is not empty, so the rebuild cannot be kept there" >&2
        exit 2
    fi
    mkdir -p "$rebuilt"
    tar -xzf "$tarball" -C "$scratch"
    # The proofs read every file and build of the release.
    made=("${rebuild[@]}")
    [[ -z $prove ]] || made=()
    if { [[ -n $prove ]] || ((${#made[@]} > 0)); } &&
        ! "$scratch/$name/packaging/release.sh" --source "$tarball" --builds "$rebuilt/builds" \
            "$rebuilt/release" "${made[@]}" >"$scratch/rebuild.log" 2>&1; then
        tail -n 30 "$scratch/rebuild.log" >&2
        echo "check-release: $folder cannot be checked: its source did not rebuild here" >&2
        exit 1
    fi
fi

# Refuses a file that is not the one rebuilt, and shows what differs as
# diffoscope reports it, down into the archives' members.
compare() {
    local file=$1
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
for file in "${rebuild[@]}"; do
    compare "$file" &
    checks+=("$file:$!")
done

# The records hold for the files present, name exactly the release's
# files, and are in the release's form: SHA256SUMS as sha256sum writes
# it, one line a file in the C locale's order; the .buildinfo as
# dpkg-genbuildinfo writes it, for this version, its date and its
# environment.  Neither is compared with one made here, whose
# toolchain may be newer.
(cd "$folder" && sha256sum -- "${present[@]}") >"$scratch/sums"
if has SHA256SUMS; then
    differences SHA256SUMS "" <(printf '%s\n' "${listed[@]}") <(sed -E 's/^[^ ]* [ *]//' "$folder/SHA256SUMS")
    grep -Evq '^[0-9a-f]{64}  [^ ]+$' "$folder/SHA256SUMS" &&
        refuse SHA256SUMS "is not in sha256sum's form: $(grep -Ev '^[0-9a-f]{64}  [^ ]+$' "$folder/SHA256SUMS" | head -n 1)"
    while read -r sum file; do
        grep -qxF "$sum  $file" "$folder/SHA256SUMS" || refuse SHA256SUMS "does not hold for $file"
    done < <(grep -Ev '  (SHA256SUMS|.*\.asc)$' "$scratch/sums" || true)
fi
if has "$name.buildinfo"; then
    fields=$(grep -o '^[A-Za-z0-9-]*:' "$buildinfo" | paste -sd' ')
    [[ $fields == "Format: Source: Binary: Architecture: Version: Checksums-Md5: Checksums-Sha1: Checksums-Sha256: Build-Origin: Build-Architecture: Build-Date: Installed-Build-Depends: Environment:" ]] ||
        refuse "$name.buildinfo" "is not in the release's form: its fields are $fields"
    differences "$name.buildinfo" "" <(printf 'Format: 1.0\nSource: dealhands\nBinary: dealhands\nVersion: %s\nBuild-Date: %s\nEnvironment:\n LC_ALL="C"\n SOURCE_DATE_EPOCH="%s"\n' \
        "$version" "$(packaging/changelog Date)" "$(packaging/changelog Timestamp)") \
        <(grep -E '^(Format|Source|Binary|Version|Build-Date|Environment):|^ (LC_ALL|SOURCE_DATE_EPOCH)=' "$buildinfo" || true)
    for field in Md5 Sha1 Sha256; do
        awk -v field="Checksums-$field:" '/^[^ ]/ { on = $0 == field; next } on { print $3 }' "$buildinfo" \
            >"$scratch/named-$field"
        differences "$name.buildinfo" "Checksums-$field" \
            <(printf '%s\n' "${listed[@]}" | grep -vx "$name.buildinfo") "$scratch/named-$field"
    done
    for file in "${rebuild[@]}"; do
        line=" $(sha256sum <"$folder/$file" | cut -d' ' -f1) $(stat -c %s "$folder/$file") $file"
        grep -qxF -- "$line" "$buildinfo" || refuse "$name.buildinfo" "does not hold for $file"
    done
fi

# The signatures, by the key given or the one that the source names:
# SHA256SUMS and the tarball must each be signed by it.
[[ -n $keyring || ! -f packaging/debian/upstream/signing-key.asc ]] ||
    keyring=$PWD/packaging/debian/upstream/signing-key.asc
signed=''
if [[ -n $keyring ]]; then
    gpg --batch --quiet --homedir "$scratch" --dearmor <"$keyring" >"$scratch/keyring.gpg" 2>/dev/null ||
        cp "$keyring" "$scratch/keyring.gpg"
    for file in SHA256SUMS "$name.tar.gz"; do
        has "$file" || continue
        if ! has "$file.asc"; then
            refuse "$file" "has no signature, $file.asc"
        elif ! gpgv --keyring "$scratch/keyring.gpg" "$folder/$file.asc" "$folder/$file" \
            >"$scratch/gpgv" 2>&1; then
            refuse "$file.asc" "is no good signature of $file by the key of $keyring:" \
                "$(grep -m 1 -E 'BAD|No public key|no signature|not a detached' "$scratch/gpgv" || tail -n 1 "$scratch/gpgv")"
        else
            signed+=" $file.asc"
        fi
    done
fi

# The proofs of what the files are, on the files rebuilt.
if [[ -n $prove ]]; then
    . packaging/prove.sh
    prove_setup "$version" "$rebuilt" "$scratch"
    for file in "${present[@]}"; do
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
# What was checked, and what was not: a signature is checked only by
# its key.
checked=() unchecked=()
for file in "${present[@]}"; do
    if [[ $file != *.asc || " $signed " == *" $file "* ]]; then checked+=("$file"); else unchecked+=("$file"); fi
done
if ((${#checked[@]} == 0)); then
    echo "check-release: $folder holds no file of the release of $version to check" >&2
    exit 1
fi
echo "check-release: in $folder, these files are sound, what the source of dealhands $version" \
    "makes${commit:+ (commit $commit)}: ${checked[*]}"
if [[ -n $signed ]]; then
    echo "check-release: good signatures by the key of $keyring:$signed"
elif [[ -z $keyring ]]; then
    echo "check-release: the release's signatures were not checked: no key was given with --keyring," \
        "and the source has no packaging/debian/upstream/signing-key.asc"
fi
((${#unchecked[@]} == 0)) || echo "check-release: not checked, with no key to check them: ${unchecked[*]}"
((${#absent[@]} == 0)) || echo "check-release: not checked, since the folder lacks them: ${absent[*]}"
