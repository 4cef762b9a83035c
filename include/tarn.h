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
 * (rnor_, rstart_) and the criterion block gcvcom_, changed without locking.
 * These routines must not run concurrently with one another (nor with a
 * host's own use of gcvcom_):
 *   - the generators uni_, rnor_, rstart_, and the selection costs that draw
 *     from them, libcost2_ and libcost3_ (the numbers drawn also depend on
 *     the order of all calls in the process);
 *   - everything that reaches gcvcom_: the criteria dvl_, dvl1_, dvl21_,
 *     dvl31_, the minimisers dvmin_, dvmin1_, dumin1_, dgmin1_, the search
 *     drivers dvlop_, dvlop1_, the criterion drivers dgcv_, dgcv1_, dgcvnew_,
 *     and the spline drivers that call them, dsnsm_, dsnsm1_, dtpss_,
 *     dptpss_, and the hybrid fit has1_.
 * Every other routine keeps no state: it may run concurrently with any
 * routine on disjoint arrays, with results identical to the bit.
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
 *
 * Arguments, unless a routine says otherwise: n (in) the length of the
 * vectors; alpha (in) a scalar; incx, incy (in) the increments; a vector of
 * length n taken with increment inc occupies 1 + (n-1)*|inc| elements. The
 * vectors are inputs, except those a routine writes: y of daxpy_ (in-out)
 * and dcopy_ (out), x of dscal_ (in-out), dset_ and iset_ (out), and x and y
 * of dswap_ and drot_ (in-out). None of these routines reports an error,
 * allocates or keeps state.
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
 * for any other first byte.
 *   trans     (in) the first byte decides; trans_len, its hidden length, is
 *             passed by value and ignored.
 *   m, n      (in) the rows and columns of A.
 *   alpha, beta (in) scalars.
 *   a, lda    (in, lda x n) A, lda >= m.
 *   x, incx   (in) n elements not transposed, m transposed.
 *   y, incy   (in-out) m elements not transposed, n transposed.
 * beta = 0 clears y (NaNs included) instead of scaling it. Not transposed,
 * a column whose x(j) is 0 is skipped and not read. Returns at once, touching
 * nothing, when m <= 0, n <= 0, or alpha = 0 and beta = 1. */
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
 *       pivoted), < 0 final (moved to the back and never pivoted; a final
 *       column that an initial one displaced comes last, so the final
 *       columns need not keep their order of entry), 0 free. On return
 *       piv(j) is the index in A of the column now in position j.
 * work  work (ncol), referenced only when job != 0.
 * job   in: 0 no pivoting (a column is never moved); any other value pivots:
 *       at each step the first free column of largest reduced norm comes next.
 * No error is reported. A zero (reduced) column gives aux(l) = 0 and is left
 * as it is. nrow = 1 leaves the row as R with aux(1) = 0. A reduced column
 * whose norm is below the normal range (under 2^-1022) is scaled up by 2^600
 * before its reflection is formed, so that the reflection stays accurate
 * (its reciprocal norm would overflow); every other column is reflected
 * exactly as stated above. */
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
 * reduction to bidiagonal form and implicitly shifted QR steps: 30 steps for
 * each singular value, 30*mn in all, which the values share (a value may take
 * more when others take fewer; ordinary matrices take about 1.5*mn in all).
 * A value that has taken 30 steps goes on only while the bidiagonal matrix is
 * finite, so a NaN or an infinity stops the steps there. With mn =
 * min(nrow+1, ncol):
 * a      in-out (lda, ncol): A; destroyed.
 * lda    in: leading dimension of a, >= max(1, nrow).
 * nrow, ncol  in: the dimensions of A (either may be 0; a negative one,
 *        INT32_MIN included, describes no matrix: info = 0 and nothing else
 *        is read or written).
 * sval   out (mn): the singular values in decreasing order, non-negative (a
 *        zero may carry a negative sign bit); entries beyond min(nrow, ncol)
 *        are 0.
 * esup   out (ncol): zero on success; when info != 0, esup(1..info) is the
 *        superdiagonal of the bidiagonal block that remains.
 * uvec   out (lduvec, nu): left singular vectors. job tens digit 0: none,
 *        uvec not referenced; 1: nu = nrow; 2 or more: nu = min(nrow, ncol).
 *        The digits are C remainders: a negative job has negative digits, and
 *        a negative tens digit counts as 2 or more.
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
 * uvec or vvec may be the array a itself (with its leading dimension, large
 * enough for the vectors): a is read only before the vectors are formed.
 * The routine ends on every input, NaN and infinities included. Reflections
 * of columns or rows whose norm is below the normal range are formed as in
 * dqrdc_ (scaled up by 2^600 first); on such matrices the rotations are formed
 * from entries with few significant bits, and U and V are orthonormal only to
 * that precision. */
void dsvdc_(double* a, const int32_t* lda, const int32_t* nrow, const int32_t* ncol, double* sval,
            double* esup, double* uvec, const int32_t* lduvec, double* vvec,
            const int32_t* ldvvec, double* work, const int32_t* job, int32_t* info) TARN_NOEXCEPT;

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

/* Layouts shared by the selection routines. Every matrix with n rows has
 * leading dimension exactly n (no separate argument). No two array
 * arguments of a selection routine may share storage: in particular the
 * scratch vectors w1 and w2 must be two separate arrays (the fitted values
 * are formed from both at once), and xwork must not be xcand (the fitted
 * values read the untransformed candidates while xwork is transformed).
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
 * At step k >= 2, while the residual sum of squares exceeds s*||y||^2 with
 * s = n*(k-1)*(16*2^-52)^2, a candidate whose remaining squared norm is at
 * most s times its squared norm is passed over (it stays available): it
 * lies in the span of the selected columns to within the rounding errors
 * of the k-1 reflections, and taking it would credit a direction of
 * rounding errors with part of the residual (the fitted values would then
 * not match rss). Once the residual is itself that small, the selection
 * goes on as stated.
 *   xwork (in-out, n*ncand) must equal xcand on entry; n, ncand (in);
 *   ywork (in-out, n) the response on entry; nforce (in) 0 <= nforce <= nmax,
 *   nforce <= ncand, forced columns independent; nmax (in) steps, nmax <= n;
 *   isel (out, nmax); rss (out, nmax): rss(max(nforce,1)..nmax) written, the
 *   elements below nforce left as they were; iused (out, ncand);
 *   hvec (out, n*max(nmax,1)), column 1 cleared on entry; hdiag, ycomp
 *   (out, nmax); fitv (out, n*nmax); w1, w2 (work, n, two separate arrays);
 *   xcand (in, n*ncand), not the array xwork.
 * At step 1 a column whose x'x overflows or underflows (its largest entry a
 * normal number) is scored and fitted through its copy u = 2^-e x, 2^e the
 * power of two just above its largest entry: score = ||(u'y/u'u) u - y||^2
 * and fitv(:,1) = (u'y/u'u) u, the same as (a/b) x in exact arithmetic, so
 * that its fit agrees with rss(1). A candidate whose step-1 score is not a
 * number never wins step 1: a column of zeros (its score is 0/0), a column
 * of subnormal numbers (0/0 or an infinite quotient: too few bits for an
 * accurate reflection), a column with a value that is not finite, or any
 * candidate when ywork holds a NaN; neither does one whose residual's
 * squares overflow (score above 9e30). Such a candidate stays available; a
 * column of zeros is excluded at the next scored step. When a step k finds no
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
 * n, nforce, nmax, method, cost (in); rss (in, nmax): only rss(lo..hi) is
 * read. No error is reported.
 * The quotient (n - lo)/cost is clamped to the 32-bit range before it bounds
 * hi (cost = 0 gives no bound); a quotient that is not a number counts as 0. */
void nbsele_(const int32_t* n, const int32_t* nforce, const double* rss, const int32_t* nmax,
             const int32_t* method, const double* cost, int32_t* nsel,
             double* crit) TARN_NOEXCEPT;

/* Selection cost by perturbation (generalized degrees of freedom).
 * Replicate r = 1..nrep adds pert(i,r) = e*sigma to y(i), e a deviate of rnor_
 * widened to double, drawn for i = 1..n in order (the normal generator
 * advances by n*nrep, column by column of pert), and runs presele2_ on it.
 * With pbar(i) the mean of pert(i,:),
 *   gdf(j) = sum_i [sum_r (pert(i,r)-pbar(i)) fitrep(i,j,r)] / [sum_r (pert(i,r)-pbar(i))^2]
 * for j = nforce+1..nmax (gdf(i) = i for i <= nforce), and bcost(j) =
 * max(0, (gdf(j) - nforce)/(nmax - nforce)), the same divisor for every j
 * (bcost(i) = 1 for i <= nforce); so nforce + bcost(nmax)*(nmax - nforce)
 * = gdf(nmax) when positive. Finally presele2_ runs on y itself, and isel,
 * rss, iused, ywork, xwork, hvec, hdiag, ycomp and fitv are those of a direct
 * presele2_ call on y.
 *   n (in); y (in, n), unchanged; xcand (in, n*ncand); nforce (in);
 *   ncand (in); nmax (in) nforce <= nmax <= n, unchanged;
 *   bcost (out, nmax); nrep (in) >= 2; gdf (out, nmax); sigma (in) > 0;
 *   isel, rss, iused, ywork, xwork, hvec, hdiag, ycomp, fitv (out): the
 *   arrays of presele2_ (hvec of n*max(nmax,1) elements);
 *   hvrep (out, n*mh*nrep): block r holds hvec(:,1..nmax) of replicate r;
 *   mh (in) >= nmax; iselrep (out, nmax*nrep): isel of each replicate, as
 *   doubles; pert (out, n*nrep); fitrep (out, n*nmax*nrep): fitv of each
 *   replicate; w1, w2 (work, n, two separate arrays); yrep (out, n*nrep):
 *   ywork of each replicate.
 * The preconditions of presele2_ hold for y and for every perturbed response;
 * nrep < 2 or sigma = 0 make the slopes 0/0 (NaN). Two calls after the same
 * rstart_ give the same results.
 * Heap: n*nrep + 2n + nmax doubles, all taken on entry before anything is
 * written or drawn; a byte count beyond 2^31 - 1 ends the process with exit
 * status 2, an exhausted heap with exit status 1, each after a message on
 * standard error. Not safe to run concurrently with any user of rnor_. */
void libcost2_(const int32_t* n, const double* y, const double* xcand, const int32_t* nforce,
               const int32_t* ncand, const int32_t* nmax, double* bcost, const int32_t* nrep,
               double* gdf, const double* sigma, int32_t* isel, double* rss, int32_t* iused,
               double* ywork, double* xwork, double* hvec, double* hvrep, const int32_t* mh,
               double* iselrep, double* pert, double* hdiag, double* ycomp, double* fitrep,
               double* fitv, double* w1, double* w2, double* yrep) TARN_NOEXCEPT;

/* One further forward-selection step on a model of m columns that has been
 * reduced by the m reflections in hvec(:,1..m); ywork holds H_m...H_1 y and
 * columns m+1..ncand of xwork hold the raw candidates (equal to those of
 * xcand). Columns 1..m stand for the model's columns and are neither read nor
 * changed, in xwork or xcand; no use flags are kept, so a candidate passed
 * over is tested again at the next call. The candidates are brought up to
 * date by H_1..H_m and scored on rows m+1..n by p^2/r, r = sum x^2 and
 * p = sum x*y, with r and p^2 each rounded to single precision and the
 * quotient in double: a rounded r below 1e-40 is passed over, the largest
 * score wins, the earlier column on ties, a score of 0 never wins (so the
 * choice can differ from presele2_ between candidates whose scores agree to
 * about seven digits). The winner's reflection becomes H_(m+1).
 *   xwork (in-out, n*ncand): columns m+1..ncand raw on entry, reduced by
 *   H_1..H_m on return; n (in); ncand (in); ywork (in-out, n): on return
 *   also reduced by H_(m+1); m (in) 0 <= m < n; inext (out) the chosen
 *   column; rssnext (out) residual sum of squares of size m+1 (0 when
 *   m+1 = n); hvec (in-out, n*(m+1)): column m+1 written; hdiag, ycomp
 *   (in-out, m+1): element m+1 written; fitnext (out, n) fitted values of
 *   size m+1; w1, w2 (work, n, two separate arrays); xcand (in, n*ncand),
 *   not the array xwork.
 * When no candidate qualifies, inext = 0 and nothing else is written: hvec,
 * hdiag, ycomp, ywork, rssnext and fitnext keep their values (xwork holds the
 * reduced candidates). The squared norms and inner products must stay below
 * the single-precision range (about 3.4e38). */
void presele3_(double* xwork, const int32_t* n, const int32_t* ncand, double* ywork,
               const int32_t* m, int32_t* inext, double* rssnext, double* hvec, double* hdiag,
               double* ycomp, double* fitnext, double* w1, double* w2,
               const double* xcand) TARN_NOEXCEPT;

/* The next basis for a model of size m and its cost in degrees of freedom.
 * Every perturbed replicate saved by libcost2_ (block r of hvrep with the m
 * reflections of its model, yrep(:,r) its response reduced by them) takes one
 * presele3_ step in place; then y takes the same step with hvec, and its
 * choice is returned. With pbar(i) the mean of pert(i,:),
 *   ngdf = sum_i [sum_r (pert(i,r)-pbar(i)) fitrep1(i,r)] / [sum_r (pert(i,r)-pbar(i))^2]
 * (0 when n <= 0) and ncost = max(0, ngdf - m). After the call hvrep, yrep,
 * hvec and ywork describe models of size m+1: pass ywork as y, and call with
 * m+1, to continue. Columns 1..m of xcand are the model's columns and are not
 * read: before the next call the caller moves the chosen column inext into
 * position m+1 of xcand (exchanging it with the column there), so that
 * columns 1..m+1 are the model of size m+1.
 *   n (in); y (in, n) the response reduced by hvec(:,1..m), unchanged;
 *   xcand (in, n*ncand); m (in) 0 <= m < n; ncand (in); ncost (out);
 *   nrep (in) >= 2; ngdf (out); spare: not referenced (any address, NULL
 *   included); inext, rssnext (out) the choice and residual sum of squares
 *   of size m+1 for y; ywork (out, n) y reduced by m+1 reflections;
 *   xwork (out, n*ncand) as presele3_ leaves it; hvec (in-out, n*(m+1)):
 *   column m+1 added; hvrep (in-out, n*mh*nrep): column m+1 of each block
 *   added; mh (in) >= m+1; pert (in, n*nrep) the perturbations of libcost2_;
 *   hdiag, ycomp (in-out, m+1): element m+1 written by the step of y;
 *   fitrep1 (out, n*nrep) fitted values of size m+1 of each replicate;
 *   fitnext (out, n) those of y; w1, w2 (work, n, two separate arrays);
 *   yrep (in-out, n*nrep) reduced by one more reflection.
 * Each replicate follows its own choice. A replicate whose step finds no
 * candidate keeps its block and response and contributes fitted values of 0.
 * When the step of y finds none, inext = 0, rssnext, hvec, hdiag and ycomp
 * keep their values, ywork = y and fitnext = 0. The perturbations of an
 * observation must not all be equal (else 0/0).
 * Heap: n*nrep + n + n*mh doubles, all taken on entry before anything is
 * written; a byte count beyond 2^31 - 1 ends the process with exit status 2,
 * an exhausted heap with exit status 1, each after a message on standard
 * error. */
