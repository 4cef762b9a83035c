// dvmin_, dvmin1_, dumin1_, dgmin1_: bit for bit against the transcription of
// the grid scan and the 50 golden-section steps, for every table shape, with
// the block left at the returned point; ties, ends and non-finite values.

#include "problems.hpp"
#include "reference.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {
using problems::load;
using problems::smooth;
using MinFn = double (*)(const double*, const double*, const double*, const double*,
                         const int32_t*, const int32_t*, double*, const int32_t*, double*,
                         int32_t*);
struct Named {
    const char* name;
    MinFn fn;
    ref::Meth meth;
};
const Named minimisers[] = {
    {"dvmin_", dvmin_, ref::gcv},
    {"dvmin1_", dvmin1_, ref::gcv},
    {"dumin1_", dumin1_, ref::ubr},
    {"dgmin1_", dgmin1_, ref::gml},
};

// Every direction is a component and the fixed part is negative: at very
// small t the trace vanishes and GCV and UBR reach -infinity.
const ref::Problem negative = {5, 2, -1e-3, {3.0, 1.5, 0.75}, {1.25, -0.5, 0.875}};
// The same with no fixed part: 0/0 at the smallest t.
const ref::Problem vanishing = {5, 2, 0.0, {3.0, 1.5, 0.75}, {1.25, -0.5, 0.875}};

constexpr int32_t any = 99; // the code is whatever the transcription gives

struct Case {
    const char* name;
    ref::Problem p;
    double tlo, thi;
    int32_t ngrid;
    int32_t want_info; // for every criterion, or any
};

std::vector<Case> cases()
{
    const ref::Problem p = smooth();
    ref::Problem nan_fixed = p;
    nan_fixed.rssfix = std::nan("");
    const ref::Problem flat = {12, 3, 2.75, {}, {}};
    return {
        {"interior minimum, 20 rows", p, -7.586, 5.398, 20, 0},
        {"two rows", p, -7.586, 5.398, 2, any},
        {"one row: the midpoint", p, -7.586, 5.398, 1, 0},
        {"no rows", p, -7.586, 5.398, 0, 0},
        {"negative row count", p, -7.586, 5.398, -4, 0},
        {"one-point interval", p, 0.625, 0.625, 6, -1},
        {"one-point interval, no rows", p, -1.5, -1.5, 0, -1},
        {"descending interval: above thi", p, 5.398, -7.586, 15, -2},
        {"minimum below the interval", p, 2.0, 5.0, 7, -1},
        {"minimum above the interval", p, -7.5, -3.0, 7, -2},
        {"constant criterion: ties", flat, -2.0, 3.0, 6, 0},
        {"NaN everywhere", nan_fixed, -1.0, 2.0, 4, -1},
        {"NaN lower end: unordered", p, std::nan(""), 2.0, 3, -1},
        {"NaN on the first rows", vanishing, -400.0, 2.0, 5, any},
        {"-infinity on the last row", negative, 2.0, -400.0, 2, any},
        {"negative value at the lower end", negative, -3.0, 2.0, 4, any},
        // Ends near the limits of double: n lambda underflows to 0 below
        // about -323, where the criterion is constant.
        {"bracket width overflows: clipped", p, -1e308, 0.0, 2, any},
        {"bracket ends whose sum overflows", p, -1.7e308, -1e308, 0, any},
    };
}

constexpr double sentinel = -7.125e77;

TEST(Minimisers, MatchTheTranscriptionBitForBit)
{
    for (const auto& c : cases()) {
        for (const auto& m : minimisers) {
            SCOPED_TRACE(std::string(c.name) + ", " + m.name);
            const ref::Search want = ref::minimise(m.meth, c.p, c.tlo, c.thi, c.ngrid);

            const int32_t ldcrit = (c.ngrid > 0 ? c.ngrid : 1) + 3;
            std::vector<double> tab(std::size_t(ldcrit) * 2, sentinel);
            std::vector<double> tab_want = tab;
            for (std::size_t i = 0; i < want.grid.size(); ++i) {
                tab_want[i] = want.grid[i];
                tab_want[i + std::size_t(ldcrit)] = want.values[i];
            }

            load(c.p);
            double critmin = sentinel;
            int32_t info = any;
            const int32_t k = c.p.nsv();
            const double t = m.fn(&c.tlo, &c.thi, c.p.sv.data(), c.p.zr.data(), &k, &c.ngrid,
                                  tab.data(), &ldcrit, &critmin, &info);

            EXPECT_SAME_BITS(t, want.t);
            EXPECT_SAME_BITS(critmin, want.critmin);
            EXPECT_EQ(info, want.info);
            if (c.want_info != any) {
                EXPECT_EQ(info, c.want_info);
            }
            EXPECT_SAME_BITS(tab, tab_want); // rows beyond the grid untouched
            // The last evaluation is at the returned point and the block holds it.
            EXPECT_SAME_BITS(want.evals.back().t, want.t);
            EXPECT_SAME_BITS(gcvcom_.rsscur, want.evals.back().rss);
            EXPECT_SAME_BITS(gcvcom_.trcur, want.evals.back().tr);
            EXPECT_EQ(gcvcom_.nobs, c.p.nobs);
            EXPECT_SAME_BITS(gcvcom_.rssfix, c.p.rssfix);

            // Evaluations: the grid's (ngrid + 1, 1 or none), 52, 1; a point costs 1.
            std::size_t grid_evals = c.ngrid >= 2 ? std::size_t(c.ngrid) + 1 : c.ngrid == 1;
            EXPECT_EQ(want.evals.size(), c.tlo == c.thi ? 1u : grid_evals + 53u);
        }
    }
}

