// kernels/dasum.cpp: sum of absolute values (dasum_)
//
// The sum of |x(k)| for k = 1..n, one term at a time from zero. The result is
// 0 when n <= 0 or when the increment is 0 or negative.

#include "kernels.hpp"
#include "tarn.h"

#include <cmath>

namespace tarn {
double dasum(fint n, Strided<const double> x)
{
    double s = 0.0;
    if (n <= 0 || x.inc() <= 0) return s;
    if (x.inc() == 1) {
        const double* xp = x.base();
        for (idx k = 0; k < n; ++k) s += std::fabs(xp[k]);
        return s;
    }
    for (fint k = 1; k <= n; ++k) s += std::fabs(x(k));
    return s;
}
} // namespace tarn

extern "C" TARN_EXPORT double dasum_(const int32_t* n, const double* x,
                                     const int32_t* incx) noexcept
{
    return tarn::dasum(*n, {x, *n, *incx});
}
