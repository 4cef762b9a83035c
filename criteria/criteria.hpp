// criteria/criteria.hpp: smoothing-parameter criteria, their minimisers and
// the search drivers, as the rest of the library calls them
//
// A reduced problem (nsv components with singular values sv and reduced
// response zr) is searched on t = log10(n lambda). Every criterion evaluation
// reads nobs, nnull and rssfix from the exported block gcvcom_ and leaves the
// residual sum of squares and the trace of I - A of that evaluation in its
// fields rsscur and trcur. The block is reached only through its exported
// name (declared in tarn.h), so a host's copy of the symbol is the one used.

#ifndef TARN_CRITERIA_CRITERIA_HPP
#define TARN_CRITERIA_CRITERIA_HPP

#include "kernels/frame.hpp"
#include "kernels/kernels.hpp"

namespace tarn {

// The criterion codes of imeth.
enum class Criterion : fint {
    gml = 0, // generalized maximum likelihood
    gcv = 1, // generalized cross-validation
    ubr = 2, // unbiased risk, variance estimated at the same lambda
};

// Warnings of the minimisers and the search drivers: the chosen t lies at or
// beyond an end of its interval (-1 also for a one-point interval).
constexpr fint info_at_lower = -1;
constexpr fint info_at_upper = -2;

// Refusals of the search drivers (positive codes; the criterion drivers add
// their stage offset).
constexpr fint info_sv_first_zero = 1;   // sv(1) = 0
constexpr fint info_sv_last_nonpos = 2;  // sv(nsv) not positive, or nsv < 0
constexpr fint info_bad_range = 3;       // caller's lgrange unusable: see usable_range
constexpr fint info_no_components = 4;   // computed interval asked with nsv < 1
constexpr fint info_bad_criterion = 5;   // imeth outside 0..2
constexpr fint info_data_not_finite = 6; // zr, sv, ssfix or ssnull not finite
constexpr fint info_result_infinite = 7; // t, n lambda, RSS or trace at the chosen t not finite

// Whether [tlo, thi] is a caller's interval the search can run on: finite,
// ordered ends whose 10^t is finite (a lower end whose 10^t underflows to 0
// is accepted: n lambda = 0 there).
bool usable_range(double tlo, double thi);

// One evaluation of criterion c at t = lgnlam; writes gcvcom_.rsscur, trcur.
double criterion(Criterion c, double lgnlam, Vec<const double> sv, Vec<const double> zr,
                 fint nsv);
double dvl(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv);   // GCV
double dvl1(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv);  // GCV
double dvl21(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv); // GML
double dvl31(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv); // UBR

// Grid scan and golden-section search of criterion c over [tlo, thi]; returns
// the chosen t, its criterion value in critmin, 0 / -1 / -2 in info. crittab
// receives columns 1 and 2 of the criterion table (ngrid rows, not checked
// against its leading dimension). The last evaluation is at the returned t.
double minimise(Criterion c, double tlo, double thi, Vec<const double> sv, Vec<const double> zr,
                fint nsv, fint ngrid, Mat<double> crittab, double& critmin, fint& info);
double dvmin(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
             fint ngrid, Mat<double> crittab, double& critmin, fint& info);
double dvmin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info);
double dumin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info);
double dgmin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info);

// One complete search: loads gcvcom_ (nobs = n, nnull, rssfix = ssfix),
// checks the singular values, fixes lgrange (computed and written back when
// keeprange = 0), minimises, and fills nlam, srchsum(1..6) and
// rsstr(1..2) = (RSS, T) at the chosen t. info: 0, -1, -2, or a refusal
// 1 to 5 above, after which only the block's input fields have changed.
// dvlop minimises generalized cross-validation; dvlop1 the criterion imeth.
void dvlop(Vec<const double> zr, Vec<const double> sv, fint n, fint nnull, fint nsv,
           double ssfix, double ssnull, Vec<double> lgrange, fint ngrid, double& nlam,
           Mat<double> crittab, Vec<double> srchsum, Vec<double> rsstr, fint keeprange,
           fint& info);
