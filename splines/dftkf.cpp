// splines/dftkf.cpp: the kernel in the orthogonal basis of T (dftkf_)
//
// With T = F R (F = Q, the orthogonal factor of a compact QR form of T,
// nnull reflections), K (n x n) is replaced by F' K F: first every row of K
// is replaced by Q' times it (K becomes K F), then every column (K becomes
// F' K F), each by the reflections of dqrsl applied to one vector, one
// reflection after the other, through a contiguous copy of the row. The
// trailing block (rows and columns nnull+1..n) is K seen on the orthogonal
// complement of T, the part of the kernel that the penalty acts on.

#include "kernels/kernels.hpp"
#include "linalg/linalg.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>

namespace tarn {
namespace {
constexpr fint qt_only = 1000; // dqrsl job: Q' y alone
} // namespace

void dftkf(Mat<double> tq, fint n, fint nnull, Vec<const double> tqraux, Mat<double> kmat,
           Vec<double> work)
{
    if (n <= 0 || nnull <= 0) return; // no reflections: F is the identity
    // k = min(nnull, n) names the same reflections, min(nnull, n - 1), and
    // keeps the call within the columns that a factorisation of n rows has.
    const fint k = std::min(nnull, n);
    const Vec<double> none(nullptr);
    fint info = 0;
    for (fint i = 1; i <= n; ++i) {
        const Strided<double> row(kmat.at(i, 1), n, kmat.ld());
        dcopy(n, row, unit(work.data()));
        dqrsl(tq, n, k, tqraux, work, none, work, none, none, none, qt_only, info);
        dcopy(n, unit<const double>(work.data()), row);
    }
    for (fint j = 1; j <= n; ++j) {
        const Vec<double> col(kmat.col(j));
        dqrsl(tq, n, k, tqraux, col, none, col, none, none, none, qt_only, info);
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dftkf_(double* tq, const int32_t* ldtq, const int32_t* n,
                                   const int32_t* nnull, const double* tqraux, double* kmat,
                                   const int32_t* ldk, double* work) noexcept
{
    tarn::dftkf({tq, *ldtq}, *n, *nnull, tqraux, {kmat, *ldk}, work);
}
