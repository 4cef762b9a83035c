// splines/dptpss.cpp: partial thin plate smoothing spline, smoothing
// parameter by generalized cross-validation (dptpss_)
//
// The fit f(x) = sum_k d_k phi_k(x) + sum_l theta_l s_l + sum_l gamma_l s'_l
// + sum_j c_j E(|x - u_j|) minimises sum_i (y_i - f(x_i))^2 + n lambda c'K_u c
// subject to T_u'c = 0, over all nobs observations (each stays a row of the
// design), with T = [monomials, the ncov1 covariates s] (nt columns), the
// ncov2 covariates s' as plain columns, and the kernel placed at the nu
// distinct points u_j: the first appearances, in the caller's order, of
// each design point with its first-group covariates. With T_u = Q_u R_u and
// Q2 the last w = nu - nt columns of Q_u, c = Q2 z turns the problem into
// the semi-norm problem
//     X = [T_obs, S', K_obs Q2],   Sigma = diag(0, Q2' K_u Q2),
// which the semi-norm driver solves with the truncation tolerance factor 1.0;
// the kernel coefficients are then c = Q_u (0, z).
//
// A penalty that is not numerically positive definite stops the semi-norm
// driver after its pivoted Cholesky factorisation (the fallback path), and
// the problem is solved again on fewer kernel coordinates: the leading
// pivots of that factorisation, as many as leave every singular value of
// the factor's leading block numerically positive. The other coordinates'
// directions carry no penalty and change the fitted values only by rounding
// (they are, to rounding, polynomials, which T_obs already holds), so they
// are neither penalised nor unpenalised columns: they are left out, and
// their z are 0. On the kept coordinates, in pivot order, the factorisation
// of the reduced penalty repeats the same pivots, so the second fit never
// meets a short rank.
//
// Work holds T_obs (nobs x nt), T_u and its QR form (nu x nt), K_obs and
// then X (L x npar, L = max(npar, nobs), npar = ncov2 + nu), Sigma (npar x
// npar, K_u placed in its trailing block first), the QR auxiliary vector
// (nt), and the scratch shared in turn by the assembly (nu), the semi-norm
// driver (its whole work array) and the back-transformation (nu). iwork
// holds the sorting permutation and the replicate flags (nobs each), then
// the scratch of the monomials and the semi-norm driver's integers.
//
// The replicate search writes iwork(1..2 nobs), so that length is checked
// before it, and then the caller's observations (their leading dimensions,
// then finite values). A problem without penalised coefficients (nu <= nt)
// is refused after the search with the code the semi-norm driver gives it,
// before the incomplete design would be assembled. The lengths checked
// cover the layout and what the semi-norm driver checks, so a length that
// passes is never refused further on. Sizes are formed in 64 bits,
// saturating.

#include "splines/drivers.hpp"

