// selection/pickbas.cpp: the next basis and its cost in degrees of freedom (pickbas_)
//
// Every perturbed replicate saved by the perturbation run (its Householder
// block in hvrep and its reduced response in yrep, a model of size m) takes
// one more selection step, in place, so that a call with m+1 continues from
// this one; then the unperturbed response takes the same step and its choice
// is returned. With pbar(i) = (sum_r pert(i,r))/nrep,
//   ngdf = sum_i a(i)/b(i),  a(i) = sum_r (pert(i,r) - pbar(i)) fitrep1(i,r),
//                            b(i) = sum_r (pert(i,r) - pbar(i))^2,
// every sum from zero in increasing index, and ncost = max(0, ngdf - m).
//
// The step of a replicate decides nothing that is returned: its choice and
// residual sum stay local, and hdiag(m+1) and ycomp(m+1), which each step
// writes, are restored before the unperturbed step, so that when that step
// finds no candidate (inext = 0) the caller's store is left as it was.

#include "selection.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

namespace tarn {
void pickbas(fint n, Vec<const double> y, Mat<const double> xcand, fint m, fint ncand,
             double& ncost, fint nrep, double& ngdf, fint& inext, double& rssnext,
             Vec<double> ywork, Mat<double> xwork, Mat<double> hvec, double* hvrep, fint mh,
             Mat<const double> pert, Vec<double> hdiag, Vec<double> ycomp, Mat<double> fitrep1,
             Vec<double> fitnext, Vec<double> w1, Vec<double> w2, Mat<double> yrep)
{
    // Every heap block is taken before anything is written.
    Scratch pbar(n);
    Scratch perturbation(n, nrep);
    Scratch store(n, mh); // the Householder block of one replicate
    const Mat<double> p = perturbation.mat(n);
    const Mat<double> h = store.mat(n);

    const fint k = m + 1;
    const double hdiag_in = hdiag(k);
    const double ycomp_in = ycomp(k);
    for (fint r = 1; r <= nrep; ++r) {
        dcopy(n, pert.col(r), p.col(r));
        dcopy(n, yrep.col(r), ywork.data());
        copy_columns(n, ncand, xcand, xwork);
        dset(n, 0.0, fitnext.data());
        const Mat<double> block = replicate_block(hvrep, n, mh, r);
        copy_columns(n, mh, block, h);
        fint choice = 0;
        double rss_rep = 0.0;
        presele3(xwork, n, ncand, ywork, m, choice, rss_rep, h, hdiag, ycomp, fitnext, w1, w2,
                 xcand);
        copy_columns(n, mh, h, block);
        dcopy(n, ywork.data(), yrep.col(r));
        dcopy(n, fitnext.data(), fitrep1.col(r));
    }
    hdiag(k) = hdiag_in;
    ycomp(k) = ycomp_in;

    dcopy(n, y.data(), ywork.data());
    copy_columns(n, ncand, xcand, xwork);
    dset(n, 0.0, fitnext.data());
    presele3(xwork, n, ncand, ywork, m, inext, rssnext, hvec, hdiag, ycomp, fitnext, w1, w2, xcand);

    replicate_mean(n, nrep, p.data(), n, pbar.vec());
    ngdf = n <= 0 ? 0.0 : slope_sum(n, nrep, p, pbar.vec(), fitrep1.data(), n);
    ncost = ngdf - double(m);
    if (ncost <= 0.0) ncost = 0.0;
}
} // namespace tarn

extern "C" TARN_EXPORT void pickbas_(const int32_t* n, const double* y, const double* xcand,
                                     const int32_t* m, const int32_t* ncand, double* ncost,
                                     const int32_t* nrep, double* ngdf, const void* /* spare */,
                                     int32_t* inext, double* rssnext, double* ywork, double* xwork,
                                     double* hvec, double* hvrep, const int32_t* mh,
                                     const double* pert, double* hdiag, double* ycomp,
                                     double* fitrep1, double* fitnext, double* w1, double* w2,
                                     double* yrep) noexcept
{
    tarn::pickbas(*n, y, {xcand, *n}, *m, *ncand, *ncost, *nrep, *ngdf, *inext, *rssnext, ywork,
                  {xwork, *n}, {hvec, *n}, hvrep, *mh, {pert, *n}, hdiag, ycomp, {fitrep1, *n},
                  fitnext, w1, w2, {yrep, *n});
}
