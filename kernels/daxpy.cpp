// kernels/daxpy.cpp: vector update y := alpha*x + y (daxpy_)
//
// Each element is formed as alpha*x(k), then y(k) is added. Nothing is read or
// written when n <= 0 or alpha = 0, so an x holding infinities or NaNs leaves
// y alone when alpha is zero. The unit-stride loop is element-wise and gives
// the same bits as the general loop.

#include "kernels.hpp"
#include "tarn.h"

namespace tarn {
void daxpy(fint n, double alpha, Strided<const double> x, Strided<double> y)
{
    if (n <= 0 || alpha == 0.0) return;
    if (x.inc() == 1 && y.inc() == 1) {
        const double* xp = x.base();
        double* yp = y.base();
        for (idx k = 0; k < n; ++k) yp[k] = alpha * xp[k] + yp[k];
        return;
    }
    for (fint k = 1; k <= n; ++k) y(k) = alpha * x(k) + y(k);
}
} // namespace tarn

extern "C" TARN_EXPORT void daxpy_(const int32_t* n, const double* alpha, const double* x,
                                   const int32_t* incx, double* y, const int32_t* incy) noexcept
{
    tarn::daxpy(*n, *alpha, {x, *n, *incx}, {y, *n, *incy});
}
