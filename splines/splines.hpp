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

} // namespace tarn

#endif
