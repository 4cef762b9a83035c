// splines/splines.hpp: the smoothing-spline routines that the criterion layer
// and the spline drivers may call
//
// The permutation utilities apply a permutation vector perm(1..n) (a
// permutation of 1..n) in place. job = 0 gathers: the new element j is the
// old element perm(j), which puts data into the order a pivoting
// decomposition recorded. Any other job scatters: the new element perm(j) is
// the old element j, which undoes the gather. perm is written while they
// work (its signs mark the cycles) and holds its entry values on return.
// Given a perm that is not a permutation of 1..n (an entry outside 1..n or
// a repeated one), they change nothing, perm included.

#ifndef TARN_SPLINES_SPLINES_HPP
#define TARN_SPLINES_SPLINES_HPP

#include "kernels/frame.hpp"

namespace tarn {

// Permute the double vector x(1..n); nothing is touched when n < 2.
void dprmut(Vec<double> x, fint n, Vec<fint> perm, fint job);
// Permute the integer vector ix(1..n); nothing is touched when n < 2.
void prmut(Vec<fint> ix, fint n, Vec<fint> perm, fint job);
// Permute the columns 1..ncol of x, moving rows 1..nrow of each; nothing is
// touched when ncol < 2.
void dcpmut(Mat<double> x, fint nrow, fint ncol, Vec<fint> perm, fint job);

// The number of monomials of total degree at most m-1 in dim variables,
// C(m-1+dim, dim); 0 when m < 1 or dim < 0; INT32_MAX when the count does
// not fit a 32-bit integer.
fint mkpoly(fint m, fint dim);

// n! for 0 <= n <= 12; for n >= 13 the product 2*3*...*n modulo 2^32, read
// as a two's complement 32-bit integer (0 from n = 34 on); 0 for n < 0.
fint fact(fint n);

// 2^-52, the spacing of the doubles at 1, formed by halving 0.5 while 1 plus
// half of it still exceeds 1; the replicate, rank and truncation tolerances
// derive from it.
inline double unit_roundoff()
{
    double eps = 0.5;
    while (1.0 + eps * 0.5 > 1.0) eps *= 0.5;
    return eps;
}

// ---- Thin plate basis matrices ----

// dmaket's info codes.
constexpr fint dmaket_ok = 0;
constexpr fint dmaket_inconsistent = 1; // the generated count differs from npoly

// T = [the npoly = mkpoly(m, dim) monomials of total degree below m in the
// n points des (one per row), the ncov covariate columns of s], monomials by
// degree and, within a degree, x_i times the monomials of degree one less
// whose lowest variable is i or higher (dim = 2, m = 4: 1, x1, x2, x1^2,
// x1x2, x2^2, x1^3, x1^2x2, x1x2^2, x2^3). ptr (dim) is scratch. info =
// dmaket_inconsistent when the count would differ from npoly; no column past
// npoly + ncov is ever written. npoly = 0 (m < 1 or dim < 0): the covariates
// alone.
void dmaket(fint m, fint n, fint dim, Mat<const double> des, Mat<const double> s, fint ncov,
            fint& npoly, Mat<double> t, Vec<fint> ptr, fint& info);

// K (na x nb): K(i,j) = E(|xa(i,.) - xb(j,.)|), the thin plate kernel of
// order m in dim variables, E(0) = 0.
void dmakek(fint m, fint na, fint dim, Mat<const double> xa, fint nb, Mat<const double> xb,
            Mat<double> kmat);

// Replaces K (n x n) by F'KF, F the orthogonal factor of the compact QR
// form tq, tqraux of T (nnull columns): every row by Q', then every column.
// work (n) is scratch; the diagonal of tq is replaced during the call and
// restored. Nothing is done when n <= 0 or nnull <= 0.
void dftkf(Mat<double> tq, fint n, fint nnull, Vec<const double> tqraux, Mat<double> kmat,
           Vec<double> work);

// The thin plate matrices at n distinct points: T (n x nnull, nnull = npoly
// + ncov) by dmaket and K by dmakek, weighted when n >= 1 and wt(1) != 0
// (row i of T times wt(i), K(i,j) times wt(i)*wt(j)), T factored by QR
// without pivoting into t and tqraux, K replaced by F'KF. work (n) and ptr
// (dim) are scratch; info is dmaket's code (K is not formed when it fails).
void dsetup(Mat<const double> des, Mat<const double> s, fint dim, fint m, fint ncov, fint n,
            Vec<const double> wt, Mat<double> t, fint& nnull, Vec<double> tqraux, Mat<double> kmat,
            Vec<double> work, Vec<fint> ptr, fint& info);

// The partial thin plate problem: tu (nuobs x nt) is factored by QR (tqraux)
// and, with Q2 the last nuobs - nt columns of its orthogonal factor, x
// becomes X = [tobs, s, K_obs Q2] (nobs x npar, npar = ncov + nuobs; K_obs
// in columns 1..nuobs of x on entry) and sig becomes diag(0, Q2' K_u Q2)
// (npar x npar; K_u in rows and columns ncov+1..ncov+nuobs on entry). work
// (nuobs) is scratch. No column past npar is written, also when nuobs < nt.
void dctsx(Mat<const double> tobs, fint nt, Mat<const double> s, fint ncov, fint nobs,
           Mat<double> tu, fint nuobs, Mat<double> sig, Mat<double> x, fint& npar,
           Vec<double> tqraux, Vec<double> work);

// ---- Replicated design points ----

// dreps's info codes.
constexpr fint dreps_ok = 0;
constexpr fint dreps_covariates_differ = 1; // equal design points, different compared covariates

// Sorts the nobs rows (des(i,1..dim), s(i,1..ncov)) ascending and stably in
// place, moving the nextra further columns of s along; perm(i) = the caller's
// index of sorted row i (gather), rep(i) = 1 for a replicate of row i-1
// (exact, or design points within 100 eps of the spread), nuobs = the number
// of groups, wt(1..nuobs) = sqrt(group sizes) and the rest 0 when iwt != 0.
// perm and rep serve as the sort's buffers; no other scratch.
void dreps(Mat<double> des, fint nobs, fint dim, Mat<double> s, fint ncov, fint nextra,
           Vec<double> wt, Vec<fint> perm, fint& nuobs, Vec<fint> rep, fint iwt, fint& info);

// Copies the rows i with rep(i) = 0 (ncol columns) to rows 1, 2, ... of xu,
// which may be x itself with ldxu <= ldx.
void duni(Mat<const double> x, fint nobs, fint ncol, Vec<const fint> rep, Mat<double> xu);

// Gathers y (and hatd when iflag != 0) into sorted order by perm (restored
// on return) and compacts group p to y(p) = (sum of its y) / wt(p); ssrep =
// the pure-error sum of squares. nuobs is not read.
void dsuy(Vec<double> y, fint nobs, fint nuobs, Vec<double> hatd, Vec<const double> wt,
          Vec<fint> perm, Vec<const fint> rep, double& ssrep, fint iflag);

// ---- Reduction of the semi-norm smoothing problem ----
//
// A semi-norm problem has nobs observations, a design X (nobs x npar) and a
// symmetric positive semidefinite penalty Sigma (npar x npar) with a null
// space of dimension nnull; w = npar - nnull coefficients are penalised and
// n' = nobs - nnull. The reduction factors the penalty (dsgdc), changes the
// coefficients so that the penalty becomes the sum of squares of the first w
// of them (dcrtz), splits off the unpenalised columns by QR and decomposes
// the rest by a full or truncated singular value decomposition (dzdc); ddcom
// runs the three. The canonical form it leaves is described at ddcom. The
// rank and truncation tolerances derive from eps = unit_roundoff() = 2^-52.

// Rows 1..k of the upper triangle held in src (order n) become columns 1..k
// of dst: dst(i..n, i) = src(i, i..n) and dst(1..i-1, i) = 0. src and dst may
// be the same matrix: row i is copied before column i is cleared, and the
// rows are taken in the order i = 1..k, each read before the column that
// holds it is written.
inline void rows_to_columns(Mat<const double> src, Mat<double> dst, fint n, fint k)
{
    for (fint i = 1; i <= k; ++i) {
        for (fint m = i; m <= n; ++m) dst(m, i) = src(i, m);
        for (fint m = 1; m < i; ++m) dst(m, i) = 0.0;
    }
}

// The warning of dsgdc and ddcom: the penalty has lower numerical rank than
// npar - nnull, nnull was raised to npar - r and the results are complete.
constexpr fint info_nnull_raised = -3;

// What a penalty factorisation does when the penalty's numerical rank r is
// below the order it is to have (npar for dsgdc1, npar - nnull for dsgdc):
// standard is the exported routines' contract (dsgdc1 refuses with 2, dsgdc
// raises nnull); fallback is the thin plate drivers' path, which leaves the
// numerically null directions out of the fit instead: dsgdc1 decomposes the
// r numerically positive directions, dsgdc (and the reduction and the
// semi-norm driver that run it) stops after the pivoted Cholesky
// factorisation, so that the driver can drop those directions from its
// problem. Both report it with info_rank_short; a penalty without any
// numerically positive direction (r = 0) is treated as in the standard case.
enum class ShortRank { standard, fallback };
constexpr fint info_rank_short = -4;

// The number of the leading singular values d(1) >= ... >= d(n) > 0 (or 0)
// whose squares are numerically positive at the rank tolerance: the largest
// j with (d(j)/d(1))^2 > eps, the quotient formed first and then squared as
// in the pivoted Cholesky rank test; 0 when d(1) is 0.
inline fint numerically_positive(Vec<const double> d, fint n)
{
    const double eps = unit_roundoff();
    for (fint j = n; j >= 1; --j) {
        const double q = d(j) / d(1);
        if (q * q > eps) return j;
    }
    return 0;
}

// Factors Sigma (upper triangle of sig) by pivoted Cholesky, P'·Sigma·P =
// R'R (pivot vector in ipvt, qrv (npar) its scratch), takes the numerical
// rank r = the largest j with (R(j,j)/R(1,1))^2 > 2^-52 among the positive
// pivots, transposes the first r rows of R into columns 1..r of sig and
// factors that npar x r matrix R1' = Q_S·[U_S; 0] by QR without pivoting
// (auxiliary vector in qrv(1..r)). info = 0; 1 when r > npar - nnull
// (stopped after the Cholesky step, nnull unchanged); info_nnull_raised when
// r < npar - nnull, nnull then set to npar - r. With ShortRank::fallback and
// 0 < r < npar - nnull: nnull = npar - r and info_rank_short, stopped after
// the Cholesky step (sig holds R in the pivoted order, rows 1..r the factor
// of the numerically positive part).
void dsgdc(Mat<double> sig, fint npar, fint& nnull, Vec<double> qrv, Vec<fint> ipvt, fint& info,
           ShortRank on_short = ShortRank::standard);

// Eigen-decomposition of a positive definite Sigma: Sigma = G·diag(sv^2)·G',
// G orthonormal in sig, sv (npar) decreasing, ipvt (npar) the Cholesky pivot,
// work (lwork >= 2·npar). info = 0; 1 lwork too short (nothing else
// written); 2 numerical rank below npar; 3 the singular value decomposition
// failed, npar then holds its code. npar <= 0 writes nothing but info = 0.
// With ShortRank::fallback and a numerical rank 0 < r < npar: the same from
// the first r rows of the factor, Sigma ~ G·diag(sv^2)·G' with G (npar x r)
// in columns 1..r of sig and the other columns zero, sv(r+1..npar) = 0,
// npar = r and info_rank_short.
void dsgdc1(Mat<double> sig, fint& npar, Vec<double> sv, Vec<fint> ipvt, Vec<double> work,
            fint lwork, fint& info, ShortRank on_short = ShortRank::standard);

// X (rows 1..nobs) := X~ = [X·P·Q1·U_S^-T, X·P·Q2] from the factors dsgdc
// left in sig, qrv(1..nrank) and ipvt (restored on return), work (npar)
// scratch, 0 <= nrank <= npar. The diagonal of sig is replaced during the
// call and restored. info = 0, or 1 when U_S has a zero diagonal element
// (the columns of x are then permuted by P, no row is transformed).
void dcrtz(Mat<double> x, fint nobs, fint npar, fint nrank, Mat<double> sig, Vec<const double> qrv,
           Vec<fint> ipvt, Vec<double> work, fint& info);

// Truncated singular value decomposition of a (nrow x ncol, nrow >= ncol)
// through a pivoted QR whose trailing rows of R with a tail sum of squares
// below tol·||A||_F^2 are dropped; see tarn.h for the job digits and the
// work layout (ncol + nrow + ncol·k with left vectors, 2·ncol without) and
// ipvt (ncol) the QR pivot. With the tens digit of job 2 or more, u may be a
// itself (the k left vectors written over A). nrow < ncol is refused with
// info = ncol, nothing else written; ncol <= 0 gives rank = 0, ssqtr = 0,
// info = 0 and writes nothing else.
void dtsvdc(Mat<double> a, fint nrow, fint ncol, double tol, fint& rank, Vec<double> sv,
            Mat<double> u, Mat<double> v, double& ssqtr, Vec<double> work, Vec<fint> ipvt, fint job,
            fint& info);

// QR of the last npar - nrank columns of X~ and singular value
// decomposition of the rotated rest, into the canonical form described at
// ddcom (qrv the null-space auxiliary vector, sv (nrank) the singular values,
// v (ldv >= nrank) the right vectors, iwork (nrank) the pivot scratch of the
// truncated decomposition). The leading dimension of x is x.ld(). Codes as
// for dzdc_ in tarn.h.
void dzdc(Mat<double> x, fint nobs, fint npar, fint nrank, double trtol, Vec<double> qrv,
          Vec<double> sv, fint& nsv, Mat<double> v, double& ssqtr, Vec<double> work, fint lwork,
          Vec<fint> iwork, fint trunc, fint& info);

// Reduction of a semi-norm problem to canonical form: dsgdc, dcrtz, dzdc.
// With w = npar - nnull (nnull as the reduction leaves it), n' = nobs -
// nnull and the leading dimension x.ld() >= max(nobs, npar), on success:
//   x(1..nobs, w+1..npar)   QR of the unpenalised columns X~2 = Q_N·[R_N; 0]
//                           in compact form (R_N on and above the diagonal of
//                           rows 1..nnull, the reflections below);
//   dec(w+1..npar)          its auxiliary vector;
//   x(1..nnull, 1..w)       A, the first nnull rows of Q_N'·X~1;
//   x(nnull+1..nobs, 1..nsv) U_B, the left singular vectors of the rest
//                           B = U_B·D·V' (n' x w); when n' < w, rows
//                           nobs+1..npar of these columns hold scratch;
//   dec(npar+1..npar+w), sv(1..w)  the singular values, decreasing; entries
//                           beyond nsv are 0;
//   dec(npar+w+1..npar+w+w^2)  V, w x w with leading dimension w, columns
//                           1..nsv meaningful;
//   sig(1..npar, 1..w)      QR of R1' in compact form, U_S on and above the
//                           diagonal of rows 1..w;
//   dec(1..w)               its auxiliary vector;
//   ipvt(1..npar)           the Cholesky pivot P: position j holds the row
//                           and column of Sigma moved to place j;
//   nsv                     min(n', w) without truncation, the kept rank with;
//   ssqtr                   0 without truncation, the tail sum with.
// The fit for n·lambda is beta = P·Q_S·[U_S^-T·theta1; theta2] with theta1 =
// V·gamma, gamma(j) = sv(j)·zr(j)/(sv(j)^2 + n·lambda), zr = U_B'·(Q_N'y)
// (rows nnull+1..nobs), and R_N·theta2 = (Q_N'y)(1..nnull) - A·theta1.
// With ShortRank::fallback a penalty of numerical rank 0 < r < npar - nnull
// stops the reduction after its pivoted Cholesky factorisation, as dsgdc
// describes: info_rank_short, nnull = npar - r, x untouched.
void ddcom(Mat<double> x, Mat<double> sig, fint nobs, fint npar, fint& nnull, double trtol,
           fint& nsv, Vec<double> sv, Vec<fint> ipvt, Vec<double> dec, fint ldec, double& ssqtr,
           Vec<double> work, fint lwork, Vec<fint> iwork, fint liwork, fint trunc, fint& info,
           ShortRank on_short = ShortRank::standard);

} // namespace tarn

#endif
