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
#include "kernels/kernels.hpp"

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

// fit := fitted values of size j from those of size j-1 (zero for j = 1) and
// the column c = isel(j), by the reflections H_(j-1)..H_1 applied to w1 and
// w2; on entry w1(1..j-1) = ycomp(1..j-1) and w2(1..j-1) = rows 1..j-1 of the
// transformed column c.
void update_fit(fint n, fint j, fint c, Mat<const double> hvec, Vec<const double> hdiag,
                Vec<const double> ycomp, double* fit, Vec<double> w1, Vec<double> w2,
                Mat<const double> xcand);

// Model size by the cost-charged cross-validation, Akaike, Bayesian or Cp criterion.
void nbsele(fint n, fint nforce, Vec<const double> rss, fint nmax, fint method, double cost,
            fint& nsel, Vec<double> crit);

// Selection cost by perturbation: nrep perturbed pre-selections, their
// generalized degrees of freedom and cost per basis, then the unperturbed run.
// hvrep (n, mh, nrep) and fitrep (n, nmax, nrep) are blocks of columns.
void libcost2(fint n, Vec<const double> y, Mat<const double> xcand, fint nforce, fint ncand,
              fint nmax, Vec<double> bcost, fint nrep, Vec<double> gdf, double sigma,
              Vec<fint> isel, Vec<double> rss, Vec<fint> iused, Vec<double> ywork,
              Mat<double> xwork, Mat<double> hvec, double* hvrep, fint mh, Mat<double> iselrep,
              Mat<double> pert, Vec<double> hdiag, Vec<double> ycomp, double* fitrep,
              Mat<double> fitv, Vec<double> w1, Vec<double> w2, Mat<double> yrep);

// One further selection step on a model of m columns reduced by m reflections,
// scoring from values rounded to single; inext = 0 when no candidate qualifies.
void presele3(Mat<double> xwork, fint n, fint ncand, Vec<double> ywork, fint m, fint& inext,
              double& rssnext, Mat<double> hvec, Vec<double> hdiag, Vec<double> ycomp,
              Vec<double> fitnext, Vec<double> w1, Vec<double> w2, Mat<const double> xcand);

// The next basis for a model of size m and its cost, continuing the saved
// perturbed replicates in place.
void pickbas(fint n, Vec<const double> y, Mat<const double> xcand, fint m, fint ncand,
             double& ncost, fint nrep, double& ngdf, fint& inext, double& rssnext,
             Vec<double> ywork, Mat<double> xwork, Mat<double> hvec, double* hvrep, fint mh,
             Mat<const double> pert, Vec<double> hdiag, Vec<double> ycomp, Mat<double> fitrep1,
             Vec<double> fitnext, Vec<double> w1, Vec<double> w2, Mat<double> yrep);

// Covariance penalty by parametric bootstrap around the fit of each size.
void libcost3(fint n, Vec<const double> y, Mat<const double> xcand, fint nforce, fint ncand,
              fint nmax, fint nrep, Vec<double> covd, double sigma, Vec<fint> isel,
              Vec<double> rss, Vec<fint> iused, Vec<double> ywork, Mat<double> xwork,
              Mat<double> hvec, double* hvrep, fint mh, Mat<double> iselrep, Mat<double> ystar,
              Vec<double> hdiag, Vec<double> ycomp, double* fitrep, Mat<double> fitv,
              Vec<double> w1, Vec<double> w2, Mat<double> yrep);

// Hybrid adaptive spline fit: presele2 of nmax steps, nbsele among the sizes
// made, then the refit of the nsel selected columns (xsel, n x nmax) by
// dsnsm1 with nnull = nforce (raised in place when the penalty has lower
// rank), the penalty sig (nmax x nmax) = the candidates' values at one
// another's centres, xcand(isel(a) - nforce, isel(b)), plus ridge on the
// diagonal, for a, b = nforce+1..nsel. edf = n - T and sighat = sqrt(R / ((n
// - (edf - f)·cost) - f)) from the driver's residual sum R and trace T of I
// - A, f = nforce after the refit. Returns after the selection when iselonly
// = 1 or nsel = nforce, and after the refit with its code when info > 0.
// iwork (2·nmax - nforce) and work (n + nmax + (nmax - nforce)·(n + nmax -
// 2·nforce + 2)) are the driver's; crittab's leading dimension is its ld().
void has1(fint n, Vec<const double> y, Mat<const double> xcand, fint& nforce, fint ncand, fint nmax,
          fint method, double cost, double ridge, fint iselonly, fint& nsel, Vec<fint> isel,
          Vec<double> coef, Vec<double> yfit, double& sighat, double& edf, Vec<double> crit,
          Vec<double> rss, fint& info, Vec<double> lgrange, fint ngrid, fint job, double trtol,
          Vec<fint> iused, Vec<fint> iwork, Vec<double> ywork, Mat<double> xwork, Mat<double> hvec,
          Mat<double> xsel, Mat<double> sig, Vec<double> hatd, Vec<double> sv, Mat<double> crittab,
          Vec<double> work, fint imeth, Vec<double> hdiag, Vec<double> ycomp, Mat<double> fitv,
          Vec<double> w1, Vec<double> w2);

// Helpers of the replicate routines. A replicate array holds element (i, r)
// at a[(i-1) + (r-1)*stride], r = 1..nrep.

// Block r of an array of blocks of n-by-ncol columns (hvrep, fitrep).
inline Mat<double> replicate_block(double* a, fint n, fint ncol, fint r)
{
    return Mat<double>(a + (idx(r) - 1) * idx(n) * idx(ncol), n);
}

// b(:, 1..ncol) := a(:, 1..ncol), one column at a time.
inline void copy_columns(fint n, fint ncol, Mat<const double> a, Mat<double> b)
{
    for (fint j = 1; j <= ncol; ++j) dcopy(n, a.col(j), b.col(j));
}

// a(:, 1..ncol) := 0.
inline void clear_columns(fint n, fint ncol, Mat<double> a)
{
    for (fint j = 1; j <= ncol; ++j) dset(n, 0.0, a.col(j));
}

// ywork := response and xwork := xcand, then the pre-selection of the given
// number of steps on them.
void preselect(fint n, Vec<const double> response, Mat<const double> xcand, fint nforce,
               fint ncand, fint steps, Vec<fint> isel, Vec<double> rss, Vec<fint> iused,
               Vec<double> ywork, Mat<double> xwork, Mat<double> hvec, Vec<double> hdiag,
               Vec<double> ycomp, Mat<double> fitv, Vec<double> w1, Vec<double> w2);

// mean(i) = (sum over r of a(i, r)) / nrep, for i = 1..n.
void replicate_mean(fint n, fint nrep, const double* a, idx stride, Vec<double> mean);

// The sum over i = 1..n of a(i)/b(i), the least-squares slope across the
// replicates of fit(i, r) on pert(i, r): a(i) = the sum over r of
// (pert(i, r) - pbar(i)) fit(i, r), b(i) = the sum over r of
// (pert(i, r) - pbar(i))^2, each sum in increasing r.
double slope_sum(fint n, fint nrep, Mat<const double> pert, Vec<const double> pbar,
                 const double* fit, idx stride);

} // namespace tarn

#endif
