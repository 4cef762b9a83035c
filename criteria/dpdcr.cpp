// criteria/dpdcr.cpp: fitted values of a reduced problem (dpdcr_)
//
// From the shrunken components gamma(j) = sv(j)*zr(j)/(sv(j)^2 + n lambda)
// that the coefficient recovery leaves in zr:
//     yhat = Q (y(1..nnull), u*w),  w(j) = gamma(j)*sv(j),
// which is sv^2/(sv^2 + n lambda) times the unshrunk component. w is formed
// in work before yhat(nnull+1..) is written, so yhat may be the array that
// holds y and zr. Without components (nsv <= 0) the part outside the null
// space is zero: the fit is the projection of the response on the null space.
// n lambda is an argument of the exported routine but is not needed: the
// shrinking is already in zr, and the argument is never read.

#include "criteria.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

namespace tarn {
void dpdcr(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux, Vec<const double> sv,
           fint nsv, Mat<const double> u, Vec<const double> y, Vec<const double> zr,
           Vec<double> yhat, Vec<double> work)
{
    for (fint i = 1; i <= nnull; ++i) yhat(i) = y(i);
    double* w = work.at(nr + 1);
    for (fint j = 1; j <= nsv; ++j) w[j - 1] = zr(j) * sv(j);
    matvec('N', nr - nnull, nsv, u, w, yhat.at(nnull + 1));
    fint qinfo = 0;
    dqrsl(tq, nr, nnull, tqraux, yhat, yhat, nullptr, nullptr, nullptr, nullptr, 10000, qinfo);
}
} // namespace tarn

extern "C" TARN_EXPORT void dpdcr_(double* tq, const int32_t* ldtq, const int32_t* nr,
                                   const int32_t* nnull, const double* tqraux, const double* sv,
                                   const int32_t* nsv, const double* u, const int32_t* ldu,
                                   const double* /*nlam: not read*/, const double* y,
                                   const double* zr, double* yhat, double* work) noexcept
{
    tarn::dpdcr({tq, *ldtq}, *nr, *nnull, tqraux, sv, *nsv, {u, *ldu}, y, zr, yhat, work);
}
