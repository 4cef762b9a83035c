// fuzz_dtpss: the thin plate smoothing spline driver dtpss_ on decoded
// problems of up to 12 observations in up to 3 variables: any order (2m <=
// dim included), covariates, grid, job digits (replicate search, hat
// diagonal, caller's interval, diagnostics, digits beyond them), interval
// and work lengths around their bounds or far outside them; designs with
// exact and near replicates, replicated points that differ in a covariate,
// constant and duplicate coordinates, and data with not-a-number, infinite,
// huge and tiny entries. The first refusals (1, and 3 and 4 before the
// replicate search) write info and iout(3) only; the replicate search's
// refusal 2 is given exactly when two observations share a design point and
// differ in a covariate, and it and the later length refusals write only
// what the header lists. An accepted call keeps to the nnull + nu
// coefficients and nu - nnull singular values it reports, to the rows its
// dimensions name, writes hatd, crittab's third column and srchsum(7..9)
// only when the job asks for them, keeps the caller's interval when given,
// gives every member of a group of equal design points the same fit, and on
// success (any info <= 0) reports finite values. Leading dimensions one
// short and data that are not finite are refused (5, 6) before anything is
// read or written but iout (3, and without the replicate search 2 and 4).

#include "designs.hpp"
#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
using i64 = std::int64_t;
using W = fuzz::wide_int;

// The work length the driver asks for nu distinct points.
i64 work_needed(i64 nobs, i64 nu, i64 nnull)
{
    const W base = W(nu) * (nnull + nu + 2) + nobs;
    const i64 extra =
        nu > nnull ? std::max<i64>(0, 2 * nnull - nu) : std::max<i64>(0, nnull - nobs);
    return fuzz::saturate(base + extra);
}

bool documented(int32_t info)
{
    switch (info) {
    case 0:
    case -1:
    case -2:
    case -10:
    case -11:
    case -12:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 101:
    case 102:
    case 103:
    case 201:
    case 204:
    case 206:
    case 211:
    case 212:
    case 214:
    case 216:
    case 217:
    case 221:
    case 223:
    case 231:
        return true;
    default:
        return false;
    }
}

