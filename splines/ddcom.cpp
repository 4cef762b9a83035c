// splines/ddcom.cpp: reduction of a semi-norm smoothing problem to canonical
// form (ddcom_, dzdc_)
//
// ddcom factors the penalty (dsgdc), changes the coefficients so that the
// penalty is the sum of squares of the first w = npar - nnull of them (dcrtz)
// and hands the changed design X~ = [X~1, X~2] to dzdc, which factors the
// unpenalised block X~2 = Q_N·[R_N; 0] by QR without pivoting, rotates X~1
// by Q_N' and decomposes the rows below the first nnull,
//     B = (Q_N'·X~1)(nnull+1..nobs, ·) = U_B·D·V'   (n' x w, n' = nobs - nnull),
// by the full or the truncated (tolerance trtol·2^-52) decomposition. When
// n' < w, B' is decomposed instead, in the same corner of x (rows beyond
// nobs are used, so the leading dimension must reach npar), and the roles of
// the two sets of vectors are exchanged afterwards by swapping columns.
// Sizes are compared in 64 bits, so no product of dimensions can wrap.
// dzdc asks for w + nobs + w·min(n', w) elements of work: w·w for a tall B
// (the truncated decomposition of n' x w), w·n' for a wide one (the copy of
// B), which is the bound ddcom asks of its callers, so a call that passes
// ddcom's check never fails dzdc's. Fewer observations than unpenalised
// columns (n' < 0) leave no triangular R_N to solve with and are refused.

#include "splines/splines.hpp"

#include "kernels/kernels.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

#include <algorithm>
#include <cstdint>

