// dreps_, duni_, dsuy_: the sort against a transcription of the adjacent
// exchange (bubble) sort on many small inputs with ties, -0/+0, infinities,
// NaNs and equal design points with different covariates; the stated
// replicate cases; the speed on 100,000 points; the compaction in place and
// the pure-error sum of squares.

#include "tarn.h"
#include "testing.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {
using tarn_test::high_entropy;
using tarn_test::image;
using V = std::vector<double>;
using I = std::vector<int32_t>;

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// A problem: nobs rows of dim design coordinates and ncov + nextra
// covariates, column-major with leading dimensions at least nobs.
struct Problem {
    int32_t nobs, dim, ncov, nextra, lddes, lds;
    V des, s;
};

struct Result {
    V des, s, wt;
    I perm, rep;
    int32_t nuobs, info;
};

Result run_dreps(const Problem& p, int32_t iwt)
{
    Result r{p.des,
             p.s,
             V(std::size_t(std::max(p.nobs, 1)), -7.0),
             I(std::size_t(std::max(p.nobs, 1)), -5),
             I(std::size_t(std::max(p.nobs, 1)), -5),
             -9,
             -9};
    dreps_(r.des.data(), &p.lddes, &p.nobs, &p.dim, r.s.data(), &p.lds, &p.ncov, &p.nextra,
           r.wt.data(), r.perm.data(), &r.nuobs, r.rep.data(), &iwt, &r.info);
    return r;
}

// One coordinate as the difference decides; a NaN difference is decided by
// the values: a NaN after every number, two NaNs or equal infinities equal.
int coordinate_order(double a, double b)
{
    const double d = a - b;
    if (d < 0) return -1;
    if (d > 0) return 1;
    if (d == 0) return 0;
    if (std::isnan(a) == std::isnan(b)) return 0;
    return std::isnan(a) ? 1 : -1;
}

// The replicate search as first described: passes of adjacent exchanges
// with a shrinking limit, replicate flags set on equal neighbours and
// carried with their rows, then the near replicates, the count and the
// weights.
Result bubble_reference(const Problem& p, int32_t iwt)
{
    const int32_t n = p.nobs;
    Result r{p.des,
             p.s,
             V(std::size_t(std::max(n, 1)), -7.0),
             I(std::size_t(std::max(n, 1)), -5),
             I(std::size_t(std::max(n, 1)), -5),
             -9,
             0};
    auto d = [&](int32_t i, int32_t l) -> double& {
        return r.des[std::size_t(i - 1 + (l - 1) * p.lddes)];
    };
    auto s = [&](int32_t i, int32_t l) -> double& {
        return r.s[std::size_t(i - 1 + (l - 1) * p.lds)];
    };
    for (int32_t i = 1; i <= n; ++i) r.perm[std::size_t(i - 1)] = i, r.rep[std::size_t(i - 1)] = 0;
    if (iwt != 0)
        for (int32_t i = 1; i <= n; ++i) r.wt[std::size_t(i - 1)] = 0;
    int32_t limit = n - 1;
    while (limit >= 1) {
        int32_t last = 0;
        for (int32_t j = 1; j <= limit; ++j) {
            bool decided = false;
            for (int32_t c = 1; c <= p.dim + p.ncov && !decided; ++c) {
                const bool cov = c > p.dim;
                const int o = cov ? coordinate_order(s(j, c - p.dim), s(j + 1, c - p.dim))
                                  : coordinate_order(d(j, c), d(j + 1, c));
                if (o == 0) continue;
                decided = true;
                if (cov) r.info = 1;
                if (o > 0) {
                    for (int32_t l = 1; l <= p.dim; ++l) std::swap(d(j, l), d(j + 1, l));
                    for (int32_t l = 1; l <= p.ncov + p.nextra; ++l)
                        std::swap(s(j, l), s(j + 1, l));
                    std::swap(r.perm[std::size_t(j - 1)], r.perm[std::size_t(j)]);
                    std::swap(r.rep[std::size_t(j - 1)], r.rep[std::size_t(j)]);
                    last = j;
                }
            }
            if (!decided) r.rep[std::size_t(j)] = 1;
        }
        if (last == 0) break;
        limit = last;
    }
    double spread = 0;
    for (int32_t l = 1; l <= p.dim && n >= 1; ++l) {
        double lo = d(1, l), hi = d(1, l);
        for (int32_t i = 2; i <= n; ++i) {
            if (d(i, l) > hi) hi = d(i, l);
            if (d(i, l) < lo) lo = d(i, l);
        }
        spread += (hi - lo) * (hi - lo);
    }
    for (int32_t j = 1; j <= n - 1; ++j) {
        if (r.rep[std::size_t(j)] != 0) continue;
        double d2 = 0;
        for (int32_t l = 1; l <= p.dim; ++l)
            d2 += (d(j, l) - d(j + 1, l)) * (d(j, l) - d(j + 1, l));
        if (100 * 0x1p-52 > std::fabs(d2) / spread) r.rep[std::size_t(j)] = 1;
    }
    int32_t nrep = 0;
    for (int32_t i = 1; i <= n; ++i) nrep += r.rep[std::size_t(i - 1)];
    r.nuobs = std::max(n, 0) - nrep;
    if (iwt != 0) {
        int32_t g = 0;
        for (int32_t i = 1; i <= n; ++i) {
            if (r.rep[std::size_t(i - 1)] == 0)
                r.wt[std::size_t(g++)] = 1;
            else
                r.wt[std::size_t(g - 1)] += 1;
        }
        for (int32_t q = 0; q < r.nuobs; ++q)
            r.wt[std::size_t(q)] = std::sqrt(r.wt[std::size_t(q)]);
    }
    return r;
}

