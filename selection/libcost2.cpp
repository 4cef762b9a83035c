// selection/libcost2.cpp: selection cost by perturbation (libcost2_)
//
// Replicate r = 1..nrep perturbs the response with e*sigma, e drawn from the
// normal generator observation by observation (n*nrep draws, the perturbation
// matrix filled column by column), and reruns the pre-selection on it. The
// generalized degrees of freedom of size j is the sum over the observations
// of the least-squares slope, across the replicates, of the fitted value at
// size j on the perturbation:
//   gdf(j) = sum_i a(i)/b(i),  a(i) = sum_r (pert(i,r) - pbar(i)) fitrep(i,j,r),
//                              b(i) = sum_r (pert(i,r) - pbar(i))^2,
// with pbar(i) = (sum_r pert(i,r))/nrep, every sum from zero in increasing
// index. bcost(j) = (gdf(j) - nforce)/(nmax - nforce), the same divisor for
// every j, and 0 when not positive; the forced sizes get gdf(i) = i and
// bcost(i) = 1. A last pre-selection on the unperturbed response leaves the
// pre-selection outputs describing the data.

#include "selection.hpp"

#include "kernels/kernels.hpp"
#include "random/random.hpp"
#include "tarn.h"

namespace tarn {
void replicate_mean(fint n, fint nrep, const double* a, idx stride, Vec<double> mean)
{
    for (fint i = 1; i <= n; ++i) {
        double s = 0.0;
        for (fint r = 1; r <= nrep; ++r) s += a[(idx(i) - 1) + (idx(r) - 1) * stride];
        mean(i) = s / double(nrep);
    }
}

double slope_sum(fint n, fint nrep, Mat<const double> pert, Vec<const double> pbar,
                 const double* fit, idx stride)
{
    double total = 0.0;
    for (fint i = 1; i <= n; ++i) {
        double a = 0.0;
        double b = 0.0;
        for (fint r = 1; r <= nrep; ++r) {
            const double d = pert(i, r) - pbar(i);
            a += d * fit[(idx(i) - 1) + (idx(r) - 1) * stride];
            b += d * d;
        }
        total += a / b;
    }
    return total;
}

void preselect(fint n, Vec<const double> response, Mat<const double> xcand, fint nforce, fint ncand,
               fint steps, Vec<fint> isel, Vec<double> rss, Vec<fint> iused, Vec<double> ywork,
               Mat<double> xwork, Mat<double> hvec, Vec<double> hdiag, Vec<double> ycomp,
               Mat<double> fitv, Vec<double> w1, Vec<double> w2)
{
    dcopy(n, response.data(), ywork.data());
    copy_columns(n, ncand, xcand, xwork);
    presele2(xwork, n, ncand, ywork, nforce, steps, isel, rss, iused, hvec, hdiag, ycomp, fitv, w1,
             w2, xcand);
}

void libcost2(fint n, Vec<const double> y, Mat<const double> xcand, fint nforce, fint ncand,
              fint nmax, Vec<double> bcost, fint nrep, Vec<double> gdf, double sigma,
              Vec<fint> isel, Vec<double> rss, Vec<fint> iused, Vec<double> ywork,
              Mat<double> xwork, Mat<double> hvec, double* hvrep, fint mh, Mat<double> iselrep,
              Mat<double> pert, Vec<double> hdiag, Vec<double> ycomp, double* fitrep,
              Mat<double> fitv, Vec<double> w1, Vec<double> w2, Mat<double> yrep)
{
    // Every heap block is taken before anything is written.
    Scratch perturbation(n, nrep);
    Scratch pbar(n);
    Scratch order(nmax); // the selection order of a replicate, as doubles
    Scratch yperturbed(n);
    const Mat<double> p = perturbation.mat(n);

    for (fint r = 1; r <= nrep; ++r) {
        for (fint i = 1; i <= n; ++i) {
            const double e = double(rnor());
            p(i, r) = e * sigma;
            yperturbed.vec()(i) = e * sigma + y(i);
        }
        clear_columns(n, nmax, fitv);
        preselect(n, yperturbed.vec(), xcand, nforce, ncand, nmax, isel, rss, iused, ywork, xwork,
                  hvec, hdiag, ycomp, fitv, w1, w2);
        dcopy(n, ywork.data(), yrep.col(r));
        copy_columns(n, nmax, hvec, replicate_block(hvrep, n, mh, r));
        copy_columns(n, nmax, fitv, replicate_block(fitrep, n, nmax, r));
        for (fint k = 1; k <= nmax; ++k) order.vec()(k) = double(isel(k));
        dcopy(nmax, order.data(), iselrep.col(r));
    }
    copy_columns(n, nrep, p, pert);

    // The unperturbed run; fitv is not cleared first.
    preselect(n, y, xcand, nforce, ncand, nmax, isel, rss, iused, ywork, xwork, hvec, hdiag, ycomp,
              fitv, w1, w2);

    replicate_mean(n, nrep, pert.data(), n, pbar.vec());
    for (fint i = 1; i <= nforce; ++i) {
        gdf(i) = double(i);
        bcost(i) = 1.0;
    }
    // One divisor for every size: the non-forced bases of the largest model.
    const double divisor = double(nmax) - double(nforce);
    const idx size_stride = idx(n) * idx(nmax); // from one replicate's block to the next
    for (fint j = nforce + 1; j <= nmax; ++j) {
        gdf(j) = slope_sum(n, nrep, pert, pbar.vec(), replicate_block(fitrep, n, nmax, 1).col(j),
                           size_stride);
        bcost(j) = (gdf(j) - double(nforce)) / divisor;
        if (bcost(j) <= 0.0) bcost(j) = 0.0;
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void libcost2_(const int32_t* n, const double* y, const double* xcand,
                                      const int32_t* nforce, const int32_t* ncand,
                                      const int32_t* nmax, double* bcost, const int32_t* nrep,
                                      double* gdf, const double* sigma, int32_t* isel, double* rss,
                                      int32_t* iused, double* ywork, double* xwork, double* hvec,
                                      double* hvrep, const int32_t* mh, double* iselrep,
                                      double* pert, double* hdiag, double* ycomp, double* fitrep,
                                      double* fitv, double* w1, double* w2, double* yrep) noexcept
{
    tarn::libcost2(*n, y, {xcand, *n}, *nforce, *ncand, *nmax, bcost, *nrep, gdf, *sigma, isel, rss,
                   iused, ywork, {xwork, *n}, {hvec, *n}, hvrep, *mh, {iselrep, *nmax}, {pert, *n},
                   hdiag, ycomp, fitrep, {fitv, *n}, w1, w2, {yrep, *n});
}
