// dvl_, dvl1_, dvl21_, dvl31_: bit for bit against the transcription of the
// stated order, values worked by hand at the limits, the block after every
// evaluation, and the meaning of the residual factor against its algebraic
// form.

#include "problems.hpp"
#include "reference.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {
using problems::load;
using tarn_test::high_entropy;

using CritFn = double (*)(const double*, const double*, const double*, const int32_t*);

struct Named {
    const char* name;
    CritFn fn;
    ref::Meth meth;
};
const Named functions[] = {
    {"dvl_", dvl_, ref::gcv},
    {"dvl1_", dvl1_, ref::gcv},
    {"dvl21_", dvl21_, ref::gml},
    {"dvl31_", dvl31_, ref::ubr},
};

// Decreasing positive singular values with many significant bits.
std::vector<double> singular_values(std::size_t k, std::uint64_t seed)
{
    auto v = high_entropy(k, seed, 1.0);
    std::vector<double> sv(k);
    double s = 37.25;
    for (std::size_t i = 0; i < k; ++i) {
        s *= 0.41 + 0.25 * std::fabs(v[i]);
        sv[i] = s;
    }
    return sv;
}

ref::Problem general(int32_t nobs, int32_t nnull, std::size_t k, double rssfix, uint64_t seed)
{
    ref::Problem p;
    p.nobs = nobs;
    p.nnull = nnull;
    p.rssfix = rssfix;
    p.sv = singular_values(k, seed);
    p.zr = high_entropy(k, seed + 1, 3.1);
    return p;
}

struct Case {
    const char* name;
    ref::Problem p;
    std::vector<double> ts;
};

std::vector<Case> cases()
{
    std::vector<Case> c;
    c.push_back({"no components", {10, 2, 3.7, {}, {}}, {-2.0, 0.0, 4.5}});
    c.push_back({"a zero singular value", {9, 1, 0.8125, {2.5, 0.0}, {1.75, -0.625}},
                 {-3.0, 0.3, 2.0}});
    c.push_back({"six components", general(25, 3, 6, 1.4142, 11), {-3.3, 0.41, 2.9}});
    c.push_back({"every direction a component", general(14, 2, 12, 0.0, 12), {-1.7, 0.0, 1.2}});
    c.push_back({"negative fixed part", general(20, 2, 5, -1e-12, 13), {-2.5, 1.5}});
    c.push_back({"rho below every square, T = 0", general(8, 2, 6, 0.375, 14), {-400.0}});
    c.push_back({"NaN at t", general(12, 2, 4, 0.5, 15), {std::nan("")}});
    return c;
}

TEST(Criteria, MatchTheTranscriptionAndLeaveTheirEvaluationInTheBlock)
{
    for (const auto& c : cases()) {
        for (double t : c.ts) {
            for (const auto& f : functions) {
                SCOPED_TRACE(std::string(c.name) + ", " + f.name + " at t = " +
                             std::to_string(t));
                const ref::Eval want = ref::evaluate(f.meth, c.p, t);
                load(c.p);
                gcvcom_.rsscur = -99.0;
                gcvcom_.trcur = -99.0;
                const int32_t k = c.p.nsv();
                const double got = f.fn(&t, c.p.sv.data(), c.p.zr.data(), &k);
                EXPECT_SAME_BITS(got, want.value);
                EXPECT_SAME_BITS(gcvcom_.rsscur, want.rss);
                EXPECT_SAME_BITS(gcvcom_.trcur, want.tr);
                // The input fields are read, never written.
                EXPECT_EQ(gcvcom_.nobs, c.p.nobs);
                EXPECT_EQ(gcvcom_.nnull, c.p.nnull);
                EXPECT_SAME_BITS(gcvcom_.rssfix, c.p.rssfix);
            }
        }
    }
}