void pickbas_(const int32_t* n, const double* y, const double* xcand, const int32_t* m,
              const int32_t* ncand, double* ncost, const int32_t* nrep, double* ngdf,
              const void* spare, int32_t* inext, double* rssnext, double* ywork, double* xwork,
              double* hvec, double* hvrep, const int32_t* mh, const double* pert, double* hdiag,
              double* ycomp, double* fitrep1, double* fitnext, double* w1, double* w2,
              double* yrep) TARN_NOEXCEPT;

/* Covariance penalty by parametric bootstrap. presele2_ runs on y and its
 * fitted values f0 are kept. With lo = nforce (1 when nforce = 0), every size
 * s = lo..nmax draws nrep replicates: n numbers of uni_ (drawn, not used),
 * then ystar(i,r) = e*sigma + f0(i,s) for i = 1..n, e a deviate of rnor_
 * widened to double; presele2_ of s steps runs on each, and
 *   covd(s) = sum_i sum_r (ystar(i,r) - ybar(i)) (fitrep(i,s,r) - fbar(i)) / nrep,
 * summed observation by observation, replicate by replicate, each product
 * divided by nrep before it is added (ybar, fbar the means over r; covd(s) = 0
 * when n <= 0). It is not divided by sigma^2. Finally presele2_ runs on y
 * again: isel, rss, iused, ywork, xwork, hvec, hdiag, ycomp and fitv are those
 * of a direct presele2_ call on y.
 *   n (in); y (in, n), unchanged; xcand (in, n*ncand); nforce (in);
 *   ncand (in); nmax (in) lo <= nmax <= n; spare: not referenced (any
 *   address, NULL included); nrep (in) >= 1; covd (out, nmax): covd(lo..nmax)
 *   written, the elements below lo left as they were; sigma (in);
 *   isel, rss, iused, ywork, xwork, hvec, hdiag, ycomp, fitv (out): the
 *   arrays of presele2_; hvrep (out, n*mh*nrep): block r holds hvec(:,1..nmax)
 *   after replicate r of size nmax; mh (in) >= nmax; iselrep (out,
 *   nmax*nrep): isel(1..nmax) after replicate r of size nmax, as doubles;
 *   ystar (out, n*nrep): the replicates of size nmax; fitrep (out,
 *   n*nmax*nrep): only fitrep(:,s,r) = fitted values of size s of replicate
 *   r of size s are written; w1, w2 (work, n, two separate arrays); yrep
 *   (out, n*nrep): ywork after replicate r of size nmax.
 * For s < nmax a replicate's run writes only s steps, so hvrep and iselrep
 * beyond column s come from earlier runs. The preconditions of presele2_ hold
 * for y and for every replicate. Per size and replicate the uniform and the
 * normal generator each advance by n.
 * lo > nmax (no size to process): returns at once after taking its heap
 * blocks; nothing is drawn and no argument is written, ystar included.
 * Heap: n*nmax + n*nrep + 3n + nmax doubles, all taken on entry before
 * anything is written or drawn; a byte count beyond 2^31 - 1 ends the process
 * with exit status 2, an exhausted heap with exit status 1, each after a
 * message on standard error. Not safe to run concurrently with any user of
 * uni_ or rnor_. */
void libcost3_(const int32_t* n, const double* y, const double* xcand, const int32_t* nforce,
               const int32_t* ncand, const int32_t* nmax, const void* spare, const int32_t* nrep,
               double* covd, const double* sigma, int32_t* isel, double* rss, int32_t* iused,
               double* ywork, double* xwork, double* hvec, double* hvrep, const int32_t* mh,
               double* iselrep, double* ystar, double* hdiag, double* ycomp, double* fitrep,
               double* fitv, double* w1, double* w2, double* yrep) TARN_NOEXCEPT;

/* Hybrid adaptive spline fit. presele2_ selects up to nmax columns of xcand
 * (the nforce leading ones first) on copies of y and xcand; nbsele_ chooses
 * the model size nsel; the nsel selected columns are then refitted by
 * dsnsm1_ as a penalised regression, the forced columns unpenalised and the
 * others penalised by the candidates' values at one another's centres plus a
 * ridge. The candidate matrix is a kernel expansion: column nforce + c
 * (c = 1..ncand - nforce, ncand - nforce <= n) is centred at observation c,
 * so xcand(a, nforce + b) is candidate nforce + b at the centre of candidate
 * nforce + a. With R and T the residual sum of squares and the trace of I - A
 * of the refit at the chosen lambda and f = nforce after the refit,
 *   edf = n - T,  d = (n - (edf - f)*cost) - f,  sighat = sqrt(R / d),
 * evaluated in that order. d <= 0 (cost so large that the charged degrees of
 * freedom reach n) is not refused: sighat is what IEEE arithmetic gives, NaN
 * for d < 0 and +infinity for d = 0 with R > 0, and nothing traps.
 *   n        in: number of observations.
 *   y        in (n): the response, unchanged.
 *   xcand    in (n*ncand): the candidate matrix, structured as above.
 *   nforce   in-out: forced (unpenalised) columns, 0 <= nforce <= nmax;
 *            passed to dsnsm1_ as its null-space dimension, and on return
 *            that dimension as the driver left it (raised when the penalty
 *            has lower rank than nsel - nforce, info = -3).
 *   ncand    in: number of candidates.
 *   nmax     in: largest model size, nmax <= n; also the leading dimension
 *            of sig.
 *   method   in: model-size criterion of nbsele_.
 *   cost     in: cost per selected basis (nbsele_), also charged in d.
 *   ridge    in: added to the diagonal of the penalised block of sig.
 *   iselonly in: 1 return once nsel is chosen; any other value: refit.
 *   nsel     out: the chosen model size.
 *   isel     out (nmax): the selection order (presele2_).
 *   coef     out (nmax): coefficients of the refit, one per selected column
 *            in selection order (coef(1..nsel)).
 *   yfit     out (n): fitted values of the refit (y copied, then replaced
 *            by dsnsm1_).
 *   sighat   out: the noise standard deviation above.
 *   edf      out: the equivalent degrees of freedom, the trace of the
 *            refit's influence matrix.
 *   crit     out (nmax): the model-size criterion values (nbsele_).
 *   rss      out (nmax): residual sums of squares of the selection.
 *   info     out: dsnsm1_'s code, unchanged (for example 1 when nsel <
 *            nforce, 4 when ngrid > ldcrit, 5 when y holds a value that is
 *            not finite); written only when the refit runs.
 *   lgrange  in-out (2), ldcrit in, ngrid in, job in, trtol in: as for
 *            dsnsm1_ (job's thousands digit the truncated decomposition).
 *   iused    out (ncand): use flags of the selection.
 *   iwork    out (2*nmax - nforce): dsnsm1_'s integer work array.
 *   ywork    out (n), xwork out (n*ncand), hvec out (n*max(nmax,1)): the
 *            selection's working arrays (presele2_).
 *   xsel     out (n*nmax): the refit's design xsel(i,k) = xcand(i, isel(k)),
 *            k = 1..nsel; on return the canonical form left by dsnsm1_.
 *   sig      out (nmax*nmax): the refit's penalty, rows and columns 1..nsel:
 *            zero except sig(a,b) = xcand(isel(a) - nforce, isel(b)) for a, b
 *            = nforce+1..nsel, plus ridge on the diagonal; on return its
 *            factorisation (dsnsm1_ reads the upper triangle).
 *   hatd     in-out (n): as for dsnsm1_ (true values in, hat diagonal out).
 *   sv       out (nmax): singular values of the penalised block.
 *   crittab  out (ldcrit*3): criterion table of the search.
 *   work     out (lwork): dsnsm1_'s work array, lwork = n + nmax + (nmax -
 *            nforce)*(n + nmax - 2*nforce + 2).
 *   imeth    in: criterion of the smoothing-parameter search (0 generalized
 *            maximum likelihood, 1 generalized cross-validation, 2 unbiased
 *            risk).
 *   hdiag    out (nmax), ycomp out (nmax), fitv out (n*nmax): the
 *            selection's Householder diagonal, transformed response and
 *            fitted values per size.
 *   w1, w2   work (n), two separate arrays.
 * The lengths declared to dsnsm1_ are those above, from the entry values of
 * nmax and nforce; they cover its need for any nsel <= nmax. They are formed
 * in 64-bit arithmetic and clamped to the 32-bit range (the driver refuses a
 * need beyond 2^31 - 1 with info = 2).
 * Returns without a refit, leaving yfit, coef, info, sighat, edf, nforce and
 * every array of the refit (xsel, sig, hatd, sv, crittab, work, iwork,
 * lgrange) untouched, when iselonly = 1 or when nsel = nforce (no penalised
 * part). When dsnsm1_ returns info > 0, sighat and edf are not written.
 * When the selection ends early (a step k finds no candidate, isel(k..nmax)
 * = 0, rss and crit of those sizes not written), the size is chosen among
 * the k - 1 sizes made, as if nmax were k - 1.
 * The preconditions of presele2_ and nbsele_ are the caller's. Takes the n
 * doubles of heap scratch of presele2_ (exit status 1 or 2 as there). Uses
 * gcvcom_: not safe to run concurrently with another of its users. */
void has1_(const int32_t* n, const double* y, const double* xcand, int32_t* nforce,
           const int32_t* ncand, const int32_t* nmax, const int32_t* method, const double* cost,
           const double* ridge, const int32_t* iselonly, int32_t* nsel, int32_t* isel,
           double* coef, double* yfit, double* sighat, double* edf, double* crit, double* rss,
           int32_t* info, double* lgrange, const int32_t* ldcrit, const int32_t* ngrid,
           const int32_t* job, const double* trtol, int32_t* iused, int32_t* iwork, double* ywork,
           double* xwork, double* hvec, double* xsel, double* sig, double* hatd, double* sv,
           double* crittab, double* work, const int32_t* imeth, double* hdiag, double* ycomp,
           double* fitv, double* w1, double* w2) TARN_NOEXCEPT;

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

/* Permutes the double vector x (in-out, length n); n, job (in). */
void dprmut_(double* x, const int32_t* n, int32_t* perm, const int32_t* job) TARN_NOEXCEPT;

/* Permutes the integer vector ix (in-out, length n); n, job (in). */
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

/* Thin plate basis matrices. A thin plate spline of order m in dim variables
 * is built from T, the npoly = mkpoly_(m, dim) monomials of total degree
 * below m (the null space of the penalty), optionally followed by covariate
 * columns, and K, the kernel E of the penalty between two sets of points.
 * The fitting drivers need 2m > dim; these routines do not check it and
 * evaluate their formulas as they stand outside that range. They check no
 * leading dimension either: each must hold the rows it is stated for. */

/* Builds T (n by npoly + ncov) at the n points des. The monomial columns come
 * by degree: 1, then x_1 .. x_dim, then for each degree k = 2..m-1 and each
 * variable i = 1..dim in turn, x_i times every monomial of degree k-1 whose
 * lowest-numbered variable is i or higher, in the order those stand in T
 * (dim = 2, m = 4: 1, x1, x2, x1^2, x1x2, x2^2, x1^3, x1^2x2, x1x2^2, x2^3).
 * Each new entry is the product des(r,i) * t(r,q) of a coordinate and an
 * earlier column.
 *   m      (in)  order.
 *   n      (in)  number of points (rows of T); n <= 0 writes no rows.
 *   dim    (in)  number of variables.
 *   des    (in)  lddes by dim points, one per row.
 *   lddes  (in)  leading dimension of des.
 *   s      (in)  lds by ncov covariates at the points.
 *   lds    (in)  leading dimension of s.
 *   ncov   (in)  number of covariate columns (may be 0).
 *   npoly  (out) mkpoly_(m, dim).
 *   t      (out) ldt by npoly + ncov: the monomials, then the covariates in
 *                their order. With npoly = 0 (m < 1 or dim < 0) there is no
 *                constant column and the covariates start in column 1.
 *   ldt    (in)  leading dimension of t, >= n.
 *   ptr    (work) dim integers.
 *   info   (out) 0; 1 if the generated count would differ from npoly (a
 *                guard that m >= 2, dim >= 1 never trip unless the count
 *                passes the 32-bit range): T is then partly written, the
 *                covariates not copied, and no column beyond npoly is
 *                touched. */
void dmaket_(const int32_t* m, const int32_t* n, const int32_t* dim, const double* des,
             const int32_t* lddes, const double* s, const int32_t* lds, const int32_t* ncov,
             int32_t* npoly, double* t, const int32_t* ldt, int32_t* ptr,
             int32_t* info) TARN_NOEXCEPT;

