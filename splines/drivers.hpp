// splines/drivers.hpp: the smoothing-spline drivers, as the thin plate
// drivers and the selection layer call them
//
// The drivers sit above the criterion layer: they reduce a smoothing problem
// to canonical form and hand it to a criterion driver, which chooses the
// smoothing parameter and returns the fit. What the criterion layer itself
// may call stays in splines.hpp.

#ifndef TARN_SPLINES_DRIVERS_HPP
#define TARN_SPLINES_DRIVERS_HPP

#include "kernels/frame.hpp"
#include "kernels/kernels.hpp"
#include "splines/splines.hpp"

#include <cstdint>
#include <limits>

namespace tarn {

// ---- Semi-norm smoothing drivers ----
//
// Fit of a semi-norm problem: nobs observations y, a design X (nobs x npar,
// leading dimension x.ld() >= max(nobs, npar)) and a symmetric positive
// semidefinite penalty Sigma (upper triangle of sig) with a null space of
// dimension nnull, w = npar - nnull. The fit minimises ||y - X beta||^2 +
// nobs·lambda·beta'·Sigma·beta for the lambda that the criterion chooses:
// generalized cross-validation for dsnsm, the criterion imeth (0 GML, 1 GCV,
// 2 unbiased risk) for dsnsm1.
//   iwork (liwork >= npar + w): ipvt in iwork(1..npar), then scratch.
//   work (lwork >= ldec + nobs + w·(nobs - nnull + 1), ldec = 2·npar - nnull
//        + w^2): the canonical store dec in work(1..ldec), then scratch.
//   job: job / 1000 != 0 the truncated decomposition (tolerance trtol·2^-52);
//        job mod 1000 the criterion driver's digits (hundreds diagnostics
//        against the true values in hatd, tens the caller's lgrange, units
//        the hat diagonal into hatd).
//   On return x, sig, iwork and work hold the canonical form, y the fitted
//   values, coef the coefficients beta, sv (w) the singular values,
//   iout = (nsv, npar, nnull after the reduction), fitsum(1..4) the fit
//   summary and fitsum(5) = 1 / (s/nobs/lambda + 1) with s the tail sum of
//   the truncation (1 without truncation).
// info: 0; 1 nobs, npar or nnull out of range or nnull >= npar; 2 work short;
// 3 iwork short; 4 ngrid < 0, ngrid > crittab.ld() or trtol < 0; 5 y (or the
// true values of the diagnostics) not finite; 6 X or Sigma not finite (1 to
// 6 write nothing but iout(2) = npar); 100 + c the reduction's code c; 200 +
// c the criterion driver's code c; -3 success with nnull raised (it hides a
// warning of the criterion driver); -1, -2 the criterion driver's warnings.
// dsnsm with ShortRank::fallback (the partial thin plate driver's path): a
// penalty of numerical rank 0 < r < npar - nnull stops the fit after the
// pivoted Cholesky factorisation of Sigma, with info = info_rank_short,
// nnull = npar - r (also in iout(3)), the factor in sig and its pivot in
// iwork(1..npar) as dsgdc leaves them, and x, y, hatd, lgrange, fitsum,
// coef, sv, crittab and srchsum untouched.
void dsnsm(Mat<double> x, Vec<double> y, Mat<double> sig, fint nobs, fint npar, fint& nnull,
           Vec<double> hatd, double trtol, Vec<double> lgrange, fint ngrid, Vec<double> fitsum,
           Vec<fint> iout, Vec<double> coef, Vec<double> sv, Mat<double> crittab,
           Vec<double> srchsum, Vec<fint> iwork, fint liwork, Vec<double> work, fint lwork,
           fint job, fint& info, ShortRank on_short = ShortRank::standard);
void dsnsm1(Mat<double> x, Vec<double> y, Mat<double> sig, fint nobs, fint npar, fint& nnull,
            Vec<double> hatd, double trtol, Vec<double> lgrange, fint ngrid, Vec<double> fitsum,
            Vec<fint> iout, Vec<double> coef, Vec<double> sv, Mat<double> crittab,
            Vec<double> srchsum, Vec<fint> iwork, fint liwork, Vec<double> work, fint lwork,
            fint job, fint& info, fint imeth);

// ---- Thin plate drivers ----
//
// The warning of both thin plate drivers that the fit left the numerically
// null directions of the penalised block out (the block was not numerically
// positive definite): added to the search's own code 0, -1 or -2.
constexpr fint info_fallback = -10;
//
// Work sizes of the thin plate drivers: sums and products of nonnegative
// counts in 64 bits, saturating at INT64_MAX, so that a size no 32-bit length
// can cover compares as too large instead of wrapping.
inline std::int64_t size_add(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::int64_t>::max() : r;
}
inline std::int64_t size_mul(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::int64_t>::max() : r;
}
// A count as the interface's integer, INT32_MAX when it does not fit.
inline fint clamp_count(std::int64_t n)
{
    return n > std::numeric_limits<fint>::max() ? std::numeric_limits<fint>::max() : fint(n);
}

// The caller's observations, as the thin plate drivers check them before
// they read them: leading dimensions that hold the nobs rows of the design
// and, when there are any, of the ncov covariate columns; then finite
// values in the design, the covariates, the response and, when the
// diagnostics are asked for, the true values in hatd (anything else can
// only give NaN).
inline bool rows_held(Mat<const double> des, Mat<const double> s, fint nobs, idx ncov)
{
    return des.ld() >= nobs && (ncov == 0 || s.ld() >= nobs);
}
inline bool observations_finite(Mat<const double> des, fint dim, Mat<const double> s, idx ncov,
                                Vec<const double> y, fint nobs, bool truths, Vec<const double> hatd)
{
    return all_finite(des, nobs, dim) && all_finite(s, nobs, ncov) && all_finite(nobs, y.data()) &&
           (!truths || all_finite(nobs, hatd.data()));
}

// Thin plate smoothing spline of order m in dim variables with ncov
// covariates, lambda by generalized cross-validation; see dtpss_ in tarn.h
// for the arguments, the work layout, the job digits and the codes.
// crittab's leading dimension is its ld(), the other leading dimensions
// those of the views.
void dtpss(Mat<double> des, fint nobs, fint dim, fint m, Mat<double> s, fint ncov, Vec<double> y,
           fint ngrid, Vec<double> hatd, Vec<double> lgrange, Vec<double> fitsum, Vec<fint> iout,
           Vec<double> coef, Vec<double> sv, Mat<double> crittab, Vec<double> srchsum,
           Vec<double> work, fint lwork, Vec<fint> iwork, fint liwork, fint job, fint& info);

// Partial thin plate smoothing spline: order m in dim variables, ncov1
// covariates in the polynomial part and ncov2 plain ones, every observation
// a row of the design, lambda by generalized cross-validation through dsnsm;
// see dptpss_ in tarn.h for the arguments, the layouts and the codes.
void dptpss(Mat<double> des, fint nobs, fint dim, fint m, Mat<double> s, fint ncov1, fint ncov2,
            Vec<double> y, fint ngrid, Vec<double> hatd, Vec<double> lgrange, Vec<double> fitsum,
            Vec<fint> iout, Vec<double> coef, Vec<double> sv, Mat<double> crittab,
            Vec<double> srchsum, Vec<double> work, fint lwork, Vec<fint> iwork, fint liwork,
            fint job, fint& info);

} // namespace tarn

#endif
