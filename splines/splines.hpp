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

} // namespace tarn

#endif