/* Builds K (na by nb), K(i,j) = E(r) with r the distance between point i of
 * xa and point j of xb, rho = r^2 summed over the coordinates in order and
 * g = m - dim/2:
 *   odd dim:  E = theta rho^g,
 *             theta = Gamma(dim/2 - m) / (2^(2m) pi^(dim/2) (m-1)!);
 *   even dim: E = log(rho) (rho^g theta 0.5),
 *             theta = +-1 / (2^(2m-1) pi^(dim/2) (m-1)! (m-dim/2)!),
 *             negative when dim + 2m is divisible by 4;
 * and E = 0 where rho is exactly 0. Examples: dim 1, m 2: r^3/12; dim 2,
 * m 2: r^2 log r / (8 pi); dim 3, m 2: -r / (8 pi). The factorials are exact
 * up to 22! (beyond, the product in double), so high orders keep their true
 * constant; a negative factorial argument gives 0 and an infinite theta.
 *   m      (in)  order.
 *   na     (in)  points of the first set (rows of K).
 *   dim    (in)  number of variables.
 *   xa     (in)  ldxa by dim, first set, one point per row.
 *   ldxa   (in)  leading dimension of xa.
 *   nb     (in)  points of the second set (columns of K).
 *   xb     (in)  ldxb by dim, second set.
 *   ldxb   (in)  leading dimension of xb.
 *   kmat   (out) ldk by nb: K.
 *   ldk    (in)  leading dimension of kmat, >= na. */
void dmakek_(const int32_t* m, const int32_t* na, const int32_t* dim, const double* xa,
             const int32_t* ldxa, const int32_t* nb, const double* xb, const int32_t* ldxb,
             double* kmat, const int32_t* ldk) TARN_NOEXCEPT;

/* Replaces K by F'KF, F the orthogonal factor Q of a compact QR form of T
 * (dqrdc_): first every row of K is replaced by Q' times it (K becomes K F),
 * then every column (K becomes F'K F). Its trailing block (rows and columns
 * nnull+1..n) is K on the orthogonal complement of the columns of T.
 *   tq     (in)  ldtq by nnull, the compact QR form of T (n rows). Its
 *                diagonal is replaced during the call and restored, so the
 *                array must be writable.
 *   ldtq   (in)  leading dimension of tq.
 *   n      (in)  rows of T and order of K; n <= 0 does nothing.
 *   nnull  (in)  columns of T; the reflections are the first
 *                min(nnull, n - 1); nnull <= 0 does nothing.
 *   tqraux (in)  nnull, the auxiliary vector of the factorisation.
 *   kmat   (in-out) ldk by n: K on entry, F'KF on return.
 *   ldk    (in)  leading dimension of kmat, >= n.
 *   work   (work) n doubles: one row. */
void dftkf_(double* tq, const int32_t* ldtq, const int32_t* n, const int32_t* nnull,
            const double* tqraux, double* kmat, const int32_t* ldk, double* work) TARN_NOEXCEPT;

/* The thin plate matrices at n distinct design points: T (n by nnull =
 * npoly + ncov, dmaket_) and K among the points (dmakek_, symmetric with a
 * zero diagonal), then, when n >= 1 and wt(1) != 0, row i of T multiplied by
 * wt(i) and K(i,j) by the product wt(i)*wt(j) (K becomes W K W, W =
 * diag(wt), exactly symmetric); T factored by QR without pivoting (dqrdc_)
 * and K replaced by F'(W K W)F (dftkf_).
 *   des    (in)  lddes by dim distinct design points.
 *   lddes  (in)  leading dimension of des.
 *   s      (in)  lds by ncov covariates.
 *   lds    (in)  leading dimension of s.
 *   dim    (in)  variables.
 *   m      (in)  order.
 *   ncov   (in)  covariate columns.
 *   n      (in)  number of points.
 *   wt     (in)  n row weights; wt(1) = 0 means none (the later entries are
 *                then not read). Not read when n <= 0.
 *   t      (out) ldt by nnull, the QR factorisation of the weighted T.
 *   ldt    (in)  leading dimension of t, >= n.
 *   nnull  (out) npoly + ncov.
 *   tqraux (out) nnull, the auxiliary vector of the factorisation.
 *   kmat   (out) ldk by n, F'(W K W)F.
 *   ldk    (in)  leading dimension of kmat, >= n.
 *   work   (work) n doubles, for dftkf_.
 *   ptr    (work) dim integers, for dmaket_.
 *   info   (out) 0, or the code of dmaket_ (1): then nnull and T are partly
 *                written, kmat and tqraux are not touched. */
void dsetup_(const double* des, const int32_t* lddes, const double* s, const int32_t* lds,
             const int32_t* dim, const int32_t* m, const int32_t* ncov, const int32_t* n,
             const double* wt, double* t, const int32_t* ldt, int32_t* nnull, double* tqraux,
             double* kmat, const int32_t* ldk, double* work, int32_t* ptr,
             int32_t* info) TARN_NOEXCEPT;

/* Assembles the partial thin plate problem as a semi-norm problem. With
 * T_u = Q_u R_u (tu factored by QR without pivoting, dqrdc_) and Q2 the last
 * nuobs - nt columns of Q_u:
 *   X = [T_obs, S, K_obs Q2]              (nobs by npar),
 *   Sigma = diag(0 (nt + ncov), Q2' K_u Q2) (npar by npar),
 * npar = ncov + nuobs. K_obs Q2 is formed a row at a time (row i of K_obs
 * read whole, multiplied by Q_u', elements nt+1..nuobs stored in columns
 * nt+ncov+1..npar); Q_u' K_u Q_u by dftkf_ on the K_u block of sig; then
 * every entry of sig outside its trailing block is set to 0. The problem
 * needs nuobs > nt; with nuobs <= nt there is no kernel column, and no
 * column beyond npar of x or sig is ever written (X is then cut at npar
 * columns and Sigma is 0).
 *   tobs   (in)  ldtobs by nt, T at all observations.
 *   ldtobs (in)  leading dimension of tobs.
 *   nt     (in)  columns of T.
 *   s      (in)  lds by ncov, the covariates at all observations that stay
 *                outside T.
 *   lds    (in)  leading dimension of s.
 *   ncov   (in)  their number.
 *   nobs   (in)  observations (rows of X).
 *   tu     (in-out) ldtu by nt: T at the nuobs distinct points; on return
 *                its compact QR form.
 *   ldtu   (in)  leading dimension of tu.
 *   nuobs  (in)  distinct points.
 *   sig    (in-out) ldsig by npar: on entry rows and columns
 *                ncov+1..ncov+nuobs hold K_u (the kernel among the distinct
 *                points); on return Sigma.
 *   ldsig  (in)  leading dimension of sig, >= npar.
 *   x      (in-out) ldx by npar: on entry columns 1..nuobs hold K_obs (the
 *                kernel between the observations and the distinct points,
 *                nobs by nuobs); on return X. Rows below nobs are untouched.
 *   ldx    (in)  leading dimension of x, >= nobs.
 *   npar   (out) ncov + nuobs.
 *   tqraux (out) nt, the auxiliary vector of the factorisation of tu.
 *   work   (work) nuobs doubles: one row. */
void dctsx_(const double* tobs, const int32_t* ldtobs, const int32_t* nt, const double* s,
            const int32_t* lds, const int32_t* ncov, const int32_t* nobs, double* tu,
            const int32_t* ldtu, const int32_t* nuobs, double* sig, const int32_t* ldsig,
            double* x, const int32_t* ldx, int32_t* npar, double* tqraux,
            double* work) TARN_NOEXCEPT;

/* Replicated design points. The comparison row of observation i is
 * (des(i,1..dim), s(i,1..ncov)). Rows are ordered ascending and
 * lexicographically, coordinate by coordinate through the difference a - b
 * (negative: a first; positive: b first; zero: next coordinate); a NaN goes
 * after every number, and two NaNs or two equal infinities count as equal.
 * The order is stable. perm(i) is the caller's index of the observation at
 * sorted position i (dprmut_ with job 0 and perm puts a vector into sorted
 * order, job 1 puts it back). rep(i) = 1 marks a replicate of sorted
 * position i-1, rep(1) = 0; a group is a run that starts at a 0 and
 * continues over the 1s, and the groups are the distinct points in sorted
 * order. */

/* Sorts the observations in place and flags the replicates: rows that equal
 * their predecessor in every compared coordinate, and design points j+1
 * that are near their predecessor j, |d2| / S < 100 * 2^-52 with d2 the
 * squared distance of the two design points and S the sum over the design
 * coordinates of the squared ranges (max - min, each over all observations;
 * the extremes start at row 1 and take strictly larger or smaller values,
 * so a NaN in row 1 makes S a NaN). S = 0, or a NaN quotient, flags
 * nothing. Cost O(nobs log nobs) comparisons; perm and rep are the sort's
 * buffers, no other memory is used.
 *   des    (in-out) lddes by dim design points; sorted on return.
 *   lddes  (in)  leading dimension of des.
 *   nobs   (in)  observations; nobs <= 0 writes only nuobs = 0 and info = 0.
 *   dim    (in)  design coordinates.
 *   s      (in-out) lds by ncov + nextra covariates; their rows are sorted
 *                along.
 *   lds    (in)  leading dimension of s.
 *   ncov   (in)  covariate columns that take part in the comparison.
 *   nextra (in)  further columns of s after those, moved with the rows but
 *                not compared.
 *   wt     (out) nobs, only when iwt != 0: wt(p) = sqrt(size of group p)
 *                for p = 1..nuobs, the rest 0. Not referenced when iwt = 0.
 *   perm   (out) nobs, the sorting permutation.
 *   nuobs  (out) number of distinct points, nobs - sum of rep.
 *   rep    (out) nobs, the replicate flags.
 *   iwt    (in)  not 0: compute wt.
 *   info   (out) 0; 1 if two observations have the same design
 *                coordinates but differ in a compared covariate. The sort,
 *                flags and weights are complete all the same. */
void dreps_(double* des, const int32_t* lddes, const int32_t* nobs, const int32_t* dim, double* s,
            const int32_t* lds, const int32_t* ncov, const int32_t* nextra, double* wt,
            int32_t* perm, int32_t* nuobs, int32_t* rep, const int32_t* iwt,
            int32_t* info) TARN_NOEXCEPT;

/* Copies the rows i with rep(i) = 0 of x, in their order, to rows 1, 2, ...
 * of xu (ncol entries each), column by column from the top. xu may be x
 * itself with ldxu <= ldx (the compaction runs in place).
 *   x      (in)  ldx by ncol, one row per observation.
 *   ldx    (in)  leading dimension of x.
 *   nobs   (in)  rows of x.
 *   ncol   (in)  columns.
 *   rep    (in)  nobs replicate flags (0 keeps the row).
 *   xu     (out) ldxu by ncol, the kept rows.
 *   ldxu   (in)  leading dimension of xu. */
void duni_(const double* x, const int32_t* ldx, const int32_t* nobs, const int32_t* ncol,
           const int32_t* rep, double* xu, const int32_t* ldxu) TARN_NOEXCEPT;

/* Sorts and compacts a response by the output of dreps_: y is gathered into
 * sorted order, then group p (p = 1, 2, ... in sorted order; sorted position
 * 1 always opens group 1) is replaced by y(p) = (sum of its y) / wt(p), the
 * sum taken from zero over the members in order; with wt(p) = sqrt(size)
 * that is sqrt(size) times the group mean. ssrep = the pure-error sum of
 * squares, over the groups in order of the sum over the members of
 * (y_i - mean)^2, mean = (sum of the group's y) / size.
 *   y      (in-out) nobs, the response in the caller's order; on return
 *                y(1..nuobs) the compacted values, the rest as the
 *                compaction left them (sorted values).
 *   nobs   (in)  observations; nobs <= 0 sets only ssrep = 0.
 *   nuobs  (in)  distinct points; not read.
 *   hatd   (in-out) nobs, sorted and compacted like y (without a sum of
 *                squares) when iflag != 0; not referenced otherwise.
 *   wt     (in)  group weights from dreps_, one per group.
 *   perm   (in)  nobs, the sorting permutation from dreps_; written while
 *                the routine works and restored on return.
 *   rep    (in)  nobs, the replicate flags from dreps_.
 *   ssrep  (out) the pure-error sum of squares.
 *   iflag  (in)  not 0: treat hatd too. */
void dsuy_(double* y, const int32_t* nobs, const int32_t* nuobs, double* hatd, const double* wt,
           int32_t* perm, const int32_t* rep, double* ssrep, const int32_t* iflag) TARN_NOEXCEPT;

/* Evaluates a fitted thin plate or partial thin plate spline at new points:
 * ypred = T_p d + S_p theta + K_p c, with T_p the npoly = mkpoly_(m, dim)
 * monomials of the new points (column order of dmaket_), S_p the ncov1 +
 * ncov2 covariates at the new points (both groups, as the columns of one
 * matrix) and K_p(i,j) = E(|xpred(i,.) - xu(j,.)|) the kernel of dmakek_.
 * The coefficients are in the order the drivers return them: d (npoly), the
 * covariate coefficients (ncov1, then ncov2), c (nuobs); for dtpss_ use
 * ncov1 = its ncov and ncov2 = 0. The products are added by dgemv_ in this
 * order, the first clearing ypred.
 *   xpred   (in)  ldxpred by dim, the npred new points, one per row.
 *   ldxpred (in)  leading dimension of xpred, >= npred (else 5).
 *   npred   (in)  number of new points; 0 or less computes nothing and
 *                 reports 0.
 *   dim     (in)  variables, > 0.
 *   m       (in)  order, > 0, with 2m > dim.
 *   xu      (in)  ldxu by dim, the nuobs distinct design points of the fit
 *                 (rows 1..nuobs of the driver's design array).
 *   ldxu    (in)  leading dimension of xu, >= nuobs (else 5).
 *   nuobs   (in)  number of distinct design points, > 0.
 *   spred   (in)  ldspred by ncov1 + ncov2 covariates at the new points (not
 *                 read when there are none).
 *   ldspred (in)  leading dimension of spred, >= npred when there are
 *                 covariates (else 5).
 *   ncov1, ncov2 (in) covariates of the first and second group, >= 0.
 *   coef    (in)  ncoef coefficients, layout above.
 *   ncoef   (in)  must equal npoly + nuobs + ncov1 + ncov2.
 *   ypred   (out) npred predicted values.
 *   work    (work) lwork doubles: T_p, then K_p, leading dimension npred.
 *   lwork   (in)  >= (npoly + nuobs) * npred.
 *   iwork   (work) dim integers, for dmaket_.
 *   info    (out) 0 on success; 1 nuobs <= 0, m <= 0, dim <= 0, ncov1 < 0,
 *                 ncov2 < 0 or 2m <= dim;
 *                 2 ncoef inconsistent; 3 work too short; 5 (checked after
 *                 3, only when npred > 0) ldxpred < npred, ldxu < nuobs, or
 *                 ldspred < npred with covariates (codes 1 to 3 and 5 write
 *                 info only); 4 the monomial guard of dmaket_ tripped (work
 *                 partly written, ypred untouched). The counts are compared
 *                 in 64-bit arithmetic. */
