# needs: g++ cmake make googletest file targets dpkg-dev
# after: dev cross
# checks: that every build deals the same table at the same seconds, past 2038 too, each what packaging/expected says it is
# glibc's generator is the same on every machine.  Each build's copy of
# the program with the stand-in clock is linked as its program is.
. packaging/expected.sh
. packaging/targets.sh
# shellcheck source=tests/geometry
. tests/geometry

# Each build to deal with: its folder, and its row in packaging/expected.
builds=()
while IFS=$'\t' read -r name debian static suite; do
    [[ $suite == - ]] || builds+=("build/$name build/$name")
    toolchain=()
    [[ $debian == "$(dpkg --print-architecture)" ]] ||
        toolchain=(--toolchain cmake/linux-gnu-cross.cmake -DDEALHANDS_TARGET="$name")
    folder=build/static-$static
    cmake --preset static -B "$folder" "${toolchain[@]}" \
        -DBUILD_TESTING=ON -DDEALHANDS_GTEST_SOURCE=/usr/src/googletest >"$folder.log" 2>&1 ||
        fail "$folder: the configure failed: $(tail -n 5 "$folder.log")"
    cmake --build "$folder" --target dealhands_fixed_clock >>"$folder.log" 2>&1 ||
        fail "$folder: the build failed: $(tail -n 5 "$folder.log")"
    # A static program runs where no library exists: from a root that
    # holds it alone.
    rm -rf "$folder/root"
    mkdir "$folder/root"
    cp "$folder/tests/dealhands_fixed_clock" "$folder/root/dealhands"
    builds+=("$folder dealhands-$expected_version-linux-$static.tar.gz")
done < <(targets name debian static suite)

for build in "${builds[@]}"; do
    read -r folder row <<<"$build"
    expected_program "$row" "$folder/tests/dealhands_fixed_clock" || fail "$folder is not as expected"
done
# An armhf program from the soft-float compiler runs the same code but
# asks for a loader that armhf systems lack: its row refuses it.
status=0
arm-linux-gnueabi-gcc -O2 -DTABLE_BYTES="$table_bytes" -o build/soft-float bench/floor.c
expected_program "dealhands_${expected_version}-1_armhf.deb" build/soft-float 2>build/soft-float.log ||
    status=$?
grep -q 'interpreter /lib/ld-linux.so.3' build/soft-float.log && ((status == 1)) ||
    fail "a soft-float program passed as the armhf .deb's"

# 2026-12-22; the first second past a 32-bit time_t; 2040-01-01.
for second in 1797898892 2147483648 2208988800; do
    reference=build/dev/table-$second
    DEALHANDS_TEST_CLOCK=$second timeout 60 build/dev/tests/dealhands_fixed_clock </dev/null >"$reference"
    [[ $(wc -c <"$reference") -eq $table_bytes ]] || fail "build/dev at $second: not a table of $table_bytes bytes"
    for build in "${builds[@]}"; do
        read -r folder row <<<"$build"
        table=$folder/table-$second
        run=()
        expected_run run "$row" "$folder/tests/dealhands_fixed_clock" "$folder/root"
        status=0
        DEALHANDS_TEST_CLOCK=$second timeout 300 "${run[@]}" </dev/null >"$table" 2>"$table.errors" ||
            status=$?
        ((status == 0)) ||
            fail "$folder at $second: \"${run[*]}\" gave status $status: $(head -c 300 "$table.errors")"
        cmp "$reference" "$table" >"$table.cmp" 2>&1 ||
            fail "$folder at $second: the table is not build/dev's: $(cat "$table.cmp")"
    done
done
echo "same-deal: ${#builds[@]} builds deal as build/dev does at each second"
