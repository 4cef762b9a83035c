/*
 * tarn.h: the exported interface of the tarn library
 *
 * Nonparametric regression by adaptive basis selection and penalised (thin
 * plate) smoothing splines, with the vector kernels and dense decompositions
 * underneath. Valid C and C++.
 *
 * Calling convention, for every routine below:
 *   - every argument is passed by address (the one character argument of
 *     dgemv_ is followed by its length, passed by value and ignored);
 *   - integers are 32-bit signed, reals are IEEE binary64 (double), except
 *     the single-precision results of rnor_ and rstart_;
 *   - matrices are stored column by column with a leading dimension of at
 *     least the number of rows; every index counts from 1;
 *   - results go into the caller's arrays; no routine keeps a pointer after
 *     it returns, reads files or the environment, or prints, except the two
 *     fatal heap messages of the selection routines that take heap scratch;
 *   - info = 0 on success, > 0 a refusal or failure, < 0 a warning that comes
 *     with complete results.
 *
 * Process-wide state: the uniform generator (uni_), the normal generator
 * (rnor_, rstart_) and the criterion block gcvcom_. Routines that touch them,
 * directly or through the routines they call, must not run concurrently;
 * every other routine may run concurrently on disjoint arrays.
 *
 * Loading the library masks all floating-point exceptions of the loading
 * thread and sets round to nearest, without flush-to-zero.
 */

#ifndef TARN_H
#define TARN_H

#include <stdint.h>