void dpred_(const double* xpred, const int32_t* ldxpred, const int32_t* npred, const int32_t* dim,
            const int32_t* m, const double* xu, const int32_t* ldxu, const int32_t* nuobs,
            const double* spred, const int32_t* ldspred, const int32_t* ncov1,
            const int32_t* ncov2, const double* coef, const int32_t* ncoef, double* ypred,
            double* work, const int32_t* lwork, int32_t* iwork, int32_t* info) TARN_NOEXCEPT;

/* Fits a thin plate smoothing spline of order m in dim variables with ncov
 * parametric covariates, choosing the smoothing parameter by generalized
 * cross-validation (dgcv1_):
 *   f(x) = sum_k d_k phi_k(x) + sum_l theta_l s_l + sum_j c_j E(|x - u_j|),
 * phi the npoly = mkpoly_(m, dim) monomials of dmaket_, E the kernel of
 * dmakek_, u_j the nu distinct design points; f minimises sum_i (y_i -
 * f(x_i))^2 + n*lambda*c'Kc subject to T'c = 0 (T = [monomials, covariates]
 * at the u_j, K the kernel among them), n = nobs. nnull = npoly + ncov. With
 * the replicate search (dreps_) the observations are sorted, the replicated
 * points collapsed to their groups with weights w_p = sqrt(group size) and
 * responses sum/w_p (dsuy_), the pure error ssrep carried into the
 * criterion, and the results mapped back to every observation in the
 * caller's order. The problem is set up by dsetup_ at the nu points and the
 * penalised block of F'KF decomposed by dsgdc1_ (its pivoted Cholesky
 * factor R and the singular value decomposition of R').
 * A block that is not numerically positive definite (its factor's rank
 * falls short at the tolerance 2^-52: observations at one point without the
 * replicate search, or, in one variable, points closer than about 1e-6 of
 * their spread or some thousands of points, as a thousand points drawn
 * uniformly on an interval often are) does not stop the fit: the singular
 * value decomposition of the first r rows of R gives its eigenvectors,
 * those whose eigenvalue d^2 is above 2^-52 of the largest are kept and the
 * others left out, with singular value 0 (the criterion then uses the kept
 * components and the others' share of the response is residual at every
 * lambda). Their eigenvalues are so small that the exact fit gives them
 * nothing at any lambda the search reaches, so the fit is the limit of the
 * exact one; it is reported by info -10 plus the search's own code (-10,
 * -11, -12), and iout(1) says how many directions were kept. It costs what
 * the fit without it costs.
 *   des    (in-out) lddes by dim, one design point per observation. With the
 *                 replicate search it is sorted and compacted in place:
 *                 rows 1..nu hold the distinct points u_j in sorted order.
 *   lddes  (in)  leading dimension of des, >= nobs (else 5).
 *   nobs   (in)  observations, > 0.
 *   dim    (in)  variables, > 0.
 *   m      (in)  order, > 0, with 2m > dim.
 *   s      (in-out) lds by ncov covariates; sorted and compacted like des
 *                 with the replicate search. Not referenced when ncov = 0.
 *   lds    (in)  leading dimension of s, >= nobs when ncov > 0 (else 5).
 *   ncov   (in)  covariate columns, >= 0.
 *   y      (in-out) nobs: the response; on return the fitted values, in the
 *                 caller's order (every member of a group gets the fit of
 *                 its point).
 *   ngrid  (in)  grid points of the search, 0 <= ngrid <= ldcrit.
 *   hatd   (in-out) nobs: the true values on entry when the thousands digit
 *                 of job is set; the hat diagonal on return, in the caller's
 *                 order, when the tens digit is set (a member of group p
 *                 gets the weighted problem's value at p divided by w_p^2).
 *                 With the replicate search the true values are sorted and
 *                 compacted like y, so that the diagnostics compare the fit
 *                 with them on the same scale: srchsum(7) is then the mean of
 *                 (fit - true)^2 over all nobs observations when the true
 *                 values agree within each group. With the diagnostics and
 *                 without the hat diagonal hatd is destroyed on return (its
 *                 rotated, compacted form). Untouched when neither digit is
 *                 set.
 *   lgrange (in-out) 2: search interval of t = log10(n*lambda), read when the
 *                 hundreds digit of job is set (equal ends fix lambda),
 *                 otherwise computed and written back.
 *   fitsum (out) 5: slots 1 to 4 as dgcv1_ (lambda, penalty value, RSS and
 *                 trace of I - A over the nobs observations); slot 5 the pure
 *                 error sum of squares ssrep (0 without the replicate search).
 *   iout   (out) 4: iout(1) = the number of singular values, nu - nnull,
 *                 or on info -10 to -12 the number of directions kept (on
 *                 info 103 the code of the singular value decomposition);
 *                 iout(2) = nnull + nu, the number of coefficients; iout(3) =
 *                 nnull; iout(4) = nu. Counts beyond the 32-bit range are
 *                 stored as INT32_MAX.
 *   coef   (out) nnull + nu: d (npoly, the column order of dmaket_), theta
 *                 (ncov), then c (nu, one per distinct point in the order of
 *                 the compacted des), for the unweighted problem. dpred_
 *                 with ncov1 = ncov and ncov2 = 0 evaluates the spline.
 *   sv     (out) nu - nnull: the singular values d of the penalised block,
 *                 largest first (its eigenvalues are their squares); on info
 *                 -10 to -12 those of the kept directions, then 0.
 *   crittab (out) ldcrit by 3: the criterion table of dgcv1_.
 *   ldcrit (in)  leading dimension of crittab.
 *   srchsum (out) 9: the search summary of dgcv1_.
 *   work   (work) lwork doubles, leading dimension nu throughout: the weights
 *                 (nu), T and its QR form (nu*nnull), K and then F'KF with
 *                 the eigenvectors G in its trailing block (nu*nu), the QR
 *                 auxiliary vector (nnull), then scratch.
 *   lwork  (in)  >= nu*(nnull + nu + 2) + nobs + e, with e = max(0, 2*nnull -
 *                 nu) when nu > nnull (the criterion driver's scratch of nobs
 *                 + nnull) and e = max(0, nnull - nobs) when nu <= nnull.
 *                 nu = nobs is always enough. With the replicate search also
 *                 lwork >= nobs before it runs. More than the minimum is used
 *                 by the decomposition of the penalised block as room for its
 *                 record of rotations (see dsgdc1_): about 128*nu doubles more
 *                 make large fits faster; the results are the same.
 *   iwork  (work) liwork integers: the sorting permutation (nobs), the
 *                 replicate flags (nobs), then the scratch of dmaket_ (dim)
 *                 and the pivot of dsgdc1_ (nu - nnull).
 *   liwork (in)  >= 2*nobs + max(nu - nnull, dim); with the replicate search
 *                 also >= 2*nobs before it runs.
 *   job    (in)  decimal digits: units != 0 search and collapse replicates;
 *                 tens != 0 the hat diagonal; hundreds != 0 the caller's
 *                 lgrange; thousands (and above) != 0 the diagnostics against
 *                 the true values in hatd (crittab column 3, srchsum(7..9)).
 *                 job/10 is the job of dgcv1_.
 *   info   (out) checked in this order:
 *      1    nobs <= 0, m <= 0, dim <= 0, ncov < 0, ngrid < 0, ngrid >
 *           ldcrit, or 2m <= dim: only info and iout(3) written.
 *      3, 4 with the replicate search, lwork < nobs or liwork < 2*nobs,
 *           before it runs: only info and iout(3) written.
 *      5, 6 with the replicate search, before it runs: 5 lddes < nobs, or
 *           lds < nobs with ncov > 0; 6 des(1..nobs, 1..dim), s(1..nobs,
 *           1..ncov), y or, with the diagnostics, hatd holds a value that
 *           is not finite. Only info and iout(3) written.
 *      2    two observations share a design point but differ in a covariate
 *           (replicate search): des and s are sorted (not compacted),
 *           work(1..nobs) and iwork(1..2*nobs) written.
 *      3, 4 lwork or liwork below the lengths above: iout(2), iout(4) written
 *           as well, and with the replicate search des and s sorted and
 *           compacted, work(1..nobs) and iwork(1..2*nobs) written.
 *      5, 6 without the replicate search, checked here (after the lengths,
 *           before the arrays are read): as above, with iout(2) and iout(4)
 *           written as for 3 and 4.
 *      11   the monomial guard of dmaket_.
 *      101, 102, 103  dsgdc1_: scratch too short (not reached once the
 *           lengths pass); the penalised block without any numerically
 *           positive direction (no positive pivot: for example every
 *           observation at one point); its decomposition failed.
 *      200 + c  dgcv1_ failed with code c: 201 when nu <= nnull (no more
 *           distinct points than null-space terms; nothing is read or
 *           written outside the layout on the way), 204 a caller's lgrange
 *           inverted, with an end that is not finite or with pow(10,
 *           lgrange(2)) infinite, 206 singular values of the penalised
 *           block that are not finite (a design whose kernel overflows),
 *           211 to 231 as dgcv_ describes (216, 217 and 223 for data near
 *           the limits of double, 231 a fit that is not finite).
 *      0, -1, -2  success, with the search's warning; lambda, the penalty,
 *           RSS, trace, coef, y and the hat diagonal asked for are then
 *           finite.
 *      -10, -11, -12  success, the fit left the numerically null directions
 *           of the penalised block out (above), with the search's warning
 *           0, -1 or -2 added to -10; the results are finite as for 0.
 *   On codes from 11 on the outputs are partly written: work and iwork,
 *   with the replicate search des and s sorted and compacted; from 101 on
 *   iout(1), and from 201 on fitsum(5) and, with the replicate search, y
 *   (and hatd when treated) sorted and compacted; 211 to 231 as dgcv1_
 *   leaves them. The sizes are compared in 64-bit arithmetic. gcvcom_ is
 *   left as the search leaves it. */
void dtpss_(double* des, const int32_t* lddes, const int32_t* nobs, const int32_t* dim,
            const int32_t* m, double* s, const int32_t* lds, const int32_t* ncov, double* y,
            const int32_t* ngrid, double* hatd, double* lgrange, double* fitsum, int32_t* iout,
            double* coef, double* sv, double* crittab, const int32_t* ldcrit, double* srchsum,
            double* work, const int32_t* lwork, int32_t* iwork, const int32_t* liwork,
            const int32_t* job, int32_t* info) TARN_NOEXCEPT;

