# The planting of the mutants gate's faults, which it sources: fault and
# outside make the rows, and plant_faults plants each, as HACKING.md's
# CI section says.  The copy is build/mutants.
names=() presets=() catchers=() files=() texts=() plants=() wrappers=()
# fault NAME PRESET TESTS FILE TEXT PLANTED: in FILE, TEXT becomes
# PLANTED, and each of TESTS, tests of the preset's build named as
# grouped() names them, must fail; a fault of several changes gives one
# line for each, under one name.
fault() {
    names+=("$1") presets+=("$2") catchers+=("$3") files+=("$4") texts+=("$5") plants+=("$6")
    wrappers+=('')
}
# outside NAME PRESET TESTS COMMAND: the tests run under COMMAND, a
# shell command that runs its arguments, in a system that lacks what
# they need.
outside() {
    names+=("$1") presets+=("$2") catchers+=("$3") files+=('') texts+=('') plants+=('')
    wrappers+=("$4")
}
# What each preset's build makes, and the tests of it that run: the
# Windows faults' tests run the program and the console helper alone.
declare -A targets=([dev]=all [mingw]="dealhands console_mode") selections=([dev]='' [mingw]='-L end-to-end')

copy=$PWD/build/mutants
# tests PRESET [WRAPPER]: runs the preset's tests of the copy, as its
# test preset runs them, under the wrapper given, if any.
tests() {
    # shellcheck disable=SC2086 # the selection is ctest's options, split
    (cd "$copy" && eval "${2:-}" ctest --preset "$1" -j "$(nproc)" ${selections[$1]}) >"$copy/tests.log" 2>&1
}
# Prints a test's name, or each of a ctest log's failed tests, with the
# instances of a parameterised test as one test.
grouped() {
    sed -E 's/ +# GetParam\(\).*//; s/ \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Not Run)\)$//
        s|^([^ ]*\.[^/ ]*)/.*|\1|'
}
failed_tests() {
    sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - //p' "$copy/tests.log" | grouped | sort -u
}
# Plants each fault alone in a copy of the sources, and fails the gate
# where one is not caught or a test fails on none.
plant_faults() {
    # The copy holds the committed files, and their edits where there are
    # any; a preset builds into the copy's own build folder.
    rm -rf "$copy"
    mkdir -p "$copy"
    git ls-files -z | xargs -0 cp -P --parents -t "$copy"
    for preset in $(printf '%s\n' "${presets[@]}" | sort -u); do
        # shellcheck disable=SC2086 # the targets are words
        (cd "$copy" && cmake --preset "$preset" >"$copy/$preset.log" &&
            cmake --build "build/$preset" --target ${targets[$preset]} >>"$copy/$preset.log") ||
            fail "the copy's $preset build fails: its log is $copy/$preset.log"
        # The whole log, since the output of the tests that failed is in it.
        tests "$preset" || { cat "$copy/tests.log" >&2 && fail "the copy's $preset tests fail unplanted"; }
    done

    survived=() failed=''
    mapfile -t unique < <(printf '%s\n' "${names[@]}" | awk '!seen[$0]++')
    for name in "${unique[@]}"; do
        planted=()
        for index in "${!names[@]}"; do
            [[ ${names[index]} == "$name" ]] || continue
            preset=${presets[index]} tests=${catchers[index]} wrapper=${wrappers[index]}
            [[ -n ${files[index]} ]] || continue
            planted+=("${files[index]}")
            perl -0777 -i -pe 'BEGIN { ($text, $plant) = splice @ARGV, 0, 2 }
                my $count = () = /\Q$text\E/g;
                $count == 1 or die "found $count times, not once\n";
                s/\Q$text\E/$plant/' "${texts[index]}" "${plants[index]}" "$copy/${files[index]}" ||
                fail "$name: the text to change is not in ${files[index]} once: ${texts[index]}"
        done
        # shellcheck disable=SC2086 # the targets are words
        cmake --build "$copy/build/$preset" --target ${targets[$preset]} >"$copy/build.log" 2>&1 ||
            fail "$name: the $preset build fails: $(grep -m 3 'error' "$copy/build.log")"
        tests "$preset" "$wrapper" || true
        caught=$(failed_tests)
        failed+=$caught$'\n'
        missed=$(comm -23 <(tr ' ' '\n' <<<"$tests" | sort -u) <(echo "$caught") | paste -sd' ')
        if [[ -n $missed ]]; then
            echo "mutants: NOT CAUGHT by $missed: $name" >&2
            survived+=("$name")
        else
            echo "mutants: caught: $name, by $(paste -sd' ' <<<"$caught")"
        fi
        for file in "${planted[@]}"; do
            cp "$file" "$copy/$file"
        done
    done
    printf -v list '%s; ' "${survived[@]}"
    ((${#survived[@]} == 0)) || fail "faults not caught by the tests written for them: ${list%; }"
    unfailed=$(comm -23 <(cd "$copy" && ctest --test-dir build/dev -N | sed -n 's/^ *Test *#[0-9]*: //p' |
        grouped | sort -u) <(sort -u <<<"$failed") | paste -sd' ')
    [[ -z $unfailed ]] || fail "no planted fault makes these tests of the suite fail: $unfailed"
}
