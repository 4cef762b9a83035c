// dvlop_, dvlop1_: the complete search against the transcription (interval,
// table, summary, n lambda, RSS and trace), the two forms of the lambda -> 0
// limit worked by hand, and the refusals, which load the block and write
// nothing else.

#include "problems.hpp"
#include "reference.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
using problems::smooth;
using tarn_test::image;

// An arbitrary finite value put into the outputs before a call, so that a slot the library leaves
// alone still has these exact bits afterwards.
constexpr double sentinel = 5.4321e-77;
constexpr int32_t plain = -100; // the variant is dvlop_, not dvlop1_

// One entry point with the reference criterion it must reproduce. dvlop_ and dvlop1_ with imeth 1
// are both paired with ref::gcv, so the two are held to the same expected values.
struct Variant {
    const char* name;
    int32_t imeth; // plain for dvlop_
    ref::Meth meth;
};
const Variant variants[] = {
    {"dvlop_", plain, ref::gcv},
    {"dvlop1_ imeth 0", 0, ref::gml},
    {"dvlop1_ imeth 1", 1, ref::gcv},
    {"dvlop1_ imeth 2", 2, ref::ubr},
};

// Everything a search writes, sentinel-filled before the call.
struct Outputs {
    // Both input and output: the caller's interval goes in, and the interval the search used is
    // expected back, computed or not.
    double lgrange[2];
    // Column-major with ldcrit rows and two columns: grid points in the first, criterion values in
    // the second, starting at index ldcrit.
    std::vector<double> tab;
    double nlam = sentinel;
    double srchsum[9];
    double rsstr[2];
    // Starts at a number that none of the case tables lists, so a call that never sets info cannot
    // match them.
    int32_t info = 12345;
    explicit Outputs(int32_t ldcrit, double lg1, double lg2)
        : lgrange{lg1, lg2}, tab(std::size_t(ldcrit) * 2, sentinel)
    {
        for (double& s : srchsum) s = sentinel;
        rsstr[0] = rsstr[1] = sentinel;
    }
};

struct Input {
    ref::Problem p;
    // Kept apart from p.sv.size() so that a case can pass a count that disagrees with the stored
    // values, such as 0 or -1 with one value present.
    int32_t nsv;
    double ssnull;
    // Zero asks for a computed interval and any nonzero value keeps the caller's; the cases use 1,
    // 4, 7 and -1 to show that only zero is special.
    int32_t keeprange;
    int32_t ngrid;
};

// Every argument goes by pointer, and dvlop1_ takes the same list as dvlop_ with imeth added after
// info. The value plain selects dvlop_ and is never passed to the library.
void run(const Input& in, int32_t imeth, int32_t ldcrit, Outputs& out)
{
    const double ssfix = in.p.rssfix;
    if (imeth == plain) {
        dvlop_(in.p.zr.data(), in.p.sv.data(), &in.p.nobs, &in.p.nnull, &in.nsv, &ssfix,
               &in.ssnull, out.lgrange, &in.ngrid, &out.nlam, out.tab.data(), &ldcrit,
               out.srchsum, out.rsstr, &in.keeprange, &out.info);
    } else {
        dvlop1_(in.p.zr.data(), in.p.sv.data(), &in.p.nobs, &in.p.nnull, &in.nsv, &ssfix,
                &in.ssnull, out.lgrange, &in.ngrid, &out.nlam, out.tab.data(), &ldcrit,
                out.srchsum, out.rsstr, &in.keeprange, &out.info, &imeth);
    }
}

// Here nobs - nnull = 14 - 3 = 11, which equals the number of singular values, so no direction is
// left over and the fixed part is 0.
ref::Problem full() // every direction outside the null space is a component
{
    ref::Problem p;
    p.nobs = 14;
    p.nnull = 3;
    p.rssfix = 0.0;
    p.sv = {41.5, 17.25, 9.125, 6.0, 2.5, 1.75, 0.875, 0.5, 0.3125, 0.1875, 0.0625};
    p.zr = tarn_test::high_entropy(11, 61, 2.2);
    return p;
}

// Marks a case whose info is compared with the reference only, not with a number fixed in the
// table.
constexpr int32_t any = 99;

struct Case {
    const char* name;
    Input in;
    double lg1, lg2; // the caller's interval (used when keeprange != 0)
    int32_t want_info;
};

