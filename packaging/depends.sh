#!/bin/sh
# Prints Depends for a program as dpkg-shlibdeps would, from the newest
# symbol version that it asks of each library, for an architecture
# whose libc6 the machine lacks; RELEASING.md says why.
#
#   packaging/depends.sh PROGRAM
set -eu
program=$1
list=$(mktemp)
trap 'rm -f "$list"' EXIT
libraries=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
versions=$(readelf -V "$program")
for library in $libraries; do
    case $library in
    libc.so.6 | ld-linux*.so.*) package=libc6 tag=GLIBC ;;
    libgcc_s.so.1) package=libgcc-s1 tag=GCC ;;
    *)
        echo "depends: no package is known for $library, which $program loads" >&2
        exit 1
        ;;
    esac
    echo "$package"
    echo "$versions" | sed -n "/File: $library /,/File:/s/.*Name: ${tag}_\([0-9.]*\) .*/$package \1/p"
done >"$list"
sort -k1,1 -k2,2V "$list" | awk '
    NF == 1 && !($1 in newest) { newest[$1] = "" }
    NF == 2 { newest[$1] = " (>= " $2 ")" }
    END { for (package in newest) print package newest[package] }' | sort | paste -sd, - | sed 's/,/, /g'
