# needs: g++ cmake make libgtest-dev groff-base mandoc tmux strace g++-mingw-w64-x86-64 wine64 googletest perl-base
# after: dev mingw
# checks: that the suite catches each fault of a table, planted alone in a copy of the sources, the Windows ones under wine
# The suite is shown to fail.  Each fault below is planted alone in a
# copy of the sources, the preset's build of the copy is rebuilt, which
# remakes only what the fault touched, and at least one of the fault's
# tests must then fail.  A fault that no test catches is named, and
# fails the gate once every fault has been tried.  A fault whose text is
# not in its file exactly once, or that does not build, fails the gate
# at once, since it would show nothing; so do tests that fail unplanted.
names=() presets=() selections=() files=() texts=() plants=()
# fault NAME PRESET TESTS FILE TEXT PLANTED: in FILE, TEXT becomes
# PLANTED, and TESTS, ctest's options that pick the tests of the
# preset's build that run, must catch it; a fault of several changes
# gives one line for each, under one name.
fault() {
    names+=("$1") presets+=("$2") selections+=("$3") files+=("$4") texts+=("$5") plants+=("$6")
}
# What each preset's build makes: the Windows faults' tests run the
# program and the console helper alone.
declare -A targets=([dev]=all [mingw]="dealhands console_mode")
fault 'the close of standard output left unchecked' dev '' src/console/main.cpp \
    'std::fclose(stdout) != 0' '(std::fclose(stdout) & 0) != 0'
fault 'the close of standard output done after the check' dev '' src/console/main.cpp \
    ' || std::fclose(stdout) != 0) {' ') {'
fault 'the close of standard output done after the check' dev '' src/console/main.cpp \
    '    wait_for_character();' $'    (void)std::fclose(stdout);\n    wait_for_character();'
fault 'the error line written in two writes' dev '' src/console/main.cpp \
    'std::fprintf(stderr, "dealhands: write error: %s\n", std::strerror(errno));' \
    $'std::fputs("dealhands: write error: ", stderr);\n        std::fprintf(stderr, "%s\\n", std::strerror(errno));'
fault "rand()'s range cut to 15 bits" dev '' src/deck/shuffle.cpp \
    'return std::rand();' 'return std::rand() & 0x7fff;'
fault 'the hands dealt in turn, not as blocks of thirteen' dev '' src/console/hands.cpp \
    'player * hand_size + row' 'row * player_count + player'
fault 'the draw-and-reject repeat check one position short' dev '' src/deck/deck.h \
    'placed != open;' 'std::next(placed) < open;'
fault 'the check of an input open for writing alone dropped' dev '' src/console/wait.cpp \
    'if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) {' 'if (flags < 0) {'
fault 'a pipe read taking a whole buffer' dev '' src/console/wait.cpp \
    'terminal ? line.size() : 1' 'line.size()'
fault 'a console line ended by a lone LF' mingw '-L end-to-end' src/console/wait.cpp \
    "previous == L'\\r'" "(previous == L'\\r' || true)"
fault 'the console mode left unrestored' mingw '-L end-to-end' tests/console_mode.cpp \
    $'    SetConsoleMode(input, mode);\n' ''

# The copy holds the committed files, and their edits where there are
# any; a preset builds into the copy's own build folder.
copy=$PWD/build/mutants
rm -rf "$copy"
mkdir -p "$copy"
git ls-files -z | xargs -0 cp -P --parents -t "$copy"
# tests PRESET SELECTION: runs the tests picked of the preset's build,
# as its test preset runs them.
tests() {
    # shellcheck disable=SC2086 # the selection is ctest's options, split
    (cd "$copy" && ctest --preset "$1" -j "$(nproc)" $2) >"$copy/tests.log" 2>&1
}
for preset in $(printf '%s\n' "${presets[@]}" | sort -u); do
    # shellcheck disable=SC2086 # the targets are words
    (cd "$copy" && cmake --preset "$preset" >"$copy/$preset.log" &&
        cmake --build "build/$preset" --target ${targets[$preset]} >>"$copy/$preset.log") ||
        fail "the copy's $preset build fails: its log is $copy/$preset.log"
done
while read -r preset selection; do
    # The whole log, since the output of the tests that failed is in it.
    tests "$preset" "$selection" || {
        cat "$copy/tests.log" >&2
        fail "the tests ${selection:-of} the copy's $preset build fail unplanted"
    }
done < <(for index in "${!names[@]}"; do echo "${presets[index]} ${selections[index]}"; done | sort -u)

survived=()
mapfile -t unique < <(printf '%s\n' "${names[@]}" | awk '!seen[$0]++')
for name in "${unique[@]}"; do
    planted=()
    for index in "${!names[@]}"; do
        [[ ${names[index]} == "$name" ]] || continue
        planted+=("${files[index]}")
        perl -0777 -i -pe 'BEGIN { ($text, $plant) = splice @ARGV, 0, 2 }
            my $count = () = /\Q$text\E/g;
            $count == 1 or die "found $count times, not once\n";
            s/\Q$text\E/$plant/' "${texts[index]}" "${plants[index]}" "$copy/${files[index]}" ||
            fail "$name: the text to change is not in ${files[index]} once: ${texts[index]}"
        preset=${presets[index]} selection=${selections[index]}
    done
    # shellcheck disable=SC2086 # the targets are words
    cmake --build "$copy/build/$preset" --target ${targets[$preset]} >"$copy/build.log" 2>&1 ||
        fail "$name: the $preset build fails: $(grep -m 3 'error' "$copy/build.log")"
    if tests "$preset" "$selection"; then
        echo "mutants: NOT CAUGHT: $name" >&2
        survived+=("$name")
    else
        echo "mutants: caught: $name, by $(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$copy/tests.log" | paste -sd' ')"
    fi
    for file in "${planted[@]}"; do
        cp "$file" "$copy/$file"
    done
done
printf -v list '%s; ' "${survived[@]}"
((${#survived[@]} == 0)) || fail "no test catches: ${list%; }"
