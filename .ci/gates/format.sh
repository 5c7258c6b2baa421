# needs: clang-format git
# after:
# order: 10
# checks: that every C and C++ source is laid out as clang-format lays it out
# Every C and C++ source as clang-format lays it out: the committed ones
# in a clone, every one in an unpacked tarball, which has no git.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
else
    mapfile -t sources < <(find src tests bench -name '*.cpp' -o -name '*.h' -o -name '*.c')
fi
if ((${#sources[@]} == 0)); then
    echo "no sources found to check for format" >&2
    exit 1
fi
clang-format --dry-run --Werror "${sources[@]}"
