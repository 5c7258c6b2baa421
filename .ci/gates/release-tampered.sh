# needs: git dpkg-dev file zip unzip g++ cmake make diffoscope-minimal xz-utils targets
# after: release
# checks: that the release check refuses each fault planted alone on a copy of the release, with status 1, a line that names its file and what differs
version=$(packaging/changelog Version)
dated=$(packaging/changelog Timestamp)
tree=$PWD
scratch=$PWD/build/tampered-parts copies=$PWD/build/tampered
rm -rf "$scratch" "$copies"
mkdir -p "$scratch" "$copies"
native=$(dpkg --print-architecture)
other=$(. packaging/targets.sh && targets debian deb | awk -F '\t' -v native="$native" '$2 == "yes" && $1 != native { print $1 }' | head -n 1)
deb=dealhands_${version}-1 static=dealhands-$version-linux-$(uname -m) zip=dealhands-$version-windows-x86_64.zip
# The machine's own program, built as a user builds it, not hardened.
cmake --preset default -B "$scratch/plain" >/dev/null
cmake --build "$scratch/plain" --target dealhands >/dev/null

# Unpacks the file of the copy given, runs the command given in what it
# unpacked, and packs it anew at the CHANGELOG entry's time, as the
# release packs it; a static archive is packed with the tar options
# given after the command's "--", if any.
#   repack COPY FILE COMMAND... [-- TAR-OPTION...]
repack() {
    local copy=$1 file=$2 unpacked=$1.unpacked
    shift 2
    local -a command=() options=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        command+=("$1") && shift
    done
    (($# == 0)) || options=("${@:2}")
    case $file in
    *.deb) dpkg-deb -R "$copy/$file" "$unpacked" ;;
    *.tar.gz) mkdir "$unpacked" && tar -xzf "$copy/$file" -C "$unpacked" ;;
    *.zip) mkdir "$unpacked" && unzip -q "$copy/$file" -d "$unpacked" ;;
    esac
    local where=$unpacked
    [[ $file != *.tar.gz ]] || where=$(echo "$unpacked"/*)
    (cd "$where" && "${command[@]}")
    find "$unpacked" -exec touch --no-dereference --date="@$dated" {} +
    rm "$copy/$file"
    case $file in
    *.deb) SOURCE_DATE_EPOCH=$dated dpkg-deb --root-owner-group --build "$unpacked" "$copy/$file" >/dev/null ;;
    *.tar.gz) tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu "${options[@]}" \
        -C "$unpacked" -cf - "${where##*/}" | gzip -9n >"$copy/$file" ;;
    *.zip) (cd "$unpacked" && TZ=UTC zip -q -X -y -r "$copy/$file" .) ;;
    esac
    rm -rf "$unpacked"
}
setuid_postinst() {
    printf '#!/bin/sh\nchmod 4755 /usr/games/dealhands\n' >DEBIAN/postinst && chmod 0755 DEBIAN/postinst
}

