// criteria/dvmin.cpp: grid scan and golden-section minimisation of a
// criterion over t = log10(n lambda) (dvmin_, dvmin1_, dumin1_, dgmin1_)
//
// Grid (ngrid >= 2): t(i) = tlo + (i-1)*h, h = (thi - tlo)/(ngrid - 1). The
// running minimum starts at twice the value at tlo (one extra evaluation) and
// row i replaces it when minimum >= value, so ties go to the later row; the
// bracket is the chosen t plus and minus h, clipped to the interval where
// its width would overflow (ends near the limits of double). Golden section:
// c1, c2 below, 50 steps without a tolerance test; the left part is kept
// when f1 <= f2 or either is NaN. The result is the midpoint of the final
// bracket (halves added where the sum of the ends overflows), and the
// criterion is evaluated there last, so that gcvcom_ describes the returned
// point. The evaluations are ngrid + 1 (grid), 52 (golden section), 1 (final);
// a one-point interval costs one.
//
// Non-finite values: an infinite or NaN value never replaces a finite running
// minimum (a -infinity from T = 0 included), a finite value replaces an
// infinite one and any ordered value a NaN one. When nothing replaces the
// start (every value NaN, or a negative value at tlo that no row reaches
// twice), the row of the smallest ordered value is chosen, ties to the later
// row, and row 1 when every value is NaN.

#include "criteria.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarn {
namespace {
constexpr double c1 = 0.3819660112501051; // nearest double to (3 - sqrt 5)/2
constexpr double c2 = 0.6180339887498949; // nearest double to (sqrt 5 - 1)/2
constexpr int golden_steps = 50;

// 0 finite, 1 infinite, 2 NaN: a value of a lower class always wins.
int value_class(double v) { return std::isnan(v) ? 2 : (std::isinf(v) ? 1 : 0); }

// Whether the grid value v replaces the running minimum vmin.
bool replaces(double vmin, double v)
{
    const int cm = value_class(vmin);
    const int cv = value_class(v);
    if (cv != cm) return cv < cm;
    return vmin >= v; // '>=': on equal values the later row wins
}
} // namespace

double minimise(Criterion c, double tlo, double thi, Vec<const double> sv, Vec<const double> zr,
                fint nsv, fint ngrid, Mat<double> crittab, double& critmin, fint& info)
{
    // A one-point interval: the fit at that t, reported on every row.
    if (tlo == thi) {
        info = info_at_lower;
        const double v = criterion(c, tlo, sv, zr, nsv);
        critmin = v;
        for (fint i = 1; i <= ngrid; ++i) {
            crittab(i, 1) = tlo;
            crittab(i, 2) = v;
        }
        return tlo;
    }
    info = 0;

    double a = tlo;
    double b = thi;
    if (ngrid >= 2) {
        double vmin = 2.0 * criterion(c, tlo, sv, zr, nsv);
        const double h = (thi - tlo) / double(ngrid - 1);
        fint best = 0;
        double tbest = 0.0;
        // The smallest ordered value, used when nothing replaces the start.
        double valt = std::numeric_limits<double>::quiet_NaN();
        double talt = tlo;
        for (fint i = 1; i <= ngrid; ++i) {
            crittab(i, 1) = tlo + double(i - 1) * h;
            const double t = crittab(i, 1);
            const double v = criterion(c, t, sv, zr, nsv);
            crittab(i, 2) = v;
            if (replaces(vmin, v)) {
                vmin = v;
                best = i;
                tbest = t;
            }
            if (replaces(valt, v)) {
                valt = v;
                talt = t;
            }
        }
        if (best == 0) tbest = talt;
        a = tbest - h;
        b = tbest + h;
        // A step so large that the bracket's width overflows (ends near the
        // limits of double): the bracket is kept within the interval instead.
        if (!std::isfinite(b - a)) {
            const double lo = std::min(tlo, thi), hi = std::max(tlo, thi);
            a = std::min(std::max(a, lo), hi);
            b = std::min(std::max(b, lo), hi);
        }
    } else if (ngrid == 1) {
        crittab(1, 1) = (tlo + thi) * 0.5;
        crittab(1, 2) = criterion(c, crittab(1, 1), sv, zr, nsv);
    }

    double x1 = a + c1 * (b - a);
    double x2 = a + c2 * (b - a);
    double f1 = criterion(c, x1, sv, zr, nsv);
    double f2 = criterion(c, x2, sv, zr, nsv);
    for (int k = 1; k <= golden_steps; ++k) {
        if (f1 <= f2 || std::isnan(f1) || std::isnan(f2)) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = a + c1 * (b - a);
            f1 = criterion(c, x1, sv, zr, nsv);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + c2 * (b - a);
            f2 = criterion(c, x2, sv, zr, nsv);
        }
    }
    double xm = (a + b) * 0.5;
    if (std::isinf(xm)) xm = a * 0.5 + b * 0.5; // the sum of the ends overflowed

    // At or below the lower end, or not ordered against it; the upper end wins.
    if (!(xm > tlo)) info = info_at_lower;
    if (xm >= thi) info = info_at_upper;
    critmin = criterion(c, xm, sv, zr, nsv);
    return xm;
}

double dvmin(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
             fint ngrid, Mat<double> crittab, double& critmin, fint& info)
{
    return minimise(Criterion::gcv, tlo, thi, sv, zr, nsv, ngrid, crittab, critmin, info);
}

double dvmin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info)
{
    return minimise(Criterion::gcv, tlo, thi, sv, zr, nsv, ngrid, crittab, critmin, info);
}

double dumin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info)
{
    return minimise(Criterion::ubr, tlo, thi, sv, zr, nsv, ngrid, crittab, critmin, info);
}

double dgmin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info)
{
    return minimise(Criterion::gml, tlo, thi, sv, zr, nsv, ngrid, crittab, critmin, info);
}
} // namespace tarn

extern "C" TARN_EXPORT double dvmin_(const double* tlo, const double* thi, const double* sv,
                                     const double* zr, const int32_t* nsv, const int32_t* ngrid,
                                     double* crittab, const int32_t* ldcrit, double* critmin,
                                     int32_t* info) noexcept
{
    return tarn::dvmin(*tlo, *thi, sv, zr, *nsv, *ngrid, {crittab, *ldcrit}, *critmin, *info);
}

extern "C" TARN_EXPORT double dvmin1_(const double* tlo, const double* thi, const double* sv,
                                      const double* zr, const int32_t* nsv, const int32_t* ngrid,
                                      double* crittab, const int32_t* ldcrit, double* critmin,
                                      int32_t* info) noexcept
{
    return tarn::dvmin1(*tlo, *thi, sv, zr, *nsv, *ngrid, {crittab, *ldcrit}, *critmin, *info);
}

extern "C" TARN_EXPORT double dumin1_(const double* tlo, const double* thi, const double* sv,
                                      const double* zr, const int32_t* nsv, const int32_t* ngrid,
                                      double* crittab, const int32_t* ldcrit, double* critmin,
                                      int32_t* info) noexcept
{
    return tarn::dumin1(*tlo, *thi, sv, zr, *nsv, *ngrid, {crittab, *ldcrit}, *critmin, *info);
}

extern "C" TARN_EXPORT double dgmin1_(const double* tlo, const double* thi, const double* sv,
                                      const double* zr, const int32_t* nsv, const int32_t* ngrid,
                                      double* crittab, const int32_t* ldcrit, double* critmin,
                                      int32_t* info) noexcept
{
    return tarn::dgmin1(*tlo, *thi, sv, zr, *nsv, *ngrid, {crittab, *ldcrit}, *critmin, *info);
}
