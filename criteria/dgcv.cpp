// criteria/dgcv.cpp: criterion drivers of decomposed smoothing problems
// (dgcv_, dgcvnew_, dgcv1_)
//
// Each driver validates its dimensions before writing anything, takes as
// components the largest j <= J with sv(j)^2 > 0 (nsv; J = min(n - nnull,
// nfree) for the semi-norm form, nuniq - nnull for the thin plate form),
// refuses data that are not finite (the response, the nsv singular values,
// the true values of the diagnostics), and then runs, in this order: the
// rotation of the response, the search, the error diagnostics (hundreds
// digit of job), the coefficient recovery, the fitted values over the
// response, the hat diagonal (units digit). The order matters: the recovery
// shrinks the reduced response in place, which the fitted values need and
// the diagnostics must not see. A failed search returns 10 + its code, a
// failed recovery 20 + its code (23 when sv(1)^2 overflows, so that the
// shrinking factor sv / (sv^2 + n lambda) of that component would be 0);
// a fit with a value that is not finite (a coefficient, a fitted or hat
// value, the penalty value) is reported as failed, 31, never as a success.
// Otherwise info is the search's warning (0, -1 or -2). fitsum(1) = n lambda
// / n is written once the search has succeeded, so a failed search leaves it
// untouched. Sizes are compared in 64-bit arithmetic, so no product or sum
// overflows.

