// splines/dtpss.cpp: thin plate smoothing spline, smoothing parameter by
// generalized cross-validation (dtpss_)
//
// The fit f(x) = sum_k d_k phi_k(x) + sum_l theta_l s_l + sum_j c_j E(|x - u_j|)
// minimises sum_i (y_i - f(x_i))^2 + n lambda c'Kc subject to T'c = 0, with
// T = [the npoly monomials of degree below m, the ncov covariates] and K the
// kernel among the distinct points u_j. With the replicate search, the nu
// distinct points carry the weights w_p = sqrt(size of group p) and the
// responses sum / w_p, and the spread of the replicates about their means
// (ssrep) is a constant of the criterion: the weighted problem in W K W and
// W T has the same minimiser, with c = W c_w, and its fit at point p is w_p
// times the fit of every member. T is factored as F R, the penalised block
// of F'(W K W)F is decomposed as G D^2 G', and the criterion driver works on
// that reduced form at n = nobs observations.
//
// A block that is not numerically positive definite is decomposed from the
// numerically positive part of its factor (the fallback path of dsgdc1):
// the eigenvectors whose eigenvalue passes the rank tolerance are kept, the
// others get singular value 0, so the criterion driver works with the kept
// components and counts the rest of the response as residual at every
// lambda. The fit is then reported with info_fallback plus the search's
// warning, and iout(1) holds the number of directions kept.
//
// Work is laid out with leading dimension nu: the weights (nu), T and its QR
// form (nu x nnull), K and then F'KF with G in its trailing block (nu x nu),
// the QR auxiliary vector (nnull), and the scratch shared in turn by the
// set-up, the decomposition and the criterion driver. iwork holds the sorting
// permutation (nobs), the replicate flags (nobs), then the scratch of the
// monomials and the pivot of the decomposition.
//
// Nothing is written before the lengths that the next step writes have been
// checked: the replicate search writes work(1..nobs) and iwork(1..2 nobs),
// so those two lengths are checked before it, with the codes of the full
// length checks that follow it. The caller's observations are checked (their
// leading dimensions, then finite values) just before they are first read:
// before the replicate search, or, without it, after the length checks. The
// full work length also covers what the later stages check and use, so a
// length that passes is never refused further on. Sizes are formed in 64
// bits, saturating, so none wraps.

#include "splines/drivers.hpp"

#include "criteria/criteria.hpp"
#include "kernels/kernels.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>
#include <cstdint>

