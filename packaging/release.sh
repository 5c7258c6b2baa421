#!/usr/bin/env bash
# Makes every release file of the commit checked out, into one folder,
# with a SHA256SUMS list that sha256sum -c reads:
#
#   dealhands-<version>.tar.gz                the source, as committed
#   dealhands_<version>.orig.tar.gz           the same bytes, and the rest
#   dealhands_<version>-1.debian.tar.xz       of the source package that
#   dealhands_<version>-1.dsc                 distributions rebuild
#   dealhands_<version>_<debian>.deb          for each Debian architecture
#   dealhands-<version>-linux-<static>.tar.gz static programs for any Linux
#   dealhands-<version>-windows-x86_64.zip
#
# where packaging/targets names the architectures and the processors.
#
#   packaging/release.sh [FOLDER]      (default: build/release)
#
# The files are built from the source tarball alone, never from the
# working tree, and a tree with uncommitted changes is refused.  Two runs
# on one commit give the same bytes, wherever and whenever they run and
# whoever runs them: the time stamps come from SOURCE_DATE_EPOCH, which
# is the newest CHANGELOG entry's date unless the caller sets it, and
# every mode, owner, order and time zone is fixed here.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -n $(git status --porcelain) ]]; then
    echo "release: the tree has uncommitted changes; commit them first" >&2
    git status --short >&2
    exit 1
fi

folder=${1:-build/release}
version=$(dpkg-parsechangelog -l CHANGELOG -SVersion)
# The files' time stamps come from the CHANGELOG entry, which therefore
# must not be dated after the commit it releases: the files would carry
# times in the future.
dated=$(dpkg-parsechangelog -l CHANGELOG -STimestamp)
committed=$(git log -1 --format=%ct HEAD)
if ((dated > committed)); then
    echo "release: CHANGELOG's entry for $version is dated after the commit;" \
        "date it no later than $(date -u -R -d "@$committed")" >&2
    exit 1
fi
: "${SOURCE_DATE_EPOCH:=$dated}"
if ((SOURCE_DATE_EPOCH > committed)); then
    echo "release: SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH is after the commit" >&2
    exit 1
fi
export SOURCE_DATE_EPOCH
export LC_ALL=C TZ=UTC
umask 022

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
rm -f "$folder"/dealhands[-_]* "$folder/SHA256SUMS"

name=dealhands-$version
tarball=$folder/$name.tar.gz
git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$tarball"
tar -xzf "$tarball" -C "$work"
source=$work/$name

# Configures and builds one target from the unpacked source.
build() {
    local preset=$1 binary=$2 toolchain=$3
    (cd "$source" && cmake --preset "$preset" -B "$binary" \
        ${toolchain:+--toolchain "$source/cmake/$toolchain"} >/dev/null)
    cmake --build "$binary" >/dev/null
}

# Sets every time stamp under the folder to SOURCE_DATE_EPOCH.
stamp() {
    find "$1" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
}

# Prints Depends for the program: one entry for each package whose
# libraries it loads, whose version is the newest symbol version that it
# asks of them.  These are the libraries' version tags, which Debian's
# symbols files map to the same versions.
depends() {
    local program=$1 library package tag newest
    local -A wanted=()
    for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        case $library in
        libc.so.6 | ld-linux*.so.*) package=libc6 tag=GLIBC ;;
        libgcc_s.so.1) package=libgcc-s1 tag=GCC ;;
        *)
            echo "release: no package is known for $library" >&2
            return 1
            ;;
        esac
        newest=$(readelf -V "$program" |
            sed -n "/File: $library /,/File:/s/.*Name: ${tag}_\([0-9.]*\) .*/\1/p" |
            sort -V | tail -1)
        newest=$(printf '%s\n' "${wanted[$package]:-}" "$newest" | sort -V | tail -1)
        wanted[$package]=$newest
    done
    for package in $(printf '%s\n' "${!wanted[@]}" | sort); do
        printf '%s%s\n' "$package" "${wanted[$package]:+ (>= ${wanted[$package]})}"
    done | paste -sd, | sed 's/,/, /g'
}

