// simulation/mkxys.cpp: periodic spline design from Fourier coefficients (mkxys_)
//
// With u = nfour/2 and the records (a_k, b_k, c_k, d_k) of f and g, at each
// point x, with co = cos(2 pi k x), s = sin(2 pi k x), cn = cos(pi nfour x):
//   f = a_0 + 0.5 a_u cn + sum_k 2 (a_k co + b_k s)
//   g = c_0 + 0.5 c_u cn + sum_k 2 (c_k co + d_k s)
//   h = a_0 c_0 + 2 a_u c_u cn + sum_k 2 ((a_k c_k - b_k d_k) co + (a_k d_k + b_k c_k) s)
// the sums over k = 1..u-1 added in increasing k onto the leading terms, f
// and g one product at a time. The highest frequency weighs 2 a_u c_u in h
// but 0.5 in f, g and the design; that is how the problem is defined.
// The design holds the constant c_0, the g-weighted cosine columns
// 2 (c_k co + d_k s), k = 1..m, the highest-frequency column 0.5 c_u cn when
// ncol = nfour, then the sine columns 2 (c_k s - d_k co). The penalty is
// diagonal with (2 pi k)^(2 mord) on both columns of frequency k and
// 0.5 (pi nfour)^(2 mord) on the highest, the powers formed by repeated
// squaring. Every angle comes from the one double 2 pi: k x as (k 2pi) x,
// cn as the cosine of ((2pi nfour) x) 0.5, and pi nfour as 2pi (nfour 0.5).

#include "kernels/kernels.hpp"
#include "simulation/simulation.hpp"
#include "tarn.h"

#include <cmath>
#include <cstdint>

namespace tarn {
namespace {
constexpr fint ok = 0;
constexpr fint bad_size = 1;          // nfour < 2 or n < 2
constexpr fint odd_nfour = 2;         // nfour is odd
constexpr fint even_ncol = 3;         // ncol is even and differs from nfour
constexpr fint ncol_out_of_range = 4; // ncol is odd and outside 1..nfour-1
constexpr fint short_lead = 5;        // ldxd < n or ldpen < ncol

constexpr double twopi = 6.283185307179586; // every angle is formed from it

// t^e by repeated squaring, the bits of e taken from the lowest up: the
// result multiplies t^(2^i) into an accumulator that starts at 1, for each
// set bit i in increasing order. A negative e gives 1 / t^|e|.
double power_by_squaring(double t, std::int64_t e)
{
    std::uint64_t bitsleft = std::uint64_t(e < 0 ? -e : e);
    double p = 1.0;
    while (bitsleft != 0) {
        if (bitsleft & 1u) p *= t;
        bitsleft >>= 1;
        if (bitsleft != 0) t *= t;
    }
    return e < 0 ? 1.0 / p : p;
}

// Record k of fcoef: (a_k, b_k, c_k, d_k) at 4k+1..4k+4, offsets in idx so
// that 4k cannot overflow.
struct Records {
    const double *p;
    double a(fint k) const { return p[4 * idx(k)]; }
    double b(fint k) const { return p[4 * idx(k) + 1]; }
    double c(fint k) const { return p[4 * idx(k) + 2]; }
    double d(fint k) const { return p[4 * idx(k) + 3]; }
};
} // namespace

void mkxys(fint nfour, fint n, fint ncol, fint mord, Vec<const double> x, Vec<const double> fcoef,
           Mat<double> xd, Vec<double> hval, Mat<double> pen, Vec<double> fval, Vec<double> gval,
           fint &info)
{
    info = bad_size;
    if (nfour < 2 || n < 2) return;
    info = odd_nfour;
    if (double(nfour / 2) != double(nfour) * 0.5) return;
    info = even_ncol;
    if (ncol != nfour && ncol % 2 == 0) return;
    // An odd ncol above nfour would ask for frequencies u and beyond, whose
    // columns this design does not define; below 1 there is no column at all.
    info = ncol_out_of_range;
    if (ncol != nfour && (ncol < 1 || ncol > nfour)) return;
    info = short_lead;
    if (xd.ld() < n || pen.ld() < ncol) return;
    info = ok;

    const Records rec{fcoef.data()};
    const fint u = nfour / 2;
    const bool highest = ncol == nfour; // the design carries frequency u
    const fint m = highest ? u - 1 : (ncol - 1) / 2;
    // Column L is the highest frequency's in the full layout and the last
    // cosine column otherwise; the sine columns follow it.
    const fint L = highest ? u + 1 : m + 1;
    const double a0 = rec.a(0), c0 = rec.c(0), au = rec.a(u), cu = rec.c(u);

    dset(n, c0, xd.col(1));
    for (fint j = 1; j <= n; ++j) {
        const double xj = x(j);
        const double cn = std::cos(((twopi * double(nfour)) * xj) * 0.5);
        double h = a0 * c0 + ((2.0 * au) * cu) * cn;
        double f = a0 + (0.5 * au) * cn;
        double g = c0 + 0.5 * (cu * cn);
        for (fint k = 1; k <= u - 1; ++k) {
            const double angle = (double(k) * twopi) * xj;
            const double s = std::sin(angle);
            const double co = std::cos(angle);
            const double ak = rec.a(k), bk = rec.b(k), ck = rec.c(k), dk = rec.d(k);
            h += 2.0 * ((ak * ck - bk * dk) * co + (ak * dk + bk * ck) * s);
            f += (2.0 * ak) * co;
            f += (2.0 * bk) * s;
            g += (2.0 * ck) * co;
            g += (2.0 * dk) * s;
            if (k <= m) {
                xd(j, 1 + k) = 2.0 * (ck * co + dk * s);
                xd(j, L + k) = 2.0 * (ck * s - dk * co);
            }
        }
        hval(j) = h;
        fval(j) = f;
        gval(j) = g;
        if (highest) xd(j, L) = 0.5 * (cu * cn);
    }

    // Diagonal penalty: the constant column is unpenalised.
    for (fint j = 1; j <= ncol; ++j) dset(ncol, 0.0, pen.col(j));
    const std::int64_t e = 2 * std::int64_t(mord);
    for (fint k = 1; k <= m; ++k) {
        const double w = power_by_squaring(twopi * double(k), e);
        pen(1 + k, 1 + k) = w;
        pen(L + k, L + k) = w;
    }
    if (highest) pen(L, L) = 0.5 * power_by_squaring(twopi * (double(nfour) * 0.5), e);
}
} // namespace tarn

extern "C" TARN_EXPORT void mkxys_(const int32_t *nfour, const int32_t *n, const int32_t *ncol,
                                   const int32_t *mord, const double *x, const double *fcoef,
                                   double *xd, const int32_t *ldxd, double *hval, double *pen,
                                   const int32_t *ldpen, double *fval, double *gval,
                                   int32_t *info) noexcept
{
    tarn::mkxys(*nfour, *n, *ncol, *mord, x, fcoef, {xd, *ldxd}, hval, {pen, *ldpen}, fval, gval,
                *info);
}
