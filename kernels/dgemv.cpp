// kernels/dgemv.cpp: general matrix-vector product (dgemv_)
//
// y := alpha*A*x + beta*y when the first byte of trans is 'N' or 'n', and
// y := alpha*A'*x + beta*y for any other byte. beta = 0 sets y to zero rather
// than multiplying it, so infinities and NaNs in y are cleared. Not transposed,
// the columns are added one at a time, t = alpha*x(j) times column j, skipping
// (and not reading) a column whose x(j) is 0; transposed, each y(j) receives
// alpha times the dot product of column j with x, summed in order from zero.

#include "kernels.hpp"
#include "tarn.h"

namespace tarn {
void dgemv(char trans, fint m, fint n, double alpha, Mat<const double> a, const double* xs,
           fint incx, double beta, double* ys, fint incy)
{
    if (m <= 0 || n <= 0 || (alpha == 0.0 && beta == 1.0)) return;
    const bool notrans = trans == 'N' || trans == 'n';
    const fint leny = notrans ? m : n;
    const Strided<const double> x(xs, notrans ? n : m, incx);
    const Strided<double> y(ys, leny, incy);
    if (beta != 1.0) {
        if (beta == 0.0) {
            for (fint i = 1; i <= leny; ++i) y(i) = 0.0;
        } else {
            for (fint i = 1; i <= leny; ++i) y(i) = beta * y(i);
        }
    }
    if (alpha == 0.0) return;
    if (notrans) {
        for (fint j = 1; j <= n; ++j) {
            if (x(j) == 0.0) continue;
            const double t = alpha * x(j);
            const double* aj = a.col(j);
            if (y.inc() == 1) {
                double* yp = y.base();
                for (idx i = 0; i < m; ++i) yp[i] += t * aj[i];
            } else {
                for (fint i = 1; i <= m; ++i) y(i) += t * aj[i - 1];
            }
        }
    } else {
        for (fint j = 1; j <= n; ++j) {
            const double* aj = a.col(j);
            double t = 0.0;
            for (fint i = 1; i <= m; ++i) t += aj[i - 1] * x(i);
            y(j) = alpha * t + y(j);
        }
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dgemv_(const char* trans, const int32_t* m, const int32_t* n,
                                   const double* alpha, const double* a, const int32_t* lda,
                                   const double* x, const int32_t* incx, const double* beta,
                                   double* y, const int32_t* incy, int32_t) noexcept
{
    tarn::dgemv(*trans, *m, *n, *alpha, {a, *lda}, x, *incx, *beta, y, *incy);
}
