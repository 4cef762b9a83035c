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

/* Layouts shared by the selection routines. Every matrix with n rows has
 * leading dimension exactly n (no separate argument).
 *   xcand  (n, ncand)  candidate columns; columns 1..nforce are forced.
 *   xwork  (n, ncand)  working copy, equal to xcand on entry; transformed.
 *   ywork  (n)         working response, y on entry; on return H_m...H_1 y.
 *   hvec   (n, nmax)   Householder store: column k is the unit vector v_k
 *                      (v_k(1..k-1) = 0) of the reflection H_k = I - 2 v_k v_k'.
 *   hdiag  (nmax)      diagonal of the triangular factor.
 *   ycomp  (nmax)      ycomp(k) = row k of H_k...H_1 y.
 *   fitv   (n, nmax)   fitv(:,k) = least-squares fit of y on the first k
 *                      selected columns.
 *   rss    (nmax)      rss(k) = residual sum of squares of size k.
 *   isel   (nmax)      isel(k) = candidate taken at step k.
 *   iused  (ncand)     1 = taken or excluded as dependent, 0 = available. */

/* Reflection for one column: hcol := unit vector v with (I - 2 v v') x equal
 * to x in rows 1..k-1, hdiag(k) in row k and 0 below.
 * n (in) length; k (in) 1 <= k <= n, first row reduced; x (in, n) the
 * column, unchanged, x(k..n) not all zero; hcol (out, n); hdiag (out, k):
 * only hdiag(k) = -sign(x(k))*||x(k..n)|| is written (the sign bit of x(k)
 * decides, so x(k) = -0 counts as negative). */
void householder_(const int32_t* n, const int32_t* k, const double* x, double* hcol,
                  double* hdiag) TARN_NOEXCEPT;

/* z := (I - 2 hcol hcol') z, over all n elements. hcol (in, n) a unit
 * reflection vector (a column of hvec); z (in-out, n). */
void applyhouseholder_(const int32_t* n, const double* hcol, double* z) TARN_NOEXCEPT;

/* Greedy forward pre-selection. Columns 1..nforce are taken first, in order;
 * then each step adds the available candidate that most reduces the residual
 * sum of squares (at step 1 without forced columns: the smallest residual sum
 * wins, the later candidate on ties; at later steps: the largest reduction
 * wins, the earlier candidate on ties, a zero reduction never wins, and a
 * candidate whose remaining squared norm is below 1e-40 is excluded, iused = 1).
 *   xwork (in-out, n*ncand) must equal xcand on entry; n, ncand (in);
 *   ywork (in-out, n) the response on entry; nforce (in) 0 <= nforce <= nmax,
 *   nforce <= ncand, forced columns independent; nmax (in) steps, nmax <= n;
 *   isel (out, nmax); rss (out, nmax): rss(max(nforce,1)..nmax) written, the
 *   elements below nforce left as they were; iused (out, ncand);
 *   hvec (out, n*max(nmax,1)), column 1 cleared on entry; hdiag, ycomp
 *   (out, nmax); fitv (out, n*nmax); w1, w2 (work, n); xcand (in, n*ncand).
 * A candidate column of zeros never wins step 1 (its score is 0/0); it stays
 * available and is excluded at the next scored step. When a step k finds no
 * candidate the selection ends there: isel(k..nmax) = 0 marks the steps not
 * made, and rss, hvec, hdiag, ycomp and fitv of those sizes are not written.
 * Takes n doubles of heap scratch; if the heap cannot supply them the process
 * ends (exit status 1), and if 8*n exceeds 2^31 - 1 bytes it ends with exit
 * status 2, each after a message on standard error, before anything is
 * written. */
void presele2_(double* xwork, const int32_t* n, const int32_t* ncand, double* ywork,
               const int32_t* nforce, const int32_t* nmax, int32_t* isel, double* rss,
               int32_t* iused, double* hvec, double* hdiag, double* ycomp, double* fitv,
               double* w1, double* w2, const double* xcand) TARN_NOEXCEPT;

/* Model size from the residual sums of squares of pre-selection. With lo =
 * nforce (1 when nforce = 0), crit(i) for i = lo..hi:
 *   method 1: (rss(i)/n) / (1 - (lo + cost*(i-lo))/n)^2, hi = min(nmax,
 *             lo + trunc((n - lo)/cost));
 *   method 2: n*log(rss(i)/n) + 2i (Akaike), hi = nmax;
 *   method 3: n*log(rss(i)/n) + i*log(n) (Bayesian), hi = nmax;
 *   method 4: rss(i) + 2i*rss(nmax)/(n - nmax) (Cp), hi = nmax;
 *   other:    as method 1 without the bound on hi.
 * nsel (out) = the size with the smallest value (signed comparison, the
 * smaller size on ties); an empty range gives nsel = lo - 1. crit (out, nmax):
 * only crit(lo..hi) is written. cost is read by method 1 and the others above 4.
 * The quotient (n - lo)/cost is clamped to the 32-bit range before it bounds
 * hi (cost = 0 gives no bound); a quotient that is not a number counts as 0. */
void nbsele_(const int32_t* n, const int32_t* nforce, const double* rss, const int32_t* nmax,
             const int32_t* method, const double* cost, int32_t* nsel,
             double* crit) TARN_NOEXCEPT;

/* ======================================================================
 * Smoothing spline models
 * ====================================================================== */

/* ======================================================================
 * Smoothing-parameter selection
 * ====================================================================== */

/* ======================================================================
 * Simulation support
 * ====================================================================== */

#ifdef __cplusplus
}
#endif

#endif /* TARN_H */
