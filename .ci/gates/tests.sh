# needs: g++ cmake make libgtest-dev groff-base mandoc tmux strace
# after:
# checks: the README's Run, Test and Install commands, each within a deadline, the whole suite run, a root-owned install manifest left alone; and that a Test command that runs part of the suite, or a program that never ends, fails
# Runs the Run, Test and Install commands of the README given, in the
# folder given, each within the seconds given, and the Test command,
# which builds and runs the whole suite, within three times as many.
#   readme_commands README FOLDER SECONDS
readme_commands() {
    local name command status suite seconds
    for name in Run Test Install; do
        command=$(tests/readme_command.sh "$name" "$1")
        [[ $name != Install ]] || command="DESTDIR=\$PWD/build/staged ${command#sudo }"
        seconds=$3 status=0
        [[ $name != Test ]] || seconds=$((3 * $3))
        (cd "$2" && timeout -k 10 "$seconds" bash -c "$command") </dev/null 2>&1 | tee "$2/build/$name.log" ||
            status=$?
        if ((status == 124 || status == 137)); then
            echo "the README's $name command did not end within $seconds s: $command" >&2
            return 1
        fi
        ((status == 0)) || { echo "the README's $name command failed, status $status: $command" >&2 && return 1; }
        [[ $name == Test ]] || continue
        cp "$2/build/install_manifest.txt" "$2/build/manifest-after-tests"
        suite=$(ctest --test-dir "$2/build" -N | sed -n 's/^Total Tests: //p')
        tests/ctest_summary.sh "$2/build/Test.log" "$suite" || return 1
    done
}

mkdir -p build
echo "left by an install as root" >build/install_manifest.txt
rm -rf build/staged
readme_commands README.md . 300
[[ $(cat build/manifest-after-tests) == "left by an install as root" ]]
[[ -x build/staged/usr/local/bin/dealhands && -f build/staged/usr/local/share/man/man6/dealhands.6 ]]

# A Test command that runs the unit tests alone, in the same build.
planted=build/tests-planted
rm -rf "$planted"
mkdir -p "$planted"
sed '/^# Test:/{n;s/ctest --output-on-failure/ctest --output-on-failure -L unit/}' README.md >"$planted/README.md"
! cmp -s README.md "$planted/README.md" || fail "the README's Test command runs no \"ctest --output-on-failure\" to plant in"
status=0
readme_commands "$planted/README.md" . 300 >"$planted/partial.log" 2>&1 || status=$?
((status == 1)) && grep -q "tests ran, not the [0-9]* of the whole suite" "$planted/partial.log" ||
    fail "a README whose Test command runs the unit tests alone passed, status $status: $(tail -n 3 "$planted/partial.log")"

# A program whose wait spins at end of input, in a copy of the sources
# whose program is built first, so that the deadline falls on the run.
spin=$planted/spin
mkdir -p "$spin"
git ls-files -z | xargs -0 cp -P --parents -t "$spin"
perl -0777 -i -pe 's/\n    wait_for_character\(\);\n/\n    while (std::getchar() == EOF) {\n        std::clearerr(stdin);\n    }\n/ or die' \
    "$spin/src/console/main.cpp"
(cmake -S "$spin" -B "$spin/build" -DCMAKE_BUILD_TYPE=Release && cmake --build "$spin/build" --target dealhands) \
    >"$planted/spin-build.log" 2>&1
status=0
readme_commands README.md "$spin" 30 >"$planted/spin.log" 2>&1 || status=$?
((status == 1)) && grep -q "the README's Run command did not end within 30 s" "$planted/spin.log" ||
    fail "a program that never ends did not fail the Run command's deadline, status $status: $(tail -n 3 "$planted/spin.log")"
echo "tests: the README's commands passed, and failed on a partial Test command and a program that never ends"
