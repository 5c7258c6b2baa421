# needs: g++
# after: sanitizers
# checks: a whole run of the program built under the sanitizers, which must refuse a planted overflow of the heap and of a number
# The planted faults must fail first: flags that no longer catch a
# fault, or let the run go on past one, cannot pass.
planted=build/sanitize-planted
mkdir -p "$planted"
cat >"$planted/heap.cpp" <<'PLANTED'
// Writes past the memory it was given.
#include <cstdlib>

int main(int count, char **)
{
    auto *cells = static_cast<char *>(std::malloc(4));
    cells[count + 3] = 1;
    std::free(cells);
    return 0;
}
PLANTED
cat >"$planted/number.cpp" <<'PLANTED'
// Overflows a signed number, which is undefined.
#include <climits>

int main(int count, char **)
{
    volatile int largest = INT_MAX;
    volatile int sum = largest + count;
    return sum * 0;
}
PLANTED
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' build/sanitize/CMakeCache.txt)
link_flags=$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:STRING=//p' build/sanitize/CMakeCache.txt)
for fault in heap number; do
    # The flags are lists of words, as the build passes them: the
    # compiler's alone to compile, and the linker's too to link.
    # shellcheck disable=SC2086
    g++ $flags -c -o "$planted/$fault.o" "$planted/$fault.cpp"
    # shellcheck disable=SC2086
    g++ $flags -o "$planted/$fault" "$planted/$fault.o" $link_flags
    ! timeout 60 "$planted/$fault" </dev/null >/dev/null 2>"$planted/$fault.log" ||
        fail "the sanitizers' build flags pass a program that overflows the $fault: $flags"
done
timeout 120 build/sanitize/dealhands </dev/null >/dev/null