#include "criteria.hpp"
#include "kernels/kernels.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarn {
namespace {
constexpr fint info_bad_dimension = 1;
constexpr fint info_bad_grid = 2;
constexpr fint info_short_dec = 3;         // semi-norm drivers
constexpr fint info_short_work = 4;        // semi-norm drivers
constexpr fint info_bad_range = 5;         // semi-norm drivers: an unusable caller's interval
constexpr fint info_bad_method = 6;        // dgcvnew_: imeth outside 0..2
constexpr fint info_short_lead = 7;        // semi-norm drivers: ldxd < n or ldsig < npar
constexpr fint info_not_finite = 8;        // semi-norm drivers: y, sv or the true values
constexpr fint info_short_work_tp = 3;     // thin plate driver
constexpr fint info_bad_range_tp = 4;      // thin plate driver: an unusable caller's interval
constexpr fint info_short_lead_tp = 5;     // thin plate driver: ldxd or ldtq < nuniq
constexpr fint info_not_finite_tp = 6;     // thin plate driver: y, sv, ssrep or the true values
constexpr fint search_offset = 10;
constexpr fint recovery_offset = 20;
constexpr fint info_sv_square_overflows = 23; // sv(1)^2 is not finite: the recovery loses it
constexpr fint info_fit_not_finite = 31;      // a coefficient, fitted or hat value, or the penalty

struct JobDigits {
    bool mse;       // hundreds: error diagnostics, true values in hatd
    fint keeprange; // tens: the caller's lgrange
    bool hat;       // units: hat diagonal into hatd
};
JobDigits digits(fint job)
{
    return {job / 100 != 0, job % 100 / 10, job % 10 != 0};
}

// The largest j in 1..jmax with sv(j)^2 > 0, or 0.
fint count_components(Vec<const double> sv, fint jmax)
{
    for (fint j = jmax; j >= 1; --j) {
        if (sv(j) * sv(j) > 0.0) return j;
    }
    return 0;
}

// The data the fit reads, finite: the response, the singular values used and,
// for the diagnostics, the true values. Anything else can only give NaN.
bool data_finite(Vec<const double> y, fint nr, Vec<const double> sv, fint nsv, bool mse,
                 Vec<const double> hatd)
{
    return all_finite(nr, y.data()) && all_finite(nsv, sv.data()) &&
           (!mse || all_finite(nr, hatd.data()));
}

// The recovery shrinks component j by sv(j) / (sv(j)^2 + n lambda): with
// sv(1)^2 beyond the range of double that is 0, and the component is lost.
bool squares_finite(Vec<const double> sv, fint nsv)
{
    return nsv < 1 || std::isfinite(sv(1) * sv(1));
}

// What a success reports, finite: lambda, the penalty value, RSS and T, the
// ncoef coefficients, the nr fitted values and, when asked, the hat values.
bool fit_finite(Vec<const double> fitsum, Vec<const double> coef, idx ncoef, Vec<const double> y,
                fint nr, bool hat, Vec<const double> hatd)
{
    return all_finite(4, fitsum.data()) && all_finite(ncoef, coef.data()) &&
           all_finite(nr, y.data()) && (!hat || all_finite(nr, hatd.data()));
}

// The semi-norm driver; imeth = 1 is generalized cross-validation.
void seminorm(Mat<double> xd, Vec<double> y, Mat<double> sig, fint n, fint npar, fint nnull,
              Vec<fint> ipvt, Vec<const double> dec, fint ldec, Vec<double> hatd,
              Vec<double> lgrange, fint ngrid, Vec<double> fitsum, Vec<double> coef,
              Mat<double> crittab, Vec<double> srchsum, Vec<double> work, fint lwork, fint job,
              fint& info, fint imeth)
{
    const JobDigits jd = digits(job);
    const std::int64_t free64 = std::int64_t(npar) - nnull;
    info = 0;
    // n < nnull would leave the null-space triangle beyond the n rows.
    if (n <= 0 || npar <= 0 || nnull < 0 || free64 <= 0 || n < nnull) {
        info = info_bad_dimension;
        return;
    }
    if (ngrid < 0 || crittab.ld() < ngrid) {
        info = info_bad_grid;
        return;
    }
    if (ldec < 2 * std::int64_t(npar) - nnull + free64 * free64) {
        info = info_short_dec;
        return;
    }
    if (lwork < free64 + n) {
        info = info_short_work;
        return;
    }
    if (jd.keeprange != 0 && lgrange(1) > lgrange(2)) {
        info = info_bad_range;
        return;
    }
    if (imeth < 0 || imeth > 2) {
        info = info_bad_method;
        return;
    }
    // The rest of an unusable interval (an end not finite, or 10^t
    // overflowing), after the criterion code, whose refusal came first.
    if (jd.keeprange != 0 && !usable_range(lgrange(1), lgrange(2))) {
        info = info_bad_range;
        return;
    }
    if (xd.ld() < n || sig.ld() < npar) {
        info = info_short_lead;
        return;
    }

    const fint nfree = npar - nnull;
    const Vec<const double> sqraux(dec.data());
    const Vec<const double> tqraux(dec.at(nfree + 1));
    const Vec<const double> sv(dec.at(npar + 1));
    const Mat<const double> v(dec.at(npar + nfree + 1), nfree);
    const Mat<double> tq(xd.col(nfree + 1), xd.ld());
    const Mat<const double> u(xd.at(nnull + 1, 1), xd.ld());
    const fint nsv = count_components(sv, std::min(n - nnull, nfree));
    if (!data_finite(y, n, sv, nsv, jd.mse, hatd)) {
        info = info_not_finite;
        return;
    }

    double ssnull = 0.0;
    double ssfix = 0.0;
    drsap(tq, n, nnull, tqraux, u, n - nnull, nsv, y, ssnull, ssfix, work);
    const Vec<double> zr(y.at(nnull + 1));

    double nlam = 0.0;
    fint sinfo = 0;
    dvlop1(zr, sv, n, nnull, nsv, ssfix, ssnull, lgrange, ngrid, nlam, crittab, srchsum,
           fitsum.at(3), jd.keeprange, sinfo, imeth);
    if (sinfo > 0) {
        info = search_offset + sinfo;
        return;
    }
    fitsum(1) = nlam / double(n);

    if (jd.mse) {
        dpmse(tq, n, n, nnull, tqraux, sv, nsv, u, y, zr, ngrid, hatd, crittab, srchsum, work);
    }
    if (!squares_finite(sv, nsv)) {
        info = info_sv_square_overflows;
        return;
    }
    fint cinfo = 0;
    dcfcr(tq, nnull, sig, npar, nfree, sqraux, ipvt, xd, sv, nsv, v, nlam, y, zr, coef, fitsum(2),
          work, cinfo);
    if (cinfo > 0) {
        info = recovery_offset + cinfo;
        return;
    }
    dpdcr(tq, n, nnull, tqraux, sv, nsv, u, y, zr, y, work);
    if (jd.hat) ddiag(tq, n, nnull, tqraux, sv, nsv, u, nlam, hatd, work);
    info = fit_finite(fitsum, coef, npar, y, n, jd.hat, hatd) ? sinfo : info_fit_not_finite;
}
} // namespace

