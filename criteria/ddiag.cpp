// criteria/ddiag.cpp: diagonal of the influence matrix of a reduced problem
// (ddiag_)
//
// The influence matrix is Q1 Q1' + Q2 u diag(sv^2/(sv^2 + n lambda)) u' Q2',
// Q1 the first nnull columns of Q and Q2 the others. Its i-th diagonal element
// comes from q = Q'e(i), formed in work from the unit vector e(i):
//     hatd(i) = sum_{j<=nnull} q(j)^2 + sum_j (sv(j)*p(j) / sqrt(sv(j)^2 + n lambda))^2,
// p = u'q(nnull+1..nr) in work(nr+1..nr+nsv), each sum from zero in order and
// the second added once to the first. Cost: nr applications of Q' and nr
// products with u'.

#include "criteria.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

#include <cmath>

namespace tarn {
void ddiag(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux, Vec<const double> sv,
           fint nsv, Mat<const double> u, double nlam, Vec<double> hatd, Vec<double> work)
{
    double* q = work.data();
    double* p = work.at(nr + 1);
    for (fint i = 1; i <= nr; ++i) {
        for (fint j = 1; j <= nr; ++j) q[j - 1] = 0.0;
        q[i - 1] = 1.0;
        fint qinfo = 0;
        dqrsl(tq, nr, nnull, tqraux, work, nullptr, work, nullptr, nullptr, nullptr, 1000, qinfo);
        const double hnull = ddot(nnull, q, q);
        matvec('T', nr - nnull, nsv, u, q + nnull, p);
        for (fint j = 1; j <= nsv; ++j)
            p[j - 1] = sv(j) * p[j - 1] / std::sqrt(sv(j) * sv(j) + nlam);
        hatd(i) = hnull + ddot(nsv, p, p);
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void ddiag_(double* tq, const int32_t* ldtq, const int32_t* nr,
                                   const int32_t* nnull, const double* tqraux, const double* sv,
                                   const int32_t* nsv, const double* u, const int32_t* ldu,
                                   const double* nlam, double* hatd, double* work) noexcept
{
    tarn::ddiag({tq, *ldtq}, *nr, *nnull, tqraux, sv, *nsv, {u, *ldu}, *nlam, hatd, work);
}
