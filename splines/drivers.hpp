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
// 3 iwork short; 4 ngrid < 0, ngrid > crittab.ld() or trtol < 0 (1 to 4
// write nothing but iout(2) = npar); 100 + c the reduction's code c; 200 + c
// the criterion driver's code c; -3 success with nnull raised (it hides a
// warning of the criterion driver); -1, -2 the criterion driver's warnings.
void dsnsm(Mat<double> x, Vec<double> y, Mat<double> sig, fint nobs, fint npar, fint& nnull,
           Vec<double> hatd, double trtol, Vec<double> lgrange, fint ngrid, Vec<double> fitsum,
           Vec<fint> iout, Vec<double> coef, Vec<double> sv, Mat<double> crittab,
           Vec<double> srchsum, Vec<fint> iwork, fint liwork, Vec<double> work, fint lwork,
           fint job, fint& info);
void dsnsm1(Mat<double> x, Vec<double> y, Mat<double> sig, fint nobs, fint npar, fint& nnull,
            Vec<double> hatd, double trtol, Vec<double> lgrange, fint ngrid, Vec<double> fitsum,
            Vec<fint> iout, Vec<double> coef, Vec<double> sv, Mat<double> crittab,
            Vec<double> srchsum, Vec<fint> iwork, fint liwork, Vec<double> work, fint lwork,
            fint job, fint& info, fint imeth);

} // namespace tarn

#endif
