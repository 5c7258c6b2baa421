# needs: g++ cmake make libgtest-dev {tests}
# after:
# order: 20
# checks: the README's Test command, the whole suite run, and that it leaves a root-owned install manifest alone
# The README's Test command, as a user runs it: the build and the tests
# without presets, which any supported CMake runs.  It must run the
# whole suite, every test that "ctest -N" counts in its build, and a
# failed test is named.  The install test must leave alone the manifest
# that a "sudo cmake --install build" of the README's leaves behind,
# owned by root.
mkdir -p build
echo "left by an install as root" >build/install_manifest.txt
status=0
bash -c "$(tests/readme_command.sh Test)" </dev/null 2>&1 | tee build/tests.log || status=$?
suite=$(ctest --test-dir build -N | sed -n 's/^Total Tests: //p')
tests/ctest_summary.sh build/tests.log "$suite"
((status == 0))
[[ $(cat build/install_manifest.txt) == "left by an install as root" ]]
