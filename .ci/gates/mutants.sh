# needs: g++ cmake make libgtest-dev groff-base mandoc tmux strace g++-mingw-w64-x86-64 wine64 googletest perl-base util-linux
# after: dev mingw
# checks: that each fault of a table, planted alone in a copy of the sources, fails the tests written for it, and that every test of the suite fails on some fault
# The suite is shown to fail.  Each fault below is planted alone in a
# copy of the sources, or around its tests where it lies outside them,
# the preset's build of the copy is rebuilt, which remakes only what the
# fault touched, and the tests that the fault names must then fail.  A
# fault that they do not catch is named, and so is each test of the dev
# build that no fault makes fail; either fails the gate once every fault
# has been tried.  A fault whose text is not in its file exactly once,
# or that does not build, fails the gate at once, since it would show
# nothing; so do tests that fail unplanted.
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
fault 'the close of standard output left unchecked' dev failed_close_of_output_is_an_error \
    src/console/main.cpp 'std::fclose(stdout) != 0' '(std::fclose(stdout) & 0) != 0'
fault 'the close of standard output done after the check' dev failed_close_of_output_is_an_error \
    src/console/main.cpp ' || std::fclose(stdout) != 0) {' ') {'
fault 'the close of standard output done after the check' dev failed_close_of_output_is_an_error \
    src/console/main.cpp '    wait_for_character();' $'    (void)std::fclose(stdout);\n    wait_for_character();'
fault 'standard output left open during the wait' dev Stdin/Waiting.ShowsTheWholeTableFirstAndEndsWhenInputComes \
    src/console/main.cpp ' || std::fclose(stdout) != 0) {' ') {'
fault 'the error line written in two writes' dev table_and_error_line_leave_in_one_write src/console/main.cpp \
    'std::fprintf(stderr, "dealhands: write error: %s\n", std::strerror(errno));' \
    $'std::fputs("dealhands: write error: ", stderr);\n        std::fprintf(stderr, "%s\\n", std::strerror(errno));'
fault 'status 0 after a lost table' dev Stdout/LostOutput.FailsWithOneLineAndNoWait src/console/main.cpp \
    'return 1;' 'return 0;'
fault 'an argument stops the run' dev ArgumentsAndEnvironment.ChangeNothing src/console/main.cpp \
    'int main()' 'int main(int argc, char **)'
fault 'an argument stops the run' dev ArgumentsAndEnvironment.ChangeNothing src/console/main.cpp \
    '    card_deck deck{};' $'    if (argc > 1) {\n        return 2;\n    }\n    card_deck deck{};'
fault 'the range check of card_label dropped' dev CardLabelDeathTest.AbortsOnACodeThatNamesNoCard \
    src/deck/card.cpp 'if (code < 1 || code > deck_size) {' 'if (code < 1 && code > deck_size) {'
fault 'the ten written T' dev 'Codes/CardLabel.IsTheSuitTheRankAndPaddingToFifteen CardLabels.FollowFromSuitAndRankAndAreDistinct' \
    src/deck/card.cpp '"diamond 10     ",' '"diamond T      ",'
fault "rand()'s range cut to 15 bits" dev ShuffleDeck.DealsTheDecksGlibcDeals src/deck/shuffle.cpp \
    'return std::rand();' 'return std::rand() & 0x7fff;'
# 256 is no multiple of 52: the last four codes come a fifth less often.
fault "rand()'s range cut to 8 bits" dev ShuffleDeck.SpreadsCardsEvenlyOverPositions src/deck/shuffle.cpp \
    'return std::rand();' 'return std::rand() & 0xff;'
fault 'the seed taken from more than the low 32 bits' dev ShuffleDeck.SameClockGivesSameDeckAndOnlyLowBitsCount \
    src/deck/shuffle.cpp 'std::srand(static_cast<std::uint32_t>(now));' \
    'std::srand(static_cast<std::uint32_t>(now ^ (now >> 32)));'
fault 'the deal seeded from processor time' dev \
    'Clock.SeedsTheDealAtEverySecond Clock.DealsTheTableThatTheCLibraryDealsPastThirtyTwoBits docs_show_what_the_program_deals' \
    src/deck/shuffle.cpp 'shuffle_deck(deck, std::time(nullptr));' 'shuffle_deck(deck, std::clock());'
