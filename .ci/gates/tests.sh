# needs: g++ cmake make libgtest-dev groff-base mandoc tmux strace
# after:
# checks: the README's Run, Test and Install commands in one shell, the whole suite run, and a root-owned install manifest left alone
# The README's Run, Test and Install commands, one after another in one
# shell, as a user copies them: the build and the tests without presets,
# which any supported CMake runs, then the install, staged with DESTDIR
# in place of sudo.  The Test command must run the whole suite, every
# test that "ctest -N" counts in its build, and a failed test is named.
# The install test must leave alone the manifest that a "sudo cmake
# --install build" of the README's leaves behind, owned by root.
mkdir -p build
echo "left by an install as root" >build/install_manifest.txt
rm -rf build/staged
install=$(tests/readme_command.sh Install)
status=0
bash -c "$(tests/readme_command.sh Run) &&
    $(tests/readme_command.sh Test) &&
    cp build/install_manifest.txt build/manifest-after-tests &&
    DESTDIR=\$PWD/build/staged ${install#sudo }" </dev/null 2>&1 | tee build/tests.log || status=$?
suite=$(ctest --test-dir build -N | sed -n 's/^Total Tests: //p')
tests/ctest_summary.sh build/tests.log "$suite"
((status == 0))
[[ $(cat build/manifest-after-tests) == "left by an install as root" ]]
[[ -x build/staged/usr/local/bin/dealhands && -f build/staged/usr/local/share/man/man6/dealhands.6 ]]
