# needs: g++ cmake make libgtest-dev groff-base mandoc tmux strace g++-mingw-w64-x86-64 wine64 googletest perl-base util-linux
# after: dev mingw
# checks: that each fault of a table, planted alone in a copy of the sources, fails the tests written for it, and that every test of the suite fails on some fault
. .ci/lib/mutants.sh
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
plant_faults