// Limits worked by hand from the definitions.
TEST(Criteria, ValuesAtTheLimits)
{
    const int32_t zero = 0;
    const double t = 1.25;
    load({10, 2, 3.7, {}, {}});
    // No components: RSS = rssfix, T = n - nnull = 8, P = 1.
    EXPECT_SAME_BITS(dvl_(&t, nullptr, nullptr, &zero), 10.0 * 3.7 / 64.0);
    EXPECT_SAME_BITS(dvl21_(&t, nullptr, nullptr, &zero), 3.7 / 10.0);
    EXPECT_SAME_BITS(dvl31_(&t, nullptr, nullptr, &zero),
                     0.1 * (3.7 + 2.0 * (3.7 / 8.0) * 2.0));
    EXPECT_SAME_BITS(gcvcom_.trcur, 8.0);

    // A zero singular value has w = 1 at every t: it adds zr^2 and 1.
    const double sv0 = 0.0, zr0 = -1.375;
    const int32_t one = 1;
    for (double tt : {-300.0, 0.0, 300.0}) {
        dvl_(&tt, &sv0, &zr0, &one);
        EXPECT_SAME_BITS(gcvcom_.rsscur, 3.7 + 1.375 * 1.375);
        EXPECT_SAME_BITS(gcvcom_.trcur, 8.0); // (10 - 2 - 1) + 1
    }

    // Large t: every w rounds to 1; small t: rho underflows to 0 and every w is 0.
    const ref::Problem p = general(30, 4, 7, 0.625, 21);
    load(p);
    const int32_t k = p.nsv();
    const double big = 40.0, tiny = -400.0;
    dvl31_(&big, p.sv.data(), p.zr.data(), &k);
    double all = 0.625;
    for (double z : p.zr) all += z * z;
    EXPECT_SAME_BITS(gcvcom_.rsscur, all);
    EXPECT_SAME_BITS(gcvcom_.trcur, 26.0);
    dvl31_(&tiny, p.sv.data(), p.zr.data(), &k);
    EXPECT_SAME_BITS(gcvcom_.rsscur, 0.625);
    EXPECT_SAME_BITS(gcvcom_.trcur, 19.0);
}

// T = 0 and P = 0 are not guarded: the division's infinity, with the block
// still describing the evaluation.
TEST(Criteria, InfiniteResultsStillFillTheBlock)
{
    const ref::Problem p = general(8, 2, 6, 0.375, 31); // every direction a component
    load(p);
    const int32_t k = p.nsv();
    const double t = -400.0;
    for (const auto& f : functions) {
        SCOPED_TRACE(f.name);
        gcvcom_.rsscur = gcvcom_.trcur = -1.0;
        EXPECT_EQ(f.fn(&t, p.sv.data(), p.zr.data(), &k), HUGE_VAL);
        EXPECT_SAME_BITS(gcvcom_.rsscur, 0.375);
        EXPECT_SAME_BITS(gcvcom_.trcur, 0.0);
    }

    // 400 factors near 1e-6: the product underflows to zero.
    ref::Problem q;
    q.nobs = 1000;
    q.nnull = 3;
    q.rssfix = 2.5;
    q.sv.assign(400, 1000.0);
    q.zr = high_entropy(400, 32);
    load(q);
    const int32_t kq = q.nsv();
    const double t0 = 0.0;
    EXPECT_EQ(dvl21_(&t0, q.sv.data(), q.zr.data(), &kq), HUGE_VAL);
    EXPECT_TRUE(std::isfinite(dvl_(&t0, q.sv.data(), q.zr.data(), &kq)));
}

// The residual factor 1/(s^2/rho + 1) is rho/(s^2 + rho): GCV and UBR formed
// from the second form, summed the same way, agree to a few rounding errors.
TEST(Criteria, ResidualFactorIsRhoOverSquarePlusRho)
{
    constexpr double tol = 1e-13; // a few units of rounding in sums of 20 terms
    const ref::Problem p = general(40, 3, 20, 0.9, 41);
    load(p);
    const int32_t k = p.nsv();
    for (double t : {-2.0, 0.5, 3.0}) {
        SCOPED_TRACE(t);
        const double rho = std::pow(10.0, t);
        double rss = p.rssfix, tr = 40.0 - 3.0 - 20.0;
        for (int32_t i = 0; i < k; ++i) {
            const double w = rho / (p.sv[i] * p.sv[i] + rho);
            rss += w * w * p.zr[i] * p.zr[i];
            tr += w;
        }
        const double gcv = 40.0 * rss / (tr * tr);
        const double ubr = (rss + 2.0 * rss / tr * (40.0 - tr)) / 40.0;
        EXPECT_NEAR(dvl_(&t, p.sv.data(), p.zr.data(), &k), gcv, tol * gcv);
        EXPECT_NEAR(dvl31_(&t, p.sv.data(), p.zr.data(), &k), ubr, tol * ubr);
    }
}
} // namespace