void expect_same(const Result& got, const Result& want)
{
    EXPECT_EQ(got.perm, want.perm);
    EXPECT_EQ(got.rep, want.rep);
    EXPECT_EQ(got.nuobs, want.nuobs);
    EXPECT_EQ(got.info, want.info);
    EXPECT_SAME_BITS(got.des, want.des);
    EXPECT_SAME_BITS(got.s, want.s);
    EXPECT_SAME_BITS(got.wt, want.wt);
}

// Values from a small pool, so that ties and equal rows are common.
Problem random_problem(std::mt19937& gen, bool specials)
{
    std::uniform_int_distribution<int32_t> size(0, 13), dims(0, 3), covs(0, 2), extra(0, 1),
        pad(0, 2);
    Problem p;
    p.nobs = size(gen);
    p.dim = dims(gen);
    p.ncov = covs(gen);
    p.nextra = extra(gen);
    p.lddes = std::max(p.nobs, 1) + pad(gen);
    p.lds = std::max(p.nobs, 1) + pad(gen);
    const double pool[] = {-1.5, 0.0, -0.0, 0.75, 2.0, 2.0 + 0x1p-50};
    const double special[] = {nan, inf, -inf};
    std::uniform_int_distribution<int> pick(0, 5), rare(0, 29), which(0, 2);
    auto draw = [&]() {
        if (specials && rare(gen) == 0) return special[which(gen)];
        return pool[pick(gen)];
    };
    p.des.resize(std::size_t(p.lddes) * std::size_t(std::max(p.dim, 1)));
    p.s.resize(std::size_t(p.lds) * std::size_t(std::max(p.ncov + p.nextra, 1)));
    for (auto& x : p.des) x = draw();
    for (auto& x : p.s) x = draw();
    return p;
}

TEST(Dreps, MatchesTheAdjacentExchangeSortOnSmallInputs)
{
    std::mt19937 gen(20240611);
    for (int trial = 0; trial < 4000; ++trial) {
        const bool specials = trial % 2 == 1;
        const Problem p = random_problem(gen, specials);
        for (int32_t iwt : {0, 1}) {
            SCOPED_TRACE("trial " + std::to_string(trial) + ", iwt " + std::to_string(iwt));
            expect_same(run_dreps(p, iwt), bubble_reference(p, iwt));
            if (HasFailure()) return;
        }
    }
}

