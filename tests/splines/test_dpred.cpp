// dpred_: the prediction against its definition built from dmaket_ and
// dmakek_, the kernel's zero at a design point, the empty prediction, and the
// refusals that write nothing but info.

#include "tarn.h"
#include "testing.hpp"

#include <vector>

namespace {
using tarn_test::high_entropy;

// Sizes of one test spline: nuobs design points, npred prediction points, and two covariate counts
// that by_definition uses only through their sum. The coefficient vector that goes with it holds
// the polynomial part first, then the covariates, then one kernel weight per design point.
struct Spline {
    int32_t dim, m, nuobs, ncov1, ncov2, npred;
};

// y = T_p d + S_p theta + K_p c, each product added column by column as the
// matrix-vector kernel adds it.
std::vector<double> by_definition(const Spline& c, const std::vector<double>& xpred,
                                  const std::vector<double>& xu, const std::vector<double>& spred,
                                  const std::vector<double>& coef)
{
    int32_t npoly = 0, info = 0, zero = 0, one = 1;
    // 64 columns are ample for t: the largest polynomial part among the cases is 6 columns, for
    // dim 2 and m 3.
    std::vector<double> t(std::size_t(c.npred) * 64), k(std::size_t(c.npred * c.nuobs));
    std::vector<int32_t> ptr(std::size_t(c.dim));
    // The covariate count is zero, so t receives the polynomial columns alone and the covariate
    // array is passed as null. The covariates are added straight from spred further down, and
    // npoly comes back from this call.
    dmaket_(&c.m, &c.npred, &c.dim, xpred.data(), &c.npred, nullptr, &one, &zero, &npoly, t.data(),
            &c.npred, ptr.data(), &info);
    dmakek_(&c.m, &c.npred, &c.dim, xpred.data(), &c.npred, &c.nuobs, xu.data(), &c.nuobs,
            k.data(), &c.npred);
    std::vector<double> y(std::size_t(c.npred), 0.0);
    // Columns are added one after another into the running y because floating-point sums depend on
    // their order and the result is compared bit for bit.
    auto add = [&](const double* a, int ncol, const double* w) {
        for (int j = 0; j < ncol; ++j) {
            // Skipping a zero weight also keeps an infinite or NaN entry of that column out of y.
            if (w[j] == 0.0) continue;
            const double s = 1.0 * w[j];
            for (int i = 0; i < c.npred; ++i) y[std::size_t(i)] += s * a[i + j * c.npred];
        }
    };
    const int ncov = c.ncov1 + c.ncov2;
    // The offsets follow the coefficient layout. With dim 2, m 3 and 1 + 2 covariates, npoly is 6,
    // so covariate weights start at index 6 and kernel weights at index 9.
    add(t.data(), npoly, coef.data());
    add(spred.data(), ncov, coef.data() + npoly);
    add(k.data(), c.nuobs, coef.data() + npoly + ncov);
    return y;
}

TEST(Dpred, MatchesTheDefinition)
{
    // Each case keeps 2m above dim, as dpred_ requires. Together they cover no covariates, either
    // group alone, and both groups.
    const Spline cases[] = {
        {1, 2, 9, 0, 0, 13}, {2, 2, 12, 1, 0, 7}, {2, 3, 10, 1, 2, 11}, {3, 2, 8, 0, 1, 5},
        {1, 1, 6, 2, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dim " + std::to_string(c.dim) + " m " + std::to_string(c.m));
        const auto xpred = high_entropy(std::size_t(c.npred * c.dim), 31);
        const auto xu = high_entropy(std::size_t(c.nuobs * c.dim), 32);
        const int32_t ncov = c.ncov1 + c.ncov2;
        // At least one column is allocated, so spred.data() points at real storage even when there
        // are no covariates.
        const auto spred = high_entropy(std::size_t(c.npred * (ncov > 0 ? ncov : 1)), 33);
        int32_t npoly = 0;
        npoly = mkpoly_(&c.m, &c.dim);
        const int32_t ncoef = npoly + c.nuobs + ncov;
        auto coef = high_entropy(std::size_t(ncoef), 34);
        // Index 1 is a polynomial weight in the first four cases. In the last one npoly is 1, so
        // it is the first covariate weight.
        coef[1] = 0.0; // a zero weight skips its column
        // This is the smallest length accepted: npoly + nuobs columns of npred rows. The first
        // case needs (2 + 9) * 13 = 143.
        const int32_t lwork = (npoly + c.nuobs) * c.npred;
        std::vector<double> work(static_cast<std::size_t>(lwork)), ypred(static_cast<std::size_t>(c.npred), -1.0);
        std::vector<int32_t> iwork(std::size_t(c.dim));
        int32_t info = -9;
        dpred_(xpred.data(), &c.npred, &c.npred, &c.dim, &c.m, xu.data(), &c.nuobs, &c.nuobs,
               spred.data(), &c.npred, &c.ncov1, &c.ncov2, coef.data(), &ncoef, ypred.data(),
               work.data(), &lwork, iwork.data(), &info);
        EXPECT_EQ(info, 0);
        EXPECT_SAME_BITS(ypred, by_definition(c, xpred, xu, spred, coef));
    }
}

// At a design point the kernel of that point contributes E(0) = 0: moving its
// coefficient changes nothing there.
TEST(Dpred, KernelVanishesAtItsOwnPoint)
{
    // For dim 2 and m 2 there are 3 polynomial weights (1, x1, x2), followed by 5 kernel weights.
    const int32_t dim = 2, m = 2, nuobs = 5, npred = 1, zero = 0, ncoef = 3 + 5;
    const auto xu = high_entropy(10, 40);
    // xu is stored by columns of 5, so point 3 has its first coordinate at index 2 and its second
    // at 2 + 5 = 7.
    const double xpred[2] = {xu[2], xu[7]}; // design point 3
    auto coef = high_entropy(ncoef, 41);
    const int32_t lwork = (3 + nuobs) * npred;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    int32_t iwork[2], info = -1;
    double y1 = 0.0, y2 = 0.0;
    dpred_(xpred, &npred, &npred, &dim, &m, xu.data(), &nuobs, &nuobs, nullptr, &npred, &zero,
           &zero, coef.data(), &ncoef, &y1, work.data(), &lwork, iwork, &info);
    // Index 3 + 2 is the kernel weight of point 3. Its factor is an exact zero, not merely a small
    // number, so even a shift of 1000 must leave the result bit for bit the same.
    coef[3 + 2] += 1000.0;
    dpred_(xpred, &npred, &npred, &dim, &m, xu.data(), &nuobs, &nuobs, nullptr, &npred, &zero,
           &zero, coef.data(), &ncoef, &y2, work.data(), &lwork, iwork, &info);
    EXPECT_EQ(info, 0);
    EXPECT_SAME_BITS(y1, y2);
}

// The two deltas move ncoef and lwork away from their exact values, and want is the expected info:
// 1 for sizes out of range, 2 for the coefficient count, 3 for the workspace, 0 for the empty
// prediction.
struct Refusal {
    const char* name;
    int32_t dim, m, nuobs, ncoef_delta, lwork_delta, npred;
    int32_t want;
};

TEST(Dpred, RefusalsWriteOnlyInfo)
{
    const Refusal cases[] = {
        {"nuobs zero", 1, 2, 0, 0, 0, 3, 1},   {"m zero", 1, 0, 4, 0, 0, 3, 1},
        {"dim zero", 0, 2, 4, 0, 0, 3, 1},     {"2m = dim", 2, 1, 4, 0, 0, 3, 1},
        {"ncoef one short", 1, 2, 4, -1, 0, 3, 2}, {"ncoef one over", 1, 2, 4, 1, 0, 3, 2},
        {"work one short", 1, 2, 4, 0, -1, 3, 3}, {"empty prediction", 1, 2, 4, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t zero = 0;
        const int32_t npoly = mkpoly_(&c.m, &c.dim);
        const int32_t ncoef = npoly + c.nuobs + c.ncoef_delta;
        // With dim 1, m 2, nuobs 4 and npred 3 the need is (2 + 4) * 3 = 18, so a delta of -1
        // passes 17.
        const int32_t lwork = (npoly + c.nuobs) * c.npred + c.lwork_delta;
        // The leading dimension stays at least 1, so the empty prediction differs only in its
        // number of points.
        const int32_t ld = c.npred > 0 ? c.npred : 1;
        const auto xpred = high_entropy(16, 1), xu = high_entropy(16, 2), coef = high_entropy(16, 3);
        std::vector<double> ypred(8, -5.5), work(64, -6.5);
        std::vector<int32_t> iwork(4, -7);
        const auto y0 = ypred, w0 = work;
        const auto i0 = iwork;
        int32_t info = -1;
        // Fixed at 4 even when nuobs is zero, so that refusal comes from nuobs and not from the
        // leading dimension.
        const int32_t ldu = 4;
        dpred_(xpred.data(), &ld, &c.npred, &c.dim, &c.m, xu.data(), &ldu, &c.nuobs, nullptr, &ld,
               &zero, &zero, coef.data(), &ncoef, ypred.data(), work.data(), &lwork, iwork.data(),
               &info);
        EXPECT_EQ(info, c.want);
        EXPECT_SAME_BITS(ypred, y0);
        EXPECT_SAME_BITS(work, w0);
        if (c.want != 0) { // scratch may be used once the checks pass
            EXPECT_EQ(iwork, i0);
        }
    }
}
} // namespace