std::vector<Case> cases()
{
    const ref::Problem p = smooth();
    const ref::Problem f = full();
    // One singular value is stored although the case passes a count of 0, so that sv has a first
    // element to read; zr is empty.
    const ref::Problem none = {9, 2, 1.875, {2.0}, {}};
    return {
        {"computed interval", {p, 30, 4.5, 0, 20}, 0.0, 0.0, 0},
        {"caller's interval", {p, 30, 4.5, 7, 9}, -3.0, 2.0, 0},
        {"one-point interval", {p, 30, 4.5, 1, 4}, 0.625, 0.625, -1},
        {"minimum below the interval", {p, 30, 4.5, 1, 6}, 2.0, 5.0, -1},
        {"minimum above the interval", {p, 30, 4.5, -1, 6}, -7.5, -3.0, -2},
        {"every direction a component", {f, 11, 3.25, 0, 12}, 0.0, 0.0, any},
        {"no components, caller's interval", {none, 0, 2.5, 1, 3}, -1.0, 1.0, any},
        {"no grid", {p, 30, 4.5, 0, 0}, 0.0, 0.0, 0},
    };
}

TEST(SearchDrivers, MatchTheTranscription)
{
    for (const auto& c : cases()) {
        for (const auto& v : variants) {
            SCOPED_TRACE(std::string(c.name) + ", " + v.name);
            // The reference sees only the components; the library may read sv(1).
            ref::Problem used = c.in.p;
            used.sv.resize(std::size_t(c.in.nsv));
            const ref::Driver want = ref::search(v.meth, used, c.in.ssnull, c.lg1, c.lg2,
                                                 c.in.keeprange != 0, c.in.ngrid);
            // Leaves two spare rows in each column. With ngrid 20, ldcrit is 22: the values start
            // at index 22, and rows 20 and 21 of both columns must stay untouched. With ngrid 0
            // the table still has 3 rows.
            const int32_t ldcrit = (c.in.ngrid > 0 ? c.in.ngrid : 1) + 2;
            Outputs out(ldcrit, c.lg1, c.lg2);
            // Copied from the sentinel-filled table before the expected rows are put in, so the
            // one comparison below also covers the rows beyond the grid.
            std::vector<double> tab_want = out.tab;
            for (std::size_t i = 0; i < want.search.grid.size(); ++i) {
                tab_want[i] = want.search.grid[i];
                tab_want[i + std::size_t(ldcrit)] = want.search.values[i];
            }
            // Wrong values in all five fields, so the checks after the call pass only if the
            // driver has set each of them itself.
            gcvcom_ = tarn_gcvcom{-1.0, -2.0, -3.0, -4, -5};
            run(c.in, v.imeth, ldcrit, out);

            EXPECT_EQ(out.info, want.search.info);
            if (c.want_info != any) {
                EXPECT_EQ(out.info, c.want_info);
            }
            EXPECT_SAME_BITS(out.lgrange[0], want.lg1);
            EXPECT_SAME_BITS(out.lgrange[1], want.lg2);
            EXPECT_SAME_BITS(out.tab, tab_want);
            EXPECT_SAME_BITS(out.nlam, want.nlam);
            EXPECT_SAME_BITS_N(out.srchsum, want.srchsum, 6);
            // The search fills six slots of srchsum; the last three must keep the sentinel.
            for (int s = 6; s < 9; ++s) EXPECT_SAME_BITS(out.srchsum[s], sentinel);
            EXPECT_SAME_BITS(out.rsstr[0], want.rss);
            EXPECT_SAME_BITS(out.rsstr[1], want.tr);
            // The block must end up with the same RSS and trace that the driver returns in rsstr.
            EXPECT_SAME_BITS(gcvcom_.rsscur, want.rss);
            EXPECT_SAME_BITS(gcvcom_.trcur, want.tr);
            EXPECT_SAME_BITS(gcvcom_.rssfix, c.in.p.rssfix);
            EXPECT_EQ(gcvcom_.nobs, c.in.p.nobs);
            EXPECT_EQ(gcvcom_.nnull, c.in.p.nnull);
        }
    }
}

