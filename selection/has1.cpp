// selection/has1.cpp: hybrid adaptive spline fit (has1_)
//
// Forward selection of up to nmax candidates, the nforce leading ones first
// (presele2), the model size nsel by a criterion on the residual sums
// (nbsele), then a penalised refit of the nsel selected columns, in
// selection order, by the semi-norm driver with the criterion imeth: the
// forced columns unpenalised, the others penalised by the candidates' values
// at one another's centres plus a ridge,
//     sig(a, b) = xcand(isel(a) - nforce, isel(b)) + ridge·[a = b],
// a, b = nforce+1..nsel (column nforce + c is centred at observation c).
// With R and T the residual sum of squares and the trace of I - A at the
// chosen lambda, and f the null-space dimension as the driver leaves it,
//     edf = n - T,   d = (n - (edf - f)·cost) - f,   sighat = sqrt(R / d),
// in exactly that order; d <= 0 gives the IEEE result (NaN, or +infinity for
// d = 0) and nothing traps.
// The work lengths declared to the driver come from the entry values,
//     liwork = 2·nmax - nforce,
//     lwork  = n + nmax + (nmax - nforce)·(n + nmax - 2·nforce + 2),
// which cover its need for any nsel <= nmax; they are formed in 64 bits and
// clamped to the 32-bit range, so a declared length never exceeds the
// array the caller was asked for.
// A choice of this library: when the selection ends early (a step finds no
// candidate and marks the later steps isel = 0), the model size is chosen
// among the sizes that were made, so that no unmade size is read or refitted.

#include "selection.hpp"

#include "kernels/kernels.hpp"
#include "splines/drivers.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarn {
namespace {
using i64 = std::int64_t;

constexpr fint select_only = 1; // iselonly: stop once the model size is chosen

fint clamp32(i64 v)
{
    return fint(std::clamp<i64>(v, INT32_MIN, INT32_MAX));
}

// a·b + c clamped to the 32-bit range, for |a|, |b|, |c| < 2^35: a product
// beyond 2^40 in size is replaced by +-2^40, which decides the clamp alike
// and cannot overflow.
fint clamped_length(i64 a, i64 b, i64 c)
{
    constexpr i64 big = i64(1) << 40;
    const i64 bound = a == 0 ? big : big / (a < 0 ? -a : a);
    const i64 p = b > bound || b < -bound ? ((a < 0) != (b < 0) ? -big : big) : a * b;
    return clamp32(p + c);
}

// The number of steps the selection made: nmax, or k - 1 when step k found
// no candidate.
fint steps_made(fint nforce, fint nmax, Vec<const fint> isel)
{
    for (fint k = std::max(nforce, 0) + 1; k <= nmax; ++k) {
        if (isel(k) == 0) return k - 1;
    }
    return nmax;
}
} // namespace

void has1(fint n, Vec<const double> y, Mat<const double> xcand, fint& nforce, fint ncand, fint nmax,
          fint method, double cost, double ridge, fint iselonly, fint& nsel, Vec<fint> isel,
          Vec<double> coef, Vec<double> yfit, double& sighat, double& edf, Vec<double> crit,
          Vec<double> rss, fint& info, Vec<double> lgrange, fint ngrid, fint job, double trtol,
          Vec<fint> iused, Vec<fint> iwork, Vec<double> ywork, Mat<double> xwork, Mat<double> hvec,
          Mat<double> xsel, Mat<double> sig, Vec<double> hatd, Vec<double> sv, Mat<double> crittab,
          Vec<double> work, fint imeth, Vec<double> hdiag, Vec<double> ycomp, Mat<double> fitv,
          Vec<double> w1, Vec<double> w2)
{
    const fint liwork = clamp32(2 * i64(nmax) - nforce);
    const fint lwork =
        clamped_length(i64(nmax) - nforce, i64(n) + nmax - 2 * i64(nforce) + 2, i64(n) + nmax);

    preselect(n, y, xcand, nforce, ncand, nmax, isel, rss, iused, ywork, xwork, hvec, hdiag, ycomp,
              fitv, w1, w2);
    nbsele(n, nforce, rss, steps_made(nforce, nmax, isel), method, cost, nsel, crit);
    if (iselonly == select_only) return;
    // A model of forced columns alone has nothing to penalise.
    if (nsel == nforce) return;

    // The refit: the selected columns, and the penalty on the non-forced ones.
    for (fint k = 1; k <= nsel; ++k) dcopy(n, xcand.col(isel(k)), xsel.col(k));
    for (fint k = 1; k <= nsel; ++k) dset(nsel, 0.0, sig.col(k));
    for (fint a = nforce + 1; a <= nsel; ++a) {
        for (fint b = nforce + 1; b <= nsel; ++b) sig(a, b) = xcand(isel(a) - nforce, isel(b));
        sig(a, a) = sig(a, a) + ridge;
    }
    dcopy(n, y.data(), yfit.data());

    // The driver's summaries stay here; only R and T are used.
    double fitsum[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    fint iout[3] = {0, 0, 0};
    double srchsum[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    dsnsm1(xsel, yfit, sig, n, nsel, nforce, hatd, trtol, lgrange, ngrid, fitsum, iout, coef, sv,
           crittab, srchsum, iwork, liwork, work, lwork, job, info, imeth);
    if (info > 0) return;

    const double rsum = fitsum[2];
    const double trace = fitsum[3];
    const double f = double(nforce);
    edf = double(n) - trace;
    const double d = (double(n) - (edf - f) * cost) - f;
    sighat = std::sqrt(rsum / d);
}
} // namespace tarn

extern "C" TARN_EXPORT void
has1_(const int32_t* n, const double* y, const double* xcand, int32_t* nforce, const int32_t* ncand,
      const int32_t* nmax, const int32_t* method, const double* cost, const double* ridge,
      const int32_t* iselonly, int32_t* nsel, int32_t* isel, double* coef, double* yfit,
      double* sighat, double* edf, double* crit, double* rss, int32_t* info, double* lgrange,
      const int32_t* ldcrit, const int32_t* ngrid, const int32_t* job, const double* trtol,
      int32_t* iused, int32_t* iwork, double* ywork, double* xwork, double* hvec, double* xsel,
      double* sig, double* hatd, double* sv, double* crittab, double* work, const int32_t* imeth,
      double* hdiag, double* ycomp, double* fitv, double* w1, double* w2) noexcept
{
    tarn::has1(*n, y, {xcand, *n}, *nforce, *ncand, *nmax, *method, *cost, *ridge, *iselonly, *nsel,
               isel, coef, yfit, *sighat, *edf, crit, rss, *info, lgrange, *ngrid, *job, *trtol,
               iused, iwork, ywork, {xwork, *n}, {hvec, *n}, {xsel, *n}, {sig, *nmax}, hatd, sv,
               {crittab, *ldcrit}, work, *imeth, hdiag, ycomp, {fitv, *n}, w1, w2);
}
