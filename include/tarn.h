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
 *
 * Compact QR form (written by dqrdc_, read by dqrsl_): for a matrix of nrow
 * rows factored as A*P = Q*R, R stands on and above the diagonal of a, and
 * Q = H(1)*...*H(k), k = min(nrow, ncol). H(l) = I - u*u'/u(l) with u(i) = 0
 * for i < l, u(l) = aux(l), u(i) = a(i,l) for i > l; aux(l) = 0 means H(l) = I,
 * otherwise 1 <= aux(l) <= 2. None of these routines checks its arguments;
 * none allocates or keeps state.
 * ====================================================================== */

/* QR decomposition with optional column pivoting, A*P = Q*R.
 * a     in-out (lda, ncol): A; on return the compact QR form above.
 * lda   in: leading dimension of a, >= max(1, nrow).
 * nrow, ncol  in: the dimensions of A (either may be 0).
 * aux   out (ncol): aux(1..k) the leading elements of the reflections; entries
 *       beyond k hold reduced column norms or 0.
 * piv   in-out (ncol), referenced only when job != 0. On entry piv(j) > 0 makes
 *       column j initial (moved to the front, in the order of entry, and never
 *       pivoted), < 0 final (moved to the back, likewise), 0 free. On return
 *       piv(j) is the index in A of the column now in position j.
 * work  work (ncol), referenced only when job != 0.
 * job   in: 0 no pivoting (a column is never moved); any other value pivots:
 *       at each step the first free column of largest reduced norm comes next.
 * No error is reported. A zero (reduced) column gives aux(l) = 0 and is left
 * as it is. nrow = 1 leaves the row as R with aux(1) = 0. */
void dqrdc_(double* a, const int32_t* lda, const int32_t* nrow, const int32_t* ncol, double* aux,
            int32_t* piv, double* work, const int32_t* job) TARN_NOEXCEPT;

/* Applies the compact QR form of the first k columns of a factored matrix to
 * a vector y, and solves the least-squares problem min ||y - A_k*coef||.
 * With kk = min(k, nrow-1) reflections, Q_k = H(1)*...*H(kk).
 * a      in (lda, k): compact form from dqrdc_; its diagonal is replaced during
 *        the call and restored before it returns.
 * lda    in: leading dimension of a.
 * nrow   in: number of rows (the length of y, qyv, qtyv, resid, fitted).
 * k      in: columns used, 1 <= k <= min(nrow, columns factored).
 * aux    in (k): from dqrdc_.
 * y      in (nrow).
 * qyv    out (nrow): Q*y.                     job >= 10000
 * qtyv   out (nrow): Q'*y.                    job mod 10000 != 0
 * coef   out (k): solution of R_k*coef = (Q'y)(1..k).  hundreds digit != 0
 * resid  out (nrow): y - A_k*coef.            tens digit != 0
 * fitted out (nrow): A_k*coef.                units digit != 0
 * job    in: decimal digits ABCDE as marked (Q'y is formed for any of BCDE).
 * info   out: 0, or the position j of the first zero R(j,j) met by the back
 *        substitution (j = k down to 1): coef(j+1..k) are then final, coef(1..j)
 *        part-way; the other requested outputs are complete. Always set.
 * Arrays that job does not request are not referenced. y may be the same array
 * as qyv or qtyv, and coef, resid or fitted may be the same array as qtyv.
 * nrow = 1 (kk = 0): qyv = qtyv = fitted = y, resid = 0, coef = y/a(1,1) or
 * info = 1 when a(1,1) = 0. */
void dqrsl_(double* a, const int32_t* lda, const int32_t* nrow, const int32_t* k,
            const double* aux, const double* y, double* qyv, double* qtyv, double* coef,
            double* resid, double* fitted, const int32_t* job, int32_t* info) TARN_NOEXCEPT;

/* Solves T*x = b or T'*x = b in place for a triangular T of order n.
 * tri    in (ldtri, n): T, read from its lower or upper triangle only.
 * ldtri  in: leading dimension of tri, >= n.
 * n      in: order of T.
 * rhs    in-out (n): b on entry, x on return; untouched when info != 0.
 * job    in: units digit 0 T lower, != 0 T upper; tens digit 0 solve T*x = b,
 *        != 0 solve T'*x = b (so 00, 01, 10, 11).
 * info   out: 0 on success, otherwise the smallest j with T(j,j) = 0.
 * For an upper T, job 11 then job 01 solves (T'*T)*x = b, and job 01 then
 * job 11 solves (T*T')*x = b. */