// Values worked by hand: the derived interval and both forms of the limit.
TEST(SearchDrivers, IntervalAndLimitsByHand)
{
    {
        // sv = (100, 1): two decades beyond 1 and 10^4.
        const Input in{{6, 1, 0.5, {100.0, 1.0}, {0.75, -1.5}}, 2, 1.0, 0, 5};
        // The ends passed in are sentinels, so the expected -2 and 6 can only come from the
        // computed interval.
        Outputs out(5, sentinel, sentinel);
        run(in, plain, 5, out);
        EXPECT_EQ(out.lgrange[0], -2.0);
        EXPECT_EQ(out.lgrange[1], 6.0);
        // d = 6 - 1 - 2 = 3 directions outside: n*ssfix/d^2; ssnull/(n - nnull).
        EXPECT_SAME_BITS(out.srchsum[4], 6.0 * 0.5 / 9.0);
        EXPECT_SAME_BITS(out.srchsum[5], 1.0 / 5.0);
        EXPECT_EQ(out.srchsum[1], 0.0);
        EXPECT_EQ(out.srchsum[2], 0.0);
        // The first slot of srchsum is log10 of n lambda, and nlam must be exactly the power
        // formed from it.
        EXPECT_SAME_BITS(out.nlam, std::pow(10.0, out.srchsum[0]));
    }
    {
        // d = 2 and ssfix = 3: 3n/4.
        const Input in{{10, 2, 3.0, {5.5, 2.25, 1.0, 0.75, 0.5, 0.25}, {1, 2, 3, 4, 5, 6}},
                       6, 1.0, 0, 4};
        Outputs out(4, sentinel, sentinel);
        run(in, 2, 4, out);
        // d = 10 - 2 - 6 = 2, so n*ssfix/d^2 = 10 * 3 / 4 = 7.5. The call uses imeth 2, yet this
        // slot has the same form as for dvlop_ above.
        EXPECT_EQ(out.srchsum[4], 7.5);
    }
    {
        // d = 0 with equal singular values: every ratio is 1, so the limit is
        // n * sum zr^2 / nsv^2, whatever ssfix is.
        for (double ssfix : {0.0, 123.5}) {
            SCOPED_TRACE(ssfix);
            const Input in{{5, 2, ssfix, {3.7, 3.7, 3.7}, {1.5, -2.25, 0.5}}, 3, 1.0, 0, 3};
            Outputs out(3, sentinel, sentinel);
            run(in, 0, 3, out);
            // The squares of zr are 2.25 + 5.0625 + 0.25 = 7.5625, with n = 5 and nsv^2 = 9.
            EXPECT_SAME_BITS(out.srchsum[4], 5.0 * 7.5625 / 9.0);
        }
    }
    {
        // d = 0 with distinct values: the scaled form, independent of ssfix.
        const ref::Problem f = full();
        ref::Problem g = f;
        // The only difference between the two problems; with d = 0 it must not reach the limit.
        g.rssfix = 17.0;
        Outputs a(3, sentinel, sentinel), b(3, sentinel, sentinel);
        run({f, 11, 1.0, 0, 3}, 1, 3, a);
        run({g, 11, 1.0, 0, 3}, 1, 3, b);
        EXPECT_SAME_BITS(a.srchsum[4], b.srchsum[4]);
        // Equal bits alone would also hold if both limits were the same infinity.
        EXPECT_TRUE(std::isfinite(a.srchsum[4]));
    }
}

// A call that must be turned down, with the positive info code it must return; the completed
// searches listed above give 0 or a negative code.
struct Refusal {
    const char* name;
    Input in;
    double lg1, lg2;
    int32_t imeth; // plain for dvlop_
    int32_t want;
};