std::size_t alloc(i64 claim, i64 used, bool untouched)
{
    if (claim <= fuzz::largest) return fuzz::count(claim);
    return untouched ? 0 : fuzz::count(std::min(claim, used));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int32_t nobs = in.wide(-1, 12);
    const int32_t dim = in.wide(-1, 3);
    const int32_t m = in.wide(-1, 4);
    const int32_t ncov = in.byte() < 240 ? in.in(0, 2) : in.wide(-1, 2);
    const int32_t ngrid = in.byte() < 240 ? in.in(0, 12) : in.wide(-1, 12);
    const int32_t ldcrit = fuzz::plus(std::max(ngrid, 0), in.in(-1, 2));
    const uint8_t jb = in.byte();
    int32_t job = (jb % 2) + 10 * ((jb / 2) % 2) + 100 * ((jb / 4) % 2) + 1000 * ((jb / 8) % 2);
    if (jb >= 224) job = in.wide(-1, 99999);
    const bool replicates = job % 10 != 0, hat = job % 100 / 10 != 0;
    const bool keep = job / 10 % 100 / 10 != 0, mse = job / 10 / 100 != 0;

    const i64 nnull = i64(mkpoly_(&m, &dim)) + ncov;
    const bool early1 = nobs <= 0 || m <= 0 || dim <= 0 || ncov < 0 || ngrid < 0 ||
                        ngrid > ldcrit || 2 * i64(m) - dim <= 0;
    if (!early1 && (nobs > 12 || dim > 3 || ncov > 3 || ldcrit > 64)) return 0;
    const i64 need_max = work_needed(nobs, nobs, nnull); // nu <= nobs
    const i64 base = in.byte() % 2 == 0 ? need_max : work_needed(nobs, in.in(1, 12), nnull);
    const int32_t lwork = in.length(base);
    const i64 ineed_max = 2 * i64(nobs) + std::max<i64>(nobs - nnull, dim);
    const int32_t liwork = in.length(in.byte() % 2 == 0 ? ineed_max : 2 * i64(nobs));
    const bool early = early1 || (replicates && (lwork < nobs || liwork < 2 * i64(nobs)));
    // The need grows with nu, so nu = 1 gives the least: a call granted more
    // than can be allocated may be accepted and is not made; one granted
    // less than the least is refused with 3 at the latest and touches no
    // array beyond what the replicate search writes.
    const i64 need_min = work_needed(nobs, 1, nnull);
    if (!early && lwork > fuzz::largest && lwork >= need_min) return 0;
    const bool big = lwork < need_min;

    // Leading dimensions one short now and then: such a call is refused
    // before the design is read, so none is decoded for it.
    const int32_t lddes = fuzz::plus(std::max(nobs, 1), in.in(-1, 2));
    const int32_t lds = fuzz::plus(std::max(nobs, 1), in.in(-1, 2));
    const bool short_lead = lddes < nobs || (ncov > 0 && lds < nobs);
    fuzz::Design d;
    if (!early && !short_lead) d = fuzz::decode_design(in, nobs, dim, ncov, lddes, lds);
    const i64 ndes = fuzz::times(lddes, dim), ns = fuzz::times(lds, ncov);
    fuzz::Array<double> des(alloc(ndes, ndes, early), fuzz::sentinel());
    fuzz::Array<double> s(alloc(ns, ns, early), fuzz::sentinel());
    if (!early && !short_lead) {
        std::copy(d.des.begin(), d.des.end(), des.data());
        std::copy(d.s.begin(), d.s.end(), s.data());
    }
    const bool untouched = early || big;
    fuzz::Array<double> y(alloc(nobs, nobs, untouched), 0.0);
    fuzz::Array<double> hatd(alloc(nobs, nobs, untouched), fuzz::sentinel());
    in.fill(y.data(), y.size());
    const std::vector<double> y0(y.data(), y.data() + y.size());
    if (mse) in.fill(hatd.data(), hatd.size());
    const bool not_finite =
        !early && !short_lead &&
        !(d.finite() && fuzz::finite(y.data(), nobs) && (!mse || fuzz::finite(hatd.data(), nobs)));
    const int32_t observations = short_lead ? 5 : not_finite ? 6 : 0;
    fuzz::Array<double> lgrange(2, 0.0);
    lgrange[0] = in.real();
    lgrange[1] = in.byte() % 4 == 0 ? lgrange[0] : in.real();
    fuzz::Array<double> fitsum(5, fuzz::sentinel());
    fuzz::Array<int32_t> iout(4, fuzz::isentinel);
    // The caller cannot know nu before the call: room for nu = nobs.
    const i64 ncoef = nnull + nobs, nsv = std::max<i64>(nobs - nnull, 0);
    fuzz::Array<double> coef(alloc(ncoef, ncoef, untouched), fuzz::sentinel());
    fuzz::Array<double> sv(alloc(nsv, nsv, untouched), fuzz::sentinel());
    const i64 nc = fuzz::times(ldcrit, 3);
    fuzz::Array<double> crittab(alloc(nc, nc, untouched), fuzz::sentinel());
    fuzz::Array<double> srchsum(9, fuzz::sentinel());
    fuzz::Array<double> work(alloc(lwork, big ? nobs : need_max, early), fuzz::sentinel());
    fuzz::Array<int32_t> iwork(alloc(liwork, big ? 2 * i64(nobs) : ineed_max, early),
                               fuzz::isentinel);
    int32_t info = fuzz::isentinel;
    for (auto* a : {&des, &s, &y, &hatd, &lgrange, &fitsum, &coef, &sv, &crittab, &srchsum, &work})
        a->snapshot();
    iwork.snapshot();

    dtpss_(des.data(), &lddes, &nobs, &dim, &m, s.data(), &lds, &ncov, y.data(), &ngrid,
           hatd.data(), lgrange.data(), fitsum.data(), iout.data(), coef.data(), sv.data(),
           crittab.data(), &ldcrit, srchsum.data(), work.data(), &lwork, iwork.data(), &liwork,
           &job, &info);

    FUZZ_CHECK(iout[2] == int32_t(std::min<i64>(nnull, INT32_MAX)));
    // Rows beyond nobs of des and s are never written.
    for (int32_t l = 0; l < dim && !early && lddes >= nobs; ++l)
        FUZZ_CHECK(des.unchanged(std::size_t(l * lddes + nobs), std::size_t(lddes - nobs)));
    for (int32_t l = 0; l < ncov && !early && lds >= nobs; ++l)
        FUZZ_CHECK(s.unchanged(std::size_t(l * lds + nobs), std::size_t(lds - nobs)));
    if (early) {
        FUZZ_CHECK(info == (early1 ? 1 : lwork < nobs ? 3 : 4));
        FUZZ_CHECK(iout[0] == fuzz::isentinel && iout[1] == fuzz::isentinel &&
                   iout[3] == fuzz::isentinel);
        for (auto* a :
             {&des, &s, &y, &hatd, &lgrange, &fitsum, &coef, &sv, &crittab, &srchsum, &work})
            FUZZ_CHECK(a->unchanged());
        FUZZ_CHECK(iwork.unchanged());
        return 0;
    }
    FUZZ_CHECK(documented(info));
    // The caller's observations are refused (leading dimensions short, then
    // values not finite) before they are read: before the replicate search,
    // or without it after the length checks.
    if (observations != 0 && (replicates || (lwork >= need_max && liwork >= ineed_max))) {
        FUZZ_CHECK(info == observations);
        FUZZ_CHECK(y.unchanged() && hatd.unchanged() && lgrange.unchanged() && fitsum.unchanged() &&
                   coef.unchanged() && sv.unchanged() && crittab.unchanged() &&
                   srchsum.unchanged() && work.unchanged() && iwork.unchanged() &&
                   des.unchanged() && s.unchanged());
        FUZZ_CHECK(iout[0] == fuzz::isentinel);
        if (replicates) FUZZ_CHECK(iout[1] == fuzz::isentinel && iout[3] == fuzz::isentinel);
        return 0;
    }
    FUZZ_CHECK(info != 5 && info != 6);
    // The replicate search refuses exactly when a shared point has two
    // covariate values.
    FUZZ_CHECK((info == 2) == (replicates && d.covariates_differ(ncov)));
    const bool outputs_untouched = info == 2 || info == 3 || info == 4;
    if (outputs_untouched) {
        FUZZ_CHECK(y.unchanged() && hatd.unchanged() && lgrange.unchanged() && fitsum.unchanged() &&
                   coef.unchanged() && sv.unchanged() && crittab.unchanged() &&
                   srchsum.unchanged() && iout[0] == fuzz::isentinel);
        const std::size_t wn = replicates ? std::size_t(nobs) : 0;
        FUZZ_CHECK(work.unchanged(wn, work.size() - wn));
        FUZZ_CHECK(iwork.unchanged(2 * wn, iwork.size() - 2 * wn));
        if (!replicates) FUZZ_CHECK(des.unchanged() && s.unchanged());
    }
    if (info == 2) {
        FUZZ_CHECK(iout[1] == fuzz::isentinel && iout[3] == fuzz::isentinel);
        return 0;
    }

    const int32_t nu = iout[3];
    FUZZ_CHECK(nu >= 1 && nu <= nobs && (replicates || nu == nobs));
    if (replicates && d.finite()) FUZZ_CHECK(nu <= d.classes(ncov));
    FUZZ_CHECK(iout[1] == int32_t(std::min<i64>(nnull + nu, INT32_MAX)));
    const i64 need = work_needed(nobs, nu, nnull);
    const i64 ineed = 2 * i64(nobs) + std::max<i64>(nu - nnull, dim);
    FUZZ_CHECK((info == 3) == (lwork < need));
    FUZZ_CHECK((info == 4) == (lwork >= need && liwork < ineed));
    if (outputs_untouched) return 0;

    // The coefficients and singular values reported, and nothing beyond.
    FUZZ_CHECK(coef.unchanged(std::size_t(nnull + nu), std::size_t(nobs - nu)));
    const i64 nk = std::max<i64>(nu - nnull, 0);
    FUZZ_CHECK(sv.unchanged(std::size_t(nk), sv.size() - std::size_t(nk)));
    const std::size_t g = std::size_t(ngrid), ld = std::size_t(ldcrit);
    for (std::size_t c = 0; c < 3; ++c) FUZZ_CHECK(crittab.unchanged(c * ld + g, ld - g));
    if (!mse) FUZZ_CHECK(crittab.unchanged(2 * ld, g) && srchsum.unchanged(6, 3));
    if (!mse && !hat) FUZZ_CHECK(hatd.unchanged());
    if (keep) FUZZ_CHECK(lgrange.unchanged());
    if (info < 201 || info > 300) {
        if (info <= 0 && info > -10) FUZZ_CHECK(iout[0] == nu - nnull);
    }
    // The fallback keeps some of the directions and gives the others 0.
    if (info <= -10) {
        FUZZ_CHECK(iout[0] >= 1 && iout[0] < nu - nnull);
        for (i64 j = iout[0]; j < nk; ++j) FUZZ_CHECK(sv[std::size_t(j)] == 0.0);
    }
    if (info >= 201) FUZZ_CHECK(!replicates ? fitsum[4] == 0.0 : !fuzz::is_sentinel(fitsum[4]));
    if (info > 0) return 0;

    for (std::size_t i = 0; i < std::size_t(nnull + nu); ++i)
        FUZZ_CHECK(!fuzz::is_sentinel(coef[i]));
    for (std::size_t i = 0; i < 5; ++i) FUZZ_CHECK(!fuzz::is_sentinel(fitsum[i]));
    for (std::size_t i = 0; i < 6; ++i) FUZZ_CHECK(!fuzz::is_sentinel(srchsum[i]));
    if (hat) {
        for (std::size_t i = 0; i < hatd.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(hatd[i]));
        const bool moderate = fuzz::moderate(d.des.data(), lddes, nobs, dim, 1e3) &&
                              fuzz::moderate(d.s.data(), lds, nobs, d.ncov, 1e3) &&
                              fuzz::moderate(y0.data(), nobs, nobs, 1, 1e6);
        if (moderate) FUZZ_CHECK(fuzz::trace_matches(fitsum[3], hatd.data(), nobs));
    }
    FUZZ_CHECK(fuzz::fit_is_finite(fitsum.data(), 5, srchsum.data(), coef.data(), nnull + nu,
                                   y.data(), nobs, hat ? hatd.data() : nullptr));
    // Members of one group of equal comparison rows share their fit.
    if (replicates && d.finite()) {
        for (int32_t i = 0; i < nobs; ++i) {
            for (int32_t j = i + 1; j < nobs; ++j) {
                if (d.same_point(i, j) && d.same_covariates(i, j, ncov)) {
                    FUZZ_CHECK(std::memcmp(&y[std::size_t(i)], &y[std::size_t(j)], 8) == 0);
                }
            }
        }
    }
    return 0;
}