// What the rows above exercise, from the transcription: the rules matter.
TEST(Minimisers, TheCasesReachTheirRules)
{
    const auto cs = cases();
    auto find = [&](const char* name) {
        for (const auto& c : cs) {
            if (std::string(c.name) == name) return c;
        }
        ADD_FAILURE() << name;
        return cs.front();
    };
    {
        // Ties go to the later row: with every value equal the scan ends on
        // the last row, and the golden section (always keeping the left part
        // on equal values) closes in on one step below it.
        const Case c = find("constant criterion: ties");
        const ref::Search s = ref::minimise(ref::gcv, c.p, c.tlo, c.thi, c.ngrid);
        EXPECT_EQ(s.best, c.ngrid - 1);
        const double h = (c.thi - c.tlo) / (c.ngrid - 1);
        EXPECT_GT(s.t, c.thi - h);
        EXPECT_LT(s.t, c.thi - h + 1e-9);
    }
    {
        // No ordered value: row 1, and the result just above tlo - h.
        const Case c = find("NaN everywhere");
        const ref::Search s = ref::minimise(ref::ubr, c.p, c.tlo, c.thi, c.ngrid);
        EXPECT_TRUE(s.fallback);
        EXPECT_EQ(s.best, 0);
        EXPECT_LT(s.t, c.tlo);
    }
    for (const char* name :
         {"bracket width overflows: clipped", "bracket ends whose sum overflows"}) {
        // Every evaluation and the result stay finite (t +- h and a + b
        // would overflow).
        const Case c = find(name);
        const ref::Search s = ref::minimise(ref::gcv, c.p, c.tlo, c.thi, c.ngrid);
        EXPECT_TRUE(std::isfinite(s.t)) << name;
        for (const auto& e : s.evals) EXPECT_TRUE(std::isfinite(e.t)) << name;
    }
    for (const auto& m : {ref::gcv, ref::ubr}) {
        // A NaN starting minimum is replaced by the first ordered value, where
        // the bare comparison would never take any row.
        const Case c = find("NaN on the first rows");
        const ref::Search s = ref::minimise(m, c.p, c.tlo, c.thi, c.ngrid);
        EXPECT_TRUE(std::isnan(s.values[0]));
        EXPECT_FALSE(s.fallback);
        EXPECT_TRUE(ref::minimise(m, c.p, c.tlo, c.thi, c.ngrid, true).fallback);
        // -infinity never replaces a finite minimum; the bare comparison takes it.
        const Case d = find("-infinity on the last row");
        const ref::Search u = ref::minimise(m, d.p, d.tlo, d.thi, d.ngrid);
        const ref::Search bare = ref::minimise(m, d.p, d.tlo, d.thi, d.ngrid, true);
        EXPECT_EQ(u.values[1], -HUGE_VAL);
        EXPECT_EQ(u.best, 0);
        EXPECT_EQ(bare.best, 1);
        EXPECT_FALSE(tarn_test::same_bits(u.t, bare.t));
        // A negative value at tlo that no row reaches twice: the smallest row.
        const Case e = find("negative value at the lower end");
        const ref::Search v = ref::minimise(m, e.p, e.tlo, e.thi, e.ngrid);
        EXPECT_LT(v.values[0], 0.0);
        EXPECT_TRUE(v.fallback);
        EXPECT_EQ(v.best, 0);
    }
}

// On a convex stretch the result lies within one final bracket of the
// minimiser found by a fine scan; dvmin_ and dvmin1_ agree to the bit.
TEST(Minimisers, FindTheMinimumOfAFineScan)
{
    const ref::Problem p = smooth();
    load(p);
    const int32_t k = p.nsv(), ngrid = 20, ldcrit = 20;
    const double tlo = -7.586, thi = 5.398;
    std::vector<double> tab(40);
    double critmin = 0.0, critmin1 = 0.0;
    int32_t info = 0, info1 = 0;
    const double t = dvmin_(&tlo, &thi, p.sv.data(), p.zr.data(), &k, &ngrid, tab.data(),
                            &ldcrit, &critmin, &info);
    const double t1 = dvmin1_(&tlo, &thi, p.sv.data(), p.zr.data(), &k, &ngrid, tab.data(),
                              &ldcrit, &critmin1, &info1);
    EXPECT_SAME_BITS(t, t1);
    EXPECT_SAME_BITS(critmin, critmin1);

    double tbest = 0.0, vbest = HUGE_VAL;
    const double step = 1e-5;
    for (double s = t - 0.01; s <= t + 0.01; s += step) {
        const double v = ref::evaluate(ref::gcv, p, s).value;
        if (v < vbest) {
            vbest = v;
            tbest = s;
        }
    }
    // Near its minimum the criterion is flat to rounding: the scan's smallest
    // value may undercut the search's by an ulp or two.
    constexpr double flat = 1e-14;
    EXPECT_NEAR(t, tbest, step);
    EXPECT_LE(critmin, vbest * (1.0 + flat));
}
} // namespace