void dvlop1(Vec<const double> zr, Vec<const double> sv, fint n, fint nnull, fint nsv,
            double ssfix, double ssnull, Vec<double> lgrange, fint ngrid, double& nlam,
            Mat<double> crittab, Vec<double> srchsum, Vec<double> rsstr, fint keeprange,
            fint& info, fint imeth);


// y(1..leny) := A*x (trans 'N', leny = m) or A'*x (trans 'T', leny = n) for
// A m x n, through dgemv with alpha = 1 and beta = 0, so the bits are the
// kernel's. A product over an empty inner dimension is the zero vector;
// dgemv would return without touching y there, so y is cleared instead.
inline void matvec(char trans, fint m, fint n, Mat<const double> a, const double* x, double* y)
{
    const bool notrans = trans == 'N';
    const fint leny = notrans ? m : n;
    const fint inner = notrans ? n : m;
    if (inner <= 0) {
        for (fint i = 0; i < leny; ++i) y[i] = 0.0;
        return;
    }
    dgemv(trans, m, n, 1.0, a, x, 1, 0.0, y, 1);
}

// Fit diagnostics in the rotated coordinates of a reduced problem: Q is the
// orthogonal factor of the compact QR form tq, tqraux of the nr x nnull
// null-space matrix (nnull reflections; nnull = 0 means Q = I), u holds the
// left singular vectors (nr - nnull rows used, nsv columns). tq is written
// while Q is applied (its diagonal) and restored.
//
// drsap: y := Q'y; ssnull = sum of y(nnull+1..nnull+nu)^2; zr = u'y(nnull+1..)
// replaces y(nnull+1..nnull+nsv); ssfix = ssnull - sum zr^2. work (nsv).
void drsap(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux, Mat<const double> u,
           fint nu, fint nsv, Vec<double> y, double& ssnull, double& ssfix, Vec<double> work);
// dpmse: mean square errors against the true values ftrue (replaced by
// Q'ftrue), divided by n: crittab(1..ngrid, 3) at the t of column 1,
// srchsum(7) at t = srchsum(1), srchsum(8) at lambda -> 0, srchsum(9) at
// lambda -> infinity. y is the rotated response, zr the unshrunk components.
// work (nsv).
void dpmse(Mat<double> tq, fint nr, fint n, fint nnull, Vec<const double> tqraux,
           Vec<const double> sv, fint nsv, Mat<const double> u, Vec<const double> y,
           Vec<const double> zr, fint ngrid, Vec<double> ftrue, Mat<double> crittab,
           Vec<double> srchsum, Vec<double> work);
// dpdcr: yhat = Q (y(1..nnull), u (sv .* gamma)) from the shrunken components
// gamma in zr; yhat may be y (zr may lie inside it). work (nr + nsv),
// elements nr+1.. used.
void dpdcr(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux, Vec<const double> sv,
           fint nsv, Mat<const double> u, Vec<const double> y, Vec<const double> zr,
           Vec<double> yhat, Vec<double> work);
// ddiag: hatd(i) = the diagonal of Q1 Q1' + Q2 u diag(sv^2/(sv^2 + nlam)) u' Q2';
// nothing is written when nr <= 0. work (nr + nsv).
void ddiag(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux, Vec<const double> sv,
           fint nsv, Mat<const double> u, double nlam, Vec<double> hatd, Vec<double> work);
// The same one unit vector at a time, each through dqrsl and a product with
// u', as the formula reads: the reference the blocked form is tested against.
void ddiag_plain(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux,
                 Vec<const double> sv, fint nsv, Mat<const double> u, double nlam, Vec<double> hatd,
                 Vec<double> work);

