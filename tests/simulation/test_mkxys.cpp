// mkxys_: the design, the three series and the penalty against the series
// evaluated directly, for both column layouts; exact values at x = 0; the
// design reproducing the product series; the refusals, which write only info.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {
using tarn_test::high_entropy;
using tarn_test::image;

constexpr double twopi = 6.283185307179586;
constexpr double sentinel = -7.25e300;

struct Output {
    int32_t info = -99;
    int32_t ldxd = 0, ldpen = 0;
    std::vector<double> xd, hval, pen, fval, gval;
};

// Calls mkxys_ with every output filled with the sentinel; xd has two spare
// rows and one spare column, pen one spare row and column, each vector one
// spare element, so that writes outside the stated extents show.
Output run(int32_t nfour, int32_t n, int32_t ncol, int32_t mord, const std::vector<double> &x,
           const std::vector<double> &fcoef)
{
    Output o;
    const int32_t rows = n > 0 ? n : 1, cols = ncol > 0 ? ncol : 1;
    o.ldxd = rows + 2;
    o.ldpen = cols + 1;
    o.xd.assign(std::size_t(o.ldxd) * std::size_t(cols + 1), sentinel);
    o.pen.assign(std::size_t(o.ldpen) * std::size_t(cols + 1), sentinel);
    o.hval.assign(std::size_t(rows) + 1, sentinel);
    o.fval = o.hval;
    o.gval = o.hval;
    mkxys_(&nfour, &n, &ncol, &mord, x.data(), fcoef.data(), o.xd.data(), &o.ldxd, o.hval.data(),
           o.pen.data(), &o.ldpen, o.fval.data(), o.gval.data(), &o.info);
    return o;
}

// The coefficient records (a_k, b_k, c_k, d_k), k = 0..u.
struct Coef {
    const std::vector<double> &v;
    double a(int k) const { return v[std::size_t(4 * k)]; }
    double b(int k) const { return v[std::size_t(4 * k + 1)]; }
    double c(int k) const { return v[std::size_t(4 * k + 2)]; }
    double d(int k) const { return v[std::size_t(4 * k + 3)]; }
};

// f, g, h and the design row at one point, written out from their series:
// the leading terms, then k = 1..u-1 in increasing order.
struct AtPoint {
    double f, g, h;
    std::vector<double> row; // design columns 1..ncol
};

AtPoint series(int nfour, int ncol, double x, const Coef &q)
{
    const int u = nfour / 2;
    const bool highest = ncol == nfour;
    const int m = highest ? u - 1 : (ncol - 1) / 2; // frequencies with two columns
    const int L = highest ? u + 1 : m + 1;          // the highest column, or the last cosine one
    const double cn = std::cos(twopi * nfour * x * 0.5);
    AtPoint p;
    p.row.assign(std::size_t(ncol), 0.0);
    p.row[0] = q.c(0);
    p.f = q.a(0) + 0.5 * q.a(u) * cn;
    p.g = q.c(0) + 0.5 * (q.c(u) * cn);
    p.h = q.a(0) * q.c(0) + 2 * q.a(u) * q.c(u) * cn;
    for (int k = 1; k < u; ++k) {
        const double co = std::cos(k * twopi * x), s = std::sin(k * twopi * x);
        p.f = p.f + 2 * q.a(k) * co;
        p.f = p.f + 2 * q.b(k) * s;
        p.g = p.g + 2 * q.c(k) * co;
        p.g = p.g + 2 * q.d(k) * s;
        p.h = p.h + 2 * ((q.a(k) * q.c(k) - q.b(k) * q.d(k)) * co +
                         (q.a(k) * q.d(k) + q.b(k) * q.c(k)) * s);
        if (k <= m) {
            p.row[std::size_t(k)] = 2 * (q.c(k) * co + q.d(k) * s);         // column 1+k
            p.row[std::size_t(L + k - 1)] = 2 * (q.c(k) * s - q.d(k) * co); // column L+k
        }
    }
    if (highest) p.row[std::size_t(L - 1)] = 0.5 * (q.c(u) * cn);
    return p;
}

