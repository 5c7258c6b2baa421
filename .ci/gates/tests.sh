# needs: g++ cmake make libgtest-dev groff-base mandoc strace
# after:
# The README's Test command, as a user runs it: the build and the tests
# without presets, which any supported CMake runs.  The install test
# must leave alone the manifest that a "sudo cmake --install build" of
# the README's leaves behind, owned by root.
mkdir -p build
echo "left by an install as root" >build/install_manifest.txt
bash -c "$(tests/readme_command.sh Test)" </dev/null 2>&1 | tee build/tests.log
tests/ctest_summary.sh build/tests.log
[[ $(cat build/install_manifest.txt) == "left by an install as root" ]]
