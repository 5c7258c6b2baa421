# needs: gnupg gpgv devscripts python3 git dpkg-dev diffoscope-minimal
# after: release
# checks: a download as a user checks it: signed with a throwaway key and verified with --keyring, each bad signature refused; a machine whose packages differ from the record passing the sound release; uscan finding the source tarball's version
version=$(packaging/changelog Version)
work=$PWD/build/verify-download
rm -rf "$work"
mkdir -p "$work"
export GNUPGHOME=$work/gnupg
mkdir -m 0700 "$GNUPGHOME"
for key in maintainer other; do
    gpg --batch --quiet --passphrase '' --quick-gen-key "dealhands $key <$key@example.org>" ed25519 sign 1d
    gpg --batch --armor --export "$key@example.org" >"$work/$key.asc"
done

# copy NAME: a copy of the release to plant in; check NAME [OPTION...]:
# the check of that copy, with the options given.
copy() {
    cp -a build/release "$work/$1"
}
check() {
    timeout 300 packaging/check-release.sh --complete --rebuilt build/rebuilt "${@:2}" "$work/$1" \
        >"$work/$1.log" 2>&1
}
copy signed
packaging/sign.sh --key maintainer@example.org "$work/signed"
check signed --keyring "$work/maintainer.asc" || fail "the signed release was refused: $(tail -n 5 "$work/signed.log")"
grep -q "good signatures by the key of $work/maintainer.asc: SHA256SUMS.asc dealhands-$version.tar.gz.asc$" \
    "$work/signed.log" ||
    fail "the check did not say that it checked the signatures: $(tail -n 3 "$work/signed.log")"
check signed || fail "the signed release was refused without a key: $(tail -n 5 "$work/signed.log")"
grep -q "signatures were not checked" "$work/signed.log" || fail "the check did not say that no key checked them"

# Each plant: its name, the file that the refusal names, a text of it,
# and what plants it in the copy COPY.
while IFS='|' read -r planted file text plant; do
    copy "$planted"
    eval "${plant//COPY/\"\$work/$planted\"}"
    status=0
    check "$planted" --keyring "$work/maintainer.asc" || status=$?
    ((status == 1)) && grep -q "check-release: $file: .*$text" "$work/$planted.log" ||
        fail "the check gave status $status, not 1 with \"$file: ... $text\", for $planted: $(tail -n 5 "$work/$planted.log")"
    echo "verify-download: refused, as it must be, $planted: $(grep -m 1 "check-release: $file: " "$work/$planted.log")"
done <<TABLE
unsigned|SHA256SUMS|has no signature|true
signed-by-another|SHA256SUMS.asc|no good signature|packaging/sign.sh --key other@example.org COPY >/dev/null
signs-another-file|SHA256SUMS.asc|no good signature|packaging/sign.sh --key maintainer@example.org COPY >/dev/null && cp COPY/dealhands-$version.tar.gz.asc COPY/SHA256SUMS.asc
changed-after-signing|SHA256SUMS.asc|BAD signature|packaging/sign.sh --key maintainer@example.org COPY >/dev/null && sed -i '1s/^./0/' COPY/SHA256SUMS
TABLE

# Another machine: the record names another libarchive13, cmake's, which
# makes no byte of the release; its SHA256SUMS is made anew.
copy newer
sed -i -E 's/^( libarchive13 \(= )[^)]*\)/\19.9.9-1)/' "$work/newer/dealhands-$version.buildinfo"
grep -q '^ libarchive13 (= 9.9.9-1)' "$work/newer/dealhands-$version.buildinfo" || fail "no libarchive13 to plant in"
(cd "$work/newer" && sha256sum -- dealhands[-_]* >SHA256SUMS)
check newer || fail "a release recorded with another libarchive13 was refused: $(tail -n 5 "$work/newer.log")"
grep -q "differs from the release's in 1 of its packages" "$work/newer.log" &&
    grep -q "^    libarchive13 9.9.9-1 there" "$work/newer.log" ||
    fail "the check did not name libarchive13: $(head -n 3 "$work/newer.log")"

# A partial download, checked by the check of its unpacked tarball,
# where no clone is: it passes, naming what it lacks, unless the whole
# release is asked for, and a file changed in it is refused.
partial=(SHA256SUMS "dealhands-$version.buildinfo" "dealhands-$version.tar.gz" "dealhands_$version-1_arm64.deb")
mkdir "$work/partial" "$work/unpacked"
cp "${partial[@]/#/build/release/}" "$work/partial/"
tar -xzf "build/release/dealhands-$version.tar.gz" -C "$work/unpacked"
unpacked() {
    (cd "$work" && timeout 600 "unpacked/dealhands-$version/packaging/check-release.sh" "$@" partial) \
        >"$work/partial.log" 2>&1
}
unpacked || fail "the partial download was refused: $(tail -n 5 "$work/partial.log")"
grep -q "not checked, since the folder lacks them: .*dealhands_${version}-1_amd64.deb" "$work/partial.log" &&
    grep -q "these files are sound, .*: ${partial[*]}$" "$work/partial.log" ||
    fail "the check of the partial download did not say what it checked and what not: $(cat "$work/partial.log")"
! unpacked --complete || fail "the partial download passed with --complete"
printf x >>"$work/partial/dealhands_$version-1_arm64.deb"
if unpacked || ! grep -q "check-release: dealhands_$version-1_arm64.deb: is not the file" "$work/partial.log"; then
    fail "a changed .deb in the partial download was not refused: $(tail -n 5 "$work/partial.log")"
fi

# uscan, from a web server of this machine's loopback, which ends with
# the gate.
port=$((20000 + RANDOM % 20000))
python3 -m http.server --bind 127.0.0.1 --directory build/release "$port" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for ((tries = 0; tries < 100; tries++)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
sed "s|https://example.org/dealhands/releases/|http://127.0.0.1:$port/|" packaging/debian/watch >"$work/watch"
timeout 120 uscan --report --watchfile "$work/watch" --package dealhands --upstream-version 0 \
    --verbose >"$work/uscan.log" 2>&1 || true
grep -q "Newest version of dealhands on remote site is $version," "$work/uscan.log" &&
    grep -q "dealhands-$version.tar.gz" "$work/uscan.log" ||
    fail "uscan did not find dealhands $version's tarball: $(grep -i -m 3 'newest\|warn\|error' "$work/uscan.log")"
echo "verify-download: signed releases checked, a newer toolchain named, and uscan finds $version"