# Makes the source package for distributions: the source tarball as its
# .orig.tar.gz, and packaging/debian as its debian folder.  It is kept
# there, apart from the top of the tarball, since a distribution's own
# debian folder would replace it.
source_package() {
    local package_version unpacked=$work/source-package
    package_version=$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -SVersion)
    if [[ ${package_version%-*} != "$version" ]]; then
        echo "release: packaging/debian/changelog's newest entry is for $package_version," \
            "not for $version" >&2
        return 1
    fi
    mkdir "$unpacked"
    cp "$tarball" "$unpacked/dealhands_$version.orig.tar.gz"
    tar -xzf "$tarball" -C "$unpacked"
    cp -r "$source/packaging/debian" "$unpacked/$name/debian"
    (cd "$unpacked" && dpkg-source -b "$name" >/dev/null)
    cp "$unpacked/dealhands_$version.orig.tar.gz" "$unpacked/dealhands_$package_version.dsc" \
        "$unpacked/dealhands_$package_version.debian.tar.xz" "$folder/"
}

# Builds the .deb for one Debian architecture: the binary package of the
# Debian packaging in packaging/debian, with the upstream version.
debian_package() {
    local arch=$1 toolchain=$2
    local binary=$work/build-$arch root=$work/root-$arch
    build package "$binary" "$toolchain"
    DESTDIR=$root cmake --install "$binary" --prefix /usr --strip >/dev/null
    # The compilers' names and versions in .comment are of no use to the
    # program, and Debian's own builds strip them.
    "$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$binary/CMakeCache.txt")" \
        --remove-section=.comment "$root/usr/games/dealhands"

    mkdir "$root/DEBIAN"
    (cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
    # The fields come from packaging/debian/control, as for the source
    # package's own build, and dpkg-gencontrol counts the size.  The
    # package is versioned as upstream, with no Debian revision, and so
    # names no source package of another version.
    (cd "$source/packaging" && DEB_HOST_ARCH=$arch dpkg-gencontrol -v"$version" -USource \
        -Vshlibs:Depends="$(depends "$root/usr/games/dealhands")" -P"$root" \
        -f"$work/files-$arch" -O >"$root/DEBIAN/control")
    # Modes as Debian wants them, whatever the umask was.
    find "$root" -type d -exec chmod 0755 {} +
    find "$root" -type f -exec chmod 0644 {} +
    chmod 0755 "$root/usr/games/dealhands"
    stamp "$root"
    dpkg-deb --root-owner-group -Zgzip -z9 --build "$root" \
        "$folder/dealhands_${version}_$arch.deb" >/dev/null
}

# Builds the static program for one processor, and packs it with its
# manual page, the license and the readme in one folder.
static_archive() {
    local arch=$1 toolchain=$2
    local binary=$work/build-static-$arch stage=$work/stage-$arch
    local folder_name=$name-linux-$arch
    local packed=$work/static/$folder_name
    build static "$binary" "$toolchain"
    cmake --install "$binary" --prefix "$stage" --strip >/dev/null
    mkdir -p "$packed"
    cp "$stage/bin/dealhands" "$stage/share/man/man6/dealhands.6" "$packed/"
    cp "$source/LICENSE" "$source/README.md" "$packed/"
    chmod 0755 "$packed" "$packed/dealhands"
    chmod 0644 "$packed/dealhands.6" "$packed/LICENSE" "$packed/README.md"
    tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
        --mtime="@$SOURCE_DATE_EPOCH" -C "$work/static" -cf - "$folder_name" |
        gzip -9n >"$folder/$folder_name.tar.gz"
}

# Builds the Windows zip: the program, and the license and the readme
# with the line ends a Windows editor expects.
windows_zip() {
    local binary=$work/build-windows zipped=$work/zip
    build default "$binary" mingw-w64-x86_64.cmake
    mkdir -p "$zipped"
    x86_64-w64-mingw32-strip -o "$zipped/dealhands.exe" "$binary/dealhands.exe"
    sed 's/$/\r/' "$source/LICENSE" >"$zipped/LICENSE.txt"
    sed 's/$/\r/' "$source/README.md" >"$zipped/README.txt"
    chmod 0644 "$zipped"/*
    stamp "$zipped"
    # -X leaves out the owner and the extra time stamps; the names are
    # given in a fixed order.
    (cd "$zipped" && zip -q -X -9 "$folder/$name-windows-x86_64.zip" \
        dealhands.exe LICENSE.txt README.txt)
}

source_package
while read -r _ debian static toolchain _; do
    [[ $toolchain == - ]] && toolchain=
    [[ $debian == - ]] || debian_package "$debian" "$toolchain"
    static_archive "$static" "$toolchain"
done < <(grep -v '^#' "$source/packaging/targets")
windows_zip

(cd "$folder" && sha256sum -- dealhands[-_]* >SHA256SUMS)
echo "release: $version (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH) in $folder:"
(cd "$folder" && ls -l -- dealhands[-_]* SHA256SUMS)