// t^(2 mord) as repeated squaring forms it, worked by hand for each order.
double weight(double t, int mord)
{
    const double t2 = t * t;
    const double t4 = t2 * t2;
    switch (mord) {
    case -1:
        return 1.0 / t2;
    case 0:
        return 1.0;
    case 1:
        return t2;
    case 2:
        return t4;
    case 3:
        return t2 * t4; // exponent 6 = 2 + 4
    case 5:
        return t2 * (t4 * t4); // exponent 10 = 2 + 8
    }
    ADD_FAILURE() << "no hand-worked weight for mord " << mord;
    return 0.0;
}

struct LayoutCase {
    const char *name;
    int32_t nfour, ncol, mord;
};

const LayoutCase layouts[] = {
    {"nfour 2, ncol 2: no frequency loop", 2, 2, 2},
    {"nfour 8, ncol 5: two frequencies of eight", 8, 5, 1},
    {"nfour 8, ncol 1: the constant alone", 8, 1, 2},
    {"nfour 8, ncol 8: full layout", 8, 8, 2},
    {"nfour 10, ncol 7", 10, 7, 3},
    {"nfour 12, ncol 12, order 5", 12, 12, 5},
    {"nfour 6, ncol 3, order 0", 6, 3, 0},
    {"nfour 6, ncol 6, negative order", 6, 6, -1},
};

TEST(Mkxys, MatchesTheSeriesInBothLayouts)
{
    const int32_t n = 9;
    for (const auto &c : layouts) {
        SCOPED_TRACE(c.name);
        auto x = high_entropy(std::size_t(n), 31, 0.5);
        for (auto &xi : x) xi += 0.5; // points in the unit interval
        const int u = c.nfour / 2;
        const auto fcoef = high_entropy(std::size_t(4 * (u + 1)), 32);
        const Coef q{fcoef};
        const Output o = run(c.nfour, n, c.ncol, c.mord, x, fcoef);
        ASSERT_EQ(o.info, 0);

        for (int32_t j = 0; j < n; ++j) {
            const AtPoint p = series(c.nfour, c.ncol, x[std::size_t(j)], q);
            EXPECT_SAME_BITS(o.fval[std::size_t(j)], p.f);
            EXPECT_SAME_BITS(o.gval[std::size_t(j)], p.g);
            EXPECT_SAME_BITS(o.hval[std::size_t(j)], p.h);
            for (int32_t col = 0; col < c.ncol; ++col) {
                EXPECT_SAME_BITS(o.xd[std::size_t(j + col * o.ldxd)], p.row[std::size_t(col)]);
            }
        }
        // Nothing beyond n points and ncol columns.
        EXPECT_SAME_BITS(o.fval[std::size_t(n)], sentinel);
        EXPECT_SAME_BITS(o.gval[std::size_t(n)], sentinel);
        EXPECT_SAME_BITS(o.hval[std::size_t(n)], sentinel);
        for (int32_t col = 0; col <= c.ncol; ++col) {
            for (int32_t i = 0; i < o.ldxd; ++i) {
                if (i < n && col < c.ncol) continue;
                EXPECT_SAME_BITS(o.xd[std::size_t(i + col * o.ldxd)], sentinel);
            }
        }

        // The diagonal penalty: 0 for the constant, the frequency weights on
        // both columns of each frequency, half the weight of pi nfour on the
        // highest-frequency column; everything else in 1..ncol is 0.
        const bool highest = c.ncol == c.nfour;
        const int m = highest ? u - 1 : (c.ncol - 1) / 2;
        const int L = highest ? u + 1 : m + 1;
        std::vector<double> diag(std::size_t(c.ncol), 0.0);
        for (int k = 1; k <= m; ++k) {
            diag[std::size_t(k)] = diag[std::size_t(L + k - 1)] = weight(twopi * k, c.mord);
        }
        if (highest) diag[std::size_t(L - 1)] = 0.5 * weight(twopi * (c.nfour * 0.5), c.mord);
        for (int32_t col = 0; col <= c.ncol; ++col) {
            for (int32_t i = 0; i < o.ldpen; ++i) {
                const double got = o.pen[std::size_t(i + col * o.ldpen)];
                if (i == c.ncol || col == c.ncol) {
                    EXPECT_SAME_BITS(got, sentinel);
                } else {
                    EXPECT_SAME_BITS(got, i == col ? diag[std::size_t(i)] : 0.0);
                }
            }
        }
        // The repeated squaring stays within a few roundings of pow.
        constexpr double pow_tol = 16 * 0x1.0p-52;
        for (int k = 1; k <= m; ++k) {
            const double w = std::pow(twopi * k, 2.0 * c.mord);
            EXPECT_NEAR(o.pen[std::size_t(k * (o.ldpen + 1))], w, pow_tol * w);
        }
    }
}