void dtrsl_(const double* tri, const int32_t* ldtri, const int32_t* n, double* rhs,
            const int32_t* job, int32_t* info) TARN_NOEXCEPT;

/* Estimates the reciprocal 1-norm condition number 1/(||T||_1*||T^-1||_1) of a
 * triangular T of order n, by one solve with T' for a right-hand side of +-1
 * chosen to make the solution large and one solve with T. The estimate of
 * ||T^-1||_1 is a lower bound, so rcest is (up to rounding) never below the
 * true value.
 * tri    in (ldtri, n): T, read from its lower or upper triangle only.
 * ldtri  in: leading dimension of tri, >= n.
 * n      in: order of T.
 * rcest  out: the estimate; 0 when T is zero or n <= 0; small or 0 when a
 *        diagonal element is 0.
 * zvec   out (n): the last vector of the estimate, of unit 1-norm (close to a
 *        null vector when T is nearly singular); untouched when n <= 0.
 * job    in: 0 T lower; any other value T upper. */
void dtrco_(const double* tri, const int32_t* ldtri, const int32_t* n, double* rcest, double* zvec,
            const int32_t* job) TARN_NOEXCEPT;

/* Cholesky decomposition P'*A*P = R'*R of a symmetric positive semidefinite A
 * of order n, with optional diagonal pivoting, stopping at the first pivot
 * that is not positive (or is NaN). No tolerance is applied: a pivot that
 * rounding leaves tiny but positive is taken.
 * a      in-out (lda, n): the upper triangle of A (the strictly lower triangle
 *        is never referenced). On return, with r = info: rows 1..r of R on and
 *        above the diagonal, and in rows r+1..n the upper triangle of the
 *        trailing block after r steps, in the pivoted order.
 * lda    in: leading dimension of a, >= n.
 * n      in: order of A.
 * work   work (n).
 * piv    in-out (n), referenced only when job != 0: on entry > 0 initial
 *        (moved to the front, never pivoted), < 0 final (moved to the back,
 *        never pivoted), 0 free; on return piv(j) is the index in A of the
 *        row and column now in position j.
 * job    in: 0 no pivoting; any other value: at each step the first free
 *        position of largest diagonal element comes next.
 * info   out: the number of positive pivots taken, n when all are positive. */
void dchdc_(double* a, const int32_t* lda, const int32_t* n, double* work, int32_t* piv,
            const int32_t* job, int32_t* info) TARN_NOEXCEPT;

/* Singular value decomposition A = U*S*V' of an nrow x ncol matrix, by
 * reduction to bidiagonal form and implicitly shifted QR steps, at most 30
 * per singular value. With mn = min(nrow+1, ncol):
 * a      in-out (lda, ncol): A; destroyed.
 * lda    in: leading dimension of a, >= max(1, nrow).
 * nrow, ncol  in: the dimensions of A (either may be 0).
 * sval   out (mn): the singular values in decreasing order, non-negative (a
 *        zero may carry a negative sign bit); entries beyond min(nrow, ncol)
 *        are 0.
 * esup   out (ncol): zero on success; when info != 0, esup(1..info) is the
 *        superdiagonal of the bidiagonal block that remains.
 * uvec   out (lduvec, nu): left singular vectors. job tens digit 0: none,
 *        uvec not referenced; 1: nu = nrow; 2 or more: nu = min(nrow, ncol).
 * lduvec in: leading dimension of uvec, >= nrow.
 * vvec   out (ldvvec, ncol): the right singular vectors when the units digit
 *        of job is not 0; otherwise not referenced.
 * ldvvec in: leading dimension of vvec, >= ncol.
 * work   work (nrow).
 * job    in: tens digit (job mod 100)/10 for U, units digit for V, as above.
 * info   out: 0 on success; otherwise the order m of the part that did not
 *        converge: sval(m+1..mn) and their vectors are correct, and
 *        sval(1..m) with esup(1..m) hold a bidiagonal matrix whose singular
 *        values are the remaining ones.
 * The routine ends on every input, NaN and infinities included. */
void dsvdc_(double* a, const int32_t* lda, const int32_t* nrow, const int32_t* ncol, double* sval,
            double* esup, double* uvec, const int32_t* lduvec, double* vvec,
            const int32_t* ldvvec, double* work, const int32_t* job, int32_t* info) TARN_NOEXCEPT;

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
 * ====================================================================== */

/* ======================================================================
 * Simulation support
 * ====================================================================== */

#ifdef __cplusplus
}
#endif

#endif /* TARN_H */
