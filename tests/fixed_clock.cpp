// Stands in for the C library's clock in the end-to-end tests and the
// cost check.  Linked into the program, or preloaded into it, it answers
// time() with the second that the variable DEALHANDS_TEST_CLOCK names, so
// that a run can be dealt at any second, 2038 and after included.  No
// <ctime> here: the two entry points below have other types than the
// ones it would declare.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

std::int64_t fixed_clock()
{
    const char *text = std::getenv("DEALHANDS_TEST_CLOCK");
    if (text == nullptr) {
        // Run without a second to deal at: a real clock would pass
        // unnoticed.
        std::abort();
    }
    return std::strtoll(text, nullptr, 10);
}

template <typename Seconds> Seconds answer(Seconds *result, Seconds now)
{
    if (result != nullptr) {
        *result = now;
    }
    return now;
}

} // namespace

extern "C" {

#if INTPTR_MAX == INT64_MAX
std::int64_t time(std::int64_t *result)
{
    return answer(result, fixed_clock());
}
#else
// A 32-bit program built with a 64-bit time_t asks this one.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the C library's name for it
std::int64_t __time64(std::int64_t *result)
{
    return answer(result, fixed_clock());
}

// A 32-bit program built with a 32-bit time_t asks this one, and from
// 2038 on it fails as the C library's does.
std::int32_t time(std::int32_t *result)
{
    const std::int64_t now = fixed_clock();
    if (now < INT32_MIN || now > INT32_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    return answer(result, static_cast<std::int32_t>(now));
}
#endif
}
