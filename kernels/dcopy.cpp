// kernels/dcopy.cpp: vector copy y := x (dcopy_)
//
// Element by element in the order k = 1..n; nothing is touched when n <= 0.

#include "kernels.hpp"
#include "tarn.h"

namespace tarn {
void dcopy(fint n, Strided<const double> x, Strided<double> y)
{
    if (n <= 0) return;
    if (x.inc() == 1 && y.inc() == 1) {
        const double* xp = x.base();
        double* yp = y.base();
        for (idx k = 0; k < n; ++k) yp[k] = xp[k];
        return;
    }
    for (fint k = 1; k <= n; ++k) y(k) = x(k);
}
} // namespace tarn

extern "C" TARN_EXPORT void dcopy_(const int32_t* n, const double* x, const int32_t* incx,
                                   double* y, const int32_t* incy) noexcept
{
    tarn::dcopy(*n, {x, *n, *incx}, {y, *n, *incy});
}