#ifdef __cplusplus
#define TARN_NOEXCEPT noexcept
extern "C" {
#else
#define TARN_NOEXCEPT
#endif

/* ======================================================================
 * Vector kernels
 *
 * A vector x of length n taken with increment inc holds x(k) at storage
 * position 1 + (k-1)*inc when inc >= 0, and at 1 + (n-k)*|inc| when inc < 0
 * (a negative increment walks the storage backwards). daxpy_, dcopy_, ddot_,
 * dswap_, drot_ and dgemv_ take any increment; dasum_ gives 0 for inc <= 0;
 * dscal_, dset_, iset_, idamin_ and dnrm2_ need inc >= 1 and do nothing (or
 * return 0) otherwise. For n <= 0 nothing is read or written and the
 * functions return 0. Sums run from zero in the order k = 1..n.
 * ====================================================================== */

/* y := alpha*x + y. Returns at once, touching nothing, when n <= 0 or alpha = 0. */
void daxpy_(const int32_t* n, const double* alpha, const double* x, const int32_t* incx,
            double* y, const int32_t* incy) TARN_NOEXCEPT;

/* y := x. */
void dcopy_(const int32_t* n, const double* x, const int32_t* incx, double* y,
            const int32_t* incy) TARN_NOEXCEPT;

/* Returns the sum of x(k)*y(k). */
double ddot_(const int32_t* n, const double* x, const int32_t* incx, const double* y,
             const int32_t* incy) TARN_NOEXCEPT;

/* x := alpha*x. */
void dscal_(const int32_t* n, const double* alpha, double* x, const int32_t* incx) TARN_NOEXCEPT;

/* Exchanges x and y. */
void dswap_(const int32_t* n, double* x, const int32_t* incx, double* y,
            const int32_t* incy) TARN_NOEXCEPT;

/* Returns the sum of |x(k)|; 0 when incx <= 0. */
double dasum_(const int32_t* n, const double* x, const int32_t* incx) TARN_NOEXCEPT;

/* Returns the Euclidean norm of x, by a one-pass scaled sum that neither
 * underflows destructively nor overflows. */
double dnrm2_(const int32_t* n, const double* x, const int32_t* incx) TARN_NOEXCEPT;

/* Applies a plane rotation: x(k) := c*x(k) + s*y(k), y(k) := c*y(k) - s*x(k). */
void drot_(const int32_t* n, double* x, const int32_t* incx, double* y, const int32_t* incy,
           const double* c, const double* s) TARN_NOEXCEPT;

/* Constructs a plane rotation with c*a + s*b = r, c*b - s*a = 0.
 * a (in-out): on return r; b (in-out): on return z (z = 1/c when c != 0 and
 * s >= |c|, otherwise z = s); c, s (out). a = b = 0 gives c = 1, s = 0. */
void drotg_(double* a, double* b, double* c, double* s) TARN_NOEXCEPT;

/* x(k) := alpha. */
void dset_(const int32_t* n, const double* alpha, double* x, const int32_t* incx) TARN_NOEXCEPT;

/* ix(k) := ivalue, for an integer vector ix. */
void iset_(const int32_t* n, const int32_t* ivalue, int32_t* ix,
           const int32_t* incx) TARN_NOEXCEPT;

/* Returns the position of the smallest element, compared with its sign (not in
 * absolute value); ties keep the earliest position; a NaN element becomes the
 * running minimum and is replaced by the next element. 0 when n <= 0, 1 when
 * n = 1 (x not read). */
int32_t idamin_(const int32_t* n, const double* x, const int32_t* incx) TARN_NOEXCEPT;

/* y := alpha*A*x + beta*y when trans[0] is 'N' or 'n', y := alpha*A'*x + beta*y
 * for any other first byte. A is m-by-n with leading dimension lda. beta = 0
 * clears y (NaNs included) instead of scaling it. Returns at once when m = 0,
 * n = 0, or alpha = 0 and beta = 1. trans_len is the hidden length of trans,
 * passed by value and ignored. */
void dgemv_(const char* trans, const int32_t* m, const int32_t* n, const double* alpha,
            const double* a, const int32_t* lda, const double* x, const int32_t* incx,
            const double* beta, double* y, const int32_t* incy, int32_t trans_len) TARN_NOEXCEPT;

/* ======================================================================
 * Dense decompositions
 * ====================================================================== */

/* ======================================================================
 * Random number generators
 * ====================================================================== */

/* ======================================================================
 * Adaptive basis selection
 * ====================================================================== */

/* ======================================================================
 * Smoothing spline models
 * ====================================================================== */

/* ======================================================================
 * Smoothing-parameter selection
 *
 * A penalised least-squares fit reduced to diagonal form has nnull
 * unpenalised components, nsv components with singular values
 * sv(1) >= ... >= sv(nsv) > 0 and reduced response values zr(1..nsv), and
 * n - nnull - nsv further directions where the fit is zero; their residual
 * sum of squares (with any pure-error sum of squares) is the constant rssfix.
 * The smoothing parameter is searched on the scale t = log10(n*lambda); with
 * rho = 10^t (the C library's pow, in double) one evaluation at t forms, for
 * i = 1..nsv in increasing order,
 *     w(i) = 1 / (sv(i)*sv(i) / rho + 1)      (exactly in this order)
 *     RSS  = rssfix + sum (w(i)*zr(i))^2      (accumulated from rssfix)
 *     T    = (nobs - nnull - nsv) + sum w(i)  (the trace of I - A)
 * (the integer difference formed exactly, without 32-bit overflow, then
 * converted to double) and leaves RSS and T in gcvcom_.rsscur and trcur.
 *
 * Criterion codes imeth: 0 generalized maximum likelihood, 1 generalized
 * cross-validation, 2 unbiased risk. No routine of this section converts a
 * double to an integer. All routines read or write gcvcom_ and must not run
 * concurrently with one another.
 * ====================================================================== */

/* The criterion block: 32 bytes, the fields packed in this order (offsets 0,
 * 8, 16, 24, 28), all zero when the library is loaded. The library reaches it
 * only through its exported name, so a host that holds its own copy of the
 * symbol shares it with the library.
 *   rssfix  the lambda-free part of the residual sum of squares (set by the
 *           search drivers dvlop_, dvlop1_ on entry, or by the caller)
 *   rsscur  RSS of the last criterion evaluation
 *   trcur   T, the trace of I - A, of the last criterion evaluation
 *   nobs    number of observations n (set like rssfix)
 *   nnull   dimension of the null space (set like rssfix)
 * After a completed search rsscur and trcur belong to the returned point. */
struct tarn_gcvcom {
    double rssfix;
    double rsscur;
    double trcur;
    int32_t nobs;
    int32_t nnull;
};
extern struct tarn_gcvcom gcvcom_;

/* Criterion functions at t = *lgnlam. sv (in, nsv), zr (in, nsv); nsv (in),
 * nsv <= 0 meaning no components. Each reads nobs, nnull and rssfix from
 * gcvcom_, which the caller must have set, and writes rsscur and trcur, also
 * when the result is infinite or NaN. With n = (double)nobs:
 *   dvl_, dvl1_  generalized cross-validation n*RSS / (T*T); the two are one
 *                computation under two names and return identical bits;
 *   dvl31_       unbiased risk (1/n) * (RSS + 2*(RSS/T)*(n - T));
 *   dvl21_       generalized maximum likelihood S / (pow(P, 1/n) * n), with
 *                P = w(1)*w(2)*...*w(nsv) formed directly (from 1) and
 *                S = rssfix + sum w(i)*(zr(i)*zr(i)), the sum formed from 0.
 * Nothing guards T = 0 or P = 0: the result is then the infinity or NaN of
 * the division (P underflowing to 0 gives +infinity). */
double dvl_(const double* lgnlam, const double* sv, const double* zr,
            const int32_t* nsv) TARN_NOEXCEPT;
double dvl1_(const double* lgnlam, const double* sv, const double* zr,
             const int32_t* nsv) TARN_NOEXCEPT;
double dvl21_(const double* lgnlam, const double* sv, const double* zr,
              const int32_t* nsv) TARN_NOEXCEPT;
double dvl31_(const double* lgnlam, const double* sv, const double* zr,
              const int32_t* nsv) TARN_NOEXCEPT;

/* Criterion minimisers: return the chosen t. dvmin_ and dvmin1_ minimise
 * generalized cross-validation (dvl_, dvl1_; identical results), dumin1_ the
 * unbiased risk (dvl31_), dgmin1_ the generalized maximum likelihood (dvl21_).
 * gcvcom_ must hold nobs, nnull and rssfix; every evaluation overwrites
 * rsscur and trcur, and the last one is at the returned point.
 *   tlo, thi  (in) ends of the interval of t; tlo > thi is accepted: the
 *             grid then runs downward, and a result between the ends is at
 *             or above thi, so info = -2
 *   sv, zr    (in, nsv) passed to the criterion; nsv (in)
 *   ngrid     (in) number of grid points
 *   crittab   (out, ldcrit x 2) column 1 the grid of t, column 2 the
 *             criterion there; ldcrit (in) >= ngrid is the caller's
 *             duty, it is not checked
 *   critmin   (out) the criterion at the returned t
 *   info      (out) 0; -1 the returned t is at or below tlo (or is not
 *             ordered against it), or tlo = thi; -2 it is at or above thi
 * tlo = thi: one evaluation at tlo, every row 1..ngrid holds tlo and its
 * value, tlo is returned with info = -1. Otherwise:
 *   ngrid >= 2: grid t(i) = tlo + (i-1)*h, h = (thi - tlo)/(ngrid - 1); the
 *     running minimum starts at twice the value at tlo and row i replaces it
 *     when minimum >= value (ties go to the later row), except that an
 *     infinite or NaN value never replaces a finite minimum, and any ordered
 *     value replaces a NaN minimum and a finite one an infinite minimum. If
 *     no row replaces the start (all values NaN, or the value at tlo is
 *     negative and no row reaches twice it), the row of the smallest ordered
 *     value is taken (ties to the later row), or row 1 when every value is
 *     NaN. The bracket is the chosen t plus and minus h, so the result may
 *     fall up to one step outside [tlo, thi].
 *   ngrid = 1: row 1 holds the midpoint (tlo + thi)*0.5 and its value; the
 *     bracket is [tlo, thi].
 *   ngrid <= 0: crittab is not touched; the bracket is [tlo, thi].
 * Then exactly 50 golden-section steps with c1 = 0.3819660112501051 and
 * c2 = 0.6180339887498949, keeping the left part when f1 <= f2 or either is
 * NaN; the result is the midpoint of the final bracket, whose width is
 * c2^50 of the first. */
double dvmin_(const double* tlo, const double* thi, const double* sv, const double* zr,
              const int32_t* nsv, const int32_t* ngrid, double* crittab, const int32_t* ldcrit,
              double* critmin, int32_t* info) TARN_NOEXCEPT;
double dvmin1_(const double* tlo, const double* thi, const double* sv, const double* zr,
               const int32_t* nsv, const int32_t* ngrid, double* crittab, const int32_t* ldcrit,
               double* critmin, int32_t* info) TARN_NOEXCEPT;
double dumin1_(const double* tlo, const double* thi, const double* sv, const double* zr,
               const int32_t* nsv, const int32_t* ngrid, double* crittab, const int32_t* ldcrit,
               double* critmin, int32_t* info) TARN_NOEXCEPT;
double dgmin1_(const double* tlo, const double* thi, const double* sv, const double* zr,
               const int32_t* nsv, const int32_t* ngrid, double* crittab, const int32_t* ldcrit,
               double* critmin, int32_t* info) TARN_NOEXCEPT;

/* Search drivers: one complete search for n*lambda of a reduced problem.
 * dvlop_ minimises generalized cross-validation (as dvmin_); dvlop1_ the
 * criterion imeth (0 dgmin1_, 1 dvmin1_, 2 dumin1_); dvlop1_ with imeth = 1
 * gives the same results as dvlop_.
 *   zr        (in, nsv) reduced response components
 *   sv        (in, max(nsv, 1)) singular values, decreasing; sv(1) is read
 *             even when nsv < 1
 *   n, nnull  (in) observations and null-space dimension, stored in gcvcom_
 *   nsv       (in) number of components
 *   ssfix     (in) lambda-free part of the RSS, stored as gcvcom_.rssfix
 *   ssnull    (in) residual sum of squares of the null-space fit
 *   lgrange   (in-out, 2) interval of t; keeprange = 0: computed as
 *             lgrange(1) = 2*log10(sv(nsv)) - 2, lgrange(2) = 2*log10(sv(1)) + 2
 *             and written back; otherwise the caller's (equal ends: a fixed
 *             smoothing parameter, one evaluation)
 *   ngrid     (in) grid points, as for dvmin_; crittab (out, ldcrit x 2);
 *             ldcrit (in) >= ngrid, not checked
 *   nlam      (out) n*lambda = pow(10, t) at the chosen t
 *   srchsum   (out, 6) 1: t; 2, 3: 0; 4: the criterion at t; 5: the limit
 *             of n*RSS/T^2 as lambda -> 0 (with d = n - nnull - nsv: for
 *             d != 0, n*ssfix/(d*d); for d = 0, with s = sv(nsv) and both sums
 *             taken for i = nsv down to 1, n*A/(B*B), A = sum ((s/sv(i))^2 *
 *             zr(i))^2, B = sum (s/sv(i))^2; NaN when d = 0 and nsv = 0);
 *             6: ssnull/(n - nnull). Slots 7 to 9 are not touched.
 *   rsstr     (out, 2) RSS and T of the last evaluation, which is at t
 *   keeprange (in) 0: compute lgrange; other: use the caller's
 *   imeth     (in) dvlop1_ only: the criterion code
 *   info      (out)
 *      0  success
 *      1  sv(1) = 0
 *      2  sv(nsv) is not positive (or nsv < 0)
 *      3  keeprange != 0 and lgrange(1) > lgrange(2)
 *      4  keeprange = 0 and nsv < 1: no smallest singular value to derive
 *         lgrange(1) from
 *      5  dvlop1_ only: imeth outside 0..2 (tested first, after the block
 *         is loaded)
 *     -1  the chosen t is at or below lgrange(1), or lgrange is one point
 *     -2  the chosen t is at or above lgrange(2)
 * gcvcom_.nobs, nnull and rssfix are stored before anything is checked; on
 * codes 1 to 5 nothing else is written (lgrange, crittab, nlam, srchsum,
 * rsstr and gcvcom_.rsscur, trcur keep their contents). On -1 and -2 every
 * output is complete. */
void dvlop_(const double* zr, const double* sv, const int32_t* n, const int32_t* nnull,
            const int32_t* nsv, const double* ssfix, const double* ssnull, double* lgrange,
            const int32_t* ngrid, double* nlam, double* crittab, const int32_t* ldcrit,
            double* srchsum, double* rsstr, const int32_t* keeprange,
            int32_t* info) TARN_NOEXCEPT;
void dvlop1_(const double* zr, const double* sv, const int32_t* n, const int32_t* nnull,
             const int32_t* nsv, const double* ssfix, const double* ssnull, double* lgrange,
             const int32_t* ngrid, double* nlam, double* crittab, const int32_t* ldcrit,
             double* srchsum, double* rsstr, const int32_t* keeprange, int32_t* info,
             const int32_t* imeth) TARN_NOEXCEPT;

/* ======================================================================
 * Simulation support
 * ====================================================================== */

#ifdef __cplusplus
}
#endif

#endif /* TARN_H */
