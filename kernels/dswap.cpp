// kernels/dswap.cpp: exchange of two strided vectors (dswap_)
//
// Element by element in the order k = 1..n; nothing is touched when n <= 0.

#include "kernels.hpp"
#include "tarn.h"

namespace tarn {
void dswap(fint n, Strided<double> x, Strided<double> y)
{
    if (n <= 0) return;
    if (x.inc() == 1 && y.inc() == 1) {
        double* xp = x.base();
        double* yp = y.base();
        for (idx k = 0; k < n; ++k) {
            const double t = xp[k];
            xp[k] = yp[k];
            yp[k] = t;
        }
        return;
    }
    for (fint k = 1; k <= n; ++k) {
        const double t = x(k);
        x(k) = y(k);
        y(k) = t;
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dswap_(const int32_t* n, double* x, const int32_t* incx, double* y,
                                   const int32_t* incy) noexcept
{
    tarn::dswap(*n, {x, *n, *incx}, {y, *n, *incy});
}
