// splines/dsetup.cpp: the thin plate matrices at the distinct design points (dsetup_)
//
// T (n x nnull, nnull = npoly + ncov) and K (n x n, symmetric with a zero
// diagonal) at the n points, optionally weighted by W = diag(wt): row i of T
// times wt(i) and K(i,j) times the product wt(i) * wt(j), formed once per
// entry, so that W K W stays exactly symmetric. wt(1) = 0 means no weights.
// T is then factored by QR without pivoting (T = F R) and K replaced by
// F' K F. A replicated point i of multiplicity c carries wt(i) = sqrt(c):
// the weighted problem on the distinct points has the same minimiser as the
// problem on all observations.

#include "kernels/kernels.hpp"
#include "linalg/linalg.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarn {
void dsetup(Mat<const double> des, Mat<const double> s, fint dim, fint m, fint ncov, fint n,
            Vec<const double> wt, Mat<double> t, fint& nnull, Vec<double> tqraux, Mat<double> kmat,
            Vec<double> work, Vec<fint> ptr, fint& info)
{
    info = dmaket_ok;
    nnull = fint(std::min<std::int64_t>(std::int64_t(mkpoly(m, dim)) + ncov,
                                        std::numeric_limits<fint>::max()));
    fint npoly = 0;
    dmaket(m, n, dim, des, s, ncov, npoly, t, ptr, info);
    if (info != dmaket_ok) return;
    dmakek(m, n, dim, des, n, des, kmat);

    if (n >= 1 && wt(1) != 0.0) {
        for (fint j = 1; j <= nnull; ++j) {
            for (fint i = 1; i <= n; ++i) t(i, j) = t(i, j) * wt(i);
        }
        for (fint j = 1; j <= n; ++j) {
            for (fint i = 1; i <= n; ++i) kmat(i, j) = kmat(i, j) * (wt(i) * wt(j));
        }
    }

    dqrdc(t, n, nnull, tqraux, Vec<fint>(nullptr), Vec<double>(nullptr), 0);
    dftkf(t, n, nnull, tqraux, kmat, work);
}
} // namespace tarn

extern "C" TARN_EXPORT void dsetup_(const double* des, const int32_t* lddes, const double* s,
                                    const int32_t* lds, const int32_t* dim, const int32_t* m,
                                    const int32_t* ncov, const int32_t* n, const double* wt,
                                    double* t, const int32_t* ldt, int32_t* nnull, double* tqraux,
                                    double* kmat, const int32_t* ldk, double* work, int32_t* ptr,
                                    int32_t* info) noexcept
{
    tarn::dsetup({des, *lddes}, {s, *lds}, *dim, *m, *ncov, *n, wt, {t, *ldt}, *nnull, tqraux,
                 {kmat, *ldk}, work, ptr, *info);
}
