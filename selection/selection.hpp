// selection/selection.hpp: forward basis selection as the selection routines call it
//
// Layouts shared by the selection routines (every n-row matrix has leading
// dimension exactly n): xcand and its working copy xwork (n, ncand); the
// Householder store hvec (n, nmax) with unit vectors v_k, v_k(1..k-1) = 0,
// H_k = I - 2 v_k v_k', and hdiag (nmax), the diagonal of the triangular
// factor; ycomp (nmax), the coordinates of y along the selected directions;
// fitv (n, nmax), the fitted values per size; rss (nmax); isel (nmax), the
// selection order; iused (ncand), the use flags.

#ifndef TARN_SELECTION_SELECTION_HPP
#define TARN_SELECTION_SELECTION_HPP

#include "kernels/frame.hpp"

namespace tarn {

// Reflection that maps x(k..n) onto hdiag(k)*e_k; writes hcol(1..n) and hdiag(k).
void householder(fint n, fint k, const double* x, double* hcol, Vec<double> hdiag);

// z := (I - 2 hcol hcol') z over all n elements.
void applyhouseholder(fint n, const double* hcol, double* z);

// Greedy forward selection with nforce leading columns taken first.
void presele2(Mat<double> xwork, fint n, fint ncand, Vec<double> ywork, fint nforce, fint nmax,
              Vec<fint> isel, Vec<double> rss, Vec<fint> iused, Mat<double> hvec,
              Vec<double> hdiag, Vec<double> ycomp, Mat<double> fitv, Vec<double> w1,
              Vec<double> w2, Mat<const double> xcand);

// Model size by the cost-charged cross-validation, Akaike, Bayesian or Cp criterion.
void nbsele(fint n, fint nforce, Vec<const double> rss, fint nmax, fint method, double cost,
            fint& nsel, Vec<double> crit);

} // namespace tarn

#endif
