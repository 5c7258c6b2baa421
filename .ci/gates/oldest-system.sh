# needs: mmdebstrap git
# after:
# checks: the README's Run and Test commands in a Debian 11 chroot (CMake 3.18, g++ 10)
. .ci/lib/chroot.sh
root=$PWD/build/chroots/bullseye
make_chroot "$root" bullseye minbase g++ cmake make
in_chroot "$root" cmake --version | head -n 1
in_chroot "$root" timeout 600 bash -c 'cd /src && eval "$1"' bash "$(tests/readme_command.sh Run)" \
    </dev/null >"$root/run.out"
# The table follows the build's last line.
sed '1,/Built target dealhands$/d' "$root/run.out" >"$root/table"
# shellcheck source=tests/geometry
. tests/geometry
[[ $(wc -c <"$root/table") -eq $table_bytes ]]
[[ $(sed -n 3p "$root/table") == "$table_heading" ]]
in_chroot "$root" apt-get install -y -qq --no-install-recommends \
    libgtest-dev groff-base mandoc strace >/dev/null
# In the tree that the Run command built, as a user goes on.
in_chroot "$root" timeout 1200 bash -c 'cd /src && eval "$1"' bash \
    "$(tests/readme_command.sh Test)" </dev/null 2>&1 | tee "$root/tests.log"
tests/ctest_summary.sh "$root/tests.log"
drop_chroot "$root"