void dgcv(Mat<double> xd, Vec<double> y, Mat<double> sig, fint n, fint npar, fint nnull,
          Vec<fint> ipvt, Vec<const double> dec, fint ldec, Vec<double> hatd, Vec<double> lgrange,
          fint ngrid, Vec<double> fitsum, Vec<double> coef, Mat<double> crittab,
          Vec<double> srchsum, Vec<double> work, fint lwork, fint job, fint& info)
{
    seminorm(xd, y, sig, n, npar, nnull, ipvt, dec, ldec, hatd, lgrange, ngrid, fitsum, coef,
             crittab, srchsum, work, lwork, job, info, fint(Criterion::gcv));
}

void dgcvnew(Mat<double> xd, Vec<double> y, Mat<double> sig, fint n, fint npar, fint nnull,
             Vec<fint> ipvt, Vec<const double> dec, fint ldec, Vec<double> hatd,
             Vec<double> lgrange, fint ngrid, Vec<double> fitsum, Vec<double> coef,
             Mat<double> crittab, Vec<double> srchsum, Vec<double> work, fint lwork, fint job,
             fint& info, fint imeth)
{
    seminorm(xd, y, sig, n, npar, nnull, ipvt, dec, ldec, hatd, lgrange, ngrid, fitsum, coef,
             crittab, srchsum, work, lwork, job, info, imeth);
}

void dgcv1(Mat<const double> xd, Vec<double> y, fint nuniq, fint n, Mat<double> tq, fint nnull,
           Vec<const double> tqraux, Vec<const double> sv, Vec<double> hatd, Vec<double> lgrange,
           double ssrep, fint ngrid, Vec<double> fitsum, Vec<double> coef, Mat<double> crittab,
           Vec<double> srchsum, Vec<double> work, fint lwork, fint job, fint& info)
{
    const JobDigits jd = digits(job);
    info = 0;
    if (nuniq <= 0 || nnull <= 0 || std::int64_t(nuniq) - nnull <= 0) {
        info = info_bad_dimension;
        return;
    }
    if (ngrid < 0 || crittab.ld() < ngrid) {
        info = info_bad_grid;
        return;
    }
    // The fitted values and the hat diagonal use nuniq + nsv elements, up to
    // 2*nuniq - nnull, which can exceed n + nnull.
    if (lwork < std::int64_t(n) + nnull || lwork < 2 * std::int64_t(nuniq) - nnull) {
        info = info_short_work_tp;
        return;
    }
    if (jd.keeprange != 0 && !usable_range(lgrange(1), lgrange(2))) {
        info = info_bad_range_tp;
        return;
    }
    if (xd.ld() < nuniq || tq.ld() < nuniq) {
        info = info_short_lead_tp;
        return;
    }

    const fint nk = nuniq - nnull;
    const Mat<const double> u(xd.at(nnull + 1, nnull + 1), xd.ld());
    const Mat<const double> xr(xd.col(nnull + 1), xd.ld());
    const fint nsv = count_components(sv, nk);
    if (!data_finite(y, nuniq, sv, nsv, jd.mse, hatd) || !std::isfinite(ssrep)) {
        info = info_not_finite_tp;
        return;
    }

    double ssnull = 0.0;
    double ssfix = 0.0;
    drsap(tq, nuniq, nnull, tqraux, u, nk, nsv, y, ssnull, ssfix, work);
    // The replicates' pure error is part of the residual for every lambda.
    ssfix = ssfix + ssrep;
    ssnull = ssnull + ssrep;
    const Vec<double> zr(y.at(nnull + 1));

    double nlam = 0.0;
    fint sinfo = 0;
    dvlop(zr, sv, n, nnull, nsv, ssfix, ssnull, lgrange, ngrid, nlam, crittab, srchsum,
          fitsum.at(3), jd.keeprange, sinfo);
    if (sinfo > 0) {
        info = search_offset + sinfo;
        return;
    }
    fitsum(1) = nlam / double(n);

    if (jd.mse) {
        dpmse(tq, nuniq, n, nnull, tqraux, sv, nsv, u, y, zr, ngrid, hatd, crittab, srchsum, work);
    }
    if (!squares_finite(sv, nsv)) {
        info = info_sv_square_overflows;
        return;
    }
    fint cinfo = 0;
    dcfcr1(tq, nnull, tqraux, u, xr, nuniq, sv, nsv, nlam, y, zr, coef, fitsum(2), work, cinfo);
    if (cinfo > 0) {
        info = recovery_offset + cinfo;
        return;
    }
    dpdcr(tq, nuniq, nnull, tqraux, sv, nsv, u, y, zr, y, work);
    if (jd.hat) ddiag(tq, nuniq, nnull, tqraux, sv, nsv, u, nlam, hatd, work);
    const idx ncoef = idx(nnull) + nuniq;
    info = fit_finite(fitsum, coef, ncoef, y, nuniq, jd.hat, hatd) ? sinfo : info_fit_not_finite;
}
} // namespace tarn

