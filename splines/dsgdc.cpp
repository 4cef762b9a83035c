// splines/dsgdc.cpp: factorisation of a smoothing penalty (dsgdc_, dsgdc1_)
//
// Both factor the penalty Sigma by pivoted Cholesky, P'·Sigma·P = R'R, and
// take its numerical rank r: the largest j among the positive pivots with
//     (R(j,j) / R(1,1))^2 > eps,   eps = 2^-52 formed at run time,
// the quotient formed first and then squared; the scan runs from the last
// positive pivot down, so a pivot that rounding leaves out of order above a
// negligible one cannot lower the rank.
// dsgdc then turns the first r rows R1 of R into the columns of R1' (in place,
// rows taken in increasing order) and factors R1' = Q_S·[U_S; 0] by QR
// without pivoting: in the coefficients theta of beta = P·Q_S·diag(U_S^-T,
// I)·theta the penalty beta'·Sigma·beta is the sum of squares of theta(1..r).
// On the partial thin plate driver's path a rank below npar - nnull stops
// dsgdc after the factorisation instead of raising nnull, so that the driver
// can leave the numerically null directions out of its problem.
// dsgdc1 needs Sigma positive definite (r = npar): with L = R' = U·D·W' it
// returns G = P·U and D, so that Sigma = G·D^2·G'; U is written over L. On
// the thin plate driver's path a Sigma of rank 0 < r < npar is decomposed
// from the first r rows of R instead, L = R1' (npar x r), and only the
// directions with d(j)^2 > eps·d(1)^2 are kept: the leading eigenvectors of
// R1'R1, which is Sigma but for a trailing part below the rank tolerance.

#include "splines/splines.hpp"

#include "kernels/kernels.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

#include <cstdint>

namespace tarn {
namespace {
constexpr fint dsgdc_rank_too_large = 1; // r > npar - nnull
constexpr fint dsgdc_ldsig_short = 2;    // ldsig < npar
constexpr fint dsgdc1_work_short = 1;    // lwork < 2·npar
constexpr fint dsgdc1_not_definite = 2;  // r < npar
constexpr fint dsgdc1_svd_failed = 3;    // the SVD did not converge; npar holds its code
constexpr fint dsgdc1_ldsig_short = 4;   // ldsig < npar

constexpr fint cholesky_pivoting = 1; // dchdc job: pivot on the diagonal
constexpr fint qr_no_pivoting = 0;    // dqrdc job
constexpr fint svd_left_only = 20;    // dsvdc job: min(nrow, ncol) left vectors, no right ones
constexpr fint scatter = 1;           // dprmut job: undo a gather

// Pivoted Cholesky of the upper triangle of sig, every position free, and the
// numerical rank of the factor.
fint factor_and_rank(Mat<double> sig, fint npar, Vec<double> work, Vec<fint> ipvt)
{
    for (fint j = 1; j <= npar; ++j) ipvt(j) = 0;
    fint npos = 0;
    dchdc(sig, npar, work, ipvt, cholesky_pivoting, npos);
    const double eps = unit_roundoff();
    for (fint j = npos; j >= 1; --j) {
        const double q = sig(j, j) / sig(1, 1);
        if (q * q > eps) return j;
    }
    return 0;
}
} // namespace

void dsgdc(Mat<double> sig, fint npar, fint& nnull, Vec<double> qrv, Vec<fint> ipvt, fint& info,
           ShortRank on_short)
{
    info = 0;
    if (npar > 0 && sig.ld() < npar) {
        info = dsgdc_ldsig_short;
        return;
    }
    const fint r = factor_and_rank(sig, npar, qrv, ipvt);
    // npar - nnull in 64 bits: nnull is the caller's and is not checked here.
    const std::int64_t w = std::int64_t(npar) - nnull;
    if (w < r) {
        info = dsgdc_rank_too_large;
        return;
    }
    if (w > r) {
        nnull = npar - r;
        if (on_short == ShortRank::fallback && r > 0) {
            info = info_rank_short;
            return;
        }
        info = info_nnull_raised;
    }
    rows_to_columns(sig, sig, npar, r);
    dqrdc(sig, npar, r, qrv, Vec<fint>(nullptr), Vec<double>(nullptr), qr_no_pivoting);
}

void dsgdc1(Mat<double> sig, fint& npar, Vec<double> sv, Vec<fint> ipvt, Vec<double> work,
            fint lwork, fint& info, ShortRank on_short)
{
    info = 0;
    if (lwork < 2 * std::int64_t(npar)) {
        info = dsgdc1_work_short;
        return;
    }
    const fint n = npar;
    if (n <= 0) return;
    if (sig.ld() < n) {
        info = dsgdc1_ldsig_short;
        return;
    }
    for (fint j = 1; j <= n; ++j) sv(j) = 0.0;
    const fint r = factor_and_rank(sig, n, work, ipvt);
    if (r < n && (on_short == ShortRank::standard || r == 0)) {
        info = dsgdc1_not_definite;
        return;
    }
    // L = R1' (the first r rows of R) in place, then L = U·D·W' with U over
    // L: the decomposition reads every element of L it needs before it writes
    // the column of U that holds it.
    rows_to_columns(sig, sig, n, r);
    fint svd_info = 0;
    // work beyond its first 2·npar holds the record of the decomposition's
    // rotations (the same results, fewer passes over U when it is long).
    const idx spare = idx(lwork) - 2 * idx(n);
    dsvdc(sig, n, r, sv, work, sig, Mat<double>(nullptr, 1), work.at(n + 1), svd_left_only,
          svd_info, true, spare > 0 ? work.at(2 * n + 1) : Vec<double>(nullptr), spare);
    if (svd_info != 0) {
        info = dsgdc1_svd_failed;
        npar = svd_info;
        return;
    }
    fint kept = r;
    if (r < n) {
        // The directions of the factor whose eigenvalue d^2 is numerically
        // positive, d(j)^2 > eps·d(1)^2 (a pivot can pass the rank test
        // while the factor still has a smaller singular value).
        kept = numerically_positive(sv, r);
        for (fint j = kept + 1; j <= r; ++j) sv(j) = 0.0;
        for (fint j = kept + 1; j <= n; ++j) dset(n, 0.0, sig.col(j));
        info = info_rank_short;
        npar = kept;
    }
    // G = P·U: row j of U belongs to row ipvt(j) of Sigma.
    for (fint j = 1; j <= kept; ++j) dprmut(sig.col(j), n, ipvt, scatter);
}
} // namespace tarn

extern "C" TARN_EXPORT void dsgdc_(double* sig, const int32_t* ldsig, const int32_t* npar,
                                   int32_t* nnull, double* qrv, int32_t* ipvt,
                                   int32_t* info) noexcept
{
    tarn::dsgdc({sig, *ldsig}, *npar, *nnull, qrv, ipvt, *info);
}

extern "C" TARN_EXPORT void dsgdc1_(double* sig, const int32_t* ldsig, int32_t* npar, double* sv,
                                    int32_t* ipvt, double* work, const int32_t* lwork,
                                    int32_t* info) noexcept
{
    tarn::dsgdc1({sig, *ldsig}, *npar, sv, ipvt, work, *lwork, *info);
}
