// fuzz_dptpss: the partial thin plate smoothing spline driver dptpss_ on
// decoded problems of up to 12 observations in up to 3 variables: any
// order (2m <= dim included), covariates of both groups, grid, job digits
// (truncation, diagnostics, caller's interval, hat diagonal, digits beyond
// them), interval and work lengths around their bounds or far outside them;
// designs with exact and near replicates, replicated points that differ in
// a covariate of either group, constant and duplicate coordinates, and data
// with not-a-number, infinite, huge and tiny entries, leading dimensions
// now and then one short. The refusals before the replicate search (1, 4,
// and 7, 8 exactly when a leading dimension is short or a value not finite)
// write info and iout(3) only; the search's
// refusal 2 is given exactly when two observations share a design point and
// differ in a covariate of the first group; it, 1001 (no penalised
// coefficient) and the length refusals write only iout and the search's
// integers, and leave des and s as they were. The covariates are always
// left as they were; an accepted call keeps to the nnull + nu coefficients
// it reports, puts the distinct points (rows of the original design) in
// rows 1..nu of des, writes hatd, crittab's third column and srchsum(7..9)
// only when the job asks for them, and on success (any info <= 0) reports
// finite values.

#include "designs.hpp"
#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
using i64 = std::int64_t;
using W = fuzz::wide_int;

struct Sizes {
    i64 nt, nnull, npar, w, work, iwork;
};

// The lengths the driver checks for nu distinct points.
Sizes sizes(i64 nobs, i64 dim, i64 npoly, i64 ncov1, i64 ncov2, i64 nu)
{
    Sizes z{};
    z.nt = npoly + ncov1;
    z.nnull = z.nt + ncov2;
    z.npar = ncov2 + nu;
    z.w = nu - z.nt;
    const W l = std::max<i64>(z.npar, nobs);
    const W layout = l * z.npar + W(z.npar) * z.npar + W(z.nt) * (nobs + nu) + z.nt;
    const W v = W(z.npar) + nobs + W(z.w) * (W(z.npar) + nobs - 2 * W(z.nnull) + 2);
    z.work = fuzz::saturate(layout + std::max<W>(v, nu));
    z.iwork = fuzz::saturate(2 * W(nobs) + std::max<W>(W(z.npar) + z.w, dim));
    return z;
}

bool documented(int32_t info)
{
    if (info == 0 || info == -1 || info == -2 || (info >= 2 && info <= 6)) return true;
    if (info == -10 || info == -11 || info == -12) return true;
    if (info == 1101 || info == 1111 || info == 1121 || (info >= 1131 && info <= 1138)) return true;
    if (info == 1001 || info == 1006 || info == 1201 || info == 1205 || info == 1208) return true;
    if (info == 1211 || info == 1212 || info == 1214 || info == 1216 || info == 1217) return true;
    return info == 1221 || info == 1222 || info == 1223 || info == 1231;
}

std::size_t alloc(i64 claim, i64 used, bool untouched)
{
    if (claim <= fuzz::largest) return fuzz::count(claim);
    return untouched ? 0 : fuzz::count(std::min(claim, used));
}