namespace tarn {
namespace {
using i64 = std::int64_t;

constexpr fint dzdc_work_short = 1;        // lwork too short
constexpr fint dzdc_negative_tol = 2;      // trtol < 0
constexpr fint dzdc_ldx_short = 3;         // n' < w and npar > ldx
constexpr fint dzdc_wide_trunc_failed = 4; // n' < w, truncated decomposition failed
constexpr fint dzdc_wide_full_failed = 5;  // n' < w, full decomposition failed
constexpr fint dzdc_trunc_failed = 6;      // n' >= w, truncated decomposition failed
constexpr fint dzdc_full_failed = 7;       // n' >= w, full decomposition failed
constexpr fint dzdc_bad_shape = 8;         // nrank outside 0..npar, or nobs < npar - nrank
constexpr fint dzdc_short_lead = 9;        // ldx < nobs, or ldv < nrank

constexpr fint ddcom_bad_dims = 1;    // a dimension out of range or trtol < 0
constexpr fint ddcom_dec_short = 2;   // ldec too short
constexpr fint ddcom_work_short = 3;  // lwork too short
constexpr fint ddcom_iwork_short = 4; // liwork too short
constexpr fint ddcom_ldsig_short = 5; // ldsig < npar
constexpr fint stage_penalty = 10;    // offset of the codes of dsgdc
constexpr fint stage_change = 20;     // offset of the codes of dcrtz
constexpr fint stage_decompose = 30;  // offset of the codes of dzdc

constexpr fint qr_no_pivoting = 0; // dqrdc job
constexpr fint apply_qt = 1000;    // dqrsl job: Q'y only
constexpr fint svd_both = 21;      // dsvdc / dtsvdc job: min(nrow, ncol) left and all right vectors

// The nrow x ncol matrix b (nrow >= ncol) decomposed in place, its left
// vectors written over it and the right ones into v, fully (work(1..nrow)
// scratch, work(nrow+1..nrow+ncol) the superdiagonal; nsv = ncol, ssqtr = 0)
// or truncated with tolerance tol (work and iwork as the truncated
// decomposition lays them out; nsv its rank, ssqtr its tail sum). Returns 0
// or the code of the failed decomposition.
fint decompose(Mat<double> b, fint nrow, fint ncol, bool truncated, double tol, fint& nsv,
               Vec<double> sv, Mat<double> v, double& ssqtr, Vec<double> work, Vec<fint> iwork)
{
    fint code = 0;
    if (truncated) {
        dtsvdc(b, nrow, ncol, tol, nsv, sv, b, v, ssqtr, work, iwork, svd_both, code);
        return code;
    }
    dsvdc(b, nrow, ncol, sv, work.at(nrow + 1), b, v, work, svd_both, code);
    if (code == 0) {
        ssqtr = 0.0;
        nsv = ncol;
    }
    return code;
}
} // namespace

void dzdc(Mat<double> x, fint nobs, fint npar, fint nrank, double trtol, Vec<double> qrv,
          Vec<double> sv, fint& nsv, Mat<double> v, double& ssqtr, Vec<double> work, fint lwork,
          Vec<fint> iwork, fint trunc, fint& info)
{
    info = 0;
    const i64 w64 = nrank;
    const i64 np64 = i64(nobs) - (i64(npar) - w64);
    // Scratch: w + nobs for the decomposition, and w·min(n', w) more for the
    // transposition of B or the work of the truncated decomposition.
    const i64 need = w64 + nobs + w64 * std::min(std::max(np64, i64(0)), w64);
    if (lwork < need) {
        info = dzdc_work_short;
        return;
    }
    if (trtol < 0.0) {
        info = dzdc_negative_tol;
        return;
    }
    if (np64 < w64 && npar > x.ld()) {
        info = dzdc_ldx_short;
        return;
    }
    if (nrank < 0 || nrank > npar || np64 < 0) {
        info = dzdc_bad_shape;
        return;
    }
    // Checked where the arrays are read: x with a row, v with a triplet.
    if ((nobs > 0 && npar > 0 && x.ld() < nobs) || (std::min(np64, w64) > 0 && v.ld() < nrank)) {
        info = dzdc_short_lead;
        return;
    }

    const fint w = nrank;
    const fint nnull = npar - w;
    const fint np = nobs - nnull;
    const double tol = trtol * unit_roundoff();

    // X~2 = Q_N·[R_N; 0], then X~1 := Q_N'·X~1 column by column.
    const Mat<double> xn(x.col(w + 1), x.ld());
    dqrdc(xn, nobs, nnull, qrv, Vec<fint>(nullptr), Vec<double>(nullptr), qr_no_pivoting);
    if (nnull > 0) {
        for (fint j = 1; j <= w; ++j) {
            fint unused = 0; // Q'y reports nothing
            dqrsl(xn, nobs, nnull, qrv, x.col(j), Vec<double>(nullptr), x.col(j),
                  Vec<double>(nullptr), Vec<double>(nullptr), Vec<double>(nullptr), apply_qt,
                  unused);
        }
    }

    // B has min(n', w) singular values; the entries of sv beyond them are 0.
    const fint mn = std::min(np, w);
    for (fint j = mn + 1; j <= w; ++j) sv(j) = 0.0;
    const Mat<double> b(x.at(nnull + 1, 1), x.ld());
    if (mn == 0) {
        nsv = 0;
        ssqtr = 0.0;
        return;
    }

    if (np >= w) {
        // B (n' x w) in place: its left vectors over B, the right ones in v.
        const fint code = decompose(b, np, w, trunc != 0, tol, nsv, sv, v, ssqtr, work, iwork);
        if (code != 0) {
            nsv = code;
            info = trunc != 0 ? dzdc_trunc_failed : dzdc_full_failed;
        }
        return;
    }

    // n' < w: B' (w x n') in the same corner, through work(1..w·n').
    for (fint i = 1; i <= np; ++i) {
        for (fint j = 1; j <= w; ++j) work(w * (i - 1) + j) = b(i, j);
    }
    for (fint i = 1; i <= np; ++i) {
        for (fint j = 1; j <= w; ++j) b(j, i) = work(w * (i - 1) + j);
    }
    const fint code = decompose(b, w, np, trunc != 0, tol, nsv, sv, v, ssqtr, work, iwork);
    if (code != 0) {
        nsv = code;
        info = trunc != 0 ? dzdc_wide_trunc_failed : dzdc_wide_full_failed;
        return;
    }
    // The left vectors of B' are the right ones of B and the other way round.
    for (fint i = 1; i <= nsv; ++i) dswap(w, b.col(i), v.col(i));
}

void ddcom(Mat<double> x, Mat<double> sig, fint nobs, fint npar, fint& nnull, double trtol,
           fint& nsv, Vec<double> sv, Vec<fint> ipvt, Vec<double> dec, fint ldec, double& ssqtr,
           Vec<double> work, fint lwork, Vec<fint> iwork, fint liwork, fint trunc, fint& info,
           ShortRank on_short)
{
    info = 0;
    const i64 w64 = i64(npar) - nnull;
    const i64 np64 = i64(nobs) - nnull;
    // More unpenalised coefficients than observations cannot be fitted: the
    // null-space block would have more columns than rows.
    if (nobs <= 0 || npar <= 0 || nnull < 0 || w64 <= 0 || x.ld() < nobs || npar > x.ld() ||
        trtol < 0.0 || np64 < 0) {
        info = ddcom_bad_dims;
        return;
    }
    if (ldec < 2 * i64(npar) - nnull + w64 * w64) {
        info = ddcom_dec_short;
        return;
    }
    if (lwork < nobs + w64 * (np64 + 1)) {
        info = ddcom_work_short;
        return;
    }
    if (liwork < w64) {
        info = ddcom_iwork_short;
        return;
    }
    if (sig.ld() < npar) {
        info = ddcom_ldsig_short;
        return;
    }

    // The penalty: dec(1..npar) is the Cholesky scratch, then dec(1..w) the
    // auxiliary vector of R1' = Q_S·[U_S; 0].
    fint code = 0;
    dsgdc(sig, npar, nnull, dec, ipvt, code, on_short);
    if (code > 0) {
        info = stage_penalty + code;
        return;
    }
    if (code == info_rank_short) {
        info = code;
        return;
    }
    const fint kept = code; // 0, or the warning that nnull was raised

    const fint w = npar - nnull;
    dcrtz(x, nobs, npar, w, sig, dec, ipvt, work, code);
    if (code > 0) {
        info = stage_change + code;
        return;
    }

    dzdc(x, nobs, npar, w, trtol, dec.at(w + 1), dec.at(npar + 1), nsv,
         Mat<double>(dec.at(npar + w + 1), w), ssqtr, work, lwork, iwork, trunc, code);
    for (fint j = 1; j <= w; ++j) sv(j) = dec(npar + j);
    info = code > 0 ? stage_decompose + code : kept;
}
} // namespace tarn

