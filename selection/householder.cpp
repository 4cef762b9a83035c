// selection/householder.cpp: one Householder reflection, formed and applied
// (householder_, applyhouseholder_)
//
// householder: with s = ||x(k..n)|| (by the scaled norm) and sigma = +1 or -1
// from the sign bit of x(k) (so -0 gives -1), hdiag(k) = -sigma*|s|,
// hcol(1..k-1) = 0 and hcol(k..n) = (x(k) + sigma*|s|, x(k+1), ..., x(n))/g with
// g = sqrt((2*s)*(s + |x(k)|)). Then I - 2 hcol hcol' maps x(k..n) onto
// hdiag(k)*e_k and hcol has unit norm. x(k..n) = 0 gives g = 0: callers never
// pass such a column. The product under the root underflows for column norms
// below about 1e-154 and overflows above about 1e154, which would leave a
// reflection of NaNs or zeros; only then g is formed as sqrt(2s)*sqrt(s + |x(k)|),
// so every column whose product is a normal number keeps the bits above.
// applyhouseholder: t = hcol'z over all n elements, then z := -2t*hcol + z.

#include "selection.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <cfloat>
#include <cmath>

namespace tarn {
void householder(fint n, fint k, const double* x, double* hcol, Vec<double> hdiag)
{
    const Vec<const double> xv(x);
    const Vec<double> h(hcol);
    const double s = dnrm2(n - k + 1, xv.at(k));
    const double sigma = std::signbit(xv(k)) ? -1.0 : 1.0;
    hdiag(k) = -sigma * std::fabs(s);
    dset(k - 1, 0.0, hcol);
    const double q = (2.0 * s) * (s + std::fabs(xv(k)));
    double g = std::sqrt(q);
    if (!(q >= DBL_MIN && q <= DBL_MAX) && s > 0.0) {
        g = std::sqrt(2.0 * s) * std::sqrt(s + std::fabs(xv(k)));
    }
    h(k) = (xv(k) + sigma * std::fabs(s)) / g;
    for (fint i = k + 1; i <= n; ++i) h(i) = xv(i) / g;
}

void applyhouseholder(fint n, const double* hcol, double* z)
{
    const double t = ddot(n, hcol, z);
    daxpy(n, -2.0 * t, hcol, z);
}
} // namespace tarn

extern "C" TARN_EXPORT void householder_(const int32_t* n, const int32_t* k, const double* x,
                                         double* hcol, double* hdiag) noexcept
{
    tarn::householder(*n, *k, x, hcol, hdiag);
}

extern "C" TARN_EXPORT void applyhouseholder_(const int32_t* n, const double* hcol,
                                              double* z) noexcept
{
    tarn::applyhouseholder(*n, hcol, z);
}