TEST(SearchDrivers, RefusalsLoadTheBlockAndWriteNothingElse)
{
    const std::vector<double> zr = {0.5, -1.25, 2.0};
    const double nan = std::nan("");
    // Rows that break two rules fix the order of the checks. An imeth of -1 with a zero singular
    // value gives 5, not 1; a zero first value with no components and a computed interval gives 1,
    // not 4; an inverted interval with a NaN ssfix gives 3, not 6. An upper end of 309 is refused
    // because 10^309 exceeds the largest double, about 1.8e308.
    const Refusal cases[] = {
        {"first singular value zero", {{7, 2, 0.25, {0.0, 0.0}, zr}, 2, 1.0, 0, 5}, 0, 0, plain, 1},
        {"all zero, no components", {{7, 2, 0.25, {0.0}, zr}, 0, 1.0, 0, 5}, 0, 0, 1, 1},
        {"trailing zero", {{7, 2, 0.25, {3.0, 1.0, 0.0}, zr}, 3, 1.0, 0, 5}, 0, 0, plain, 2},
        {"trailing negative", {{7, 2, 0.25, {3.0, -1.0}, zr}, 2, 1.0, 1, 5}, 0, 1, 0, 2},
        {"NaN last", {{7, 2, 0.25, {3.0, nan}, zr}, 2, 1.0, 0, 5}, 0, 0, 2, 2},
        {"negative count", {{7, 2, 0.25, {3.0}, zr}, -1, 1.0, 1, 5}, 0, 1, plain, 2},
        {"inverted interval", {{7, 2, 0.25, {3.0, 1.0}, zr}, 2, 1.0, 1, 5}, 2, -1, plain, 3},
        {"inverted, imeth 0", {{7, 2, 0.25, {3.0, 1.0}, zr}, 2, 1.0, 4, 5}, 0.5, 0.25, 0, 3},
        {"computed interval, no components", {{7, 2, 0.25, {2.0}, zr}, 0, 1.0, 0, 5}, 0, 0,
         plain, 4},
        {"imeth 3", {{7, 2, 0.25, {3.0, 1.0}, zr}, 2, 1.0, 0, 5}, 0, 0, 3, 5},
        {"imeth -1, checked first", {{7, 2, 0.25, {0.0}, zr}, 1, 1.0, 0, 5}, 0, 0, -1, 5},
        {"interval end not a number", {{7, 2, 0.25, {3.0, 1.0}, zr}, 2, 1.0, 1, 5}, nan, 1, plain,
         3},
        {"interval whose 10^t overflows", {{7, 2, 0.25, {3.0, 1.0}, zr}, 2, 1.0, 1, 5}, 0, 309,
         1, 3},
        {"inverted before data not finite", {{7, 2, nan, {3.0, 1.0}, zr}, 2, 1.0, 1, 5}, 1, 0,
         plain, 3},
        {"a component not finite", {{7, 2, 0.25, {3.0, 1.0}, {0.5, -HUGE_VAL}}, 2, 1.0, 0, 5}, 0,
         0, plain, 6},
        {"an infinite singular value", {{7, 2, 0.25, {HUGE_VAL, 1.0}, zr}, 2, 1.0, 1, 5}, 0, 1,
         0, 6},
        {"ssfix not a number", {{7, 2, nan, {3.0, 1.0}, zr}, 2, 1.0, 0, 5}, 0, 0, plain, 6},
        {"ssnull infinite", {{7, 2, 0.25, {3.0, 1.0}, zr}, 2, HUGE_VAL, 0, 5}, 0, 0, 2, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ldcrit = 6;
        Outputs out(ldcrit, c.lg1, c.lg2);
        // Taken after the interval is stored, so it also records the caller's ends, which must
        // survive a refusal.
        const Outputs before = out;
        // All five fields start with values no case uses: nobs, nnull and rssfix must be replaced
        // even on a refusal, while rsscur and trcur must stay.
        gcvcom_ = tarn_gcvcom{sentinel, sentinel, sentinel, -77, -88};
        run(c.in, c.imeth, ldcrit, out);
        EXPECT_EQ(out.info, c.want);
        EXPECT_EQ(gcvcom_.nobs, c.in.p.nobs);
        EXPECT_EQ(gcvcom_.nnull, c.in.p.nnull);
        EXPECT_SAME_BITS(gcvcom_.rssfix, c.in.p.rssfix);
        EXPECT_EQ(image(&gcvcom_.rsscur, 1), image(&sentinel, 1));
        EXPECT_EQ(image(&gcvcom_.trcur, 1), image(&sentinel, 1));
        // Compared as bytes because one case passes a NaN end, which would not compare equal to
        // itself as a double.
        EXPECT_EQ(image(out.lgrange, 2), image(before.lgrange, 2));
        EXPECT_EQ(image(out.tab.data(), out.tab.size()),
                  image(before.tab.data(), before.tab.size()));
        EXPECT_EQ(image(&out.nlam, 1), image(&before.nlam, 1));
        EXPECT_EQ(image(out.srchsum, 9), image(before.srchsum, 9));
        EXPECT_EQ(image(out.rsstr, 2), image(before.rsstr, 2));
    }
}
} // namespace