// The stated small layouts, checked column by column against their meaning.
TEST(Mkxys, StatedSmallLayouts)
{
    const std::vector<double> x = {0.1875, 0.6180339887, 0.9};
    const int32_t n = 3, mord = 2;
    {
        SCOPED_TRACE("nfour 2, ncol 2");
        const std::vector<double> fcoef = {1.5, 9.0, -0.75, 9.0, 2.25, 9.0, 3.125, 9.0};
        const Output o = run(2, n, 2, mord, x, fcoef);
        ASSERT_EQ(o.info, 0);
        for (int32_t j = 0; j < n; ++j) {
            const double cs = std::cos(twopi * x[std::size_t(j)]);
            EXPECT_SAME_BITS(o.xd[std::size_t(j)], -0.75);
            EXPECT_SAME_BITS(o.xd[std::size_t(j + o.ldxd)], 0.5 * (3.125 * cs));
        }
        const double w = twopi * twopi;
        EXPECT_SAME_BITS(o.pen[0], 0.0);
        EXPECT_SAME_BITS(o.pen[std::size_t(o.ldpen + 1)], 0.5 * (w * w));
        EXPECT_SAME_BITS(o.pen[1], 0.0);
        EXPECT_SAME_BITS(o.pen[std::size_t(o.ldpen)], 0.0);
    }
    {
        SCOPED_TRACE("nfour 8, ncol 5");
        const auto fcoef = high_entropy(20, 33);
        const Coef q{fcoef};
        const Output o = run(8, n, 5, 1, x, fcoef);
        ASSERT_EQ(o.info, 0);
        for (int32_t j = 0; j < n; ++j) {
            for (int k = 1; k <= 2; ++k) {
                const double co = std::cos(k * twopi * x[std::size_t(j)]);
                const double s = std::sin(k * twopi * x[std::size_t(j)]);
                EXPECT_SAME_BITS(o.xd[std::size_t(j + k * o.ldxd)], 2 * (q.c(k) * co + q.d(k) * s));
                EXPECT_SAME_BITS(o.xd[std::size_t(j + (k + 2) * o.ldxd)],
                                 2 * (q.c(k) * s - q.d(k) * co));
            }
        }
        const double w1 = twopi * twopi, w2 = (2 * twopi) * (2 * twopi);
        const double want[5] = {0.0, w1, w2, w1, w2};
        for (int i = 0; i < 5; ++i)
            EXPECT_SAME_BITS(o.pen[std::size_t(i * (o.ldpen + 1))], want[i]);
    }
}

// At x = 0 every cosine is 1 and every sine 0: with dyadic coefficients the
// series are exact sums that can be worked by hand.
TEST(Mkxys, ExactValuesAtZero)
{
    // Records k = 0..3 of (a, b, c, d); b_0, d_0, b_3, d_3 are never read.
    const std::vector<double> fcoef = {1.5,  99.0, 0.25, 99.0,  // k = 0
                                       -2.0, 3.0,  0.5,  -1.25, // k = 1
                                       0.75, -0.5, 4.0,  2.0,   // k = 2
                                       3.0,  99.0, -1.5, 99.0}; // k = 3
    const std::vector<double> x = {0.0, 0.0};
    const Output o = run(6, 2, 6, 1, x, fcoef);
    ASSERT_EQ(o.info, 0);
    // f = a0 + 0.5 a3 + 2 (a1 + a2);  g = c0 + 0.5 c3 + 2 (c1 + c2);
    // h = a0 c0 + 2 a3 c3 + 2 ((a1 c1 - b1 d1) + (a2 c2 - b2 d2)).
    const double f = 1.5 + 1.5 + 2 * (-2.0 + 0.75);
    const double g = 0.25 - 0.75 + 2 * (0.5 + 4.0);
    const double h = 0.375 - 9.0 + 2 * ((-1.0 + 3.75) + (3.0 + 1.0));
    const double row[6] = {0.25, 1.0, 8.0, -0.75, 2.5, -4.0}; // c0, 2c1, 2c2, 0.5c3, -2d1, -2d2
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(o.fval[std::size_t(j)], f);
        EXPECT_EQ(o.gval[std::size_t(j)], g);
        EXPECT_EQ(o.hval[std::size_t(j)], h);
        for (int col = 0; col < 6; ++col) {
            EXPECT_EQ(o.xd[std::size_t(j + col * o.ldxd)], row[col]) << "column " << col + 1;
        }
    }
}

