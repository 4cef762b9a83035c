// kernels/dscal.cpp: scaling x := alpha*x (dscal_)
//
// Element-wise; nothing is touched when n <= 0. Only positive increments are
// meaningful: an increment of 0 or below leaves x unchanged.

#include "kernels.hpp"
#include "tarn.h"

namespace tarn {
void dscal(fint n, double alpha, Strided<double> x)
{
    if (n <= 0 || x.inc() <= 0) return;
    if (x.inc() == 1) {
        double* xp = x.base();
        for (idx k = 0; k < n; ++k) xp[k] = alpha * xp[k];
        return;
    }
    for (fint k = 1; k <= n; ++k) x(k) = alpha * x(k);
}
} // namespace tarn

extern "C" TARN_EXPORT void dscal_(const int32_t* n, const double* alpha, double* x,
                                   const int32_t* incx) noexcept
{
    tarn::dscal(*n, *alpha, {x, *n, *incx});
}