# Each kind: its name, the file that its check must name, a text that
# the check's output must hold, and the command that plants it, where
# COPY and SCRATCH stand for the copy's folder and the plants' parts.
kinds=(
    "maintainer script|${deb}_$native.deb|postinst|repack COPY ${deb}_$native.deb setuid_postinst"
    "setuid program in a .deb|${deb}_$native.deb|-rwsr-xr-x|repack COPY ${deb}_$native.deb chmod 4755 usr/games/dealhands"
    "program not hardened|${deb}_$native.deb|usr/games/dealhands|repack COPY ${deb}_$native.deb cp SCRATCH/plain/dealhands usr/games/dealhands"
    "loose Depends|${deb}_$other.deb|Depends|repack COPY ${deb}_$other.deb sed -i '/^Depends:/s/ ([^)]*)//g' DEBIAN/control"
    "setuid program in a static archive|$static.tar.gz|-rwsr-xr-x|repack COPY $static.tar.gz chmod 4755 dealhands"
    "path with ..|$static.tar.gz|../README.md|repack COPY $static.tar.gz true -- --transform=s,/README.md,/../README.md,"
    "link to /etc/shadow|$static.tar.gz|/etc/shadow|repack COPY $static.tar.gz ln -s /etc/shadow NEWS"
    "dynamic in static|$static.tar.gz|dealhands|repack COPY $static.tar.gz cp SCRATCH/plain/dealhands dealhands"
    "later times|$static.tar.gz|2037-|repack COPY $static.tar.gz true -- --mtime=2037-01-01"
    "extra zip member|$zip|EXTRA|repack COPY $zip sh -c 'echo more >EXTRA'"
    "zip comment|$zip|more|sh -c 'echo more | zip -q -z \"\$1\"' sh COPY/$zip"
    "no GoogleTest|dealhands_$version-1.dsc|libgtest-dev|sed -i 's/ libgtest-dev <!nocheck>,//' COPY/dealhands_$version-1.dsc"
    "other debian folder|dealhands_$version-1.debian.tar.xz||sh -c 'echo more | xz >>\"\$1\"' sh COPY/dealhands_$version-1.debian.tar.xz"
    "other orig tarball|dealhands_$version.orig.tar.gz||sh -c 'echo more | gzip -9n >>\"\$1\"' sh COPY/dealhands_$version.orig.tar.gz"
    "tarball not the commit|dealhands-$version.tar.gz|is not the commit checked out|sh -c 'echo more | gzip -9n >>\"\$1\"' sh COPY/dealhands-$version.tar.gz"
    ".buildinfo that does not hold|dealhands-$version.buildinfo|does not hold for|sed -i '/^Checksums-Sha256:/{n;s/^ ./ 0/}' COPY/dealhands-$version.buildinfo"
    "file of no release|${deb}_none.deb|is no file of the release|cp COPY/${deb}_$native.deb COPY/${deb}_none.deb"
    "hidden file|.evil|is no file of the release|sh -c 'echo more >\"\$1/.evil\"' sh COPY"
    "file missing|$zip|is missing|rm COPY/$zip"
    "folders named like files|${deb}_$native.deb|is not a regular file|sh -c 'rm \"\$1\"/SHA256SUMS \"\$1/\$2\" && mkdir \"\$1\"/SHA256SUMS \"\$1/\$2\"' sh COPY ${deb}_$native.deb"
    "two names in one|\$'SHA256SUMS\\n${deb}_$native.deb'|is no file of the release|rm COPY/SHA256SUMS COPY/${deb}_$native.deb && touch COPY/SHA256SUMS\$'\\n'${deb}_$native.deb"
    "FIFO named like a .deb|${deb}_$native.deb|is not a regular file|sh -c 'rm \"\$1/\$2\" && mkfifo \"\$1/\$2\"' sh COPY ${deb}_$native.deb"
    "link to /dev/zero|dealhands-$version-linux-s390x.tar.gz|is not a regular file|ln -sf /dev/zero COPY/dealhands-$version-linux-s390x.tar.gz"
    "relative folder|$static.tar.gz|-rwsr-xr-x|repack COPY $static.tar.gz chmod 4755 dealhands"
    "zip not summed|SHA256SUMS||sed -i '/windows-x86_64.zip\$/d' COPY/SHA256SUMS"
    "summed twice|SHA256SUMS||sed -i 1p COPY/SHA256SUMS"
)

# Plants each kind on its copy, and checks every copy at once against
# the release gate's rebuild.
for index in "${!kinds[@]}"; do
    IFS='|' read -r what file _ plant <<<"${kinds[index]}"
    copy=$copies/$index
    cp -a build/release "$copy"
    plant=${plant//COPY/\"\$copy\"}
    eval "${plant//SCRATCH/\"\$scratch\"}"
    # SHA256SUMS is made anew, so that only the file planted is wrong.
    if [[ $file != SHA256SUMS && -f $copy/SHA256SUMS ]]; then
        (cd "$copy" && find . -mindepth 1 -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort |
            xargs sha256sum -- >SHA256SUMS)
    fi
    # The relative folder is the caller's, in the copies' folder.
    folder=$copy
    [[ $what != "relative folder" ]] || folder=$index
    { (cd "$copies" && timeout 300 "$tree/packaging/check-release.sh" --complete --rebuilt "$tree/build/rebuilt" \
        "$folder") >"$copy.log" 2>&1 && echo 0 || echo $?; } >"$copy.status" &
done
wait

failed=0
for index in "${!kinds[@]}"; do
    IFS='|' read -r what file text _ <<<"${kinds[index]}"
    copy=$copies/$index status=$(<"$copies/$index.status")
    if ((status != 1)) || ! grep -qF -- "check-release: $file: " "$copy.log" ||
        ! grep -qF -- "$text" "$copy.log" || grep -qF "could not check" "$copy.log"; then
        echo "the release check gave status $status, not 1 with a line for $file and \"$text\"," \
            "for the $what ($copy):" >&2
        sed 's/^/    /' "$copy.log" >&2
        failed=1
    else
        echo "refused, as it must be, for the $what: $(grep -F -m 1 -- "check-release: $file: " "$copy.log")"
    fi
done
((failed == 0))
rm -rf "$scratch" "$copies"