/* Fits a partial thin plate smoothing spline of order m in dim variables
 * with two groups of parametric covariates, choosing the smoothing
 * parameter by generalized cross-validation (dsnsm_):
 *   f(x) = sum_k d_k phi_k(x) + sum_l theta_l s_l + sum_l gamma_l s'_l
 *          + sum_j c_j E(|x - u_j|),
 * phi the npoly monomials of dmaket_, s the ncov1 covariates of the first
 * group, s' the ncov2 of the second, E the kernel of dmakek_ and u_j the nu
 * distinct design points. nt = npoly + ncov1, nnull = nt + ncov2, npar =
 * ncov2 + nu, w = nu - nt. Every observation stays a row of the design: f
 * minimises sum_i (y_i - f(x_i))^2 + n*lambda*c'K_u c subject to T_u'c = 0
 * (T = [monomials, s], K_u the kernel among the u_j), n = nobs. Two
 * observations are replicates when their design points and first-group
 * covariates agree (dreps_); the second group is not compared. The
 * distinct points are the first appearances in the caller's order (a group
 * of near replicates, whose points differ slightly, is represented by the
 * member that sorts first, which need not appear first). With
 * T_u = Q_u R_u (QR) and Q2 the last w columns of Q_u, dctsx_ assembles X =
 * [T_obs, S', K_obs Q2] and Sigma = diag(0, Q2'K_u Q2), dsnsm_ solves that
 * problem with the truncation tolerance factor 1.0, and c = Q_u (0, z).
 * A penalty Q2'K_u Q2 that is not numerically positive definite (in one
 * variable, points closer than about 1e-6 of their spread that are not
 * near replicates, or some thousands of points, as a thousand points drawn
 * uniformly on an interval often are)
 * does not stop the fit, nor do its numerically null directions become
 * unpenalised columns: the kernel coordinates (of z) that the penalty's
 * pivoted Cholesky factorisation takes first are kept, as many as leave
 * every eigenvalue of their block above 2^-52 of its largest, the others
 * are left out of the problem (their z are 0), and dsnsm_ solves the
 * problem on the kept ones, whose penalty it finds positive definite. The
 * directions left out carry no penalty and change the fit only by
 * rounding, so the fit is the limit of the exact one; it is reported by
 * info -10 plus the search's own code (-10, -11, -12). The fallback costs
 * one or two singular value decompositions (values only) of the kept block
 * and a second factorisation of it: about a third more than a fit without
 * it (n = 1000 in one variable: 2.1 s against 1.65 s).
 *   des    (in-out) lddes by dim, one design point per observation; on
 *                 return rows 1..nu hold the distinct points u_j in order of
 *                 first appearance (also on info 6 and 1000 + c, c > 1). On
 *                 info 1 to 5 and 1001 it is as on entry.
 *   lddes  (in)  leading dimension of des, >= nobs (else 7).
 *   nobs   (in)  observations, > 0.
 *   dim    (in)  variables, > 0.
 *   m      (in)  order, > 0, with 2m > dim.
 *   s      (in)  lds by ncov1 + ncov2 covariates, first group then second;
 *                 sorted while the replicates are searched and put back, so
 *                 it is as on entry on return (writable).
 *   lds    (in)  leading dimension of s, >= nobs when ncov1 + ncov2 > 0
 *                 (else 7).
 *   ncov1, ncov2 (in) covariates of the first and second group, >= 0.
 *   y      (in-out) nobs: the response; on return the fitted values.
 *   ngrid  (in)  grid points, 0 <= ngrid <= ldcrit.
 *   hatd   (in-out) nobs: as dsnsm_ (true values in, hat diagonal out).
 *   lgrange (in-out) 2: as dsnsm_.
 *   fitsum (out) 5: as dsnsm_ leaves it (slot 5 from the truncation).
 *   iout   (out) 4: iout(1) = the number of singular values used (on info
 *                 -10 to -12 those of the problem on the kept coordinates,
 *                 at most their number); iout(2) = nnull + nu; iout(3) =
 *                 nnull (as the reduction left it); iout(4) = nu. Counts
 *                 beyond the 32-bit range are stored as INT32_MAX.
 *   coef   (out) nnull + nu: d (npoly), theta (ncov1), gamma (ncov2), then c
 *                 (nu, one per distinct point, in the order of des). dpred_
 *                 with the same ncov1 and ncov2 evaluates the spline.
 *   sv     (out) w: the singular values of dsnsm_ (on info -10 to -12 those
 *                 of the problem on the kept coordinates, then 0).
 *   crittab (out) ldcrit by 3; ldcrit (in); srchsum (out) 9: as dsnsm_.
 *   work   (work) lwork doubles: T_obs (nobs*nt), T_u and its QR form
 *                 (nu*nt), K_obs and then X (L*npar, L = max(npar, nobs)),
 *                 Sigma (npar*npar), the QR auxiliary vector (nt), then the
 *                 scratch of dctsx_ (nu), of dsnsm_ and of the
 *                 back-transformation (nu).
 *   lwork  (in)  >= U + max(V, nu), U = L*npar + npar*npar + nt*(nobs + nu)
 *                 + nt and V = npar + nobs + w*(npar + nobs - 2*nnull + 2),
 *                 the work dsnsm_ checks.
 *   iwork  (work) liwork integers: the sorting permutation (nobs), the
 *                 replicate flags (nobs), then the scratch of dmaket_ (dim)
 *                 and the integers of dsnsm_.
 *   liwork (in)  >= 2*nobs + max(npar + w, dim) (npar + w the integers
 *                 dsnsm_ checks); >= 2*nobs before the replicate search.
 *   job    (in)  passed to dsnsm_: job/1000 != 0 the truncated
 *                 decomposition, job mod 1000 the criterion digits
 *                 (hundreds diagnostics, tens the caller's lgrange, units
 *                 the hat diagonal).
 *   info   (out) checked in this order:
 *      1    nobs <= 0, m <= 0, dim <= 0, ncov1 < 0, ncov2 < 0, ngrid < 0,
 *           ngrid > ldcrit, or 2m <= dim: only info and iout(3) written.
 *      4    liwork < 2*nobs, before the replicate search: the same.
 *      7    lddes < nobs, or lds < nobs with covariates: the same.
 *      8    des(1..nobs, 1..dim), s(1..nobs, 1..ncov1 + ncov2), y or, with
 *           the diagnostics (hundreds digit of job mod 1000), hatd holds a
 *           value that is not finite: the same.
 *      2    two observations share a design point but differ in a covariate
 *           of the first group: iout(2), iout(4) and iwork(1..2*nobs)
 *           written; des and s as on entry.
 *      1001 nu <= nt: no penalised coefficient (the code dsnsm_ gives
 *           nnull >= npar), refused before the design is assembled; written
 *           as for 2.
 *      3, 4 lwork or liwork below the lengths above: written as for 2.
 *      5    the monomial guard of dmaket_.
 *      6    the penalty Q2'K_u Q2 is not numerically positive definite
 *           and its fallback failed, which is not expected: the singular
 *           value decomposition of its kept block did not converge (iout(1)
 *           = 0, nothing of the search written), or the problem on the kept
 *           coordinates still had a penalty of lower rank (dsnsm_ raised
 *           the null space, iout(3) > nnull: the search results are
 *           written, coef(nnull+1..) holds z, not transformed).
 *      1000 + c  dsnsm_ failed with code c (for example 1006 when the
 *           assembled design is not finite, a design whose
 *           kernel overflows; 1101 when nnull > nobs, 1205 a caller's
 *           lgrange inverted, with an end that is not
 *           finite or with pow(10, lgrange(2)) infinite, 1214, 1216, 1217,
 *           1223 for data near the limits of double, 1231 a fit that is not
 *           finite).
 *      0, -1, -2  success, with the search's warning; lambda, the penalty,
 *           RSS, trace, coef, y and the hat diagonal asked for are then
 *           finite.
 *      -10, -11, -12  success, the fit left the numerically null directions
 *           of the penalty out (above), with the search's warning 0, -1 or
 *           -2 added to -10; the results are finite as for 0.
 *   The sizes are compared in 64-bit arithmetic. gcvcom_ is left as the
 *   search leaves it. */
void dptpss_(double* des, const int32_t* lddes, const int32_t* nobs, const int32_t* dim,
             const int32_t* m, double* s, const int32_t* lds, const int32_t* ncov1,
             const int32_t* ncov2, double* y, const int32_t* ngrid, double* hatd, double* lgrange,
             double* fitsum, int32_t* iout, double* coef, double* sv, double* crittab,
             const int32_t* ldcrit, double* srchsum, double* work, const int32_t* lwork,
             int32_t* iwork, const int32_t* liwork, const int32_t* job,
             int32_t* info) TARN_NOEXCEPT;

/* Reduction of a semi-norm smoothing problem. The problem has nobs
 * observations y, a design X (nobs x npar) and a symmetric positive
 * semidefinite penalty Sigma (npar x npar, read from its upper triangle)
 * whose null space has dimension nnull; w = npar - nnull coefficients are
 * penalised, n' = nobs - nnull. For n*lambda > 0 the fit minimises
 * ||y - X*beta||^2 + n*lambda*beta'*Sigma*beta. The numerical rank r of
 * Sigma is taken from its pivoted Cholesky factor P'*Sigma*P = R'*R: the
 * largest j among the positive pivots with (R(j,j)/R(1,1))^2 > eps, eps =
 * 2^-52 (formed at run time by halving 0.5 fifty-two times and doubling).
 * R1 = the first r rows of R; R1' = Q_S*[U_S; 0] (QR without pivoting),
 * Q_S = [Q1 Q2], U_S upper triangular r x r. In the coefficients theta of
 * beta = P*Q_S*diag(U_S^-T, I)*theta the penalty is the sum of squares of
 * theta(1..w) and the design is X~ = [X*P*Q1*U_S^-T, X*P*Q2]. After a
 * failure (info > 0) the arrays hold whatever the steps completed left in
 * them, except where a routine says that nothing is written. */

/* Factors the penalty: pivoted Cholesky, numerical rank r, then the QR
 * factorisation of R1'.
 * sig    in-out (ldsig, npar): Sigma in its upper triangle; on return
 *        columns 1..r hold the compact QR form of R1' (U_S on and above the
 *        diagonal of rows 1..r, the reflections below; R1' was written over
 *        the first r columns, its column j = (0, ..., 0, R(j,j..npar))).
 *        Columns r+1..npar keep what the Cholesky step left.
 * ldsig  in: leading dimension of sig, >= npar (else 2).
 * npar   in: order of Sigma.
 * nnull  in-out: the declared null-space dimension; set to npar - r when
 *        that is larger (info = -3).
 * qrv    out (npar): scratch of the Cholesky step, then qrv(1..r) the
 *        auxiliary vector of the QR factorisation.
 * ipvt   out (npar): the Cholesky pivot, position j holds the row and
 *        column of Sigma moved to place j.
 * info   out: 0; 2 when ldsig < npar (npar > 0), checked first, nothing else
 *        written; 1 when r > npar - nnull (the Cholesky step is done, R1' is
 *        not formed, nnull unchanged); -3 when r < npar - nnull (a warning:
 *        nnull was raised and the factorisation is complete). A numerically
 *        zero Sigma (r = 0, also a zero or infinite first pivot) gives
 *        nnull = npar and info = -3 whenever npar - nnull > 0. */
void dsgdc_(double* sig, const int32_t* ldsig, const int32_t* npar, int32_t* nnull, double* qrv,
            int32_t* ipvt, int32_t* info) TARN_NOEXCEPT;

/* Eigen-decomposition of a positive definite penalty: Sigma = G*diag(sv^2)*G'
 * with G orthonormal (G = P*U from L = R' = U*D*V', sv = diag(D)). The sign
 * of each column of G is what the decomposition produces.
 * sig    in-out (ldsig, npar): Sigma in its upper triangle; on return G, one
 *        eigenvector per column, in the order of sv.
 * ldsig  in: leading dimension of sig, >= npar (else 4).
 * npar   in-out: order of Sigma; overwritten with the error code of the
 *        singular value decomposition when that fails (info = 3).
 * sv     out (npar): the singular values of R', largest first; the
 *        eigenvalues of Sigma are their squares.
 * ipvt   out (npar): the Cholesky pivot.
 * work   work (lwork).
 * lwork  in: length of work, >= 2*npar. Beyond 2*npar the work holds the
 *        record of the decomposition's rotations when it is longer than the
 *        record the routine keeps on its stack (14336 rotations, two doubles
 *        each): each pass over the vectors then takes more QR steps (with
 *        128*npar doubles more, some 64). The results are the same bits
 *        whatever lwork.
 * info   out: 0; 1 when lwork < 2*npar (nothing else is written); 4 when
 *        ldsig < npar (checked next, for npar > 0; nothing else is
 *        written); 2 when r < npar, Sigma not numerically positive definite
 *        (sv is 0, ipvt and sig hold the Cholesky step); 3 when the singular
 *        value decomposition failed. npar <= 0 (with lwork >= 2*npar) gives
 *        info = 0 and writes nothing else. */
void dsgdc1_(double* sig, const int32_t* ldsig, int32_t* npar, double* sv, int32_t* ipvt,
             double* work, const int32_t* lwork, int32_t* info) TARN_NOEXCEPT;

/* Changes the coefficients so that the penalty becomes a sum of squares:
 * X := X~ = [X*P*Q1*U_S^-T, X*P*Q2], with the factors dsgdc_ left.
 * x      in-out (ldx, npar): X in rows 1..nobs; X~ on return.
 * ldx    in: leading dimension of x, >= nobs (else 2).
 * nobs   in: number of rows transformed.
 * npar   in: number of columns.
 * nrank  in: w, the number of penalised coefficients (the rank r from
 *        dsgdc_), 0 <= nrank <= npar; nrank = 0 gives X~ = X*P.
 * sig    in (ldsig, npar): the QR form of R1' from dsgdc_; its diagonal is
 *        replaced during the call and restored before it returns.
 * ldsig  in: leading dimension of sig, >= npar when nrank > 0 (else 2).
 * qrv    in (nrank): its auxiliary vector.
 * ipvt   in (npar): the Cholesky pivot; written while the columns are
 *        permuted and restored on return.
 * work   work (npar): one row.
 * info   out: 0; 2 when ldx < nobs (with nobs, npar > 0) or ldsig < npar
 *        (with nrank > 0), checked first, nothing else written; 1 when U_S
 *        has a zero diagonal element: the columns of x are then permuted by
 *        P and no row is transformed. */
void dcrtz_(double* x, const int32_t* ldx, const int32_t* nobs, const int32_t* npar,
            const int32_t* nrank, double* sig, const int32_t* ldsig, const double* qrv,
            int32_t* ipvt, double* work, int32_t* info) TARN_NOEXCEPT;

/* Truncated singular value decomposition of a tall A (nrow x ncol, nrow >=
 * ncol): A*P = Q*R by QR with column pivoting; with the tail sums S_j = the
 * sum of the squares of R(i, i..ncol) over i = j..ncol, the kept rank k is
 * the smallest j with S_j < tol*||A||_F^2 (ncol when there is none; row k
 * itself is kept). R1 = rows 1..k of R, R1' = V1*D*W', and A ~ U*D*(P*V1)'
 * with U = Q1*W, Q1 the first k columns of Q. tol = 0 keeps every row and
 * gives a full decomposition.
 * a      in-out (lda, ncol): A; destroyed (the QR form, and R1' in its first
 *        k columns when no left vectors are asked for).
 * lda    in: leading dimension of a, >= nrow.
 * nrow, ncol  in: dimensions of A.
 * tol    in: relative truncation tolerance.
 * rank   out: k.
 * sv     out (ncol): the singular values, largest first; sv(k+1..ncol) = 0.
 * u      out (ldu, *): left singular vectors, tens digit of job 2 or more:
 *        the k columns of U; 1: U and then, in columns k+1..nrow, the
 *        trailing columns of Q (nrow columns in all); 0: not referenced.
 *        With the tens digit 2 or more u may be the array a itself.
 * ldu    in: leading dimension of u, >= nrow.
 * v      out (ldv, k): the right singular vectors P*V1, one per column, in
 *        the order of the columns of A, when the units digit of job is not
 *        0; otherwise not referenced.
 * ldv    in: leading dimension of v, >= ncol.
 * ssqtr  out: S_k, the sum of squares dropped with rows k..ncol counted;
 *        0 when no row qualifies.
 * work   work (lwork): 2*ncol without left vectors, ncol + nrow + ncol*k
 *        with them. work(1..ncol) the QR auxiliary vector, then the
 *        superdiagonal and one row of U; work(ncol+1..ncol+nrow) scratch of
 *        length nrow; with left vectors work(ncol+nrow+1..) holds R1'
 *        (ncol x k, leading dimension ncol) and then W.
 * lwork  in: length of work; not read.
 * ipvt   work (ncol): the QR column pivot.
 * lipvt  in: length of ipvt; not read.
 * job    in: its last two decimal digits, read as for dsvdc_: tens digit
 *        (job mod 100)/10 for U, units digit job mod 10 for V, as above (a
 *        negative tens digit counts as 2 or more, as in dsvdc_).
 * The leading dimensions lda, ldu and ldv are not checked, as for dsvdc_.
 * info   out: 0, or the code of the failed decomposition of R1' (as dsvdc_
 *        reports it; the outputs are then partly written). nrow < ncol is
 *        refused with info = ncol (no singular value computed) and nothing
 *        else is written; ncol <= 0 gives rank = 0, ssqtr = 0, info = 0 and
 *        nothing else is written. */