extern "C" TARN_EXPORT void dzdc_(double* x, const int32_t* ldx, const int32_t* nobs,
                                  const int32_t* npar, const int32_t* nrank, const double* trtol,
                                  double* qrv, double* sv, int32_t* nsv, double* v,
                                  const int32_t* ldv, double* ssqtr, double* work,
                                  const int32_t* lwork, int32_t* iwork, const int32_t* /*liwork*/,
                                  const int32_t* trunc, int32_t* info) noexcept
{
    // The length of iwork is the caller's to get right (nrank); it is not read.
    tarn::dzdc({x, *ldx}, *nobs, *npar, *nrank, *trtol, qrv, sv, *nsv, {v, *ldv}, *ssqtr, work,
               *lwork, iwork, *trunc, *info);
}

extern "C" TARN_EXPORT void ddcom_(double* x, const int32_t* ldx, double* sig, const int32_t* ldsig,
                                   const int32_t* nobs, const int32_t* npar, int32_t* nnull,
                                   const double* trtol, int32_t* nsv, double* sv, int32_t* ipvt,
                                   double* dec, const int32_t* ldec, double* ssqtr, double* work,
                                   const int32_t* lwork, int32_t* iwork, const int32_t* liwork,
                                   const int32_t* trunc, int32_t* info) noexcept
{
    tarn::ddcom({x, *ldx}, {sig, *ldsig}, *nobs, *npar, *nnull, *trtol, *nsv, sv, ipvt, dec, *ldec,
                *ssqtr, work, *lwork, iwork, *liwork, *trunc, *info);
}