// With ncol = nfour the design carries every frequency, so the product series
// is the design times the coefficients of f, beta = (a_0, a_1..a_{u-1},
// 4 a_u, b_1..b_{u-1}) (4 a_u because the column has 0.5 c_u and h has
// 2 a_u c_u), and g is the sum of the constant and cosine-type columns. The
// sums run in another order, so they agree to a few roundings of the terms.
TEST(Mkxys, DesignReproducesTheProductSeries)
{
    const int32_t nfour = 14, n = 25, u = nfour / 2;
    auto x = high_entropy(std::size_t(n), 34, 0.5);
    for (auto &xi : x) xi += 0.5;
    const auto fcoef = high_entropy(std::size_t(4 * (u + 1)), 35);
    const Coef q{fcoef};
    const Output o = run(nfour, n, nfour, 2, x, fcoef);
    ASSERT_EQ(o.info, 0);
    std::vector<double> beta(static_cast<std::size_t>(nfour));
    beta[0] = q.a(0);
    for (int k = 1; k < u; ++k) {
        beta[std::size_t(k)] = q.a(k);
        beta[std::size_t(u + k)] = q.b(k);
    }
    beta[std::size_t(u)] = 4 * q.a(u);
    constexpr double order_tol = 64 * 0x1.0p-52; // relative to the sum of |terms|
    for (int32_t j = 0; j < n; ++j) {
        double h = 0, habs = 0, g = 0, gabs = 0;
        for (int col = 0; col < nfour; ++col) {
            const double v = o.xd[std::size_t(j + col * o.ldxd)];
            h += v * beta[std::size_t(col)];
            habs += std::fabs(v * beta[std::size_t(col)]);
            if (col <= u) {
                g += v;
                gabs += std::fabs(v);
            }
        }
        EXPECT_NEAR(o.hval[std::size_t(j)], h, order_tol * habs);
        EXPECT_NEAR(o.gval[std::size_t(j)], g, order_tol * gabs);
    }
}

// Powers too large for a double saturate without any trap: the weights of
// the largest order are infinite, those of the most negative are 0.
TEST(Mkxys, ExtremeOrders)
{
    const std::vector<double> x = {0.25, 0.75};
    const auto fcoef = high_entropy(16, 36);
    for (int32_t mord :
         {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE("mord " + std::to_string(mord));
        const Output o = run(6, 2, 6, mord, x, fcoef);
        ASSERT_EQ(o.info, 0);
        const double want = mord > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        for (int i = 1; i < 6; ++i) EXPECT_EQ(o.pen[std::size_t(i * (o.ldpen + 1))], want);
    }
}

struct RefusalCase {
    const char *name;
    int32_t nfour, n, ncol, info;
};

TEST(Mkxys, RefusalsWriteOnlyInfo)
{
    const RefusalCase cases[] = {
        {"nfour 0", 0, 4, 1, 1},
        {"nfour negative", -2, 4, 1, 1},
        {"one point", 8, 1, 5, 1},
        {"no points", 8, 0, 5, 1},
        {"size checked before parity", 7, 1, 6, 1},
        {"nfour odd", 7, 4, 5, 2},
        {"nfour odd before ncol even", 7, 4, 6, 2},
        {"ncol even", 8, 4, 6, 3},
        {"ncol zero", 8, 4, 0, 3},
        {"ncol even above nfour", 8, 4, 10, 3},
        {"ncol odd above nfour", 8, 4, 9, 4},
        {"ncol odd far above nfour", 8, 4, 15, 4},
        {"ncol negative odd", 8, 4, -1, 4},
    };
    const auto x = high_entropy(4, 37, 0.5);
    const auto fcoef = high_entropy(40, 38);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Output o = run(c.nfour, c.n, c.ncol, 2, x, fcoef);
        EXPECT_EQ(o.info, c.info);
        for (const auto *v : {&o.xd, &o.pen, &o.hval, &o.fval, &o.gval}) {
            const std::vector<double> blank(v->size(), sentinel);
            EXPECT_EQ(image(v->data(), v->size()), image(blank.data(), blank.size()));
        }
    }
}
} // namespace
