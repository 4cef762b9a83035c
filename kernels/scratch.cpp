// kernels/scratch.cpp: heap scratch of the selection routines, with its two fatal messages
//
// The byte count is 8 times the product of the extents, each negative extent
// counting as zero. It is formed in 64-bit arithmetic, so that a count which
// would wrap a 32-bit product (to a negative number, to zero or to a small
// positive number) is caught rather than allocated short: every byte count
// above the 32-bit signed range is refused as a negative request.

#include "frame.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarn {
namespace {
constexpr std::int64_t max_bytes = 2147483647; // largest 32-bit signed byte count

[[noreturn]] void fail_negative()
{
    std::fputs("tarn: run-time error: Attempt to allocate a negative amount of memory.\n", stderr);
    std::fflush(stderr);
    std::_Exit(2);
}

[[noreturn]] void fail_exhausted(int err)
{
    std::fprintf(stderr, "Operating system error: %s\nMemory allocation failed\n",
                 std::strerror(err));
    std::fflush(stderr);
    std::_Exit(1);
}

std::int64_t extent(fint e)
{
    return e < 0 ? 0 : e;
}
} // namespace

Scratch::Scratch(fint e1, fint e2, fint e3)
{
    const std::int64_t f1 = extent(e1), f2 = extent(e2), f3 = extent(e3);
    if (f1 == 0 || f2 == 0 || f3 == 0) return; // zero size: nothing is allocated
    // Each factor is below 2^31, so the running product is tested after each
    // multiplication and never exceeds 2^62.
    std::int64_t bytes = std::int64_t(sizeof(double)) * f1;
    if (bytes > max_bytes) fail_negative();
    bytes *= f2;
    if (bytes > max_bytes) fail_negative();
    bytes *= f3;
    if (bytes > max_bytes) fail_negative();
    errno = 0;
    p_ = static_cast<double*>(std::malloc(std::size_t(bytes)));
    if (p_ == nullptr) fail_exhausted(errno != 0 ? errno : ENOMEM);
}

Scratch::~Scratch()
{
    if (p_ != nullptr) std::free(p_);
}
} // namespace tarn