void dtsvdc_(double* a, const int32_t* lda, const int32_t* nrow, const int32_t* ncol,
             const double* tol, int32_t* rank, double* sv, double* u, const int32_t* ldu,
             double* v, const int32_t* ldv, double* ssqtr, double* work, const int32_t* lwork,
             int32_t* ipvt, const int32_t* lipvt, const int32_t* job, int32_t* info) TARN_NOEXCEPT;

/* Splits off the unpenalised columns by QR and decomposes the rest. With
 * w = nrank, nnull = npar - w, n' = nobs - nnull: X~2 = x(., w+1..npar) =
 * Q_N*[R_N; 0] (QR without pivoting), x(., 1..w) := Q_N'*X~1, and B = rows
 * nnull+1..nobs of it (n' x w) = U_B*D*V' by the full decomposition, or by
 * dtsvdc_ with tolerance trtol*2^-52 when trunc != 0. When n' < w, B' is
 * formed at the same corner x(nnull+1, 1) (rows up to npar) and decomposed,
 * and the two sets of vectors are swapped afterwards. The result is the
 * canonical form described at ddcom_ (x, qrv = dec(w+1..npar), sv = dec(npar+1..),
 * v = dec(npar+w+1..), nsv, ssqtr).
 * x      in-out (ldx, npar): X~ on entry; the canonical form on return.
 * ldx    in: leading dimension, >= nobs; >= npar when n' < w.
 * nobs, npar  in: rows and columns.
 * nrank  in: w; the last npar - w columns are the unpenalised ones.
 * trtol  in: truncation tolerance factor, >= 0.
 * qrv    out (npar - w): auxiliary vector of the QR factorisation of X~2.
 * sv     out (w): the singular values of B, largest first; entries beyond
 *        min(n', w) are set to 0, and with truncation those beyond nsv are 0.
 * nsv    out: min(n', w) without truncation, the kept rank with it; the
 *        code of the failed decomposition on info 4 to 7.
 * v      out (ldv, w): right singular vectors V, one per column (1..nsv).
 * ldv    in: leading dimension of v, >= w.
 * ssqtr  out: 0 without truncation, the tail sum of dtsvdc_ with it.
 * work   work (lwork).
 * lwork  in: >= w + nobs + w*min(max(n', 0), w).
 * iwork  work (w): pivot scratch of the truncated decomposition.
 * liwork in: length of iwork; not read.
 * trunc  in: 0 full decomposition, otherwise truncated.
 * info   out, checked in this order before anything is written: 1 lwork too
 *        short; 2 trtol < 0; 3 n' < w and npar > ldx; 8 nrank < 0, nrank >
 *        npar or n' < 0 (fewer observations than unpenalised columns); 9
 *        ldx < nobs (with nobs, npar > 0), or ldv < w when there is a
 *        singular triplet to store (min(n', w) > 0). Then
 *        4 / 5 when n' < w and the truncated / full decomposition failed,
 *        6 / 7 when n' >= w and the truncated / full decomposition failed.
 *        When min(n', w) = 0 there is nothing to decompose: nsv = 0,
 *        ssqtr = 0, sv and v are not written beyond the zeros above. */
void dzdc_(double* x, const int32_t* ldx, const int32_t* nobs, const int32_t* npar,
           const int32_t* nrank, const double* trtol, double* qrv, double* sv, int32_t* nsv,
           double* v, const int32_t* ldv, double* ssqtr, double* work, const int32_t* lwork,
           int32_t* iwork, const int32_t* liwork, const int32_t* trunc,
           int32_t* info) TARN_NOEXCEPT;

/* Reduces a semi-norm problem to canonical form: dsgdc_, dcrtz_, dzdc_.
 * On success, with w = npar - nnull for the nnull returned and n' = nobs -
 * nnull, the canonical form is:
 *   x(1..nobs, w+1..npar)     the compact QR form of X~2 = Q_N*[R_N; 0]:
 *                             R_N on and above the diagonal of rows 1..nnull;
 *   dec(w+1..npar)            its auxiliary vector;
 *   x(1..nnull, 1..w)         A, the first nnull rows of Q_N'*X~1;
 *   x(nnull+1..nobs, 1..nsv)  U_B, the left singular vectors of B, the other
 *                             n' rows of Q_N'*X~1 (B = U_B*D*V'); when n' < w
 *                             rows nobs+1..npar of these columns hold scratch;
 *   dec(npar+1..npar+w), sv(1..w)  the singular values of B, largest first;
 *                             entries beyond nsv are 0;
 *   dec(npar+w+1..npar+w+w*w) V, w x w with leading dimension w, the right
 *                             singular vectors (columns 1..nsv meaningful);
 *   sig(1..npar, 1..w)        the compact QR form of R1' = Q_S*[U_S; 0]:
 *                             U_S on and above the diagonal of rows 1..w;
 *   dec(1..w)                 its auxiliary vector;
 *   ipvt(1..npar)             the Cholesky pivot P;
 *   nsv                       min(n', w), or the kept rank with truncation;
 *   ssqtr                     0, or the tail sum of the truncation.
 * For n*lambda, with z = Q_N'*y, zr = U_B'*z(nnull+1..nobs) and gamma(j) =
 * sv(j)*zr(j)/(sv(j)^2 + n*lambda), the fit is beta = P*Q_S*[U_S^-T*theta1;
 * theta2] with theta1 = V*gamma and R_N*theta2 = z(1..nnull) - A*theta1.
 * x      in-out (ldx, npar): X; the canonical form on return.
 * ldx    in: leading dimension of x, >= nobs and >= npar.
 * sig    in-out (ldsig, npar): Sigma (upper triangle); its factorisation.
 * ldsig  in: leading dimension of sig, >= npar (else 5).
 * nobs   in: number of observations, > 0.
 * npar   in: number of coefficients, > 0.
 * nnull  in-out: null-space dimension, 0 <= nnull < npar and nnull <= nobs;
 *        raised to npar - r when Sigma has lower numerical rank r (info -3).
 * trtol  in: truncation tolerance factor, >= 0 (checked also without
 *        truncation); the truncated decomposition uses trtol*2^-52.
 * nsv    out: the number of singular triplets kept; on info 34 to 37 the
 *        code of the failed decomposition.
 * sv     out (w): the singular values (copied from dec, also after a failure
 *        of the decomposition step).
 * ipvt   out (npar): the Cholesky pivot.
 * dec    out (ldec): the decomposition store above.
 * ldec   in: >= 2*npar - nnull + w*w (declared nnull).
 * ssqtr  out: the tail sum of squares of the truncation, 0 without.
 * work   work (lwork).
 * lwork  in: >= nobs + w*(nobs - nnull + 1) (declared nnull).
 * iwork  work (liwork).
 * liwork in: >= w.
 * trunc  in: 0 full singular value decomposition, otherwise truncated.
 * info   out: checked in this order, each writing nothing but info:
 *        1 nobs <= 0, npar <= 0, nnull < 0, w <= 0, nnull > nobs, ldx < nobs,
 *          ldx < npar or trtol < 0;
 *        2 ldec too short; 3 lwork too short; 4 liwork < w; 5 ldsig < npar.
 *        Then 11 Sigma has numerical rank above npar - nnull; 21 U_S singular;
 *        31 to 38 the codes 1 to 8 of dzdc_ (38: the raised nnull exceeds
 *        nobs); -3 success with nnull raised. A numerically zero Sigma
 *        (r = 0) is not refused: nnull = npar, w = 0, the canonical form is
 *        the QR form of X*P with nsv = 0 and ssqtr = 0, info = -3 (or 38
 *        when npar > nobs). */
void ddcom_(double* x, const int32_t* ldx, double* sig, const int32_t* ldsig, const int32_t* nobs,
            const int32_t* npar, int32_t* nnull, const double* trtol, int32_t* nsv, double* sv,
            int32_t* ipvt, double* dec, const int32_t* ldec, double* ssqtr, double* work,
            const int32_t* lwork, int32_t* iwork, const int32_t* liwork, const int32_t* trunc,
            int32_t* info) TARN_NOEXCEPT;

/* Semi-norm smoothing drivers: the fit of a semi-norm problem in one call.
 * The problem (design X, penalty Sigma, w = npar - nnull, as for ddcom_) is
 * reduced to canonical form by ddcom_, and the smoothing parameter is chosen
 * by a criterion driver (see Smoothing-parameter selection): dsnsm_ by
 * dgcv_ (generalized cross-validation), dsnsm1_ by dgcvnew_ (the criterion
 * imeth). The fit minimises ||y - X*beta||^2 + nobs*lambda*beta'*Sigma*beta
 * for the lambda chosen. All sizes are formed in 64-bit arithmetic.
 *   x       in-out (ldx, npar): X; on return the canonical form of ddcom_
 *           (the decomposed design of the criterion drivers).
 *   ldx     in: leading dimension of x, >= nobs and >= npar (else 101).
 *   y       in-out (nobs): the response; on return the fitted values.
 *   sig     in-out (ldsig, npar): Sigma in its upper triangle; on return its
 *           factorisation (ddcom_).
 *   ldsig   in: leading dimension of sig, >= npar (else 105).
 *   nobs    in: number of observations, > 0.
 *   npar    in: number of coefficients, > 0.
 *   nnull   in-out: null-space dimension, 0 <= nnull < npar and nnull <=
 *           nobs (else 101); raised by the reduction when Sigma has lower
 *           rank than npar - nnull (info -3).
 *   hatd    in-out (nobs): the true function values on entry when the
 *           hundreds digit of job is set; the hat diagonal on return when
 *           the units digit is set; otherwise not touched.
 *   trtol   in: truncation tolerance factor, >= 0; the truncated
 *           decomposition uses trtol*2^-52 (checked also without it).
 *   lgrange in-out (2): search interval of t = log10(nobs*lambda); given by
 *           the caller when the tens digit of job is set, otherwise computed
 *           and written back.
 *   ngrid   in: grid points of the search, 0 <= ngrid <= ldcrit.
 *   fitsum  out (5): lambda, the penalty value, the residual sum of squares,
 *           the trace of I - A, and fitsum(5) = 1 / (s/nobs/lambda + 1)
 *           formed in that order, s the tail sum of squares the truncation
 *           dropped; s = 0 (always without truncation) gives fitsum(5) = 1,
 *           also when lambda has underflowed to 0 (a caller's interval below
 *           about -323), where the formula would give 0/0. After a
 *           failure (info > 100) fitsum(5) holds what the reduction left in
 *           it (s once the decomposition has succeeded) and slots 1 to 4
 *           what the criterion driver left.
 *   iout    out (3): iout(1) = nsv, the number of singular values kept;
 *           iout(2) = npar; iout(3) = nnull after the reduction. iout(1)
 *           and iout(3) are written once the reduction has run, whatever
 *           its outcome; iout(1) is then 0 when the reduction stopped
 *           before decomposing (101 to 133, 138) and the failed
 *           decomposition's code on 134 to 137.
 *   coef    out (npar): the coefficients beta, in the caller's order.
 *   sv      out (npar - nnull): the singular values of the penalised block,
 *           largest first (ddcom_).
 *   crittab out (ldcrit, 3): the criterion table of the search.
 *   ldcrit  in: leading dimension of crittab.
 *   srchsum out (9): the search summary.
 *   iwork   out (liwork): iwork(1..npar) the penalty pivot ipvt, then the
 *           reduction's scratch.
 *   liwork  in: length of iwork, >= npar + w = 2*npar - nnull.
 *   work    out (lwork): work(1..ldec), ldec = 2*npar - nnull + w*w, the
 *           canonical store dec of ddcom_; the rest is scratch.
 *   lwork   in: length of work, >= ldec + nobs + w*(nobs - nnull + 1).
 *   job     in: job/1000 (integer division) 0 the full singular value
 *           decomposition, otherwise the truncated one; job - 1000*(job/1000)
 *           the job of the criterion driver (hundreds digit diagnostics
 *           against the true values in hatd, tens digit the caller's
 *           lgrange, units digit the hat diagonal).
 *   info    out, checked in this order, codes 1 to 6 writing nothing but
 *           info and iout(2):
 *      1    nobs <= 0, npar <= 0, nnull < 0 or nnull >= npar
 *      2    lwork too short
 *      3    liwork too short
 *      4    ngrid < 0, ngrid > ldcrit or trtol < 0
 *      5    y(1..nobs), or with the diagnostics hatd(1..nobs), holds a value
 *           that is not finite
 *      6    X (rows 1..nobs) holds a value that is not finite (checked
 *           once ldx >= nobs and ldsig >= npar; otherwise the reduction
 *           refuses the call with 101 or 105). Sigma is not scanned: the
 *           pivoted Cholesky step passes over a pivot that is not a number,
 *           so such a penalty can still give a finite fit (or 231 when the
 *           fit is not finite)
 *   then
 *      100 + c  ddcom_ failed with code c: 101 (ldx < nobs, ldx < npar or
 *               nnull > nobs), 105 (ldsig < npar), 111 (Sigma has rank
 *               above npar - nnull), 121, 131 to 138 (134 to 137 from a
 *               design at the limits of double, whose products overflow);
 *               the arrays hold what the reduction left
 *      200 + c  the criterion driver failed with code c: 201 when the
 *               reduction raised nnull to npar (Sigma numerically zero,
 *               nothing penalised), 205 a caller's interval inverted, with
 *               an end that is not finite or with pow(10, lgrange(2))
 *               infinite, 208 singular values from the reduction that are
 *               not finite, 211, 212, 214 (sv(1)^2 underflows with a
 *               computed interval: a design below about 1e-154 in scale),
 *               216 (the response's sums of squares overflow), 217 (the
 *               search ended where n*lambda, RSS or trace overflows), 221,
 *               222, 223 (sv(1)^2 overflows: a design above about 1e154 in
 *               scale), 231 (the fit is not finite, for example a penalty
 *               value beyond the range of double) (dsnsm1_ also 206: imeth
 *               outside 0..2); the arrays hold what the criterion driver
 *               left
 *      -3   success, nnull was raised; a warning of the criterion driver is
 *           then not reported
 *      -1, -2  success with the criterion driver's warning (t at an end of
 *           the interval)
 *           On success (info <= 0) lambda, the penalty value, RSS, trace,
 *           fitsum(5), the coefficients, the fitted values and the hat
 *           diagonal asked for are finite.
 *   imeth   in: dsnsm1_ only: 0 generalized maximum likelihood, 1
 *           generalized cross-validation (dsnsm_'s results), 2 unbiased risk.
 * gcvcom_ is left as the search leaves it; not safe to run concurrently with
 * another user of gcvcom_. */
