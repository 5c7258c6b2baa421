#!/usr/bin/env bash
# Makes every release file of the commit checked out, or of the tarball
# given, into one folder; RELEASING.md's "Making a release" says how.
#
#   packaging/release.sh [--source TARBALL] [--builds FOLDER] [FOLDER [FILE...]]
#
# --builds keeps each build's folder there, for the release check's proofs.
set -euo pipefail
if [[ ${DEALHANDS_RELEASE_ENVIRONMENT:-} != own ]]; then
    exec env -i DEALHANDS_RELEASE_ENVIRONMENT=own PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent \
        LC_ALL=C TZ=UTC /bin/bash "$0" "$@"
fi
usage="usage: packaging/release.sh [--source TARBALL] [--builds FOLDER] [FOLDER [FILE...]]"
given_source='' builds=''
while (($# > 0)); do
    case $1 in
    --source | --builds)
        (($# >= 2)) || { echo "$usage" >&2; exit 2; }
        if [[ $1 == --source ]]; then
            given_source=$(realpath "$2")
        else
            builds=$(mkdir -p "$2" && realpath "$2")
        fi
        shift 2
        ;;
    -*)
        echo "$usage" >&2
        exit 2
        ;;
    *) break ;;
    esac
done
# The paths given are the caller's.
destination=''
if (($# > 0)); then
    destination=$(realpath -m -- "$1")
    shift
fi
cd "$(dirname "$0")/.."
destination=${destination:-$PWD/build/release}

if [[ -z $given_source && -n $(git status --porcelain) ]]; then
    echo "release: the tree has uncommitted changes; commit them first" >&2
    git status --short >&2
    exit 1
fi

. packaging/targets.sh
version=$(packaging/changelog Version)
name=dealhands-$version

# The job that makes each file, the tarball being made by none, and the
# compiler of each job that builds a program.
declare -A job_of=(["$name.tar.gz"]='' ["dealhands_$version.orig.tar.gz"]=source
    ["dealhands_$version-1.debian.tar.xz"]=source ["dealhands_$version-1.dsc"]=source
    ["$name-windows-x86_64.zip"]=windows) compiler_of=()
while IFS=$'\t' read -r debian deb static; do
    # The compiler of Debian's triplet, as dpkg-buildpackage builds a .deb.
    compiler=c++
    [[ $debian == "$(dpkg --print-architecture)" ]] || compiler=$(triplet "$debian")-g++
    if [[ $deb == yes ]]; then
        job_of[dealhands_${version}-1_$debian.deb]=deb-$debian compiler_of[deb-$debian]=$compiler
    fi
    job_of[$name-linux-$static.tar.gz]=static-$static compiler_of[static-$static]=$compiler
done < <(targets debian deb static)
compiler_of[windows]=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' cmake/mingw-w64-x86_64.cmake)

# The jobs wanted: all, where no file is named, or SHA256SUMS or the
# .buildinfo, which list every other file; else those of the files.
declare -A wanted=()
whole=yes
(($# == 0)) || whole=
for file in "$@"; do
    if [[ $file == SHA256SUMS || $file == "$name.buildinfo" ]]; then
        whole=yes
    elif [[ ! -v job_of[$file] ]]; then
        echo "release: $file is no file of the release of $version" >&2
        exit 2
    elif [[ -n ${job_of[$file]} ]]; then
        wanted[${job_of[$file]}]=yes
    fi
done
# Says whether the job named is one of those wanted.
is_wanted() {
    [[ -n $whole || -n ${wanted[$1]:-} ]]
}

# Every build's compilers are looked for before any is built, so that a
# missing one stops the release before it has begun, not halfway.
for job_name in "${!compiler_of[@]}"; do
    if is_wanted "$job_name" && ! command -v "${compiler_of[$job_name]}" >/dev/null; then
        echo "release: $job_name needs ${compiler_of[$job_name]}, which is not installed" >&2
        exit 1
    fi
done

# An entry dated after the commit would give the files times to come.
dated=$(packaging/changelog Timestamp)
if [[ -z $given_source ]]; then
    committed=$(git log -1 --format=%ct HEAD)
    if ((dated > committed)); then
        echo "release: CHANGELOG's entry for $version is dated after the commit;" \
            "date it no later than $(date -u -R -d "@$committed")" >&2
        exit 1
    fi
elif [[ $(basename "$given_source") != "$name.tar.gz" ]]; then
    echo "release: $given_source is not the source of $version, $name.tar.gz" >&2
    exit 1
fi
export SOURCE_DATE_EPOCH=$dated
export LC_ALL=C TZ=UTC
umask 022

mkdir -p "$destination"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
builds=${builds:-$work}
export CMAKE_BUILD_PARALLEL_LEVEL
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
# A release that stops halfway leaves none of its files.
folder=$work/out
mkdir "$folder"

tarball=$folder/$name.tar.gz
if [[ -n $given_source ]]; then
    cp "$given_source" "$tarball"
else
    git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$tarball"
fi
tar -xzf "$tarball" -C "$work"
source=$work/$name

# build PRESET FOLDER [TARGET]: builds the unpacked source, for the
# build of packaging/targets named, if any.
build() {
    local preset=$1 binary=$2 target=${3:-}
    local -a toolchain=()
    if [[ -n $target && $(target "$target" debian) != "$(dpkg --print-architecture)" ]]; then
        toolchain=(--toolchain "$source/cmake/linux-gnu-cross.cmake" -DDEALHANDS_TARGET="$target")
    fi
    # The check's proofs read the flags that no program shows from them.
    (cd "$source" && cmake --preset "$preset" -B "$binary" "${toolchain[@]}" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null)
    cmake --build "$binary" >/dev/null
}

# Sets every time stamp under the folder to SOURCE_DATE_EPOCH.
stamp() {
    find "$1" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
}

# The source package, which the .debs are built from.  Its debian folder
# is packaging/debian, since a distribution's own would replace a top one.
dsc_folder=$work/source-package
source_package() {
    local package_version
    package_version=$("$source/packaging/changelog" Version "$source/packaging/debian/changelog")
    if [[ $package_version != "$version-1" ]]; then
        echo "release: packaging/debian/changelog's newest entry is for $package_version," \
            "not for $version-1" >&2
        return 1
    fi
    mkdir "$dsc_folder"
    cp "$tarball" "$dsc_folder/dealhands_$version.orig.tar.gz"
    tar -xzf "$tarball" -C "$dsc_folder"
    cp -r "$source/packaging/debian" "$dsc_folder/$name/debian"
    (cd "$dsc_folder" && dpkg-source -b "$name" >/dev/null)
}

# Prints the Debian packages whose archive members and object files the
# link map given shows the linker took from outside the build.
linked_packages() {
    local map=$1 path owner
    awk '/^Archive member included/ { members = 1; next }
        /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { members = 0 }
        members && /^\/[^ ]*\(/ { sub(/\(.*/, ""); print }
        /^LOAD \/.*\.o$/ { print $2 }' "$map" | sort -u | while read -r path; do
        path=$(realpath "$path")
        if ! owner=$(dpkg -S "$path" 2>/dev/null); then
            echo "release: no Debian package holds $path, which $map names" >&2
            return 1
        fi
        owner=${owner%%: *}
        owner=${owner%%, *}
        echo "${owner%%:*}"
    done | sort -u
}

# notices BUILD FOLDER PLATFORM SUFFIX: writes NOTICE and the license
# texts of what the build's program links statically into the folder.
notices() {
    local binary=$1 folder=$2 platform=$3 suffix=$4 list name path
    local -a packages
    list=$(linked_packages "$binary/dealhands.map")
    mapfile -t packages <<<"$list"
    "$source/packaging/notice.sh" --suffix "$suffix" "$version" "$platform" "${packages[@]}" \
        >"$folder/NOTICE$suffix"
    list=$("$source/packaging/notice.sh" --texts "${packages[@]}")
    while read -r name path; do
        [[ -z $name ]] || cp "$path" "$folder/$name$suffix"
    done <<<"$list"
}

# Runs the strip program of the build given, with the arguments given.
build_strip() {
    "$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$1/CMakeCache.txt")" "${@:2}"
}

# Strips the compilers' names in .comment, as Debian's own builds do.
strip_comment() {
    build_strip "$1" --remove-section=.comment "$2"
}

# Builds the .deb of the Debian architecture given from the .dsc, as
# anyone rebuilds it, with no SOURCE_DATE_EPOCH but debian/changelog's.
debian_package() {
    local debian=$1 unpacked=$work/deb-$1
    local -a options=(-Pnocheck)
    if [[ $debian != "$(dpkg --print-architecture)" ]]; then
        options=(-a"$debian" "-Pcross,nocheck,pkg.dealhands.symbol-depends")
    fi
    mkdir -p "$unpacked"
    dpkg-source -x "$dsc_folder/dealhands_$version-1.dsc" "$unpacked/$name" >/dev/null
    (cd "$unpacked/$name" && env -u SOURCE_DATE_EPOCH dpkg-buildpackage -us -uc -b -d "${options[@]}")
    cp "$unpacked/dealhands_$version-1_$debian.deb" "$folder/"
    rm -rf "$builds/build-$debian"
    mv "$unpacked/$name"/obj-* "$builds/build-$debian"
}

# static_archive STATIC TARGET: the static program and its texts.
static_archive() {
    local static=$1 target=$2
    local binary=$builds/build-static-$static stage=$work/stage-$static
    local folder_name=$name-linux-$static
    local packed=$work/static/$folder_name
    build static "$binary" "$target"
    cmake --install "$binary" --prefix "$stage" --strip >/dev/null
    mkdir -p "$packed"
    cp "$stage/bin/dealhands" "$stage/share/man/man6/dealhands.6" "$packed/"
    strip_comment "$binary" "$packed/dealhands"
    cp "$source/LICENSE" "$source/README.md" "$packed/"
    notices "$binary" "$packed" "Linux on $static" ""
    find "$packed" -type f -exec chmod 0644 {} +
    chmod 0755 "$packed" "$packed/dealhands"
    tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
        --mtime="@$SOURCE_DATE_EPOCH" -C "$work/static" -cf - "$folder_name" |
        gzip -9n >"$folder/$folder_name.tar.gz"
}

# The Windows zip, whose texts have the line ends a Windows editor expects.
windows_zip() {
    local binary=$builds/build-windows zipped=$work/zip text
    build windows "$binary"
    mkdir -p "$zipped"
    build_strip "$binary" -o "$zipped/dealhands.exe" "$binary/dealhands.exe"
    cp "$source/LICENSE" "$zipped/LICENSE.txt"
    cp "$source/README.md" "$zipped/README.txt"
    notices "$binary" "$zipped" "Windows on x86-64" .txt
    for text in "$zipped"/*.txt; do
        sed -i 's/$/\r/' "$text"
    done
    chmod 0644 "$zipped"/*
    stamp "$zipped"
    # -X leaves out the owner and the extra times; zip stores no "./".
    (cd "$zipped" && zip -q -X -9 "$folder/$name-windows-x86_64.zip" dealhands.exe ./*.txt)
}

# Every file is made at once, by a job of its own in a folder of its own,
# whose log is shown where it fails.
jobs=()
job() {
    local job_name=$1
    shift
    "$@" >"$work/job-$job_name.log" 2>&1 &
    jobs+=("$job_name:$!")
}
# Runs the job named, if it is one of those wanted.
job_if_wanted() {
    ! is_wanted "$1" || job "$@"
}
# The .debs are built from the source package, which is made first.
debs_wanted=
for job_name in "${job_of[@]}"; do
    [[ $job_name != deb-* ]] || ! is_wanted "$job_name" || debs_wanted=yes
done
if is_wanted source || [[ -n $debs_wanted ]]; then
    source_package >"$work/job-source.log" 2>&1 || { cat "$work/job-source.log" >&2; exit 1; }
fi
if is_wanted source; then
    cp "$dsc_folder/dealhands_$version.orig.tar.gz" "$dsc_folder/dealhands_$version-1.dsc" \
        "$dsc_folder/dealhands_$version-1.debian.tar.xz" "$folder/"
fi
while IFS=$'\t' read -r target debian deb static; do
    [[ $deb != yes ]] || job_if_wanted "deb-$debian" debian_package "$debian"
    job_if_wanted "static-$static" static_archive "$static" "$target"
done < <(targets name debian deb static)
job_if_wanted windows windows_zip
failed=()
for entry in "${jobs[@]}"; do
    if ! wait "${entry##*:}"; then
        failed+=("${entry%:*}")
        cat "$work/job-${entry%:*}.log" >&2
    fi
done
if ((${#failed[@]} > 0)); then
    echo "release: these files could not be made: ${failed[*]}" >&2
    exit 1
fi

# The packages whose programs make the release's bytes, from which
# dpkg-genbuildinfo's closure starts: each build's compiler, and what
# packs and compresses the files.
toolchain() {
    local compiler path
    for compiler in "${compiler_of[@]}"; do
        path=$(command -v "$compiler")
        dpkg-query -S "$path" "$(realpath "$path")" 2>/dev/null | sed 's/: .*//; s/, /\n/g' || true
    done
    printf '%s\n' binutils cmake debhelper dpkg-dev git gzip make tar xz-utils zip
}

# The .buildinfo holds no path, user, host or time but the CHANGELOG
# entry's, so dpkg-genbuildinfo's date and taints are left out.
buildinfo() {
    local control=$work/buildinfo-control files=$work/buildinfo-files
    printf 'Source: dealhands\nBuild-Depends: %s\n\nPackage: dealhands\nArchitecture: any\n' \
        "$(toolchain | sed 's/:.*//' | sort -u | paste -sd, | sed 's/,/, /g')" >"$control"
    (cd "$folder" && printf '%s - -\n' dealhands[-_]*) >"$files"
    env -i PATH="$PATH" LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" \
        dpkg-genbuildinfo -c"$control" -l"$source/CHANGELOG" -f"$files" -u"$folder" -O --build=binary |
        awk -v date="$("$source/packaging/changelog" Date)" '
            /^[^ ]/ { skip = /^(Build-Date|Build-Path|Build-Tainted-By|Build-Kernel-Version):/ }
            /^Build-Date:/ { print "Build-Date: " date }
            !skip' >"$work/$name.buildinfo"
    mv "$work/$name.buildinfo" "$folder/"
}

if [[ -n $whole ]]; then
    buildinfo
    (cd "$folder" && sha256sum -- dealhands[-_]* >SHA256SUMS)
fi
mapfile -t made < <(cd "$folder" && ls)
mv -f -- "${made[@]/#/$folder/}" "$destination/"
echo "release: $version (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH) in $destination:"
(cd "$destination" && ls -l -- "${made[@]}")