fault "the checks' geometry other than the program's" dev PrintHands.HasTheGeometryOfTheChecks tests/geometry \
    'table_rows=13' 'table_rows=12'
fault 'the hands dealt in turn, not as blocks of thirteen' dev \
    'PrintHands.WritesTheOrderedDeckAsOneSuitPerColumn PrintHands.ShowsEveryPositionOfShuffledDecksInItsCell' \
    src/console/hands.cpp 'player * hand_size + row' 'row * player_count + player'
fault 'the draw-and-reject repeat check one position short' dev \
    'ShuffleDeck.DealsEachCodeExactlyOnce Scripts/FillDeck.RejectsRepeatsAndRefillsThePosition' \
    src/deck/deck.h 'placed != open;' 'std::next(placed) < open;'
fault 'the check of an input open for writing alone dropped' dev Stdin/EndOfInput.EndsTheRunAfterTheWholeTable \
    src/console/wait.cpp 'if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) {' 'if (flags < 0) {'
fault 'a pipe read taking a whole buffer' dev Stdin/OneCharacter.LeavesTheRestOfTheInputToTheNextReader \
    src/console/wait.cpp 'terminal ? line.size() : 1' 'line.size()'
fault 'a cell that is no card read back as no fault' dev ReadTable.RefusesWhatIsNoTable tests/table.cpp \
    'ADD_FAILURE() << "no card has the label \"" << cell << "\"";' '(void)cell;'
fault "a child's processor time measured without its user time" dev Harness.ProcessorTimeGrowsForAChildThatSpins \
    tests/program_run.cpp 'return user + system;' 'return system;'
fault "the manual page's footer without the program's version" dev man_page_renders_clean \
    src/console/dealhands.6.in '"dealhands @PROJECT_VERSION@" "Games Manual"' '"" "Games Manual"'
fault "a manual page date that mandoc cannot read" dev man_page_passes_mandoc_lint src/console/dealhands.6.in \
    '.TH DEALHANDS 6 2027-01-01' '.TH DEALHANDS 6 2027-13-01'
fault 'the manual page installed in section 1' dev install_lays_out_program_and_page packaging/CMakeLists.txt \
    'install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)' \
    'install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)'
fault "a word of the Debian copyright file's license changed" dev debian_copyright_carries_the_license \
    packaging/debian/copyright 'MERCHANTABILITY,' 'USEFULNESS,'
fault "the README's sample table other than the deal" dev docs_show_what_the_program_deals README.md \
    'heart 2        diamond 9      ' 'diamond 9      heart 2        '
fault "the README's list of .debs without s390x" dev readme_offers_every_build README.md \
    'ppc64el and s390x.  `<arch>`' 'and ppc64el.  `<arch>`'
# With no pseudo-terminal device, as in a chroot without /dev/pts, the
# tests that need one must fail, since CI allows no skip.
outside 'no pseudo-terminal, and no test may be skipped' dev \
    'Stdin/EndOfInput.EndsTheRunAfterTheWholeTable Stdout/LostOutput.FailsWithOneLineAndNoWait Stdin/Waiting.ShowsTheWholeTableFirstAndEndsWhenInputComes Stdin/OneCharacter.LeavesTheRestOfTheInputToTheNextReader' \
    'unshare --mount sh -c '\''mount -t tmpfs none /dev/pts && exec "$0" "$@"'\'
fault 'a console line ended by a lone LF' mingw windows_console_wait_takes_the_whole_line src/console/wait.cpp \
    "previous == L'\\r'" "(previous == L'\\r' || true)"
fault 'the console mode left unrestored' mingw windows_console_wait_takes_the_whole_line tests/console_mode.cpp \
    $'    SetConsoleMode(input, mode);\n' ''

# The copy holds the committed files, and their edits where there are
# any; a preset builds into the copy's own build folder.
copy=$PWD/build/mutants
rm -rf "$copy"
mkdir -p "$copy"
git ls-files -z | xargs -0 cp -P --parents -t "$copy"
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