#include "linalg/linalg.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace tarn {
namespace {
constexpr fint info_bad_argument = 1; // nobs, m, dim, ncov1, ncov2 or ngrid, or 2m <= dim
constexpr fint info_covariates_differ =
    2; // a shared design point, different first-group covariates
constexpr fint info_short_work = 3;
constexpr fint info_short_iwork = 4;
constexpr fint info_bad_poly = 5;       // the monomial guard of dmaket
constexpr fint info_rank_deficient = 6; // the penalty's fallback failed
constexpr fint info_short_lead = 7;     // lddes < nobs, or lds < nobs with covariates
constexpr fint info_not_finite = 8;     // des, s, y or the true values not finite
constexpr fint seminorm_offset = 1000;  // a code c > 0 of the semi-norm driver
constexpr fint seminorm_no_penalty = 1; // its code for nnull >= npar

constexpr fint scatter = 1;          // dprmut, dcpmut job: element j goes to position perm(j)
constexpr double trtol_factor = 1.0; // truncation tolerance factor of the semi-norm driver
constexpr fint qy_only = 10000;      // dqrsl job: Q times the vector
constexpr fint values_only = 0;      // dsvdc job: no vectors

// The number k <= r of leading positions of the pivoted Cholesky factor R
// (upper triangle of sig, positions 1..r the numerically positive pivots)
// whose block R(1..k, 1..k) has every singular value numerically positive,
// d(j)^2 > eps·d(1)^2: the penalty on those k coordinates, R'R there, then
// has no eigenvalue below 2^-52 of its largest (a pivot can pass the rank
// test while the factor has a smaller singular value). Each trial
// decomposes a copy of the block (values only) in work (k^2 + 3k) and keeps
// the positions whose values pass, until all of them do. Returns 0 when a
// decomposition fails (code in svd_info).
fint positive_leading_block(Mat<const double> sig, fint r, Vec<double> work, fint& svd_info)
{
    fint k = r;
    for (;;) {
        const Mat<double> block(work.data(), k);
        for (fint j = 1; j <= k; ++j) {
            for (fint i = 1; i <= j; ++i) block(i, j) = sig(i, j);
            for (fint i = j + 1; i <= k; ++i) block(i, j) = 0.0;
        }
        const Vec<double> d(block.at(1, k + 1));
        const Vec<double> e(d.at(k + 1));
        const Vec<double> scratch(e.at(k + 1));
        svd_info = 0;
        dsvdc(block, k, k, d, e, Mat<double>(nullptr, 1), Mat<double>(nullptr, 1), scratch,
              values_only, svd_info);
        if (svd_info != 0) return 0;
        const fint kept = numerically_positive(d, k);
        if (kept == k) return k;
        k = kept;
    }
}

// The semi-norm problem reduced to the r kernel coordinates that the pivoted
// Cholesky factorisation of Sigma took first (positions 1..r of ipvt, the
// numerically positive part; columns nnull+1..nnull+w are the kernel
// coordinates), in the order it took them: inv(j) (w) is the new position
// of kernel coordinate j, 1..r for those kept in that order, r+1..w for the
// others. The kernel columns of x are permuted into that order, and Sigma is
// formed again from K_u (the factorisation overwrote it) and permuted alike,
// so that its leading nnull + r block is diag(0, the kept coordinates' block
// of Q2'K_uQ2), with the same numbers as before. On that block the pivoted
// Cholesky factorisation takes the same pivots in the same order, so the
// reduced problem is numerically positive definite on its r coordinates.
// work (nu) is scratch.
void keep_factored_directions(fint m, fint dim, Mat<const double> des, Mat<double> tu, fint nu,
                              fint nt, Vec<const double> tqraux, Mat<double> x, fint nobs,
                              Mat<double> sig, fint nnull, fint w, fint r, Vec<const fint> ipvt,
                              Vec<fint> inv, Vec<double> work)
{
    for (fint j = 1; j <= w; ++j) inv(j) = 0;
    for (fint k = 1; k <= r; ++k) {
        assert(ipvt(k) > nnull); // a positive pivot is a kernel coordinate
        inv(ipvt(k) - nnull) = k;
    }
    fint next = r;
    for (fint j = 1; j <= w; ++j) {
        if (inv(j) == 0) inv(j) = ++next;
    }
    dcpmut(Mat<double>(x.col(nnull + 1), x.ld()), nobs, w, inv, scatter);

    // Sigma as the assembly formed it: Q_u'K_uQ_u over the kernel among the
    // distinct points, its trailing block Q2'K_uQ2 at the kernel coordinates.
    const fint ncov2 = nnull - nt;
    const Mat<double> ku(sig.at(ncov2 + 1, ncov2 + 1), sig.ld());
    dmakek(m, nu, dim, des, nu, des, ku);
    dftkf(tu, nu, nt, tqraux, ku, work);
    // The factorisation read the upper triangle; the permutation below moves
    // elements across the diagonal, so the lower one is made its copy.
    for (fint j = nnull + 1; j <= nnull + w; ++j) {
        for (fint i = j + 1; i <= nnull + w; ++i) sig(i, j) = sig(j, i);
    }
    const Mat<double> kernel(sig.at(1, nnull + 1), sig.ld());
    dcpmut(kernel, nnull + w, w, inv, scatter);
    for (fint j = 1; j <= r; ++j)
        dprmut(Vec<double>(sig.at(nnull + 1, nnull + j)), w, inv, scatter);
    const fint nred = nnull + r;
    for (fint j = 1; j <= nred; ++j) {
        for (fint i = 1; i <= nnull; ++i) sig(i, j) = 0.0;
    }
    for (fint j = 1; j <= nnull; ++j) {
        for (fint i = nnull + 1; i <= nred; ++i) sig(i, j) = 0.0;
    }
}
} // namespace

