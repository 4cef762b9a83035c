// splines/dpred.cpp: prediction from a fitted thin plate or partial thin plate spline (dpred_)
//
// ypred = T_p coef(1..npoly) + S_p coef(npoly+1..npoly+ncov) + K_p coef(npoly+ncov+1..),
// ncov = ncov1 + ncov2, with T_p the monomials of the new points, S_p their
// covariates and K_p(i,j) the kernel between new point i and distinct design
// point j. The three products are added into ypred in this order by the
// matrix-vector kernel (the first with beta = 0, so ypred is cleared), each
// column weighted by its coefficient one at a time.

#include "kernels/kernels.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

#include <cstdint>

namespace tarn {
namespace {
constexpr fint ok = 0;
constexpr fint bad_sizes = 1;  // nuobs, m, dim, ncov1 or ncov2 out of range, or 2m <= dim
constexpr fint bad_ncoef = 2;  // ncoef differs from npoly + nuobs + ncov1 + ncov2
constexpr fint short_work = 3; // lwork < (npoly + nuobs) * npred
constexpr fint bad_poly = 4;   // the monomial guard of dmaket tripped
constexpr fint short_lead = 5; // ldxpred or ldspred < npred, or ldxu < nuobs
} // namespace

void dpred(Mat<const double> xpred, fint npred, fint dim, fint m, Mat<const double> xu,
           fint nuobs, Mat<const double> spred, fint ncov1, fint ncov2, Vec<const double> coef,
           fint ncoef, Vec<double> ypred, Vec<double> work, fint lwork, Vec<fint> iwork,
           fint& info)
{
    const fint npoly = mkpoly(m, dim);
    // A negative covariate count would let ncoef agree with the counts while
    // the kernel coefficients start before coef(1).
    if (nuobs <= 0 || npoly <= 0 || m <= 0 || dim <= 0 || ncov1 < 0 || ncov2 < 0 ||
        2 * std::int64_t(m) - std::int64_t(dim) <= 0) {
        info = bad_sizes;
        return;
    }
    const std::int64_t ncov = std::int64_t(ncov1) + ncov2;
    if (std::int64_t(ncoef) != std::int64_t(npoly) + nuobs + ncov) {
        info = bad_ncoef;
        return;
    }
    if (std::int64_t(lwork) < (std::int64_t(npoly) + nuobs) * std::int64_t(npred)) {
        info = short_work;
        return;
    }
    // The points are read only when there are some to predict at.
    if (npred > 0 && (xpred.ld() < npred || xu.ld() < nuobs || (ncov > 0 && spred.ld() < npred))) {
        info = short_lead;
        return;
    }

    // T_p in work(1..npoly*npred), K_p after it, both with leading dimension npred.
    const Mat<double> tp(work.data(), npred);
    const Mat<double> kp(work.data() + idx(npoly) * idx(npred > 0 ? npred : 0), npred);
    fint np = 0;
    fint mkinfo = ok;
    dmaket(m, npred, dim, xpred, Mat<const double>(nullptr, 1), 0, np, tp, iwork, mkinfo);
    if (mkinfo != ok) {
        info = bad_poly;
        return;
    }
    info = ok;
    dmakek(m, npred, dim, xpred, nuobs, xu, kp);

    const fint nc = fint(ncov);
    dgemv('N', npred, npoly, 1.0, tp, coef.data(), 1, 0.0, ypred.data(), 1);
    dgemv('N', npred, nc, 1.0, spred, coef.at(npoly + 1), 1, 1.0, ypred.data(), 1);
    dgemv('N', npred, nuobs, 1.0, kp, coef.at(npoly + nc + 1), 1, 1.0, ypred.data(), 1);
}
} // namespace tarn

extern "C" TARN_EXPORT void dpred_(const double* xpred, const int32_t* ldxpred,
                                   const int32_t* npred, const int32_t* dim, const int32_t* m,
                                   const double* xu, const int32_t* ldxu, const int32_t* nuobs,
                                   const double* spred, const int32_t* ldspred,
                                   const int32_t* ncov1, const int32_t* ncov2, const double* coef,
                                   const int32_t* ncoef, double* ypred, double* work,
                                   const int32_t* lwork, int32_t* iwork, int32_t* info) noexcept
{
    tarn::dpred({xpred, *ldxpred}, *npred, *dim, *m, {xu, *ldxu}, *nuobs, {spred, *ldspred},
                *ncov1, *ncov2, coef, *ncoef, ypred, work, *lwork, iwork, *info);
}
