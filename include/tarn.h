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

/* Both generators keep a process-wide table that starts from fixed values
 * when the library is loaded, so a process that never seeds them always
 * draws the same sequences. Every call reads and advances that table without
 * locking: the generators, and the selection routines that draw from them
 * (libcost2_, libcost3_), must not run concurrently, and the numbers a caller
 * receives depend on every earlier call in the process. The two generators
 * are independent of each other. */

/* Lagged subtractive uniform generator over 17 integers with lags 17 and 5:
 * k = tab(p) - tab(q), plus umod when negative, is stored in tab(q) and
 * k/umod (in double, not rounded to single) is returned, a number in [0, 1).
 * seed (in): 0 draws the next number. Any other value first reseeds the
 *   generator, then draws the first number of the new sequence: umod becomes
 *   2147483647 for the rest of the process and tab(i) = j*9069^i mod 2^31,
 *   i = 1..17, with j = |seed| capped at 2147483647 and made odd by
 *   subtracting 1 when even. So 1 and 2 give the same sequence, seed and
 *   -seed give the same sequence, and -2147483648 gives the sequence of
 *   2147483647.
 * Until the first seeding umod is 32767 and the table is the load-time one;
 * there is no way back to it. Every integer is accepted. */
double uni_(const int32_t* seed) TARN_NOEXCEPT;

/* Returns a standard normal deviate (mean 0, variance 1) in single precision,
 * by a rectangle-wedge-tail method over 64 strips driven by its own lagged
 * subtractive generator over 17 singles (lags 17 and 5). Most draws take one
 * uniform step; the wedge and the tail beyond 2.776994 take more. Every
 * operation is in single precision, so the sequence is fixed to the bit by
 * the table. The result is always finite. */
float rnor_(void) TARN_NOEXCEPT;

/* Reseeds the table of rnor_.
 * seed (in): 0 changes nothing (the next rnor_ continues the old sequence).
 *   Any other value refills the 17 entries from the integer sequence
 *   x(n+3) = x(n+2) - x(n) mod 32707 started at |seed| mod 32707, 1111, 1947
 *   (64 steps an entry, one bit a step, the bits read as a binary fraction
 *   rounded to the nearest single) and resets the positions. Seeds that agree
 *   modulo 32707 in absolute value give the same table; seed and -seed give
 *   the same table. -2147483648 is taken with its exact absolute value
 *   2147483648, so it gives the table of 7442 (= 2147483648 mod 32707).
 * Returns seed converted to single (0 for 0); it carries nothing else. */
float rstart_(const int32_t* seed) TARN_NOEXCEPT;

/* ======================================================================
 * Adaptive basis selection
 * ====================================================================== */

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