// Coefficient recovery. Both shrink zr to gamma(j) = zr(j)*sv(j)/(sv(j)^2 +
// nlam), return pval = the penalty value, and refuse a null-space triangle R
// (the leading nnull x nnull triangle of tq) whose reciprocal condition
// estimate is not above 200 eps, eps = 2^-53, with info = 1.
constexpr fint info_null_ill_conditioned = 1;
constexpr fint info_penalty_singular = 2;
// dcfcr: semi-norm problem; coef (npar) in the caller's parameter order.
// sig, sqraux: QR form of the decomposed penalty (npar rows, nfree columns,
// diagonal restored); ipvt its pivot (restored); xr rows 1..nnull of the
// rotated design; v (nfree x nsv) right singular vectors; y(1..nnull) the
// rotated null-space response. work (nnull). info 0, 1, or 2 when the
// penalty triangle has a zero diagonal element.
void dcfcr(Mat<double> tq, fint nnull, Mat<double> sig, fint npar, fint nfree,
           Vec<const double> sqraux, Vec<fint> ipvt, Mat<const double> xr, Vec<const double> sv,
           fint nsv, Mat<const double> v, double nlam, Vec<const double> y, Vec<double> zr,
           Vec<double> coef, double& pval, Vec<double> work, fint& info);
// dcfcr1: thin plate problem; coef (nnull + nuniq) = the null-space
// coefficients, then one per distinct point. work (max(nuniq - nnull, nnull)).
void dcfcr1(Mat<double> tq, fint nnull, Vec<const double> tqraux, Mat<const double> u,
            Mat<const double> xr, fint nuniq, Vec<const double> sv, fint nsv, double nlam,
            Vec<const double> y, Vec<double> zr, Vec<double> coef, double& pval, Vec<double> work,
            fint& info);

// Criterion drivers: rotation, search, diagnostics, coefficients, fitted
// values and hat diagonal of a decomposed problem. job digits: hundreds
// diagnostics against the true values in hatd, tens the caller's lgrange,
// units the hat diagonal into hatd. crittab's leading dimension is its ld().
// Refusals before anything is written: info 1 to 5 (dgcvnew also 6: imeth
// outside 0..2); the search's code c > 0 gives 10 + c, the recovery's 20 + c;
// otherwise info is the search's 0, -1 or -2.
//
// dgcv, dgcvnew: the semi-norm form left by the reduction (xd, dec, sig,
// ipvt, n >= nnull); dgcv minimises generalized cross-validation, dgcvnew
// the criterion imeth (1 gives dgcv's results). work (lwork >= nfree + n).
void dgcv(Mat<double> xd, Vec<double> y, Mat<double> sig, fint n, fint npar, fint nnull,
          Vec<fint> ipvt, Vec<const double> dec, fint ldec, Vec<double> hatd, Vec<double> lgrange,
          fint ngrid, Vec<double> fitsum, Vec<double> coef, Mat<double> crittab,
          Vec<double> srchsum, Vec<double> work, fint lwork, fint job, fint& info);
void dgcvnew(Mat<double> xd, Vec<double> y, Mat<double> sig, fint n, fint npar, fint nnull,
             Vec<fint> ipvt, Vec<const double> dec, fint ldec, Vec<double> hatd,
             Vec<double> lgrange, fint ngrid, Vec<double> fitsum, Vec<double> coef,
             Mat<double> crittab, Vec<double> srchsum, Vec<double> work, fint lwork, fint job,
             fint& info, fint imeth);
// dgcv1: the thin plate form at nuniq distinct points of n observations (xd
// columns nnull+1..nuniq: u below xr; tq, tqraux the null-space factor; sv
// (nuniq - nnull)); ssrep the pure-error sum of squares. work (lwork >=
// max(n + nnull, 2*nuniq - nnull)).
void dgcv1(Mat<const double> xd, Vec<double> y, fint nuniq, fint n, Mat<double> tq, fint nnull,
           Vec<const double> tqraux, Vec<const double> sv, Vec<double> hatd, Vec<double> lgrange,
           double ssrep, fint ngrid, Vec<double> fitsum, Vec<double> coef, Mat<double> crittab,
           Vec<double> srchsum, Vec<double> work, fint lwork, fint job, fint& info);

} // namespace tarn

#endif
