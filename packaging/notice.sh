#!/usr/bin/env bash
# Prints the notice that ships beside a program linked statically, from
# this machine's package database, or with --texts the license texts
# that ship with it, "NAME PATH" a line; RELEASING.md says more.
#
#   packaging/notice.sh [--suffix SUFFIX] VERSION PLATFORM PACKAGE...
#   packaging/notice.sh --texts PACKAGE...
set -euo pipefail

fail() {
    echo "notice: $*" >&2
    exit 1
}

# Sets what is known of a package of a library that a program may be
# linked with: its upstream source package (a pattern), what the library
# is, and its license.
describe() {
    case $1 in
    libc6-dev | libc6-dev-*-cross)
        upstream=glibc what="The GNU C Library"
        license="GNU Lesser General Public License, version 2.1 or later"
        ;;
    libgcc-*-dev | libgcc-*-dev-*-cross | gcc-mingw-w64-*)
        upstream='gcc-[0-9]+' what="GCC's runtime libraries"
        license="GNU General Public License, version 3 or later, with the
            GCC Runtime Library Exception, version 3.1, which lets them
            be part of a program under any license"
        ;;
    mingw-w64-*-dev)
        upstream=mingw-w64 what="The MinGW-w64 runtime"
        license="Zope Public License, version 2.1, and the other terms of
            its copyright notice"
        ;;
    *) fail "no license is known for the code of the package $1" ;;
    esac
}

# Prints a field of an installed package.
field() {
    dpkg-query -W -f "\${$2}" "$1" 2>/dev/null || fail "the package $1 is not installed"
}

# Prints the texts that the package's copyright file names, "NAME PATH"
# a line, the file first; a text that is a link to another is that one.
texts_of() {
    local copyright=/usr/share/doc/$1/copyright path
    [[ -f $copyright ]] || fail "the package $1 has no $copyright"
    echo "$1.copyright $copyright"
    grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$copyright" | xargs -r realpath |
        sort -u | while read -r path; do
            echo "${path##*/} $path"
        done
}

if [[ ${1:-} == --texts ]]; then
    shift
    for package in "$@"; do
        texts_of "$package"
    done | sort -u
    exit 0
fi

suffix=
if [[ ${1:-} == --suffix ]]; then
    suffix=$2
    shift 2
fi
(($# >= 3)) || fail "usage: packaging/notice.sh [--suffix SUFFIX] VERSION PLATFORM PACKAGE..."
version=$1 platform=$2
shift 2

echo "dealhands $version for $platform: what the program holds"
echo
echo "The program is linked statically, so that it needs no library that a"
echo "system may lack.  Besides the project's own code, which is under the"
echo "MIT license in LICENSE$suffix, it holds code of the libraries below."
sources=() relinkable=
for package in "$@"; do
    describe "$package"
    source=$(field "$package" source:Package) source_version=$(field "$package" source:Version)
    echo
    echo "* $what"
    echo "  License:  $license"
    echo "  Package:  $package $(field "$package" Version), from Debian"
    echo "  Terms:    $(texts_of "$package" | awk -v suffix="$suffix" '{ print $1 suffix }' | paste -sd, | sed 's/,/, /g')"
    # A cross library is built by a source package of its own from the
    # library's source, which its Built-Using field names.
    if [[ $source =~ ^$upstream$ ]]; then
        echo "  Source:   $source $source_version"
    else
        built_using=$(field "$package" Built-Using | tr ',' '\n' |
            sed -E -n "s/^ *($upstream) \(= (.*)\)$/\1 \2/p" | head -n 1)
        [[ -n $built_using ]] || fail "$package: its Built-Using field names no $upstream"
        echo "  Source:   $source $source_version, from $built_using"
        sources+=("${built_using/ //}")
    fi
    sources+=("$source/$source_version")
    [[ $upstream != glibc ]] || relinkable=yes
done
echo
echo "The corresponding source of each is Debian's:"
echo
printf '%s\n' "${sources[@]}" | sort -u | sed 's|^|  https://snapshot.debian.org/package/|; s|$|/|'
if [[ -n $relinkable ]]; then
    echo
    echo "The GNU Lesser General Public License lets anyone change the library"
    echo "and link the program with the changed library.  The program's complete"
    echo "source is in the same release, as dealhands-$version.tar.gz, whose"
    echo "README says how to build it."
fi