void dptpss(Mat<double> des, fint nobs, fint dim, fint m, Mat<double> s, fint ncov1, fint ncov2,
            Vec<double> y, fint ngrid, Vec<double> hatd, Vec<double> lgrange, Vec<double> fitsum,
            Vec<fint> iout, Vec<double> coef, Vec<double> sv, Mat<double> crittab,
            Vec<double> srchsum, Vec<double> work, fint lwork, Vec<fint> iwork, fint liwork,
            fint job, fint& info)
{
    info = 0;
    const fint npoly = mkpoly(m, dim);
    const std::int64_t nt64 = std::int64_t(npoly) + ncov1;
    const std::int64_t nnull64 = nt64 + ncov2;
    iout(3) = clamp_count(nnull64);
    if (nobs <= 0 || m <= 0 || dim <= 0 || ncov1 < 0 || ncov2 < 0 || ngrid < 0 ||
        ngrid > crittab.ld() || 2 * std::int64_t(m) - dim <= 0) {
        info = info_bad_argument;
        return;
    }

    // The replicate search, after checking the length it writes; then the
    // data back in the caller's order, so that the first members of the
    // groups are the first appearances.
    if (liwork < 2 * std::int64_t(nobs)) {
        info = info_short_iwork;
        return;
    }
    const idx ncov = idx(ncov1) + ncov2; // in idx, so that the sum cannot overflow
    if (!rows_held(des, s, nobs, ncov)) {
        info = info_short_lead;
        return;
    }
    const fint cjob = job - 1000 * (job / 1000); // the criterion digits dsnsm hands on
    if (!observations_finite(des, dim, s, ncov, y, nobs, cjob / 100 != 0, hatd)) {
        info = info_not_finite;
        return;
    }
    const Vec<fint> perm(iwork.data());
    const Vec<fint> rep(iwork.data() + idx(nobs));
    double no_weight = 0.0; // not computed
    fint nu = 0;
    fint rinfo = dreps_ok;
    dreps(des, nobs, dim, s, ncov1, ncov2, Vec<double>(&no_weight), perm, nu, rep, 0, rinfo);
    iout(4) = nu;
    iout(2) = clamp_count(nnull64 + nu);
    for (fint j = 1; j <= dim; ++j) dprmut(des.col(j), nobs, perm, scatter);
    for (idx j = 0; j < ncov; ++j) dprmut(s.data() + j * idx(s.ld()), nobs, perm, scatter);
    prmut(rep, nobs, perm, scatter);
    if (rinfo != dreps_ok) {
        info = info_covariates_differ;
        return;
    }
    if (nu <= nt64) {
        info = seminorm_offset + seminorm_no_penalty;
        return;
    }

    // Lengths. After the layout passes, npar^2 <= lwork, so every later
    // size is far inside 64 bits.
    const std::int64_t npar64 = std::int64_t(ncov2) + nu;
    const std::int64_t l64 = std::max<std::int64_t>(npar64, nobs);
    const std::int64_t layout =
        size_add(size_add(size_add(size_mul(l64, npar64), size_mul(npar64, npar64)),
                          size_mul(nt64, std::int64_t(nobs) + nu)),
                 nt64);
    if (lwork < layout) {
        info = info_short_work;
        return;
    }
    const std::int64_t w64 = nu - nt64;
    const std::int64_t ldec64 = 2 * npar64 - nnull64 + w64 * w64;
    const std::int64_t seminorm_work = ldec64 + nobs + w64 * (std::int64_t(nobs) - nnull64 + 1);
    if (lwork - layout < std::max<std::int64_t>(seminorm_work, nu)) {
        info = info_short_work;
        return;
    }
    if (liwork - 2 * std::int64_t(nobs) < std::max<std::int64_t>(npar64 + w64, dim)) {
        info = info_short_iwork;
        return;
    }

    const fint nt = fint(nt64);
    fint npar = fint(npar64);
    fint nnull = fint(nnull64);
    const fint ldx = fint(l64);
    const Mat<double> tobs(work.data(), nobs);
    const Mat<double> tu(work.data() + idx(nt) * idx(nobs), nu);
    const Mat<double> x(tu.data() + idx(nt) * idx(nu), ldx);
    const Mat<double> sig(x.data() + idx(ldx) * idx(npar), npar);
    const Vec<double> tqraux(sig.data() + idx(npar) * idx(npar));
    const Vec<double> scratch(tqraux.data() + idx(nt));
    const fint lscratch = fint(lwork - layout);
    const Vec<fint> iscratch(iwork.data() + 2 * idx(nobs));
    const fint liscratch = fint(liwork - 2 * std::int64_t(nobs));

    fint minfo = dmaket_ok;
    fint np = 0;
    dmaket(m, nobs, dim, des, s, ncov1, np, tobs, iscratch, minfo);
    if (minfo != dmaket_ok) {
        info = info_bad_poly;
        return;
    }

    // K_obs, a column per distinct point (observations as rows), then the
    // design compacted to the distinct points, K_u into the trailing block
    // of Sigma and T_u.
    fint j = 0;
    for (fint r = 1; r <= nobs; ++r) {
        if (rep(r) != 0) continue;
        j = j + 1;
        dmakek(m, nobs, dim, des, 1, Mat<const double>(des.at(r, 1), des.ld()),
               Mat<double>(x.col(j), ldx));
    }
    duni(des, nobs, dim, rep, des);
    duni(x, nobs, nu, rep, Mat<double>(sig.at(ncov2 + 1, ncov2 + 1), npar));
    duni(tobs, nobs, nt, rep, tu);

    const Mat<const double> s2(ncov2 > 0 ? s.col(ncov1 + 1) : s.data(), s.ld());
    dctsx(tobs, nt, s2, ncov2, nobs, tu, nu, sig, x, npar, tqraux, scratch);

    fint summary[3] = {0, 0, 0};
    fint sinfo = 0;
    dsnsm(x, y, sig, nobs, npar, nnull, hatd, trtol_factor, lgrange, ngrid, fitsum,
          Vec<fint>(summary), coef, sv, crittab, srchsum, iscratch, liscratch, scratch, lscratch,
          job, sinfo, ShortRank::fallback);

    // A penalty that is not numerically positive definite on the w kernel
    // coordinates: the fit drops the numerically null directions and is
    // solved again on the r coordinates that the factorisation kept.
    const fint w = fint(w64);
    const fint kfirst = fint(nnull64) + 1;
    const Vec<fint> inv(iscratch.at(npar + 1));
    const bool dropped = sinfo == info_rank_short;
    fint r = w;
    if (dropped) {
        const fint positive = npar - nnull; // the pivots that passed the rank test
        nnull = fint(nnull64);
        fint svd_info = 0;
        r = positive_leading_block(sig, positive, scratch, svd_info);
        if (r == 0) {
            iout(3) = nnull;
            iout(1) = 0;
            info = info_rank_deficient;
            return;
        }
        keep_factored_directions(m, dim, des, tu, nu, nt, tqraux, x, nobs, sig, nnull, w, r,
                                 iscratch, inv, scratch);
        // inv outlives the fit in the last column of Sigma's area, which the
        // reduced problem (nnull + r < npar columns) leaves alone.
        for (fint i = 1; i <= w; ++i) sig(i, npar) = double(inv(i));
        dsnsm(x, y, sig, nobs, nnull + r, nnull, hatd, trtol_factor, lgrange, ngrid, fitsum,
              Vec<fint>(summary), coef, sv, crittab, srchsum, iscratch, liscratch, scratch,
              lscratch, job, sinfo);
        for (fint i = 1; i <= w; ++i) inv(i) = fint(sig(i, npar));
        for (fint i = r + 1; i <= w; ++i) sv(i) = 0.0;
    }
    iout(3) = nnull;
    iout(1) = summary[0];
    if (sinfo == info_nnull_raised) {
        info = info_rank_deficient;
        return;
    }
    if (sinfo > 0) {
        info = seminorm_offset + sinfo;
        return;
    }

    // c = Q_u (0, z): the w coefficients of K_obs Q2 back in the kernel basis
    // (a dropped coordinate's coefficient is 0).
    for (fint i = 1; i <= nt; ++i) scratch(i) = 0.0;
    for (fint i = 1; i <= w; ++i) {
        const fint k = dropped ? inv(i) : i;
        scratch(nt + i) = k <= r ? coef(kfirst + k - 1) : 0.0;
    }
    fint qinfo = 0;
    dqrsl(tu, nu, nt, tqraux, scratch, Vec<double>(coef.at(kfirst)), Vec<double>(nullptr),
          Vec<double>(nullptr), Vec<double>(nullptr), Vec<double>(nullptr), qy_only, qinfo);
    info = dropped ? info_fallback + sinfo : sinfo;
}
} // namespace tarn

extern "C" TARN_EXPORT void
dptpss_(double* des, const int32_t* lddes, const int32_t* nobs, const int32_t* dim,
        const int32_t* m, double* s, const int32_t* lds, const int32_t* ncov1, const int32_t* ncov2,
        double* y, const int32_t* ngrid, double* hatd, double* lgrange, double* fitsum,
        int32_t* iout, double* coef, double* sv, double* crittab, const int32_t* ldcrit,
        double* srchsum, double* work, const int32_t* lwork, int32_t* iwork, const int32_t* liwork,
        const int32_t* job, int32_t* info) noexcept
{
    tarn::dptpss({des, *lddes}, *nobs, *dim, *m, {s, *lds}, *ncov1, *ncov2, y, *ngrid, hatd,
                 lgrange, fitsum, iout, coef, sv, {crittab, *ldcrit}, srchsum, work, *lwork, iwork,
                 *liwork, *job, *info);
}
