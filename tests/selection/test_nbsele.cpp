// nbsele_: the five criteria, the truncated range of code 1, ties to the
// smaller size, and the empty range.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <vector>

namespace {
constexpr double sentinel = -999.5;

struct SizeCase {
    const char* name;
    int32_t n, nforce, nmax, method;
    double cost;
    std::vector<double> rss;
    int32_t lo, hi;     // crit(lo..hi) written, nothing else
    int32_t want_nsel; // worked by hand where not 0
};

// The criterion of each code, written out.
double criterion(const SizeCase& c, int32_t i)
{
    const double n = c.n, r = c.rss[std::size_t(i - 1)];
    switch (c.method) {
    case 2: return n * std::log(r / n) + 2.0 * i;
    case 3: return n * std::log(r / n) + double(i) * std::log(n);
    case 4: return r + 2.0 * i * c.rss[std::size_t(c.nmax - 1)] / (n - c.nmax);
    default: {
        const double f = 1.0 - (double(c.lo) + c.cost * double(i - c.lo)) / n;
        return (r / n) / (f * f);
    }
    }
}

std::vector<double> falling(int32_t m, double r1, double rate)
{
    std::vector<double> v;
    for (int32_t i = 0; i < m; ++i) v.push_back(r1 * std::pow(rate, i) + 3.0);
    return v;
}

TEST(Nbsele, CriteriaRangesAndChoice)
{
    const SizeCase cases[] = {
        // rss falls fast, then slowly: the charged criteria stop early.
        {"gcv, no forced", 20, 0, 6, 1, 2.0, falling(6, 50.0, 0.3), 1, 6, 4},
        {"akaike, sizes from 1", 20, 0, 6, 2, 0.0, falling(6, 50.0, 0.3), 1, 6, 5},
        {"bayes", 20, 0, 6, 3, 0.0, falling(6, 50.0, 0.3), 1, 6, 0},
        {"cp", 20, 0, 6, 4, 0.0, falling(6, 50.0, 0.3), 1, 6, 0},
        {"gcv unbounded code", 20, 2, 6, 7, 2.0, falling(6, 50.0, 0.3), 2, 6, 0},
        {"single size", 10, 3, 3, 2, 0.0, {9.0, 8.0, 7.0}, 3, 3, 3},
        {"nmax below nforce", 10, 4, 3, 2, 0.0, {9.0, 8.0, 7.0}, 4, 3, 3},
        {"code 1 truncated", 100, 0, 50, 1, 3.0, falling(50, 500.0, 0.9), 1, 34, 0},
        {"code 1 bound beyond nmax", 100, 0, 5, 1, 3.0, falling(5, 500.0, 0.9), 1, 5, 0},
        {"ties go to the smaller size", 12, 0, 4, 4, 0.0, {2.0, 0.0, 0.0, 0.0}, 1, 4, 2},
        {"negative values compete signed", 5, 0, 3, 2, 0.0, {0.01, 0.001, 0.0009}, 1, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> crit(std::size_t(c.nmax > 0 ? c.nmax : 1), sentinel);
        int32_t nsel = -1;
        nbsele_(&c.n, &c.nforce, c.rss.data(), &c.nmax, &c.method, &c.cost, &nsel, crit.data());
        int32_t best = 0;
        for (int32_t i = 1; i <= c.nmax; ++i) {
            const double got = crit[std::size_t(i - 1)];
            if (i >= c.lo && i <= c.hi) {
                EXPECT_SAME_BITS(got, criterion(c, i)) << "size " << i;
                if (best == 0 || got < crit[std::size_t(best - 1)]) best = i;
            } else {
                EXPECT_EQ(got, sentinel) << "size " << i;
            }
        }
        EXPECT_EQ(nsel, c.hi < c.lo ? c.lo - 1 : best);
        if (c.want_nsel != 0) {
            EXPECT_EQ(nsel, c.want_nsel);
        }
    }
}

// Worked by hand: n = 10, one forced column, cost 2: f = 1 - (1 + 2(i-1))/10.
TEST(Nbsele, HandValuesOfTheChargedCriterion)
{
    const int32_t n = 10, nforce = 0, nmax = 2, method = 1;
    const double cost = 2.0, rss[2] = {4.0, 2.5};
    double crit[2];
    int32_t nsel = 0;
    nbsele_(&n, &nforce, rss, &nmax, &method, &cost, &nsel, crit);
    EXPECT_DOUBLE_EQ(crit[0], 0.4 / 0.81);  // f = 0.9
    EXPECT_DOUBLE_EQ(crit[1], 0.25 / 0.49); // f = 0.7
    EXPECT_EQ(nsel, 1);
}

// Code 1 with a whole quotient: the last size has df = n and an infinite value.
TEST(Nbsele, WholeQuotientGivesAnInfiniteLastValue)
{
    const int32_t n = 7, nforce = 1, nmax = 6, method = 1;
    const double cost = 2.0; // (7 - 1)/2 = 3: hi = 4, df(4) = 1 + 2*3 = 7
    const std::vector<double> rss = {9, 8, 7, 6, 5, 4};
    std::vector<double> crit(6, sentinel);
    int32_t nsel = 0;
    nbsele_(&n, &nforce, rss.data(), &nmax, &method, &cost, &nsel, crit.data());
    EXPECT_TRUE(std::isinf(crit[3]));
    EXPECT_EQ(crit[4], sentinel);
    EXPECT_LT(nsel, 4);
}
} // namespace
