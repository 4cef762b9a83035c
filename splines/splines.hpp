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
