// fuzz_dpred: prediction from a thin plate or partial thin plate spline,
// dpred_, on decoded calls: any number of new points (none and negative
// included), variables, order (2m <= dim included), distinct points,
// covariates of both groups (negative counts included), coefficient count
// and work length around their bounds or far outside them, and data with
// not-a-number, infinite, huge and tiny entries, duplicate points and new
// points on the design points, leading dimensions now and then one short. A
// refusal (1 to 3 and 5, in the documented order) writes info alone; an
// accepted call writes the npred predictions and nothing beyond them, and
// reads no coefficient, covariate or point outside the arrays the counts
// claim.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>

namespace {
using i64 = std::int64_t;
using W = fuzz::wide_int;

int32_t refusal(i64 npred, i64 dim, i64 m, i64 nuobs, i64 npoly, i64 ncov1, i64 ncov2, i64 ncoef,
                i64 lwork)
{
    if (nuobs <= 0 || npoly <= 0 || m <= 0 || dim <= 0 || 2 * m - dim <= 0 || ncov1 < 0 ||
        ncov2 < 0)
        return 1;
    if (ncoef != npoly + nuobs + ncov1 + ncov2) return 2;
    if (lwork < (npoly + nuobs) * npred) return 3;
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int32_t npred = in.wide(-1, 10);
    const int32_t dim = in.wide(-1, 3);
    const int32_t m = in.wide(-1, 4);
    const int32_t nuobs = in.wide(-1, 10);
    const int32_t ncov1 = in.byte() < 224 ? in.in(0, 2) : in.wide(-4, 2);
    const int32_t ncov2 = in.byte() < 224 ? in.in(0, 2) : in.wide(-4, 2);
    const i64 npoly = mkpoly_(&m, &dim);
    const i64 ncoef_need = npoly + nuobs + ncov1 + ncov2;
    const int32_t ncoef = in.byte() < 200
                              ? int32_t(std::clamp<i64>(ncoef_need, INT32_MIN, INT32_MAX))
                              : in.length(ncoef_need);
    const i64 lwork_need = fuzz::saturate(W(npoly + nuobs) * npred);
    const int32_t lwork = in.length(lwork_need);
    int32_t want = refusal(npred, dim, m, nuobs, npoly, ncov1, ncov2, ncoef, lwork);
    if (want == 0 && (npred > 10 || dim > 3 || nuobs > 10 || npoly > 64 || i64(ncov1) + ncov2 > 4))
        return 0;

    // The leading dimensions, now and then one short: checked after 3 when
    // there are points to predict at.
    const int32_t ldxpred = fuzz::plus(std::max(npred, 1), in.in(-1, 2));
    const int32_t ldxu = fuzz::plus(std::max(nuobs, 1), in.in(-1, 2));
    const int32_t ldspred = fuzz::plus(std::max(npred, 1), in.in(-1, 2));
    const i64 ncov = i64(ncov1) + ncov2;
    if (want == 0 && npred > 0 &&
        (ldxpred < npred || ldxu < nuobs || (ncov > 0 && ldspred < npred)))
        want = 5;
    const bool refused = want != 0;
    const i64 nxp = fuzz::times(ldxpred, dim), nxu = fuzz::times(ldxu, dim);
    const i64 nsp = fuzz::times(ldspred, ncov);
    fuzz::Array<double> xpred(fuzz::claimed(nxp, nxp, refused), 0.0);
    fuzz::Array<double> xu(fuzz::claimed(nxu, nxu, refused), 0.0);
    fuzz::Array<double> spred(fuzz::claimed(nsp, nsp, refused), 0.0);
    fuzz::Array<double> coef(fuzz::claimed(ncoef, ncoef, refused), 0.0);
    if (!refused) {
        // (a leading dimension short of its rows is accepted only when no
        // point is predicted, and then nothing is read: no data for it)
        if (ldxu >= nuobs) in.matrix(xu.data(), ldxu, nuobs, dim);
        if (ldxpred >= npred) in.matrix(xpred.data(), ldxpred, std::max(npred, 0), dim);
        // Now and then new points on the design points.
        for (int32_t i = 0; i < npred && i < nuobs; ++i) {
            if (in.byte() % 4 != 0) continue;
            for (int32_t l = 0; l < dim; ++l)
                xpred[std::size_t(l * ldxpred + i)] = xu[std::size_t(l * ldxu + i)];
        }
        if (ldspred >= npred) in.matrix(spred.data(), ldspred, std::max(npred, 0), int32_t(ncov));
        in.fill(coef.data(), coef.size());
    }
    fuzz::Array<double> ypred(fuzz::claimed(npred, npred, refused), fuzz::sentinel());
    fuzz::Array<double> work(fuzz::claimed(lwork, lwork_need, refused), fuzz::sentinel());
    fuzz::Array<int32_t> iwork(fuzz::claimed(dim, dim, refused), fuzz::isentinel);
    int32_t info = fuzz::isentinel;
    for (auto* a : {&xpred, &xu, &spred, &coef, &ypred, &work}) a->snapshot();
    iwork.snapshot();

    dpred_(xpred.data(), &ldxpred, &npred, &dim, &m, xu.data(), &ldxu, &nuobs, spred.data(),
           &ldspred, &ncov1, &ncov2, coef.data(), &ncoef, ypred.data(), work.data(), &lwork,
           iwork.data(), &info);

    FUZZ_CHECK(xpred.unchanged() && xu.unchanged() && spred.unchanged() && coef.unchanged());
    if (refused) {
        FUZZ_CHECK(info == want && ypred.unchanged() && work.unchanged() && iwork.unchanged());
        return 0;
    }
    FUZZ_CHECK(info == 0 || info == 4);
    if (info == 4) {
        FUZZ_CHECK(ypred.unchanged());
        return 0;
    }
    for (std::size_t i = 0; i < ypred.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(ypred[i]));
    return 0;
}