namespace tarn {
namespace {
constexpr fint info_bad_argument = 1;      // nobs, m, dim, ncov or ngrid, or 2m <= dim
constexpr fint info_covariates_differ = 2; // a shared design point with different covariates
constexpr fint info_short_work = 3;
constexpr fint info_short_iwork = 4;
constexpr fint info_short_lead = 5;        // lddes < nobs, or lds < nobs with covariates
constexpr fint info_not_finite = 6;        // des, s, y or the true values not finite
constexpr fint setup_offset = 10;          // the monomial guard of the set-up
constexpr fint decomposition_offset = 100; // the decomposition of the penalised block
constexpr fint criterion_offset = 200;     // the criterion driver

constexpr fint scatter = 1; // dprmut job: back to the caller's order

// The work length for nu distinct points of nobs observations: nu (nnull +
// nu + 2) + nobs, which holds the layout and the scratch of the set-up (nu)
// and of the decomposition (2 (nu - nnull)), plus what the criterion driver
// checks (nobs + nnull elements of scratch) when nu > nnull, or what the
// layout itself needs beyond nobs when nu <= nnull.
std::int64_t work_needed(std::int64_t nobs, std::int64_t nu, std::int64_t nnull)
{
    const std::int64_t base = size_add(size_mul(nu, size_add(size_add(nnull, nu), 2)), nobs);
    const std::int64_t extra = nu > nnull ? std::max<std::int64_t>(0, 2 * nnull - nu)
                                          : std::max<std::int64_t>(0, nnull - nobs);
    return size_add(base, extra);
}

// The refusal of the caller's observations before the first read of them
// (0 when they pass): leading dimensions too short, then values not finite.
fint observations_refusal(Mat<const double> des, fint nobs, fint dim, Mat<const double> s,
                          fint ncov, Vec<const double> y, bool truths, Vec<const double> hatd)
{
    if (!rows_held(des, s, nobs, ncov)) return info_short_lead;
    if (!observations_finite(des, dim, s, ncov, y, nobs, truths, hatd)) return info_not_finite;
    return 0;
}
} // namespace

void dtpss(Mat<double> des, fint nobs, fint dim, fint m, Mat<double> s, fint ncov, Vec<double> y,
           fint ngrid, Vec<double> hatd, Vec<double> lgrange, Vec<double> fitsum, Vec<fint> iout,
           Vec<double> coef, Vec<double> sv, Mat<double> crittab, Vec<double> srchsum,
           Vec<double> work, fint lwork, Vec<fint> iwork, fint liwork, fint job, fint& info)
{
    info = 0;
    const std::int64_t nnull64 = std::int64_t(mkpoly(m, dim)) + ncov;
    iout(3) = clamp_count(nnull64);
    if (nobs <= 0 || m <= 0 || dim <= 0 || ncov < 0 || ngrid < 0 || ngrid > crittab.ld() ||
        2 * std::int64_t(m) - dim <= 0) {
        info = info_bad_argument;
        return;
    }

    // Digits: units the replicate search, tens the hat diagonal; job / 10 is
    // the criterion driver's job (its hundreds digit the diagnostics).
    const bool replicates = job % 10 != 0;
    const bool hat = job % 100 / 10 != 0;
    const fint cjob = job / 10;
    const bool diagnostics = cjob / 100 != 0;

    // The replicate search, after checking the lengths it writes.
    fint nu = nobs;
    double ssrep = 0.0;
    const Vec<double> wt(work.data());
    if (replicates) {
        if (lwork < nobs) {
            info = info_short_work;
            return;
        }
        if (liwork < 2 * std::int64_t(nobs)) {
            info = info_short_iwork;
            return;
        }
        info = observations_refusal(des, nobs, dim, s, ncov, y, diagnostics, hatd);
        if (info != 0) return;
        const Vec<fint> perm(iwork.data());
        const Vec<fint> rep(iwork.data() + idx(nobs));
        fint rinfo = dreps_ok;
        dreps(des, nobs, dim, s, ncov, 0, wt, perm, nu, rep, 1, rinfo);
        if (rinfo != dreps_ok) {
            info = info_covariates_differ;
            return;
        }
        duni(des, nobs, dim, rep, des);
        duni(s, nobs, ncov, rep, s);
    }

    iout(2) = clamp_count(nnull64 + nu);
    iout(4) = nu;
    if (lwork < work_needed(nobs, nu, nnull64)) {
        info = info_short_work;
        return;
    }
    const std::int64_t nk64 = std::int64_t(nu) - nnull64;
    if (liwork < 2 * std::int64_t(nobs) + std::max<std::int64_t>(nk64, dim)) {
        info = info_short_iwork;
        return;
    }
    if (!replicates) {
        info = observations_refusal(des, nobs, dim, s, ncov, y, diagnostics, hatd);
        if (info != 0) return;
        wt(1) = 0.0; // no weights
    }

    // The layout; the length checks bound every offset below lwork.
    const fint nnull = fint(nnull64);
    const Mat<double> tq(work.data() + idx(nu), nu);
    const Mat<double> kmat(work.data() + (idx(nnull) + 1) * idx(nu), nu);
    const Vec<double> tqraux(work.data() + (idx(nnull) + 1 + idx(nu)) * idx(nu));
    const Vec<double> scratch(tqraux.data() + idx(nnull));
    const fint lrest = fint(lwork - nnull64 - (nnull64 + nu + 1) * nu);
    const Vec<fint> iscratch(iwork.data() + 2 * idx(nobs));

    fint nn = 0;
    fint sinfo = 0;
    dsetup(des, s, dim, m, ncov, nu, wt, tq, nn, tqraux, kmat, scratch, iscratch, sinfo);
    if (sinfo != 0) {
        info = setup_offset + sinfo;
        return;
    }

    // The penalised block F2'(W K W)F2 = G D^2 G', or its numerically
    // positive part (nk then the directions kept). With nu <= nnull it is
    // empty: the decomposition does nothing and the criterion driver refuses
    // the problem, so its corner is not formed.
    fint nk = fint(nk64);
    const Mat<double> block(nk > 0 ? kmat.at(nnull + 1, nnull + 1) : kmat.data(), nu);
    fint dinfo = 0;
    dsgdc1(block, nk, sv, iscratch, scratch, lrest, dinfo, ShortRank::fallback);
    iout(1) = nk;
    const bool fallback = dinfo == info_rank_short;
    if (dinfo > 0) {
        info = decomposition_offset + dinfo;
        return;
    }

    // The response at the distinct points, sorted and compacted; the true
    // values of the diagnostics go the same way as y, so that they are
    // compared on the same weighted scale.
    const Vec<fint> perm(iwork.data());
    const Vec<fint> rep(iwork.data() + idx(nobs));
    if (replicates) {
        dsuy(y, nobs, nu, hatd, wt, perm, rep, ssrep, (hat || diagnostics) ? 1 : 0);
    }
    fitsum(5) = ssrep;

    fint cinfo = 0;
    dgcv1(kmat, y, nu, nobs, tq, nnull, tqraux, sv, hatd, lgrange, ssrep, ngrid, fitsum, coef,
          crittab, srchsum, scratch, lrest, cjob, cinfo);
    if (cinfo > 0) {
        info = criterion_offset + cinfo;
        return;
    }
    info = fallback ? info_fallback + cinfo : cinfo;

    if (nu != nobs) {
        // Kernel coefficients of the unweighted problem: c = W c_w.
        for (fint j = 1; j <= nu; ++j) coef(nnull + j) = coef(nnull + j) * wt(j);
        // Every member of group p gets the fit y(p) / w_p, its hat value
        // hatd(p) / w_p^2; walking backwards lets the expansion run in place.
        fint p = nu;
        for (fint i = nobs; i >= 1; --i) {
            y(i) = y(p) / wt(p);
            if (hat) hatd(i) = hatd(p) / (wt(p) * wt(p));
            if (rep(i) == 0) p = p - 1;
        }
    }
    if (replicates) {
        dprmut(y, nobs, perm, scatter);
        if (hat) dprmut(hatd, nobs, perm, scatter);
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void
dtpss_(double* des, const int32_t* lddes, const int32_t* nobs, const int32_t* dim, const int32_t* m,
       double* s, const int32_t* lds, const int32_t* ncov, double* y, const int32_t* ngrid,
       double* hatd, double* lgrange, double* fitsum, int32_t* iout, double* coef, double* sv,
       double* crittab, const int32_t* ldcrit, double* srchsum, double* work, const int32_t* lwork,
       int32_t* iwork, const int32_t* liwork, const int32_t* job, int32_t* info) noexcept
{
    tarn::dtpss({des, *lddes}, *nobs, *dim, *m, {s, *lds}, *ncov, y, *ngrid, hatd, lgrange, fitsum,
                iout, coef, sv, {crittab, *ldcrit}, srchsum, work, *lwork, iwork, *liwork, *job,
                *info);
}
