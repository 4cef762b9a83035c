// presele2_: agreement with a brute-force greedy selection, the forced phase,
// the tie rules, dependent and zero columns, the steps that find no
// candidate, and the heap scratch with its two fatal exits.

#include "selection_fixture.hpp"

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>

namespace {
using tarn_test::greedy;
using tarn_test::high_entropy;
using tarn_test::least_squares;
using tarn_test::Selection;

constexpr double rel_tol = 1e-10; // long-double Gram-Schmidt against reflections in double

void expect_matches_brute_force(Selection& s)
{
    s.run();
    const auto order = greedy(s.xcand, s.n, s.ncand, s.nforce, s.nmax, s.y);
    std::vector<int> cols;
    long double prev = 0; // residual sum of squares of the previous size
    for (double v : s.y) prev += (long double)v * v;
    for (int k = 1; k <= s.nmax; ++k) {
        SCOPED_TRACE("size " + std::to_string(k));
        const std::size_t k0 = std::size_t(k - 1);
        ASSERT_EQ(s.isel[k0], order[k0]);
        EXPECT_EQ(s.iused[std::size_t(s.isel[k0] - 1)], 1);
        cols.push_back(order[k0]);
        const auto ls = least_squares(s.xcand, s.n, cols, s.y);
        const double r = double(ls.rss);
        if (k >= std::max(s.nforce, 1)) {
            EXPECT_NEAR(s.rss[k0], r, rel_tol * r + 1e-12);
        }
        for (int i = 0; i < s.n; ++i) {
            EXPECT_NEAR(s.fit(k)[i], double(ls.fit[std::size_t(i)]), 1e-11) << "row " << i;
        }
        // ycomp(k)^2 is the drop of the residual sum of squares at step k.
        EXPECT_NEAR(s.ycomp[k0] * s.ycomp[k0], double(prev - ls.rss), 1e-9 * double(prev));
        prev = ls.rss;
    }
}

TEST(Presele2, AgreesWithBruteForceGreedySelection)
{
    struct Shape {
        const char* name;
        int32_t n, ncand, nforce, nmax;
    };
    const Shape shapes[] = {
        {"no forced columns", 30, 12, 0, 8},
        {"one forced column", 25, 10, 1, 6},
        {"three forced columns", 40, 15, 3, 10},
        {"all forced", 20, 6, 4, 4},
        {"every candidate", 16, 9, 2, 9},
    };
    for (const auto& sh : shapes) {
        SCOPED_TRACE(sh.name);
        auto x = high_entropy(std::size_t(sh.n * sh.ncand), 1000 + std::uint64_t(sh.n));
        auto y = high_entropy(std::size_t(sh.n), 77, 3.5);
        // a response with structure, so that the order is decided by the data
        for (int i = 0; i < sh.n; ++i) {
            y[std::size_t(i)] += 2.0 * x[std::size_t(i + 2 * sh.n)] - 1.5 * x[std::size_t(i + 5 * sh.n)];
        }
        Selection s(x, y, sh.ncand, sh.nforce, sh.nmax);
        expect_matches_brute_force(s);
    }
}

TEST(Presele2, NothingToSelectClearsOnlyTheFlagsAndTheFirstReflection)
{
    Selection s(high_entropy(24, 3), high_entropy(6, 4), 4, 0, 0);
    s.run();
    for (int32_t f : s.iused) EXPECT_EQ(f, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.hvec[std::size_t(i)], 0.0);
    EXPECT_EQ(s.isel[0], Selection::isentinel);
    EXPECT_EQ(s.rss[0], Selection::sentinel);
    EXPECT_EQ(s.fitv[0], Selection::sentinel);
}

TEST(Presele2, ForcedColumnsLeaveTheLowerResidualSumsAlone)
{
    Selection s(high_entropy(20 * 8, 5), high_entropy(20, 6), 8, 3, 5);
    expect_matches_brute_force(s);
    EXPECT_EQ(s.rss[0], Selection::sentinel);
    EXPECT_EQ(s.rss[1], Selection::sentinel);
    EXPECT_EQ(s.isel[0], 1);
    EXPECT_EQ(s.isel[2], 3);
}

// Two identical columns with the best score: the later one wins at step 1,
// the earlier one at a later step.
TEST(Presele2, TieRules)
{
    const int32_t n = 12;
    auto y = high_entropy(n, 8);
    auto a = high_entropy(n, 9);
    std::vector<double> col_best(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) col_best[std::size_t(i)] = y[std::size_t(i)] + 0.01 * a[std::size_t(i)];
    auto other = high_entropy(std::size_t(n) * 2, 10);
    // columns: other1, best, other2, best
    std::vector<double> x;
    x.insert(x.end(), other.begin(), other.begin() + n);
    x.insert(x.end(), col_best.begin(), col_best.end());
    x.insert(x.end(), other.begin() + n, other.end());
    x.insert(x.end(), col_best.begin(), col_best.end());
    {
        Selection s(x, y, 4, 0, 1);
        s.run();
        EXPECT_EQ(s.isel[0], 4) << "step 1: the later of two equal scores";
    }
    {
        // With column 1 forced the duplicates tie at step 2.
        Selection s(x, y, 4, 1, 2);
        s.run();
        EXPECT_EQ(s.isel[1], 2) << "step 2: the earlier of two equal scores";
    }
}

TEST(Presele2, ZeroAndDependentColumns)
{
    const int32_t n = 10;
    auto x = high_entropy(std::size_t(n) * 5, 12);
    auto y = high_entropy(n, 13);
    for (int i = 0; i < n; ++i) x[std::size_t(i + 2 * n)] = 0.0; // column 3 is zero
    {
        // With a forced column, the zero column is excluded at the first scored step.
        Selection s(x, y, 5, 1, 3);
        s.run();
        EXPECT_EQ(s.iused[2], 1);
        for (int32_t c : s.isel) EXPECT_NE(c, 3);
    }
    {
        // Without: its step-1 score is 0/0 and it does not win the step.
        Selection s(x, y, 5, 0, 3);
        s.run();
        EXPECT_NE(s.isel[0], 3);
        EXPECT_GT(s.isel[0], 0);
        for (int32_t c : s.isel) EXPECT_NE(c, 3);
    }
}

// Step-1 scores that are not numbers never win, whatever makes them so: a NaN
// in y makes every score NaN, and a column of zeros scores 0/0. No candidate
// qualifies: the selection ends at step 1.
TEST(Presele2, NonNumericStepOneScoresNeverWin)
{
    struct Case {
        const char* name;
        std::vector<double> x, y;
    };
    const Case cases[] = {
        {"NaN in y", {1.0, 2.0, 1e200, 1e200}, {1.0, std::nan("")}},
        {"a column of zeros", {0.0, 0.0, 0.0, 0.0}, {1.0, 2.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Selection s(c.x, c.y, 2, 0, 1);
        s.run();
        EXPECT_EQ(s.isel[0], 0);
        EXPECT_EQ(s.rss[0], Selection::sentinel);
    }
}

// A column whose x'x overflows or underflows is scored and fitted through its
// copy scaled by a power of two: its fit is the least-squares fit, as its
// residual sum of squares says, and its score is its own residual sum (so a
// column of 1e200 times the response beats a constant one). Before, a/b came
// out 0 or infinite: the fit (0, 0, 0) or infinite beside rss(1) = 2.
TEST(Presele2, StepOneFitsColumnsAtTheEdgesOfTheRange)
{
    constexpr double tol = 1e-14; // a few roundings of the scaled quotient
    const std::vector<double> y = {1.0, 2.0, 3.0};
    struct Case {
        const char* name;
        std::vector<double> x;
        int32_t ncand, nforce, winner;
    };
    const Case cases[] = {
        {"x'x overflows", {1e200, 1e200, 1e200}, 1, 0, 1},
        {"x'x overflows, forced", {1e200, 1e200, 1e200}, 1, 1, 1},
        {"x'x underflows to 0", {1e-170, 1e-170, 1e-170}, 1, 0, 1},
        {"x'x underflows to 0, forced", {-1e-170, -1e-170, -1e-170}, 1, 1, 1},
        {"x'x subnormal", {1e-160, 2e-160, 2e-160}, 1, 0, 1},
        {"an overflowing exact fit beats a constant column",
         {1.0, 1.0, 1.0, 1e200, 2e200, 3e200},
         2,
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Selection s(c.x, y, c.ncand, c.nforce, 1);
        s.run();
        ASSERT_EQ(s.isel[0], c.winner);
        const auto ls = least_squares(s.xcand, s.n, {c.winner}, s.y);
        double r = 0.0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s.fit(1)[i], double(ls.fit[std::size_t(i)]), tol) << "row " << i;
            r += (y[std::size_t(i)] - s.fit(1)[i]) * (y[std::size_t(i)] - s.fit(1)[i]);
        }
        EXPECT_NEAR(r, double(ls.rss), tol);
        EXPECT_NEAR(s.rss[0], double(ls.rss), tol);
    }
}

// A candidate in the span of the selected columns keeps only rounding noise
// below the diagonal. While the residual is real it is passed over: with
// every row equal, step 2 used to take such a column
// and credit it with rss 2 -> 0.5 while its fitted values (2, 2.87, 2.87)
// left 1.77. Here the selection ends after step 1 instead. The same with a
// dependence whose coefficients amplify the noise (column 8 = -10 (column 3
// - column 6)), found by the fuzz target: every size's fitted values agree
// with its residual sum of squares.
TEST(Presele2, ColumnsOfRoundingNoiseArePassedOver)
{
    {
        const std::vector<double> x = {1, 1, 1, 2.385, 2.385, 2.385, -0.7, -0.7, -0.7};
        Selection s(x, {1.0, 2.0, 3.0}, 3, 0, 2);
        s.run();
        EXPECT_EQ(s.isel[0], 3);
        EXPECT_EQ(s.isel[1], 0);
        EXPECT_EQ(s.rss[1], Selection::sentinel);
    }
    {
        const double a = -2.5, b = -2.25;
        const std::vector<double> x = {
            a, a, a, a, a, a, a,      b, a, a, a, a, a, a, -5.0, 0.0, // 1, 2
            a, a, a, a, a, a, a,      b, 0, 1, 1, 0, 0, a, a,    a,   // 3, 4
            a, a, a, a, a, b, a,      a, a, a, a, a, a, a, a,    a,   // 5, 6
            a, a, a, a, a, a, -2.375, a, 0, 0, 0, 0, 0, 0, 0,    a};  // 7, 8
        const std::vector<double> y = {a, a, -3.625, a, a, a, a, -0.5};
        Selection s(x, y, 8, 0, 8);
        s.run();
        double yy = 0.0;
        for (double v : y) yy += v * v;
        for (int32_t k = 1; k <= 8 && s.isel[std::size_t(k - 1)] != 0; ++k) {
            SCOPED_TRACE("size " + std::to_string(k));
            EXPECT_NE(s.isel[std::size_t(k - 1)], 8);
            double r = 0.0;
            for (int i = 0; i < 8; ++i)
                r += (y[std::size_t(i)] - s.fit(k)[i]) * (y[std::size_t(i)] - s.fit(k)[i]);
            EXPECT_NEAR(r, s.rss[std::size_t(k - 1)], 1e-12 * yy);
        }
    }
}

// Only two independent directions, e1 (forced) and e2, each twice. With a
// positive leading entry the reflections are exact, so the copies reduce to
// exact zeros below the diagonal: step 2 takes the first e2 column (the tie
// goes to the earlier one), step 3 finds no candidate, and the selection ends
// there with the later steps marked 0 and nothing else written for them.
TEST(Presele2, StepWithoutCandidateEndsTheSelection)
{
    const int32_t n = 8;
    std::vector<double> x(std::size_t(n) * 4, 0.0);
    x[0] = 1.5;                      // column 1: e1, forced
    x[std::size_t(n) + 1] = -2.0;    // column 2: e2
    x[std::size_t(2 * n)] = 3.0;     // column 3: e1 again
    x[std::size_t(3 * n) + 1] = 0.5; // column 4: e2 again
    Selection s(x, high_entropy(n, 15), 4, 1, 4);
    s.run();
    EXPECT_EQ(s.isel, (std::vector<int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(s.iused, (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_NE(s.rss[1], Selection::sentinel);
    EXPECT_EQ(s.rss[2], Selection::sentinel);
    EXPECT_EQ(s.rss[3], Selection::sentinel);
    EXPECT_EQ(s.fit(3)[0], Selection::sentinel);
    EXPECT_EQ(s.hdiag[2], Selection::sentinel);
    EXPECT_EQ(s.ycomp[2], Selection::sentinel);
}

TEST(Presele2, FullModelReproducesTheResponse)
{
    const int32_t n = 9;
    Selection s(high_entropy(std::size_t(n * n), 16), high_entropy(n, 17), n, 0, n);
    s.run();
    EXPECT_EQ(s.rss[std::size_t(n - 1)], 0.0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(s.fit(n)[i], s.y[std::size_t(i)], 1e-12);
}

// The heap scratch: a byte count beyond the 32-bit signed range (n = 2^29
// gives 2^32 bytes, which a 32-bit product would wrap to 0) ends the process
// with status 2; an exhausted heap with status 1. Both before anything is
// written, so tiny arrays suffice.
void call_with_rows(int32_t n)
{
    int32_t ncand = 1, nforce = 0, nmax = 1, isel = 0, iused = 0;
    double x[1] = {1}, y[1] = {1}, rss[1], h[1], hd[1], yc[1], f[1], w1[1], w2[1];
    presele2_(x, &n, &ncand, y, &nforce, &nmax, &isel, rss, &iused, h, hd, yc, f, w1, w2, x);
}

TEST(HeapScratchDeathTest, ByteCountBeyondTheSignedRange)
{
    EXPECT_EXIT(call_with_rows(1 << 29), ::testing::ExitedWithCode(2),
                "Attempt to allocate a negative amount of memory\\.");
    EXPECT_EXIT(call_with_rows(268435456), ::testing::ExitedWithCode(2),
                "Attempt to allocate a negative amount of memory\\."); // exactly 2^31 bytes
}

TEST(HeapScratchDeathTest, ExhaustedHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer the child is a fresh process told to refuse
    // large blocks instead of reporting them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("ASAN_OPTIONS", "allocator_may_return_null=1:max_allocation_size_mb=512", 1);
    auto limit = [] {};
#else
    auto limit = [] {
        struct rlimit rl;
        getrlimit(RLIMIT_AS, &rl);
        rl.rlim_cur = rlim_t(1) << 30; // 1 GiB of address space
        setrlimit(RLIMIT_AS, &rl);
    };
#endif
    EXPECT_EXIT(
        {
            limit();
            call_with_rows(268435455); // 2^31 - 8 bytes: allowed, but not available
        },
        ::testing::ExitedWithCode(1),
        "Operating system error: .+\nMemory allocation failed");
}
} // namespace