void dsnsm_(double* x, const int32_t* ldx, double* y, double* sig, const int32_t* ldsig,
            const int32_t* nobs, const int32_t* npar, int32_t* nnull, double* hatd,
            const double* trtol, double* lgrange, const int32_t* ngrid, double* fitsum,
            int32_t* iout, double* coef, double* sv, double* crittab, const int32_t* ldcrit,
            double* srchsum, int32_t* iwork, const int32_t* liwork, double* work,
            const int32_t* lwork, const int32_t* job, int32_t* info) TARN_NOEXCEPT;
void dsnsm1_(double* x, const int32_t* ldx, double* y, double* sig, const int32_t* ldsig,
             const int32_t* nobs, const int32_t* npar, int32_t* nnull, double* hatd,
             const double* trtol, double* lgrange, const int32_t* ngrid, double* fitsum,
             int32_t* iout, double* coef, double* sv, double* crittab, const int32_t* ldcrit,
             double* srchsum, int32_t* iwork, const int32_t* liwork, double* work,
             const int32_t* lwork, const int32_t* job, int32_t* info,
             const int32_t* imeth) TARN_NOEXCEPT;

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
 *     fall up to one step outside [tlo, thi]; where the bracket's width
 *     would overflow (ends near the limits of double, such as tlo =
 *     -1e308), it is clipped to [tlo, thi] instead.
 *   ngrid = 1: row 1 holds the midpoint (tlo + thi)*0.5 and its value; the
 *     bracket is [tlo, thi].
 *   ngrid <= 0: crittab is not touched; the bracket is [tlo, thi].
 * Then exactly 50 golden-section steps with c1 = 0.3819660112501051 and
 * c2 = 0.6180339887498949, keeping the left part when f1 <= f2 or either is
 * NaN; the result is the midpoint of the final bracket, (a + b)*0.5, or
 * a*0.5 + b*0.5 where a + b overflows; the final bracket's width is c2^50
 * of the first. */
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
 *   info      (out), checked in the order 5, 1, 2, 4 or 3, 6:
 *      0  success
 *      1  sv(1) = 0
 *      2  sv(nsv) is not positive (or nsv < 0)
 *      3  keeprange != 0 and lgrange(1) > lgrange(2), an end not finite,
 *         or pow(10, lgrange(2)) infinite (an upper end above about
 *         308.25; a lower end whose 10^t underflows to 0 is accepted)
 *      4  keeprange = 0 and nsv < 1: no smallest singular value to derive
 *         lgrange(1) from
 *      5  dvlop1_ only: imeth outside 0..2 (tested first, after the block
 *         is loaded)
 *      6  zr(1..nsv), sv(1..nsv), ssfix or ssnull not finite (a sum of
 *         squares overflows for responses beyond about 1e154)
 *      7  the search ended at a t whose nlam = 10^t, RSS or trace is not
 *         finite (for example singular values near the top of the range,
 *         where the criterion keeps falling beyond n*lambda = 10^308.25):
 *         every output is written as on success; no fit exists there
 *     -1  the chosen t is at or below lgrange(1), or lgrange is one point
 *     -2  the chosen t is at or above lgrange(2)
 * gcvcom_.nobs, nnull and rssfix are stored before anything is checked; on
 * codes 1 to 6 nothing else is written (lgrange, crittab, nlam, srchsum,
 * rsstr and gcvcom_.rsscur, trcur keep their contents). On 0, -1 and -2
 * every output is complete, and t, nlam, RSS and trace are finite. */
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

/* Fit diagnostics in the rotated coordinates of a reduced problem. Shared
 * arguments:
 *   tq, ldtq  (in, ldtq x nnull) compact QR form of the nr x nnull
 *             null-space matrix (as dqrdc_ leaves it); its orthogonal factor
 *             Q = (Q1, Q2) splits the nr rows into the nnull null-space
 *             directions and the others. The diagonal is replaced while Q is
 *             applied and restored, so the array must be writable. nnull = 0
 *             means Q = I.
 *   tqraux    (in, nnull) its auxiliary vector
 *   nr        (in) rows of the rotated problem; nnull (in) <= nr
 *   sv        (in, nsv) singular values; nsv (in) number of components
 *   u, ldu    (in, ldu x nsv) left singular vectors, rows 1..nr - nnull used
 *   nlam      (in) n*lambda
 * Products with u go through dgemv_ (alpha 1, beta 0); a product over an
 * empty inner dimension (nsv <= 0, or no rows) gives zeros. Every sum runs
 * from zero in increasing index order and is then combined once with what
 * stands beside it. Nothing is refused and nothing is reported. */

/* Rotates the response: y := Q'y; ssnull = sum y(i)^2 over i = nnull+1 ..
 * nnull+nu; zr = u'y(nnull+1..nnull+nu) (u taken nu x nsv) is written over
 * y(nnull+1..nnull+nsv); ssfix = ssnull - sum zr(j)^2, the squared norm of the
 * response outside the null space and the span of u (formed by subtraction:
 * it may come out slightly negative).
 *   nu    (in) rows of u used (the drivers pass nr - nnull)
 *   y     (in-out, nr) response in; out: y(1..nnull) the null-space
 *         components of Q'y, then zr, then the rest of Q'y
 *   ssnull, ssfix  (out) the two sums of squares above
 *   work  (work, nsv) */
void drsap_(double* tq, const int32_t* ldtq, const int32_t* nr, const int32_t* nnull,
            const double* tqraux, const double* u, const int32_t* ldu, const int32_t* nu,
            const int32_t* nsv, double* y, double* ssnull, double* ssfix,
            double* work) TARN_NOEXCEPT;

/* Mean square error against known true values, each divided by n. With
 * f = Q'ftrue and g = u'f(nnull+1..nr),
 *   L = sum_{i<=nnull} (y(i) - f(i))^2 + sum_{i>nnull} f(i)^2 - sum g(j)^2
 * (the error no lambda removes) and at rho = n*lambda
 *   E(rho) = sum_j (g(j) - ((sv(j)*sv(j)) / (rho + sv(j)*sv(j))) * zr(j))^2:
 *   crittab(i,3) = (L + E(pow(10, crittab(i,1)))) / n, i = 1..ngrid;
 *   srchsum(7) = (L + E(pow(10, srchsum(1)))) / n  (the chosen lambda);
 *   srchsum(8) = (L + sum (g(j) - zr(j))^2) / n    (lambda -> 0);
 *   srchsum(9) = (L + sum g(j)^2) / n              (lambda -> infinity).
 *   n        (in) the divisor (number of observations)
 *   y        (in, nr) rotated response from drsap_ (elements 1..nnull read)
 *   zr       (in, nsv) reduced response, not yet shrunk
 *   ngrid    (in) rows of crittab to fill (none when ngrid <= 0)
 *   ftrue    (in-out, nr) true values in; out: Q'ftrue
 *   crittab  (in-out, ldcrit x 3) column 1 read, column 3 written, rows
 *            1..ngrid; column 2 untouched; ldcrit (in) >= ngrid
 *   srchsum  (in-out, 9) slot 1 read, slots 7 to 9 written, others untouched
 *   work     (work, nsv)
 * With nsv <= 0 every value is L/n. */
void dpmse_(double* tq, const int32_t* ldtq, const int32_t* nr, const int32_t* n,
            const int32_t* nnull, const double* tqraux, const double* sv, const int32_t* nsv,
            const double* u, const int32_t* ldu, const double* y, const double* zr,
            const int32_t* ngrid, double* ftrue, double* crittab, const int32_t* ldcrit,
            double* srchsum, double* work) TARN_NOEXCEPT;

/* Fitted values: yhat = Q (y(1..nnull), u*w) with w(j) = zr(j)*sv(j), where
 * zr holds the shrunken components gamma(j) = sv(j)*zr(j)/(sv(j)^2 + n*lambda)
 * left by dcfcr_ or dcfcr1_ (so w is sv^2/(sv^2 + n*lambda) times the
 * unshrunk component). With nsv <= 0 the fit is the projection of the
 * response on the null space: yhat(nnull+1..nr) is cleared before Q is
 * applied.
 *   nlam  (in) not read (the shrinking is already in zr); may be null
 *   y     (in, nr) rotated response (elements 1..nnull read)
 *   zr    (in, nsv) shrunken components
 *   yhat  (out, nr) fitted values; may be the same array as y, with zr
 *         inside it (zr is read before yhat(nnull+1..) is written)
 *   work  (work, nr + nsv) elements nr+1..nr+nsv used */
void dpdcr_(double* tq, const int32_t* ldtq, const int32_t* nr, const int32_t* nnull,
            const double* tqraux, const double* sv, const int32_t* nsv, const double* u,
            const int32_t* ldu, const double* nlam, const double* y, const double* zr,
            double* yhat, double* work) TARN_NOEXCEPT;

/* Diagonal of the hat matrix Q1 Q1' + Q2 u diag(sv^2/(sv^2 + n*lambda)) u' Q2':
 * for each i, q = Q'e(i) is formed in work(1..nr) and
 *   hatd(i) = sum_{j<=nnull} q(j)^2 + sum_j (sv(j)*p(j) / sqrt(sv(j)^2 + nlam))^2,
 * p = u'q(nnull+1..nr). Costs nr applications of Q' and nr products with u'.
 *   hatd  (out, nr); nothing is written when nr <= 0
 *   work  (work, nr + nsv) */
void ddiag_(double* tq, const int32_t* ldtq, const int32_t* nr, const int32_t* nnull,
            const double* tqraux, const double* sv, const int32_t* nsv, const double* u,
            const int32_t* ldu, const double* nlam, double* hatd, double* work) TARN_NOEXCEPT;

/* Coefficient recovery once n*lambda is fixed. Both first shrink zr in place
 * to gamma(j) = zr(j)*sv(j) / (sv(j)*sv(j) + nlam), as dpdcr_ expects it, and
 * both refuse the null-space triangle R (the leading nnull x nnull upper
 * triangle of tq) when the reciprocal condition estimate of dtrco_ is not
 * greater than 200*eps, eps = 2^-53 (about 2.22e-14; a NaN estimate is
 * refused too), or when the solve with R meets a zero diagonal element.
 *
 * dcfcr_: the semi-norm problem (the canonical form of ddcom_). With
 * theta1 = V gamma, theta2 = R^-1 (y(1..nnull) - xr theta1) and the penalty
 * factor S (leading nfree x nfree triangle of sig), Q_S (its orthogonal
 * factor) and pivot P:
 *   coef = P Q_S (S'^-1 theta1, theta2),  pval = sum theta1(j)^2.
 *   tq, ldtq  (in, ldtq x nnull) QR form of the null-space matrix (R used;
 *             not written)
 *   nnull     (in) >= 0; with nnull = 0 there is no R and no estimate
 *   sig, ldsig (in, ldsig x nfree) QR form of the decomposed penalty, npar
 *             rows; the diagonal is replaced while Q_S is applied and
 *             restored (writable)
 *   npar      (in) coefficients; nfree (in) npar - nnull
 *   sqraux    (in, nfree) auxiliary vector of sig
 *   ipvt      (in, npar) pivot of the penalty decomposition; written while
 *             it is applied and restored (writable)
 *   xr, ldxr  (in, ldxr x nfree) rows 1..nnull used
 *   sv, nsv   (in) singular values and their number
 *   v, ldv    (in, ldv x nsv) right singular vectors, rows 1..nfree used
 *   nlam      (in) n*lambda
 *   y         (in, nnull) rotated null-space response
 *   zr        (in-out, nsv) reduced response in, gamma out
 *   coef      (out, npar) coefficients in the caller's parameter order
 *   pval      (out) penalty value
 *   work      (work, nnull) for the condition estimate
 *   info      (out) 0; 1 R ill-conditioned; 2 S has a zero diagonal element.
 *             On 1 and 2 zr is shrunk, pval set and coef holds
 *             intermediate values. */
void dcfcr_(double* tq, const int32_t* ldtq, const int32_t* nnull, double* sig,
            const int32_t* ldsig, const int32_t* npar, const int32_t* nfree,
            const double* sqraux, int32_t* ipvt, const double* xr, const int32_t* ldxr,
            const double* sv, const int32_t* nsv, const double* v, const int32_t* ldv,
            const double* nlam, const double* y, double* zr, double* coef, double* pval,
            double* work, int32_t* info) TARN_NOEXCEPT;

/* dcfcr1_: the thin plate problem at nuniq distinct points. pval = sum
 * gamma(j)^2; xi = u (gamma ./ sv) (u taken (nuniq - nnull) x nsv);
 *   coef(nnull+1..nnull+nuniq) = Q (0, xi)   (one per distinct point),
 *   coef(1..nnull) = R^-1 (y(1..nnull) - xr xi).
 *   tq, ldtq  (in, ldtq x nnull) QR form of the nuniq x nnull null-space
 *             matrix; diagonal replaced and restored while Q is applied
 *   nnull     (in) >= 1; nnull < 1 has no triangle and gives info = 1
 *   tqraux    (in, nnull)
 *   u, ldu    (in, ldu x nsv) rows 1..nuniq - nnull used
 *   xr, ldxr  (in, ldxr x (nuniq - nnull)) rows 1..nnull used
 *   nuniq     (in) distinct points; sv, nsv, nlam, y, zr, pval as dcfcr_
 *   coef      (out, nnull + nuniq)
 *   work      (work, max(nuniq - nnull, nnull))
 *   info      (out) 0; 1 R ill-conditioned (zr shrunk, pval set, coef
 *             intermediate). */
void dcfcr1_(double* tq, const int32_t* ldtq, const int32_t* nnull, const double* tqraux,
             const double* u, const int32_t* ldu, const double* xr, const int32_t* ldxr,
             const int32_t* nuniq, const double* sv, const int32_t* nsv, const double* nlam,
             const double* y, double* zr, double* coef, double* pval, double* work,
             int32_t* info) TARN_NOEXCEPT;