// Every covariate decided pair sets info; one pair of equal design points
// among otherwise distinct rows is found wherever it stands.
TEST(Dreps, InfoExactlyWhenEqualDesignPointsDifferInACovariate)
{
    struct Case {
        const char* name;
        V des, s;
        int32_t ncov, nextra, info;
    };
    const Case cases[] = {
        {"covariates differ", {3, 1, 2, 1}, {0, 5, 0, 6}, 1, 0, 1},
        {"covariates equal", {3, 1, 2, 1}, {0, 5, 0, 5}, 1, 0, 0},
        {"difference only in an extra column", {3, 1, 2, 1}, {0, 5, 0, 5, 1, 2, 3, 4}, 1, 1, 0},
        {"covariates differ but no design point repeats", {3, 1, 2, 4}, {0, 5, 0, 6}, 1, 0, 0},
        {"first and last of many", {9, 1, 2, 3, 4, 5, 6, 9}, {1, 0, 0, 0, 0, 0, 0, 2}, 1, 0, 1},
        {"-0 and +0 are the same point", {-0.0, 1, 0.0}, {4, 4, 5}, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = int32_t(c.des.size());
        const Problem p{n, 1, c.ncov, c.nextra, n, n, c.des, c.s};
        const Result r = run_dreps(p, 1);
        EXPECT_EQ(r.info, c.info);
        expect_same(r, bubble_reference(p, 1));
    }
}

TEST(Dreps, StatedReplicateCases)
{
    // Two observations at one point with different covariates: not exact
    // replicates, but the near step (design coordinates only) joins them.
    {
        const Problem p{3, 1, 1, 0, 3, 3, {2, 2, 5}, {1, 7, 1}};
        const Result r = run_dreps(p, 1);
        EXPECT_EQ(r.info, 1);
        EXPECT_EQ(r.rep, (I{0, 1, 0}));
        EXPECT_EQ(r.nuobs, 2);
        EXPECT_SAME_BITS(r.wt, (V{std::sqrt(2.0), 1, 0}));
    }
    // ... unless every design point is the same (S = 0).
    {
        const Problem p{3, 1, 1, 0, 3, 3, {2, 2, 2}, {1, 7, 1}};
        const Result r = run_dreps(p, 0);
        EXPECT_EQ(r.info, 1);
        EXPECT_EQ(r.perm, (I{1, 3, 2}));
        EXPECT_EQ(r.rep, (I{0, 1, 0}));
        EXPECT_EQ(r.nuobs, 2);
        EXPECT_SAME_BITS(r.wt, (V{-7, -7, -7})); // iwt = 0: wt not referenced
    }
    // All observations at one point: S = 0, the exact comparison flags all
    // but the first.
    {
        const Problem p{4, 2, 0, 0, 4, 1, {1.5, 1.5, 1.5, 1.5, -2, -2, -2, -2}, {0}};
        const Result r = run_dreps(p, 1);
        EXPECT_EQ(r.rep, (I{0, 1, 1, 1}));
        EXPECT_EQ(r.nuobs, 1);
        EXPECT_EQ(r.perm, (I{1, 2, 3, 4}));
        EXPECT_SAME_BITS(r.wt, (V{2, 0, 0, 0}));
    }
    // Points a few units in the last place apart, relative to a spread of 4,
    // are near replicates; a larger gap is not.
    {
        const double a = 1.0, b = 1.0 + 4 * 0x1p-52, c = 1.0 + 0x1p-20;
        const Problem p{4, 1, 0, 0, 4, 1, {c, b, 3.0, a}, {0}};
        const Result r = run_dreps(p, 1);
        EXPECT_EQ(r.perm, (I{4, 2, 1, 3}));
        EXPECT_EQ(r.rep, (I{0, 1, 0, 0}));
        EXPECT_EQ(r.nuobs, 3);
        EXPECT_SAME_BITS(r.des, (V{a, b, c, 3.0}));
    }
    // No replicates: sorted rows, all flags 0, every weight 1, and the extra
    // covariate columns moved along.
    {
        const Problem p{3, 2, 1, 1, 3, 3, {2, 1, 2, 0, 9, -1}, {1, 2, 3, 10, 20, 30}};
        const Result r = run_dreps(p, 1);
        EXPECT_EQ(r.perm, (I{2, 3, 1}));
        EXPECT_EQ(r.rep, (I{0, 0, 0}));
        EXPECT_EQ(r.info, 0);
        EXPECT_SAME_BITS(r.des, (V{1, 2, 2, 9, -1, 0}));
        EXPECT_SAME_BITS(r.s, (V{2, 3, 1, 20, 30, 10}));
        EXPECT_SAME_BITS(r.wt, (V{1, 1, 1}));
    }
}

TEST(Dreps, NothingButCountsForEmptyInput)
{
    for (int32_t nobs : {0, -3}) {
        SCOPED_TRACE(nobs);
        const Problem p{nobs, 2, 1, 0, 1, 1, {4, 5}, {6}};
        const Result r = run_dreps(p, 1);
        EXPECT_EQ(r.nuobs, 0);
        EXPECT_EQ(r.info, 0);
        EXPECT_EQ(r.perm, I{-5});
        EXPECT_EQ(r.rep, I{-5});
        EXPECT_SAME_BITS(r.wt, V{-7.0});
        EXPECT_SAME_BITS(r.des, p.des);
    }
}

// n log n: 100,000 points in two coordinates, with many repeated points,
// sort well within a second (the exchange sort would need about 5e9
// comparisons); the result is ordered, perm gathers the caller's rows and
// the flags mark exactly the equal neighbours.
TEST(Dreps, HundredThousandPointsQuickly)
{
    const int32_t n = 100000, dim = 2, ncov = 0, nextra = 1, iwt = 1;
    std::mt19937 gen(99);
    std::uniform_int_distribution<int> grid(0, 199);
    const std::size_t nn = std::size_t(n);
    V des(2 * nn), s(nn);
    for (std::size_t i = 0; i < des.size(); ++i) des[i] = 0.25 * grid(gen);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = double(i);
    const V des0 = des;
    V wt(nn);
    I perm(nn), rep(nn);
    int32_t nuobs = 0, info = -1;
    const auto start = std::chrono::steady_clock::now();
    dreps_(des.data(), &n, &n, &dim, s.data(), &n, &ncov, &nextra, wt.data(), perm.data(), &nuobs,
           rep.data(), &iwt, &info);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(info, 0);
    int32_t groups = 0;
    for (std::size_t i = 0; i < nn; ++i) {
        const std::size_t k = std::size_t(perm[i] - 1);
        ASSERT_EQ(des[i], des0[k]);
        ASSERT_EQ(des[i + nn], des0[k + nn]);
        ASSERT_EQ(s[i], double(k)); // the extra column follows its row
        if (i == 0) {
            ASSERT_EQ(rep[i], 0);
        } else {
            const bool same = des[i] == des[i - 1] && des[i + nn] == des[i - 1 + nn];
            const bool before =
                des[i - 1] < des[i] || (des[i - 1] == des[i] && des[i - 1 + nn] <= des[i + nn]);
            ASSERT_TRUE(before) << "row " << i;
            ASSERT_EQ(rep[i], same ? 1 : 0) << "row " << i;
            if (same) {
                ASSERT_LT(perm[i - 1], perm[i]) << "stable at row " << i;
            }
        }
        groups += rep[i] == 0;
    }
    EXPECT_EQ(nuobs, groups);
}

TEST(Duni, KeepsTheFirstRowOfEachGroupInPlaceOrApart)
{
    const int32_t nobs = 5, ncol = 2, ldx = 6;
    const I rep = {0, 1, 0, 0, 1};
    const V x = {1, 2, 3, 4, 5, 99, 10, 20, 30, 40, 50, 98};
    {
        SCOPED_TRACE("separate array with its own leading dimension");
        const int32_t ldxu = 4;
        V xu(8, -1);
        duni_(x.data(), &ldx, &nobs, &ncol, rep.data(), xu.data(), &ldxu);
        EXPECT_SAME_BITS(xu, (V{1, 3, 4, -1, 10, 30, 40, -1}));
    }
    {
        SCOPED_TRACE("in place");
        V y = x;
        duni_(y.data(), &ldx, &nobs, &ncol, rep.data(), y.data(), &ldx);
        EXPECT_SAME_BITS(y, (V{1, 3, 4, 4, 5, 99, 10, 30, 40, 40, 50, 98}));
    }
    {
        SCOPED_TRACE("in place into a shorter leading dimension");
        V y = x;
        const int32_t ldxu = 3;
        duni_(y.data(), &ldx, &nobs, &ncol, rep.data(), y.data(), &ldxu);
        EXPECT_SAME_BITS(V(y.begin(), y.begin() + 6), (V{1, 3, 4, 10, 30, 40}));
    }
}

TEST(Dsuy, StatedGroupOfThree)
{
    // Three observations at one point with y = 1, 2, 3 and one elsewhere,
    // given in mixed order.
    Problem p{4, 1, 0, 0, 4, 1, {5, 2, 5, 5}, {0}};
    const Result r = run_dreps(p, 1);
    ASSERT_EQ(r.nuobs, 2);
    ASSERT_EQ(r.perm, (I{2, 1, 3, 4}));
    V y = {1, 7, 2, 3}, hatd = {0.5, 0.25, 0.125, 2};
    I perm = r.perm;
    const int32_t iflag = 1;
    double ssrep = -1;
    dsuy_(y.data(), &p.nobs, &r.nuobs, hatd.data(), r.wt.data(), perm.data(), r.rep.data(), &ssrep,
          &iflag);
    EXPECT_EQ(perm, r.perm);
    EXPECT_SAME_BITS(ssrep, 2.0);
    EXPECT_SAME_BITS(y[0], 7.0);
    EXPECT_SAME_BITS(y[1], 6.0 / std::sqrt(3.0));
    EXPECT_SAME_BITS(hatd[0], 0.25);
    EXPECT_SAME_BITS(hatd[1], ((0.5 + 0.125) + 2) / std::sqrt(3.0));
    EXPECT_SAME_BITS(V(y.begin() + 2, y.end()), (V{2, 3})); // as the compaction left them
}

// Against a direct computation over the groups on random data with
// replicates; without replicates y comes back sorted and ssrep = 0.
TEST(Dsuy, MatchesTheGroupSumsAndHatdOnlyWithTheFlag)
{
    const int32_t n = 40;
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> grid(0, 9);
    Problem p{n, 1, 0, 0, n, 1, V(std::size_t(n)), {0}};
    for (auto& x : p.des) x = grid(gen);
    const Result r = run_dreps(p, 1);
    const V y0 = high_entropy(std::size_t(n), 3), h0 = high_entropy(std::size_t(n), 4);
    for (int32_t iflag : {0, 1}) {
        SCOPED_TRACE(iflag);
        V y = y0, hatd = h0;
        I perm = r.perm;
        double ssrep = -1;
        dsuy_(y.data(), &p.nobs, &r.nuobs, hatd.data(), r.wt.data(), perm.data(), r.rep.data(),
              &ssrep, &iflag);
        double want_ss = 0;
        int32_t g = -1;
        for (int32_t first = 0; first < n;) {
            int32_t last = first;
            while (last + 1 < n && r.rep[std::size_t(last + 1)] != 0) ++last;
            ++g;
            double sum = 0, hsum = 0;
            for (int32_t i = first; i <= last; ++i) {
                sum += y0[std::size_t(r.perm[std::size_t(i)] - 1)];
                hsum += h0[std::size_t(r.perm[std::size_t(i)] - 1)];
            }
            const double mean = sum / (last - first + 1);
            double ss = 0;
            for (int32_t i = first; i <= last; ++i) {
                const double e = y0[std::size_t(r.perm[std::size_t(i)] - 1)] - mean;
                ss += e * e;
            }
            if (last > first) want_ss += ss;
            EXPECT_SAME_BITS(y[std::size_t(g)], sum / r.wt[std::size_t(g)]);
            if (iflag != 0) {
                EXPECT_SAME_BITS(hatd[std::size_t(g)], hsum / r.wt[std::size_t(g)]);
            }
            first = last + 1;
        }
        EXPECT_EQ(g + 1, r.nuobs);
        EXPECT_SAME_BITS(ssrep, want_ss);
        if (iflag == 0) {
            EXPECT_SAME_BITS(hatd, h0);
        }
        EXPECT_EQ(perm, r.perm);
    }
}

TEST(Dsuy, WithoutReplicatesSortsAndNothingElse)
{
    const int32_t n = 4, iflag = 0;
    const I perm0 = {3, 1, 4, 2}, rep = {0, 0, 0, 0};
    const V wt = {1, 1, 1, 1};
    V y = {10, 20, 30, 40};
    I perm = perm0;
    double ssrep = -1, hatd = -3;
    dsuy_(y.data(), &n, &n, &hatd, wt.data(), perm.data(), rep.data(), &ssrep, &iflag);
    EXPECT_SAME_BITS(y, (V{30, 10, 40, 20}));
    EXPECT_SAME_BITS(ssrep, 0.0);
    EXPECT_EQ(perm, perm0);

    const int32_t none = 0;
    y = {10, 20, 30, 40};
    dsuy_(y.data(), &none, &n, &hatd, wt.data(), perm.data(), rep.data(), &ssrep, &iflag);
    EXPECT_SAME_BITS(y, (V{10, 20, 30, 40}));
    EXPECT_SAME_BITS(ssrep, 0.0);
}
} // namespace
