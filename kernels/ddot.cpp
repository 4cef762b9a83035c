// kernels/ddot.cpp: dot product of two strided vectors (ddot_)
//
// The sum of x(k)*y(k) for k = 1..n, added one term at a time from zero into
// a single accumulator. The unit-stride loop keeps that order exactly: partial
// sums would round differently.

#include "kernels.hpp"
#include "tarn.h"

namespace tarn {
double ddot(fint n, Strided<const double> x, Strided<const double> y)
{
    double s = 0.0;
    if (n <= 0) return s;
    if (x.inc() == 1 && y.inc() == 1) {
        const double* xp = x.base();
        const double* yp = y.base();
        for (idx k = 0; k < n; ++k) s += xp[k] * yp[k];
        return s;
    }
    for (fint k = 1; k <= n; ++k) s += x(k) * y(k);
    return s;
}
} // namespace tarn

extern "C" TARN_EXPORT double ddot_(const int32_t* n, const double* x, const int32_t* incx,
                                    const double* y, const int32_t* incy) noexcept
{
    return tarn::ddot(*n, {x, *n, *incx}, {y, *n, *incy});
}
