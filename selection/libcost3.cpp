// selection/libcost3.cpp: covariance penalty by parametric bootstrap (libcost3_)
//
// With f0 the fitted values of the unperturbed pre-selection and lo = nforce
// (1 when nforce = 0), every size s = lo..nmax draws nrep replicate responses
// around the fit of that size, ystar(i,r) = e*sigma + f0(i,s), reruns the
// pre-selection of s steps on each and forms
//   covd(s) = sum_i sum_r (ystar(i,r) - ybar(i)) (fitrep(i,s,r) - fbar(i)) / nrep,
// one accumulator, observation by observation and within one replicate by
// replicate, each product divided by nrep before it is added; ybar and fbar are
// the means over the replicates. Each replicate first draws n uniforms (the
// uniform generator advances by n; the numbers are not used), then n normal
// deviates e, one per observation. The covariance is not divided by sigma^2.
// A last pre-selection on the unperturbed response leaves the pre-selection
// outputs describing the data.
//
// When lo > nmax there is no size to process: the call then returns at once,
// after taking its heap blocks, without drawing and without writing anything
// (ystar included, for which no replicate exists).

#include "selection.hpp"

#include "kernels/kernels.hpp"
#include "random/random.hpp"
#include "tarn.h"

namespace tarn {
void libcost3(fint n, Vec<const double> y, Mat<const double> xcand, fint nforce, fint ncand,
              fint nmax, fint nrep, Vec<double> covd, double sigma, Vec<fint> isel, Vec<double> rss,
              Vec<fint> iused, Vec<double> ywork, Mat<double> xwork, Mat<double> hvec,
              double* hvrep, fint mh, Mat<double> iselrep, Mat<double> ystar, Vec<double> hdiag,
              Vec<double> ycomp, double* fitrep, Mat<double> fitv, Vec<double> w1, Vec<double> w2,
              Mat<double> yrep)
{
    // Every heap block is taken before anything is written.
    Scratch fit0(n, nmax);
    Scratch replicates(n, nrep);
    Scratch ybar(n);
    Scratch fbar(n);
    Scratch order(nmax); // the selection order of a replicate, as doubles
    Scratch uniforms(n);
    const Mat<double> f0 = fit0.mat(n);
    const Mat<double> ys = replicates.mat(n);

    const fint lo = nforce == 0 ? 1 : nforce;
    if (lo > nmax) return;

    preselect(n, y, xcand, nforce, ncand, nmax, isel, rss, iused, ywork, xwork, hvec, hdiag, ycomp,
              fitv, w1, w2);
    copy_columns(n, nmax, fitv, f0);

    const idx size_stride = idx(n) * idx(nmax); // from one replicate's block to the next
    for (fint s = lo; s <= nmax; ++s) {
        for (fint r = 1; r <= nrep; ++r) {
            for (fint i = 1; i <= n; ++i) uniforms.vec()(i) = uni(0);
            for (fint i = 1; i <= n; ++i) {
                const double e = double(rnor());
                ys(i, r) = e * sigma + f0(i, s);
            }
            clear_columns(n, nmax, fitv);
            preselect(n, ys.col(r), xcand, nforce, ncand, s, isel, rss, iused, ywork, xwork, hvec,
                      hdiag, ycomp, fitv, w1, w2);
            dcopy(n, ywork.data(), yrep.col(r));
            copy_columns(n, nmax, hvec, replicate_block(hvrep, n, mh, r));
            dcopy(n, fitv.col(s), replicate_block(fitrep, n, nmax, r).col(s));
            for (fint k = 1; k <= nmax; ++k) order.vec()(k) = double(isel(k));
            dcopy(nmax, order.data(), iselrep.col(r));
        }

        if (n <= 0) {
            covd(s) = 0.0;
            continue;
        }
        const double* fs = replicate_block(fitrep, n, nmax, 1).col(s);
        replicate_mean(n, nrep, ys.data(), n, ybar.vec());
        replicate_mean(n, nrep, fs, size_stride, fbar.vec());
        double sum = 0.0;
        for (fint i = 1; i <= n; ++i) {
            for (fint r = 1; r <= nrep; ++r) {
                const double f = fs[(idx(i) - 1) + (idx(r) - 1) * size_stride];
                sum += (ys(i, r) - ybar.vec()(i)) * (f - fbar.vec()(i)) / double(nrep);
            }
        }
        covd(s) = sum;
    }
    copy_columns(n, nrep, ys, ystar);

    preselect(n, y, xcand, nforce, ncand, nmax, isel, rss, iused, ywork, xwork, hvec, hdiag, ycomp,
              fitv, w1, w2);
}
} // namespace tarn

extern "C" TARN_EXPORT void
libcost3_(const int32_t* n, const double* y, const double* xcand, const int32_t* nforce,
          const int32_t* ncand, const int32_t* nmax, const void* /* spare */, const int32_t* nrep,
          double* covd, const double* sigma, int32_t* isel, double* rss, int32_t* iused,
          double* ywork, double* xwork, double* hvec, double* hvrep, const int32_t* mh,
          double* iselrep, double* ystar, double* hdiag, double* ycomp, double* fitrep,
          double* fitv, double* w1, double* w2, double* yrep) noexcept
{
    tarn::libcost3(*n, y, {xcand, *n}, *nforce, *ncand, *nmax, *nrep, covd, *sigma, isel, rss,
                   iused, ywork, {xwork, *n}, {hvec, *n}, hvrep, *mh, {iselrep, *nmax}, {ystar, *n},
                   hdiag, ycomp, fitrep, {fitv, *n}, w1, w2, {yrep, *n});
}
