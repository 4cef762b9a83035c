// presele3_: one step on a model reduced by presele2_ is presele2_'s next
// step, bit for bit; the scores are rounded to single precision (a near tie
// in double becomes a tie, the 1e-40 test reads the rounded norm); ties go to
// the earlier column; and a step without a qualifying candidate writes nothing.

#include "cost_fixture.hpp"

#include <cfloat>
#include <cmath>
#include <string>

namespace {
using namespace tarn_test;

// Every array of presele3_, sentinel-filled; xcand's columns 1..m are the model's.
struct Step {
    int32_t n, ncand, m, inext = -7;
    double rssnext = cost_sentinel;
    std::vector<double> xcand, xwork, ywork, hvec, hdiag, ycomp, fitnext, w1, w2;

    Step(std::vector<double> x, int32_t n_, int32_t ncand_, int32_t m_)
        : n(n_), ncand(ncand_), m(m_), xcand(std::move(x)), xwork(xcand),
          ywork(std::size_t(n), cost_sentinel),
          hvec(std::size_t(n) * std::size_t(m + 1), cost_sentinel),
          hdiag(std::size_t(m + 1), cost_sentinel), ycomp(std::size_t(m + 1), cost_sentinel),
          fitnext(std::size_t(n), cost_sentinel), w1(std::size_t(n), cost_sentinel),
          w2(std::size_t(n), cost_sentinel)
    {
    }
    void run()
    {
        presele3_(xwork.data(), &n, &ncand, ywork.data(), &m, &inext, &rssnext, hvec.data(),
                  hdiag.data(), ycomp.data(), fitnext.data(), w1.data(), w2.data(), xcand.data());
    }
};

// xcand with the columns of order first (in that order), then the others.
std::vector<double> reorder(const std::vector<double>& x, int32_t n, int32_t ncand,
                            const std::vector<int32_t>& order, std::vector<int32_t>& original)
{
    original = order;
    for (int32_t c = 1; c <= ncand; ++c) {
        bool in = false;
        for (int32_t o : order) in = in || o == c;
        if (!in) original.push_back(c);
    }
    std::vector<double> out;
    for (int32_t c : original)
        out.insert(out.end(), x.begin() + std::ptrdiff_t((c - 1) * n),
                   x.begin() + std::ptrdiff_t(c * n));
    return out;
}

// The state of presele2_ after m steps, with the selected columns moved to the
// front of xcand, continued by presele3_: the same column, reflection, response
// and residual sum as presele2_'s step m+1, and for m >= 1 the same fit (step 1
// of presele2_ forms its fit directly instead).
TEST(Presele3, ContinuesPresele2BitForBit)
{
    const Problem p = make_problem(16, 8, 500);
    Selection full(p.x, p.y, p.ncand, 0, 6);
    full.run();
    for (int32_t m = 0; m < 6; ++m) {
        SCOPED_TRACE("m = " + std::to_string(m));
        Selection part(p.x, p.y, p.ncand, 0, m);
        part.run();
        std::vector<int32_t> original;
        Step st(reorder(p.x, p.n, p.ncand,
                        std::vector<int32_t>(part.isel.begin(), part.isel.begin() + m), original),
                p.n, p.ncand, m);
        st.xwork = st.xcand;
        st.ywork = m == 0 ? p.y : part.ywork;
        std::copy(part.hvec.begin(), part.hvec.begin() + std::ptrdiff_t(p.n * m), st.hvec.begin());
        st.run();
        ASSERT_GT(st.inext, m);
        const std::size_t un = std::size_t(p.n), k = std::size_t(m);
        EXPECT_EQ(original[std::size_t(st.inext - 1)], full.isel[k]);
        EXPECT_SAME_BITS_N(&st.hvec[k * un], &full.hvec[k * un], un);
        EXPECT_SAME_BITS(st.hdiag[k], full.hdiag[k]);
        EXPECT_SAME_BITS(st.ycomp[k], full.ycomp[k]);
        EXPECT_SAME_BITS(st.rssnext, full.rss[k]);
        if (m >= 1) {
            EXPECT_SAME_BITS_N(st.fitnext.data(), full.fit(m + 1), un);
        } else {
            for (std::size_t i = 0; i < un; ++i) EXPECT_NEAR(st.fitnext[i], full.fit(1)[i], 1e-13);
        }
        // ycomp(m+1) is row m+1 of the reduced response, rssnext the rest.
        EXPECT_SAME_BITS(st.ycomp[k], st.ywork[k]);
        double r = 0.0;
        for (std::size_t i = k + 1; i < un; ++i) r += st.ywork[i] * st.ywork[i];
        EXPECT_SAME_BITS(st.rssnext, r);
    }
}

// m = 0: the score is (x'y)^2/(x'x) over all rows and the fit (x'y/x'x) x.
TEST(Presele3, FirstStepIsTheBestSingleColumnFit)
{
    const Problem p = make_problem(11, 5, 510);
    Step st(p.x, p.n, p.ncand, 0);
    st.ywork = p.y;
    st.run();
    int32_t best = 0;
    double best_score = 0.0;
    for (int32_t c = 1; c <= p.ncand; ++c) {
        const double* x = &p.x[std::size_t((c - 1) * p.n)];
        double xy = 0.0, xx = 0.0;
        for (int i = 0; i < p.n; ++i) xy += x[i] * p.y[std::size_t(i)], xx += x[i] * x[i];
        if (xy * xy / xx > best_score) best_score = xy * xy / xx, best = c;
    }
    ASSERT_EQ(st.inext, best);
    const double* x = &p.x[std::size_t((best - 1) * p.n)];
    double xy = 0.0, xx = 0.0;
    for (int i = 0; i < p.n; ++i) xy += x[i] * p.y[std::size_t(i)], xx += x[i] * x[i];
    for (int i = 0; i < p.n; ++i) EXPECT_NEAR(st.fitnext[std::size_t(i)], xy / xx * x[i], 1e-13);
}

// Candidates 2 and 3 after one forced column: 3 is 2 nudged towards y, so its
// double score is higher (presele2_ takes it) while the scores rounded to
// single tie and presele3_ keeps the earlier column 2. Two identical columns
// tie in both.
TEST(Presele3, ScoresRoundedToSingleTieAndTheEarlierColumnWins)
{
    const int32_t n = 10;
    const auto base = high_entropy(std::size_t(n) * 2, 520);
    const auto y = high_entropy(n, 521);
    struct Case {
        const char* name;
        double nudge;
        int32_t presele2_choice;
    };
    const Case cases[] = {{"near tie in double", 1e-12, 3}, {"identical columns", 0.0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nudged along y with the sign of the reduced inner product, which
        // raises the score.
        std::vector<double> reduced(base.begin() + n, base.end()), yr(y);
        {
            Selection one(base, y, 2, 1, 1);
            one.run();
            applyhouseholder_(&n, one.hvec.data(), reduced.data());
            applyhouseholder_(&n, one.hvec.data(), yr.data());
        }
        double p = 0.0;
        for (int i = 1; i < n; ++i) p += reduced[std::size_t(i)] * yr[std::size_t(i)];
        const double nudge = p < 0.0 ? -c.nudge : c.nudge;
        std::vector<double> x(base); // column 1 forced, column 2 a candidate
        for (int i = 0; i < n; ++i)
            x.push_back(base[std::size_t(n + i)] + nudge * y[std::size_t(i)]);
        Selection two(x, y, 3, 1, 2);
        two.run();
        ASSERT_EQ(two.isel[1], c.presele2_choice);

        Selection one(x, y, 3, 1, 1);
        one.run();
        Step st(x, n, 3, 1);
        st.ywork = one.ywork;
        std::copy(one.hvec.begin(), one.hvec.begin() + n, st.hvec.begin());
        st.run();
        EXPECT_EQ(st.inext, 2);
        // The rounded quantities of the two candidates are equal.
        float r[2], p2[2];
        for (int k = 0; k < 2; ++k) {
            const double* xc = &st.xwork[std::size_t((k + 1) * n)];
            double rr = 0.0, pp = 0.0;
            for (int i = 1; i < n; ++i)
                rr += xc[i] * xc[i], pp += xc[i] * one.ywork[std::size_t(i)];
            r[k] = float(rr);
            p2[k] = float(pp * pp);
        }
        EXPECT_SAME_BITS(r[0], r[1]);
        EXPECT_SAME_BITS(p2[0], p2[1]);
    }
}

// Column 1 = t e_1 with t^2 >= 1e-40 in double: presele2_'s test would keep
// it, but t^2 rounded to single is below 1e-40, so presele3_ passes it over
// although its score is the best. One step of t further up, the rounded norm
// reaches 1e-40 and column 1 wins.
TEST(Presele3, DependenceTestReadsTheNormRoundedToSingle)
{
    const int32_t n = 6;
    // The singles around 1e-40 are subnormal, 2^-149 apart: the nearest one is
    // below 1e-40, so t^2 just above 1e-40 rounds below it.
    double t = std::sqrt(1e-40);
    for (int k = 0; k < 64 && !(t * t >= 1e-40); ++k) t = std::nextafter(t, 1.0);
    ASSERT_TRUE(t * t >= 1e-40 && double(float(t * t)) < 1e-40);
    float above = float(1e-40);
    while (double(above) < 1e-40) above = std::nextafter(above, 1.0f);
    const double t_up = std::sqrt(double(above));
    ASSERT_GE(double(float(t_up * t_up)), 1e-40);
    std::vector<double> y = {40.0, 0.5, -0.25, 0.75, 0.125, -1.5};
    const auto col2 = high_entropy(n, 530);
    struct Case {
        const char* name;
        double t;
        int32_t want;
    };
    const Case cases[] = {{"rounded below 1e-40", t, 2}, {"rounded to 1e-40 or above", t_up, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x(std::size_t(n), 0.0);
        x[0] = c.t;
        x.insert(x.end(), col2.begin(), col2.end());
        Step st(x, n, 2, 0);
        st.ywork = y;
        st.run();
        EXPECT_EQ(st.inext, c.want);
    }
}

// No candidate qualifies (all remaining norms zero, or every score zero):
// inext = 0 and the store, ywork, rssnext and fitnext are left as they were.
TEST(Presele3, NoQualifyingCandidateWritesNothing)
{
    const int32_t n = 6;
    struct Case {
        const char* name;
        std::vector<double> x, y;
    };
    const Case cases[] = {
        {"zero columns", std::vector<double>(std::size_t(n) * 3, 0.0), high_entropy(n, 540)},
        {"response orthogonal to every candidate",
         {0, 1, 2, 0, 0, 0, 0, 0, 0, 3, -1, 0, 0, 5, 0, 0, 0, 2},
         {1.5, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Step st(c.x, n, 3, 0);
        st.ywork = c.y;
        const auto written = [&st] {
            return std::vector<std::vector<unsigned char>>{
                image(st.ywork.data(), st.ywork.size()),
                image(st.hvec.data(), st.hvec.size()),
                image(st.hdiag.data(), 1),
                image(st.ycomp.data(), 1),
                image(st.fitnext.data(), st.fitnext.size()),
                image(&st.rssnext, 1)};
        };
        const auto before = written();
        st.run();
        EXPECT_EQ(st.inext, 0);
        const auto after = written();
        EXPECT_EQ(before, after);
    }
}

// The last possible step, m + 1 = n: nothing remains and rssnext = 0.
TEST(Presele3, LastStepLeavesNoResidual)
{
    const Problem p = make_problem(5, 7, 550);
    Selection part(p.x, p.y, p.ncand, 0, 4);
    part.run();
    std::vector<int32_t> original;
    Step st(reorder(p.x, p.n, p.ncand, part.isel, original), p.n, p.ncand, 4);
    st.xwork = st.xcand;
    st.ywork = part.ywork;
    std::copy(part.hvec.begin(), part.hvec.end(), st.hvec.begin());
    st.run();
    EXPECT_GT(st.inext, 4);
    EXPECT_EQ(st.rssnext, 0.0);
    for (int i = 0; i < p.n; ++i)
        EXPECT_NEAR(st.fitnext[std::size_t(i)], p.y[std::size_t(i)], 1e-12);
}
} // namespace
