// linalg/linalg.hpp: the dense decompositions as the rest of the library calls them
//
// QR with column pivoting and its application, triangular solves and their
// condition estimate, pivoted Cholesky and the singular value decomposition.
// Matrices are views with their leading dimension; scalar results come back
// by reference. An array that a job code does not request may be any view
// (a null one included): it is never touched.

#ifndef TARN_LINALG_LINALG_HPP
#define TARN_LINALG_LINALG_HPP

#include "kernels/frame.hpp"

namespace tarn {

// A·P = Q·R by Householder reflections, in compact form: R on and above the
// diagonal of a, the reflections below it with their leading elements in
// aux(1..min(nrow, ncol)). job != 0 pivots on the norms of the reduced
// columns; piv then classifies the columns on entry (> 0 initial, < 0 final,
// 0 free) and holds the permutation on return, and work (ncol) is scratch.
// With job = 0, piv and work are not referenced.
void dqrdc(Mat<double> a, fint nrow, fint ncol, Vec<double> aux, Vec<fint> piv, Vec<double> work,
           fint job);

// Applies the compact form of the first k columns to y. job digits (ABCDE):
// A qyv = Q·y, any of BCDE qtyv = Q'·y, C coef = R_k^-1·(Q'·y)(1..k),
// D resid = y - A_k·coef, E fitted = A_k·coef. y may be qyv or qtyv; coef,
// resid or fitted may be qtyv. The diagonal of a is replaced during the call
// and restored. info = 0, or j when R(j,j) = 0 stopped the back substitution.
void dqrsl(Mat<double> a, fint nrow, fint k, Vec<const double> aux, Vec<const double> y,
           Vec<double> qyv, Vec<double> qtyv, Vec<double> coef, Vec<double> resid,
           Vec<double> fitted, fint job, fint& info);

// Solves T·x = b (job tens digit 0) or T'·x = b (tens digit not 0) in place in
// rhs, T lower (units digit 0) or upper (units digit not 0). info = the first
// j with T(j,j) = 0, rhs then untouched; 0 on success.
void dtrsl(Mat<const double> tri, fint n, Vec<double> rhs, fint job, fint& info);

// Estimate of 1/(norm1(T)·norm1(T^-1)) for T lower (job = 0) or upper
// (job != 0); zvec (n) holds the last vector of the estimate, of unit 1-norm.
// rcest = 0 for a zero T, and for n <= 0, when zvec is left untouched.
void dtrco(Mat<const double> tri, fint n, double& rcest, Vec<double> zvec, fint job);

// P'·A·P = R'·R from the upper triangle of a, with diagonal pivoting when
// job != 0 (piv classifies and returns as for dqrdc), work (n) scratch.
// info = the number of positive pivots taken before the first that is not.
void dchdc(Mat<double> a, fint n, Vec<double> work, Vec<fint> piv, fint job, fint& info);

// A = U·S·V' for A (nrow x ncol, destroyed). sval (min(nrow+1, ncol)) gets the
// singular values in decreasing order, esup (ncol) zeros or, on failure, the
// remaining superdiagonal; job tens digit 1: nrow left vectors in uvec,
// 2 or more: min(nrow, ncol) of them, 0: none; units digit != 0: ncol right
// vectors in vvec; work (nrow) scratch. info = 0, or the order of the block
// that did not converge. uvec or vvec may be a itself (with its leading
// dimension): a is read only before the vectors are accumulated, and the
// reduction of the smoothing problem relies on that. blocked = false takes
// the plain order throughout (the reduction in four passes a step, the
// vectors one reflection at a time, every rotation applied at once to whole
// columns): the reference the blocked order is tested against, bit for bit.
// spare (nspare doubles, none by default): work space a caller has to spare,
// which holds the record of the QR steps' rotations when it is larger than
// the one on the stack, so that each pass over the vectors takes more steps;
// the results do not depend on it, its contents are left undefined.
void dsvdc(Mat<double> a, fint nrow, fint ncol, Vec<double> sval, Vec<double> esup,
           Mat<double> uvec, Mat<double> vvec, Vec<double> work, fint job, fint& info,
           bool blocked = true, Vec<double> spare = Vec<double>(nullptr), idx nspare = 0);

} // namespace tarn

#endif
