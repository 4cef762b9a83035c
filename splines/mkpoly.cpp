// splines/mkpoly.cpp: the dimension of a thin plate null space (mkpoly_)
//
// The polynomials of total degree below m in dim variables are spanned by
// C(m-1+dim, dim) monomials. With t = m-1+dim and k = min(m-1, dim) the
// binomial is built as r := r*(t-k+i)/i for i = 1..k, each division exact
// because r*(t-k+i) is i*C(t-k+i, i). The running value C(t-k+i, i) never
// decreases in i, so it is formed in 64-bit arithmetic (where i*r cannot
// overflow while r fits 32 bits) and the count saturates at INT32_MAX as soon
// as it leaves the 32-bit range.

#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarn {
fint mkpoly(fint m, fint dim)
{
    constexpr std::int64_t most = std::numeric_limits<fint>::max();
    const std::int64_t t = std::int64_t(m) - 1 + dim;
    if (dim > t || dim < 0) return 0; // m < 1: no polynomial part
    const std::int64_t k = std::min<std::int64_t>(t - dim, dim);
    std::int64_t r = 1;
    for (std::int64_t i = 1; i <= k; ++i) {
        r = (r * (t - k + i)) / i;
        if (r > most) return fint(most); // the count does not fit
    }
    return fint(r);
}
} // namespace tarn

extern "C" TARN_EXPORT int32_t mkpoly_(const int32_t *m, const int32_t *dim) noexcept
{
    return tarn::mkpoly(*m, *dim);
}
