// linalg/dqrsl.cpp: application of a compact QR form and least squares (dqrsl_)
//
// With the first k columns of a compact form (Q_k = H(1)···H(kk), kk =
// min(k, nrow-1)): qyv = Q·y, qtyv = Q'·y, coef solves R_k·coef =
// (Q'·y)(1..k), resid = y - A_k·coef = Q·(0, (Q'y)(k+1..nrow)) and fitted =
// A_k·coef = Q·((Q'y)(1..k), 0). A reflection is applied as
//     z := z + t·u,  t = -(u'z)/u(j),
// with u(j) = aux(j) put on the diagonal of a for the dot product and update
// (one ddot, one daxpy), and the diagonal restored at once.
//
// The steps run in a fixed order: copy y, apply Q, apply Q', copy the parts of
// Q'y into coef, fitted and resid, clear the other parts, back substitution,
// then Q on resid and fitted. Each output reads Q'y before anything overwrites
// it, so y may share storage with qyv or qtyv, and coef, resid or fitted with
// qtyv.

#include "linalg.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <algorithm>

namespace tarn {
namespace {
// z(j..nrow) := H(j)·z(j..nrow); H(j) is the identity when aux(j) = 0.
void apply_reflection(Mat<double> a, fint nrow, fint j, double auxj, double* z)
{
    if (auxj == 0.0) return;
    const fint len = nrow - j + 1;
    const double diag = a(j, j);
    a(j, j) = auxj;
    const double t = -ddot(len, a.at(j, j), z + (j - 1)) / a(j, j);
    daxpy(len, t, a.at(j, j), z + (j - 1));
    a(j, j) = diag;
}
} // namespace

void dqrsl(Mat<double> a, fint nrow, fint k, Vec<const double> aux, Vec<const double> y,
           Vec<double> qyv, Vec<double> qtyv, Vec<double> coef, Vec<double> resid,
           Vec<double> fitted, fint job, fint& info)
{
    const bool want_qy = job / 10000 != 0;
    const bool want_qty = job % 10000 != 0;
    const bool want_coef = job % 1000 / 100 != 0;
    const bool want_resid = job % 100 / 10 != 0;
    const bool want_fitted = job % 10 != 0;
    const fint kk = std::min(k, nrow - 1);

    info = 0;
    if (kk == 0) {
        // One row: Q is the identity and R is the single element a(1,1).
        // info is set on success here as on the general path.
        if (want_qy) qyv(1) = y(1);
        if (want_qty) qtyv(1) = y(1);
        if (want_fitted) fitted(1) = y(1);
        if (want_coef) {
            if (a(1, 1) != 0.0) {
                coef(1) = y(1) / a(1, 1);
            } else {
                info = 1;
            }
        }
        if (want_resid) resid(1) = 0.0;
        return;
    }

    if (want_qy) dcopy(nrow, y.data(), qyv.data());
    if (want_qty) dcopy(nrow, y.data(), qtyv.data());
    if (want_qy) {
        for (fint j = kk; j >= 1; --j) apply_reflection(a, nrow, j, aux(j), qyv.data());
    }
    if (want_qty) {
        for (fint j = 1; j <= kk; ++j) apply_reflection(a, nrow, j, aux(j), qtyv.data());
    }

    // Split Q'y into its first k entries (the fit) and the rest (the residual).
    if (want_coef) dcopy(k, qtyv.data(), coef.data());
    if (want_fitted) dcopy(k, qtyv.data(), fitted.data());
    if (want_resid && k < nrow) dcopy(nrow - k, qtyv.at(k + 1), resid.at(k + 1));
    if (want_fitted) {
        for (fint i = k + 1; i <= nrow; ++i) fitted(i) = 0.0;
    }
    if (want_resid) {
        for (fint i = 1; i <= k; ++i) resid(i) = 0.0;
    }

    // Back substitution with R_k, column by column; a zero diagonal element
    // stops it, the entries below it final and those above it part-way.
    if (want_coef) {
        for (fint j = k; j >= 1; --j) {
            if (a(j, j) == 0.0) {
                info = j;
                break;
            }
            coef(j) = coef(j) / a(j, j);
            if (j > 1) daxpy(j - 1, -coef(j), a.col(j), coef.data());
        }
    }

    if (want_resid || want_fitted) {
        for (fint j = kk; j >= 1; --j) {
            if (want_resid) apply_reflection(a, nrow, j, aux(j), resid.data());
            if (want_fitted) apply_reflection(a, nrow, j, aux(j), fitted.data());
        }
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dqrsl_(double* a, const int32_t* lda, const int32_t* nrow,
                                   const int32_t* k, const double* aux, const double* y,
                                   double* qyv, double* qtyv, double* coef, double* resid,
                                   double* fitted, const int32_t* job, int32_t* info) noexcept
{
    tarn::dqrsl({a, *lda}, *nrow, *k, aux, y, qyv, qtyv, coef, resid, fitted, *job, *info);
}
