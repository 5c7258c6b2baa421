#!/usr/bin/env bash
# Signs a release folder's SHA256SUMS and source tarball with the
# maintainer's key, as RELEASING.md's "Signing a release" says.
#
#   packaging/sign.sh [--key KEYID] FOLDER
set -euo pipefail
usage="usage: packaging/sign.sh [--key KEYID] FOLDER"
key=()
if [[ ${1:-} == --key ]]; then
    (($# >= 2)) || { echo "$usage" >&2 && exit 2; }
    key=(--local-user "$2")
    shift 2
fi
(($# == 1)) || { echo "$usage" >&2 && exit 2; }
folder=$(realpath -e -- "$1")
cd "$(dirname "$0")/.."
version=$(packaging/changelog Version)
for file in SHA256SUMS "dealhands-$version.tar.gz"; do
    if [[ -L $folder/$file || ! -f $folder/$file ]]; then
        echo "sign: $folder has no $file to sign" >&2
        exit 1
    fi
    gpg --batch --yes --armor --detach-sign "${key[@]}" --output "$folder/$file.asc" "$folder/$file"
    echo "sign: $folder/$file.asc"
done
