# needs: clang-format git
# after:
# checks: that every C and C++ source is laid out as clang-format lays it out, and that a planted one is not
# An unpacked tarball has no git.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
else
    mapfile -t sources < <(find src tests bench -name '*.cpp' -o -name '*.h' -o -name '*.c')
fi
((${#sources[@]} > 0)) || fail "no sources found to check"
planted=build/format-planted/planted.cpp
mkdir -p "${planted%/*}"
printf 'int  planted( ) {return 0 ;}\n' >"$planted"
status=0
clang-format --dry-run --Werror "$planted" "${sources[@]}" 2>build/format.log || status=$?
grep -q "^$planted:" build/format.log && ((status != 0)) ||
    fail "clang-format passed $planted, which is not laid out as it lays sources out"
if grep -E '^[^ ]+:[0-9]+:[0-9]+: ' build/format.log | grep -v "^$planted:" >&2; then
    fail "these sources are not laid out as clang-format lays them out"
fi
