// kernels/drot.cpp: plane rotation, applied and constructed (drot_, drotg_)
//
// drot:  x(k) := c*x(k) + s*y(k) and y(k) := c*y(k) - s*x(k), both from the
//        old values, for k = 1..n.
// drotg: c, s and r with c*a + s*b = r and c*b - s*a = 0, where
//        r = scale*sqrt((a/scale)^2 + (b/scale)^2), scale = |a| + |b|, takes
//        the sign of the larger of a and b in magnitude; on return a holds r
//        and b holds z, from which c and s can be recovered (z = 1/c when
//        c != 0 and s >= |c|, z = s otherwise). Its body is in kernels.hpp,
//        inline, so that a caller that never reads z does not compute it.

#include "kernels.hpp"
#include "tarn.h"

#include <cmath>

namespace tarn {
void drot(fint n, Strided<double> x, Strided<double> y, double c, double s)
{
    if (n <= 0) return;
    if (x.inc() == 1 && y.inc() == 1) {
        double* xp = x.base();
        double* yp = y.base();
        for (idx k = 0; k < n; ++k) {
            const double xk = xp[k];
            const double yk = yp[k];
            xp[k] = c * xk + s * yk;
            yp[k] = c * yk - s * xk;
        }
        return;
    }
    for (fint k = 1; k <= n; ++k) {
        const double xk = x(k);
        const double yk = y(k);
        x(k) = c * xk + s * yk;
        y(k) = c * yk - s * xk;
    }
}

} // namespace tarn

extern "C" TARN_EXPORT void drot_(const int32_t* n, double* x, const int32_t* incx, double* y,
                                  const int32_t* incy, const double* c, const double* s) noexcept
{
    tarn::drot(*n, {x, *n, *incx}, {y, *n, *incy}, *c, *s);
}

extern "C" TARN_EXPORT void drotg_(double* a, double* b, double* c, double* s) noexcept
{
    tarn::drotg(*a, *b, *c, *s);
}