/* Criterion drivers: choose the smoothing parameter of a decomposed problem
 * and return the fit. In this order: validation (nothing written on a
 * refusal), nsv = the largest j <= J with sv(j)*sv(j) > 0 (0 if none), the
 * refusal of data that are not finite, drsap_, the search (dvlop_ or
 * dvlop1_), dpmse_ if asked, the coefficients (dcfcr_ or dcfcr1_), dpdcr_
 * over y, ddiag_ if asked.
 * job digits (integer division, so larger values count too):
 *   job/100 != 0       diagnostics: hatd holds the true values on entry and
 *                      their rotated form Q'hatd on return; crittab column 3
 *                      and srchsum(7..9) are written
 *   (job%100)/10 != 0  the caller's lgrange (passed to the search as
 *                      keeprange); otherwise it is computed and written back
 *   job%10 != 0        the hat diagonal into hatd
 * Shared outputs:
 *   hatd     (in-out) true values in / hat diagonal out, as above; untouched
 *            when neither is asked
 *   lgrange  (in-out, 2) search interval of t = log10(n*lambda)
 *   ngrid    (in) grid points, 0 <= ngrid <= ldcrit
 *   fitsum   (out, 5) 1: n*lambda/n; 2: the penalty value; 3, 4: RSS and T
 *            at the chosen point; slot 5 untouched
 *   coef     (out) coefficients
 *   crittab  (out, ldcrit x 3) columns 1, 2 from the search, 3 from dpmse_
 *   srchsum  (out, 9) slots 1 to 6 from the search, 7 to 9 from dpmse_
 *   work     (work, lwork)
 *   info     (out) after the refusals of each driver (below, nothing
 *            written):
 *       0, -1, -2  success, with the search's warning: -1 the chosen t at or
 *                  below lgrange(1), or a one-point interval; -2 at or above
 *                  lgrange(2). fitsum(1..4), srchsum(1), coef, y and the
 *                  hat diagonal asked for are then finite.
 *      11, 12, 14, 16  the search refused (sv(1) = 0; sv(nsv) negative; no
 *                  component although sv(1) != 0, with a computed interval:
 *                  sv(1)^2 underflows, or no direction lies outside the null
 *                  space; 16: the rotated response or its sums of squares
 *                  not finite, a response beyond about 1e154; see dvlop_).
 *                  y holds the rotated response and gcvcom_ the search's
 *                  input fields; nothing else is written, fitsum included.
 *      17          the search ended at a t whose n*lambda, RSS or trace is
 *                  not finite (see dvlop_): the search results, fitsum(3),
 *                  fitsum(4) and gcvcom_ are written, y holds the rotated
 *                  response; fitsum(1), fitsum(2) and coef are not written.
 *      23          sv(1)^2 overflows (singular values above about 1.3e154):
 *                  the recovery's factor sv/(sv^2 + n*lambda) would be 0 and
 *                  the fit would lose that component. The search results,
 *                  fitsum(1), (3), (4) and the requested diagnostics are
 *                  written; y holds the rotated response; fitsum(2) and coef
 *                  are not written.
 *      21, 22      the recovery refused (21: R ill-conditioned; 22, semi-norm
 *                  drivers only: the penalty triangle has a zero diagonal
 *                  element). The search results, fitsum(1) to (4) (fitsum(2)
 *                  the penalty value the recovery formed before it stopped)
 *                  and the requested diagnostics are written; y holds the rotated
 *                  response with its components shrunk, coef intermediate
 *                  values, and hatd is not the hat diagonal.
 *      31          the fit is not finite: the penalty value, a coefficient,
 *                  a fitted value or a hat value overflowed or is NaN
 *                  (factors with values that are not finite, or data at the
 *                  limits of double, for example a null-space triangle with
 *                  subnormal entries). Every output is written as on
 *                  success.
 * gcvcom_ is left as the search leaves it. The leading dimensions are
 * checked (codes below); the factors' entries are the caller's. */

/* dgcv_ (generalized cross-validation, via dvlop_) and dgcvnew_ (criterion
 * imeth, via dvlop1_; imeth = 1 gives dgcv_'s results bit for bit): the
 * semi-norm problem as ddcom_ leaves it, nfree = npar - nnull, J =
 * min(n - nnull, nfree).
 *   xd, ldxd  (in, ldxd x npar, ldxd >= n) columns nfree+1..npar, rows
 *             1..n: QR form of the null-space part (its diagonal replaced and
 *             restored while applied, so writable); rows nnull+1..n of
 *             columns 1..nfree: the left singular vectors u; rows 1..nnull of
 *             columns 1..nfree: xr
 *   y         (in-out, n) response in, fitted values out
 *   sig, ldsig (in, ldsig x npar, ldsig >= npar) decomposed penalty
 *             (writable, restored)
 *   n, npar   (in) observations and coefficients
 *   nnull     (in) null-space dimension, 0 <= nnull <= n
 *   ipvt      (in, npar) pivot of the penalty (writable, restored)
 *   dec, ldec (in, ldec) dec(1..nfree) sqraux, dec(nfree+1..npar) tqraux,
 *             dec(npar+1..npar+nfree) sv, then V (nfree x nfree)
 *   hatd      (in-out, n)
 *   coef      (out, npar) in the caller's parameter order
 *   lwork     (in) >= nfree + n
 *   imeth     (in) dgcvnew_ only: 0 generalized maximum likelihood, 1
 *             generalized cross-validation, 2 unbiased risk
 *   info      (out) refusals, checked in this order:
 *      1  n <= 0, npar <= 0, nnull < 0, nfree <= 0, or n < nnull
 *      2  ngrid < 0 or ldcrit < ngrid
 *      3  ldec < 2*npar - nnull + nfree*nfree
 *      4  lwork < nfree + n
 *      5  tens digit of job set and lgrange(1) > lgrange(2)
 *      6  dgcvnew_ only: imeth outside 0..2
 *      5  tens digit of job set and an end of lgrange not finite, or
 *         pow(10, lgrange(2)) infinite (after 6, so that a call refused
 *         with 6 before keeps that code)
 *      7  ldxd < n or ldsig < npar
 *      8  y(1..n), the singular values used, dec(npar+1..npar+nsv), or,
 *         with the diagnostics, hatd(1..n) not finite
 *   and the codes above. */
void dgcv_(double* xd, const int32_t* ldxd, double* y, double* sig, const int32_t* ldsig,
           const int32_t* n, const int32_t* npar, const int32_t* nnull, int32_t* ipvt,
           const double* dec, const int32_t* ldec, double* hatd, double* lgrange,
           const int32_t* ngrid, double* fitsum, double* coef, double* crittab,
           const int32_t* ldcrit, double* srchsum, double* work, const int32_t* lwork,
           const int32_t* job, int32_t* info) TARN_NOEXCEPT;
void dgcvnew_(double* xd, const int32_t* ldxd, double* y, double* sig, const int32_t* ldsig,
              const int32_t* n, const int32_t* npar, const int32_t* nnull, int32_t* ipvt,
              const double* dec, const int32_t* ldec, double* hatd, double* lgrange,
              const int32_t* ngrid, double* fitsum, double* coef, double* crittab,
              const int32_t* ldcrit, double* srchsum, double* work, const int32_t* lwork,
              const int32_t* job, int32_t* info, const int32_t* imeth) TARN_NOEXCEPT;

/* dgcv1_ (generalized cross-validation, via dvlop_): the thin plate problem
 * at nuniq distinct points of n observations, J = nuniq - nnull. The search
 * counts n observations, so each of the n - nuniq replicate directions adds
 * 1 to T, and ssrep is added to both ssfix and ssnull after the rotation.
 *   xd, ldxd  (in, ldxd >= nuniq) rows nnull+1..nuniq of columns
 *             nnull+1..nuniq: u (square); rows 1..nnull of those columns: xr;
 *             columns 1..nnull not read
 *   y         (in-out, nuniq) response at the distinct points in, fitted
 *             values there out
 *   nuniq, n  (in) distinct points and observations
 *   tq, ldtq  (in, ldtq x nnull, ldtq >= nuniq) QR form of the nuniq x
 *             nnull null-space matrix (writable, restored); tqraux (in, nnull)
 *   nnull     (in) >= 1
 *   sv        (in, nuniq - nnull) singular values, decreasing
 *   hatd      (in-out, nuniq)
 *   ssrep     (in) pure-error sum of squares of the replicates
 *   coef      (out, nnull + nuniq) null-space coefficients, then one per
 *             distinct point
 *   lwork     (in) >= max(n + nnull, 2*nuniq - nnull): the fitted values
 *             and the hat diagonal use nuniq + nsv elements
 *   info      (out) refusals, checked in this order:
 *      1  nuniq <= 0, nnull <= 0 or nuniq - nnull <= 0
 *      2  ngrid < 0 or ldcrit < ngrid
 *      3  lwork < n + nnull or lwork < 2*nuniq - nnull
 *      4  tens digit of job set and lgrange(1) > lgrange(2), an end not
 *         finite, or pow(10, lgrange(2)) infinite
 *      5  ldxd < nuniq or ldtq < nuniq
 *      6  y(1..nuniq), the singular values used, sv(1..nsv), or ssrep, or,
 *         with the diagnostics, hatd(1..nuniq) not finite
 *   and the codes above (no 22). */
void dgcv1_(const double* xd, const int32_t* ldxd, double* y, const int32_t* nuniq,
            const int32_t* n, double* tq, const int32_t* ldtq, const int32_t* nnull,
            const double* tqraux, const double* sv, double* hatd, double* lgrange,
            const double* ssrep, const int32_t* ngrid, double* fitsum, double* coef,
            double* crittab, const int32_t* ldcrit, double* srchsum, double* work,
            const int32_t* lwork, const int32_t* job, int32_t* info) TARN_NOEXCEPT;

/* ======================================================================
 * Simulation support
 * ====================================================================== */

/* Builds a periodic spline problem on the unit interval from the Fourier
 * coefficients of two periodic functions f and g, with u = nfour/2 the
 * highest frequency, co = cos(2 pi k x), s = sin(2 pi k x) and
 * cn = cos(pi nfour x) at each point x:
 *   fval = a_0 + 0.5 a_u cn + sum_{k=1..u-1} 2 (a_k co + b_k s),
 *   gval = c_0 + 0.5 c_u cn + sum_{k=1..u-1} 2 (c_k co + d_k s),
 *   hval = a_0 c_0 + 2 a_u c_u cn
 *          + sum_{k=1..u-1} 2 ((a_k c_k - b_k d_k) co + (a_k d_k + b_k c_k) s)
 * (note the weight 2 a_u c_u of the highest frequency in hval against 0.5
 * in fval, gval and the design).
 *   nfour  (in)  even, >= 2.
 *   n      (in)  number of points, >= 2.
 *   ncol   (in)  number of design columns: nfour, or odd with 1 <= ncol < nfour.
 *                With ncol = nfour, m = u-1 and L = u+1; with ncol odd,
 *                m = (ncol-1)/2 and L = m+1.
 *   mord   (in)  order of the penalty; frequency k weighs (2 pi k)^(2 mord),
 *                the power formed by repeated squaring (a negative mord
 *                gives the reciprocal of the weight of -mord).
 *   x      (in)  points, length n.
 *   fcoef  (in)  4(u+1) doubles: record k = 0..u is fcoef(4k+1..4k+4) =
 *                (a_k, b_k, c_k, d_k), (a, b) the cosine and sine
 *                coefficients of f, (c, d) those of g; of records 0 and u
 *                only a and c are read.
 *   xd     (out) ldxd by ncol design: column 1 = c_0; column 1+k, k = 1..m,
 *                = 2 (c_k co + d_k s); column L (only when ncol = nfour)
 *                = 0.5 c_u cn; column L+k, k = 1..m, = 2 (c_k s - d_k co).
 *   ldxd   (in)  leading dimension of xd, >= n (else 5).
 *   hval   (out) the product series at the points, length n.
 *   pen    (out) ldpen by ncol diagonal penalty: rows and columns 1..ncol are
 *                zero except pen(1+k,1+k) = pen(L+k,L+k) = (2 pi k)^(2 mord),
 *                k = 1..m, and, when ncol = nfour,
 *                pen(L,L) = 0.5 (pi nfour)^(2 mord).
 *   ldpen  (in)  leading dimension of pen, >= ncol (else 5).
 *   fval   (out) f at the points, length n.
 *   gval   (out) g at the points, length n.
 *   info   (out) 0 success; 1 nfour < 2 or n < 2; 2 nfour odd; 3 ncol even
 *                and not nfour; 4 ncol odd and greater than nfour, or below
 *                1 (the design has no columns for frequencies u and above);
 *                5 ldxd < n or ldpen < ncol. The checks run in this order.
 *                On codes 1 to 5 only info is written. */
void mkxys_(const int32_t* nfour, const int32_t* n, const int32_t* ncol, const int32_t* mord,
            const double* x, const double* fcoef, double* xd, const int32_t* ldxd, double* hval,
            double* pen, const int32_t* ldpen, double* fval, double* gval,
            int32_t* info) TARN_NOEXCEPT;

/* Returns (exp(-0.5 (x/h)^2) + exp(-0.5 ((1-x)/h)^2)) / (h c): with
 * c = sqrt(2 pi), the normal density of standard deviation h at 0 plus its
 * copy at 1. h > 0 and c != 0 are the caller's to ensure; otherwise the
 * value is whatever IEEE arithmetic gives. */
double k00_(const double* x, const double* h, const double* c) TARN_NOEXCEPT;

/* Returns (exp(-0.5 z1^2)/w1 + 2 exp(-0.5 z2^2)/w2) / (3 c) with
 * z1 = (x - p3)/w1 and z2 = (x - p3 - t(kind))/w2: with c = sqrt(2 pi), the
 * density of one third N(0.3, 0.015^2) plus two thirds
 * N(0.3 + t(kind), 0.045^2). The constants are single-precision numbers
 * widened to double: p3 = 0.3f, w1 = 0.015f, w2 = 0.045f and
 * t(1..4) = 0.2f, 0.15f, 0.1f, 0.05f (p3 is 0.30000001192092896).
 * kind (in) 1..4; for any other kind the result is a quiet NaN. */
double f00_(const double* x, const int32_t* kind, const double* c) TARN_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* TARN_H */
