// splines/fact.cpp: the factorial of the thin plate kernel constants (fact_)
//
// n! = 2*3*...*n, with 1 for n = 0 and n = 1 and 0 for n < 0. The product is
// the 32-bit one: from n = 13 on it no longer holds n! but n! modulo 2^32,
// read as a two's complement integer. It is formed in unsigned arithmetic,
// where the wrap-around is defined, and converted at the end. Once 2^32
// divides the product (from n = 34 on) every further factor leaves it 0, so
// the loop stops there and a large n costs nothing.

#include "splines/splines.hpp"
#include "tarn.h"

#include <cstdint>

namespace tarn {
namespace {
// The two's complement reading of a 32-bit pattern, without relying on the
// implementation's conversion of an out-of-range unsigned value.
fint as_signed(std::uint32_t u)
{
    if (u <= 0x7fffffffu) return fint(u);
    return -fint(~u) - 1;
}
} // namespace

fint fact(fint n)
{
    if (n < 0) return 0;
    std::uint32_t p = 1;
    for (fint i = 2; i <= n && p != 0; ++i) p *= std::uint32_t(i);
    return as_signed(p);
}
} // namespace tarn

extern "C" TARN_EXPORT int32_t fact_(const int32_t *n) noexcept
{
    return tarn::fact(*n);
}