// Row r of the compacted design equals some row of the original one.
bool is_original_row(const fuzz::Array<double>& des, const fuzz::Design& d, int32_t r)
{
    for (int32_t i = 0; i < d.nobs; ++i) {
        bool same = true;
        for (int32_t l = 0; l < d.dim && same; ++l) {
            const double a = des[std::size_t(l * d.ld + r)], b = d.x(i, l);
            same = std::memcmp(&a, &b, sizeof a) == 0;
        }
        if (same) return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int32_t nobs = in.wide(-1, 12);
    const int32_t dim = in.wide(-1, 3);
    const int32_t m = in.wide(-1, 4);
    const int32_t ncov1 = in.byte() < 240 ? in.in(0, 2) : in.wide(-1, 2);
    const int32_t ncov2 = in.byte() < 240 ? in.in(0, 2) : in.wide(-1, 2);
    const int32_t ngrid = in.byte() < 240 ? in.in(0, 12) : in.wide(-1, 12);
    const int32_t ldcrit = fuzz::plus(std::max(ngrid, 0), in.in(-1, 2));
    const uint8_t jb = in.byte();
    int32_t job = (jb % 2) + 10 * ((jb / 2) % 2) + 100 * ((jb / 4) % 2) + 1000 * ((jb / 8) % 2);
    if (jb >= 224) job = in.wide(-1, 99999);
    const int32_t cjob = job - 1000 * (job / 1000);
    const bool mse = cjob / 100 != 0, keep = cjob % 100 / 10 != 0, hat = cjob % 10 != 0;

    const i64 npoly = mkpoly_(&m, &dim);
    const i64 nnull = npoly + ncov1 + ncov2;
    const bool early1 = nobs <= 0 || m <= 0 || dim <= 0 || ncov1 < 0 || ncov2 < 0 || ngrid < 0 ||
                        ngrid > ldcrit || 2 * i64(m) - dim <= 0;
    if (!early1 && (nobs > 12 || dim > 3 || i64(ncov1) + ncov2 > 4 || ldcrit > 64)) return 0;
    const Sizes most = sizes(nobs, dim, npoly, ncov1, ncov2, nobs); // nu <= nobs
    const Sizes some = sizes(nobs, dim, npoly, ncov1, ncov2, in.in(1, 12));
    const bool at_most = in.byte() % 2 == 0;
    const int32_t lwork = in.length(at_most ? most.work : some.work);
    const int32_t liwork = in.length(in.byte() % 4 == 0 ? 2 * i64(nobs)
                                     : at_most          ? most.iwork
                                                        : some.iwork);
    const bool early = early1 || liwork < 2 * i64(nobs);
    // The lengths grow with nu: a call granted more than can be allocated
    // is not made; one granted less than nu = nobs needs may be refused.
    if (!early && (lwork > fuzz::largest || liwork > fuzz::largest)) return 0;

    // Leading dimensions one short now and then: such a call is refused
    // before the design is read, so none is decoded for it.
    const int32_t lddes = fuzz::plus(std::max(nobs, 1), in.in(-1, 2));
    const int32_t lds = fuzz::plus(std::max(nobs, 1), in.in(-1, 2));
    const bool short_lead = !early && (lddes < nobs || (ncov1 + ncov2 > 0 && lds < nobs));
    const int32_t ncov = early ? 0 : ncov1 + ncov2;
    fuzz::Design d;
    if (!early && !short_lead) d = fuzz::decode_design(in, nobs, dim, ncov, lddes, lds);
    const i64 ndes = fuzz::times(lddes, dim), ns = fuzz::times(lds, i64(ncov1) + ncov2);
    fuzz::Array<double> des(alloc(ndes, ndes, early), fuzz::sentinel());
    fuzz::Array<double> s(alloc(ns, ns, early), fuzz::sentinel());
    if (!early && !short_lead) {
        std::copy(d.des.begin(), d.des.end(), des.data());
        std::copy(d.s.begin(), d.s.end(), s.data());
    }
    fuzz::Array<double> y(alloc(nobs, nobs, early), 0.0);
    fuzz::Array<double> hatd(alloc(nobs, nobs, early), fuzz::sentinel());
    in.fill(y.data(), y.size());
    const std::vector<double> y0(y.data(), y.data() + y.size());
    if (mse) in.fill(hatd.data(), hatd.size());
    // The caller's observations: their leading dimensions (7), then finite
    // values (8), before the replicate search reads them.
    const bool not_finite = !early && !short_lead &&
                            !(d.finite() && fuzz::finite(y.data(), i64(y.size())) &&
                              (!mse || fuzz::finite(hatd.data(), i64(hatd.size()))));
    const int32_t observations = short_lead ? 7 : not_finite ? 8 : 0;
    fuzz::Array<double> lgrange(2, 0.0);
    lgrange[0] = in.real();
    lgrange[1] = in.byte() % 4 == 0 ? lgrange[0] : in.real();
    fuzz::Array<double> fitsum(5, fuzz::sentinel());
    fuzz::Array<int32_t> iout(4, fuzz::isentinel);
    // Room for nu = nobs.
    // With nt >= nobs >= nu the call is refused with 1001 before any fit.
    const bool unfitted = early || npoly + ncov1 >= nobs;
    const i64 ncoef = nnull + nobs, nsv = std::max<i64>(nobs - npoly - ncov1, 0);
    fuzz::Array<double> coef(alloc(ncoef, ncoef, unfitted), fuzz::sentinel());
    fuzz::Array<double> sv(alloc(nsv, nsv, unfitted), fuzz::sentinel());
    const i64 nc = fuzz::times(ldcrit, 3);
    fuzz::Array<double> crittab(alloc(nc, nc, early), fuzz::sentinel());
    fuzz::Array<double> srchsum(9, fuzz::sentinel());
    fuzz::Array<double> work(alloc(lwork, lwork, early), fuzz::sentinel());
    fuzz::Array<int32_t> iwork(alloc(liwork, liwork, early), fuzz::isentinel);
    int32_t info = fuzz::isentinel;
    for (auto* a : {&des, &s, &y, &hatd, &lgrange, &fitsum, &coef, &sv, &crittab, &srchsum, &work})
        a->snapshot();
    iwork.snapshot();

    dptpss_(des.data(), &lddes, &nobs, &dim, &m, s.data(), &lds, &ncov1, &ncov2, y.data(), &ngrid,
            hatd.data(), lgrange.data(), fitsum.data(), iout.data(), coef.data(), sv.data(),
            crittab.data(), &ldcrit, srchsum.data(), work.data(), &lwork, iwork.data(), &liwork,
            &job, &info);

    FUZZ_CHECK(iout[2] >= int32_t(std::min<i64>(nnull, INT32_MAX)) || early);
    FUZZ_CHECK(s.unchanged());
    if (early || observations != 0) {
        FUZZ_CHECK(info == (early1 ? 1 : early ? 4 : observations));
        FUZZ_CHECK(iout[2] == int32_t(std::min<i64>(nnull, INT32_MAX)));
        FUZZ_CHECK(iout[0] == fuzz::isentinel && iout[1] == fuzz::isentinel &&
                   iout[3] == fuzz::isentinel);
        for (auto* a : {&des, &y, &hatd, &lgrange, &fitsum, &coef, &sv, &crittab, &srchsum, &work})
            FUZZ_CHECK(a->unchanged());
        FUZZ_CHECK(iwork.unchanged());
        return 0;
    }
    FUZZ_CHECK(documented(info));
    FUZZ_CHECK((info == 2) == d.covariates_differ(ncov1));
    const int32_t nu = iout[3];
    FUZZ_CHECK(nu >= 1 && nu <= nobs);
    if (d.finite()) FUZZ_CHECK(nu <= d.classes(ncov1));
    FUZZ_CHECK(iout[1] == int32_t(std::min<i64>(nnull + nu, INT32_MAX)));
    const Sizes z = sizes(nobs, dim, npoly, ncov1, ncov2, nu);
    if (info != 2) {
        FUZZ_CHECK((info == 1001) == (nu <= z.nt));
        if (info != 1001) {
            FUZZ_CHECK((info == 3) == (lwork < z.work));
            FUZZ_CHECK((info == 4) == (lwork >= z.work && liwork < z.iwork));
        }
    }
    for (int32_t l = 0; l < dim; ++l)
        FUZZ_CHECK(des.unchanged(std::size_t(l * lddes + nobs), std::size_t(lddes - nobs)));
    if (info == 2 || info == 3 || info == 4 || info == 1001) {
        FUZZ_CHECK(des.unchanged() && y.unchanged() && hatd.unchanged() && lgrange.unchanged());
        FUZZ_CHECK(fitsum.unchanged() && coef.unchanged() && sv.unchanged());
        FUZZ_CHECK(crittab.unchanged() && srchsum.unchanged() && work.unchanged());
        FUZZ_CHECK(iout[0] == fuzz::isentinel);
        FUZZ_CHECK(iwork.unchanged(2 * std::size_t(nobs), iwork.size() - 2 * std::size_t(nobs)));
        return 0;
    }

    // The distinct points are rows of the design as given (the member of a
    // group of near replicates that sorts first stands for it, so the first
    // observation need not be the first of them).
    for (int32_t r = 0; r < nu; ++r) FUZZ_CHECK(is_original_row(des, d, r));
    FUZZ_CHECK(coef.unchanged(std::size_t(nnull + nu), std::size_t(nobs - nu)));
    FUZZ_CHECK(sv.unchanged(std::size_t(z.w), sv.size() - std::size_t(z.w)));
    const std::size_t g = std::size_t(ngrid), ld = std::size_t(ldcrit);
    for (std::size_t c = 0; c < 3; ++c) FUZZ_CHECK(crittab.unchanged(c * ld + g, ld - g));
    if (!mse) FUZZ_CHECK(crittab.unchanged(2 * ld, g) && srchsum.unchanged(6, 3));
    if (!mse && !hat) FUZZ_CHECK(hatd.unchanged());
    if (keep) FUZZ_CHECK(lgrange.unchanged());
    if (info > 0 && info != 6) return 0;
    // The fallback's decomposition of the kept block failed: no search.
    if (info == 6 && iout[2] == nnull) {
        FUZZ_CHECK(iout[0] == 0 && fitsum.unchanged() && srchsum.unchanged());
        return 0;
    }

    for (std::size_t i = 0; i < 5; ++i) FUZZ_CHECK(!fuzz::is_sentinel(fitsum[i]));
    for (std::size_t i = 0; i < 6; ++i) FUZZ_CHECK(!fuzz::is_sentinel(srchsum[i]));
    FUZZ_CHECK(iout[2] >= nnull && iout[0] >= 0);
    FUZZ_CHECK((info == 6) == (iout[2] > nnull));
    if (info == 6) return 0;
    // The fallback keeps some of the kernel coordinates; the singular values
    // beyond those of the problem it solved are 0.
    if (info <= -10) {
        FUZZ_CHECK(iout[0] >= 1 && iout[0] < z.w);
        for (i64 j = iout[0]; j < z.w; ++j) FUZZ_CHECK(sv[std::size_t(j)] == 0.0);
    }
    for (std::size_t i = 0; i < std::size_t(nnull + nu); ++i)
        FUZZ_CHECK(!fuzz::is_sentinel(coef[i]));
    if (hat) {
        for (std::size_t i = 0; i < hatd.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(hatd[i]));
        const bool finite = fuzz::moderate(d.des.data(), lddes, nobs, dim, 1e3) &&
                            fuzz::moderate(d.s.data(), lds, nobs, d.ncov, 1e3) &&
                            fuzz::moderate(y0.data(), nobs, nobs, 1, 1e6);
        if (finite) FUZZ_CHECK(fuzz::trace_matches(fitsum[3], hatd.data(), nobs));
    }
    FUZZ_CHECK(fuzz::fit_is_finite(fitsum.data(), 5, srchsum.data(), coef.data(), nnull + nu,
                                   y.data(), nobs, hat ? hatd.data() : nullptr));
    return 0;
}