extern "C" TARN_EXPORT void
dgcv_(double* xd, const int32_t* ldxd, double* y, double* sig, const int32_t* ldsig,
      const int32_t* n, const int32_t* npar, const int32_t* nnull, int32_t* ipvt, const double* dec,
      const int32_t* ldec, double* hatd, double* lgrange, const int32_t* ngrid, double* fitsum,
      double* coef, double* crittab, const int32_t* ldcrit, double* srchsum, double* work,
      const int32_t* lwork, const int32_t* job, int32_t* info) noexcept
{
    tarn::dgcv({xd, *ldxd}, y, {sig, *ldsig}, *n, *npar, *nnull, ipvt, dec, *ldec, hatd, lgrange,
               *ngrid, fitsum, coef, {crittab, *ldcrit}, srchsum, work, *lwork, *job, *info);
}

extern "C" TARN_EXPORT void dgcvnew_(double* xd, const int32_t* ldxd, double* y, double* sig,
                                     const int32_t* ldsig, const int32_t* n, const int32_t* npar,
                                     const int32_t* nnull, int32_t* ipvt, const double* dec,
                                     const int32_t* ldec, double* hatd, double* lgrange,
                                     const int32_t* ngrid, double* fitsum, double* coef,
                                     double* crittab, const int32_t* ldcrit, double* srchsum,
                                     double* work, const int32_t* lwork, const int32_t* job,
                                     int32_t* info, const int32_t* imeth) noexcept
{
    tarn::dgcvnew({xd, *ldxd}, y, {sig, *ldsig}, *n, *npar, *nnull, ipvt, dec, *ldec, hatd, lgrange,
                  *ngrid, fitsum, coef, {crittab, *ldcrit}, srchsum, work, *lwork, *job, *info,
                  *imeth);
}

extern "C" TARN_EXPORT void
dgcv1_(const double* xd, const int32_t* ldxd, double* y, const int32_t* nuniq, const int32_t* n,
       double* tq, const int32_t* ldtq, const int32_t* nnull, const double* tqraux,
       const double* sv, double* hatd, double* lgrange, const double* ssrep, const int32_t* ngrid,
       double* fitsum, double* coef, double* crittab, const int32_t* ldcrit, double* srchsum,
       double* work, const int32_t* lwork, const int32_t* job, int32_t* info) noexcept
{
    tarn::dgcv1({xd, *ldxd}, y, *nuniq, *n, {tq, *ldtq}, *nnull, tqraux, sv, hatd, lgrange, *ssrep,
                *ngrid, fitsum, coef, {crittab, *ldcrit}, srchsum, work, *lwork, *job, *info);
}
