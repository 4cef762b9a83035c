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

/* Permutations applied in place. perm(1..n) is a permutation of 1..n. With
 * job = 0 (gather) the new element j is the old element perm(j), which puts
 * data into the order recorded by a pivot or sorting vector; with any other
 * job (scatter) the new element perm(j) is the old element j, which undoes
 * the gather. perm (in-out) is written while the routine works (its signs
 * mark the cycles) and holds its entry values again on return; it must be
 * writable. No scratch is used.
 * When n < 2 (ncol < 2 for dcpmut_) nothing is read or written. When perm is
 * not a permutation of 1..n (an entry outside 1..n or a repeated entry),
 * nothing is moved and perm is left as it was. */

/* Permutes the double vector x (in-out, length n). */
void dprmut_(double* x, const int32_t* n, int32_t* perm, const int32_t* job) TARN_NOEXCEPT;

/* Permutes the integer vector ix (in-out, length n). */
void prmut_(int32_t* ix, const int32_t* n, int32_t* perm, const int32_t* job) TARN_NOEXCEPT;

/* Permutes the columns of x (in-out, ldx by ncol): with job = 0 column j
 * becomes the old column perm(j), otherwise column perm(j) becomes the old
 * column j. Only rows 1..nrow of each column move (none when nrow <= 0); the
 * rows below stay where they are. perm has length ncol. */
void dcpmut_(double* x, const int32_t* ldx, const int32_t* nrow, const int32_t* ncol,
             int32_t* perm, const int32_t* job) TARN_NOEXCEPT;

/* Returns the number of monomials of total degree at most m-1 in dim
 * variables, the binomial C(m-1+dim, dim): the dimension of the null space
 * of a thin plate penalty of order m. 0 when m < 1 or dim < 0. A count that
 * does not fit a 32-bit integer is returned as INT32_MAX. */
int32_t mkpoly_(const int32_t* m, const int32_t* dim) TARN_NOEXCEPT;

/* Returns n! for 0 <= n <= 12 (1 for n = 0 and n = 1) and 0 for n < 0. For
 * n >= 13 it returns the 32-bit product 2*3*...*n, that is n! modulo 2^32
 * read as a two's complement integer (fact_(13) = 1932053504, fact_(17) =
 * -288522240), which is 0 for every n >= 34; no overflow traps. */
int32_t fact_(const int32_t* n) TARN_NOEXCEPT;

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
