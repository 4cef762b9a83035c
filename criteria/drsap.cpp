// criteria/drsap.cpp: rotation of the response into the coordinates of a
// reduced problem (drsap_)
//
// With Q the orthogonal factor of the null-space matrix and u the left
// singular vectors of the rest:
//     y := Q'y,  ssnull = sum y(i)^2 over i = nnull+1..nnull+nu,
//     zr = u'y(nnull+1..nnull+nu) written over y(nnull+1..nnull+nsv),
//     ssfix = ssnull - sum zr(j)^2,
// each sum in increasing index order from zero and combined once. ssfix, the
// squared norm of the response outside the null space and outside the span
// of u, is formed by subtraction and may come out slightly negative.

#include "criteria.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

namespace tarn {
void drsap(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux, Mat<const double> u,
           fint nu, fint nsv, Vec<double> y, double& ssnull, double& ssfix, Vec<double> work)
{
    fint qinfo = 0;
    dqrsl(tq, nr, nnull, tqraux, y, nullptr, y, nullptr, nullptr, nullptr, 1000, qinfo);
    double* rest = y.at(nnull + 1);
    ssnull = ddot(nu, rest, rest);
    matvec('T', nu, nsv, u, rest, work.data());
    for (fint j = 1; j <= nsv; ++j) rest[j - 1] = work(j);
    ssfix = ssnull - ddot(nsv, rest, rest);
}
} // namespace tarn

extern "C" TARN_EXPORT void drsap_(double* tq, const int32_t* ldtq, const int32_t* nr,
                                   const int32_t* nnull, const double* tqraux, const double* u,
                                   const int32_t* ldu, const int32_t* nu, const int32_t* nsv,
                                   double* y, double* ssnull, double* ssfix, double* work) noexcept
{
    tarn::drsap({tq, *ldtq}, *nr, *nnull, tqraux, {u, *ldu}, *nu, *nsv, y, *ssnull, *ssfix, work);
}
