// dmaket_: the stated column order for dim = 2, m = 4; every column against
// an independent enumeration of the monomials (graded, then descending
// exponents) for several orders and dimensions; the covariates, the orders
// without a polynomial part, and the rows that must stay untouched.

#include "tarn.h"
#include "testing.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace {
using V = std::vector<double>;
using I = std::vector<int32_t>;

struct Built {
    V t;
    int32_t npoly, info;
    I ptr;
};

// Runs dmaket_ on n points with ldt = n + 2, t filled with a sentinel.
Built build(int32_t m, int32_t n, int32_t dim, const V& des, int32_t lddes, const V& s, int32_t lds,
            int32_t ncov, int32_t ncol)
{
    const int32_t ldt = n + 2;
    Built b{V(std::size_t(ldt) * std::size_t(ncol + 1), -77.0), -9, -9,
            I(std::size_t(dim > 0 ? dim : 1), -3)};
    dmaket_(&m, &n, &dim, des.data(), &lddes, s.data(), &lds, &ncov, &b.npoly, b.t.data(), &ldt,
            b.ptr.data(), &b.info);
    return b;
}

// Exponent vectors of total degree k in dim variables, in descending
// lexicographic order: (k,0,..), (k-1,1,0,..), ...
void exponents(int32_t dim, int32_t k, int32_t var, std::vector<int32_t>& e,
               std::vector<std::vector<int32_t>>& out)
{
    if (var == dim - 1) {
        e[std::size_t(var)] = k;
        out.push_back(e);
        return;
    }
    for (int32_t a = k; a >= 0; --a) {
        e[std::size_t(var)] = a;
        exponents(dim, k - a, var + 1, e, out);
    }
}

TEST(Dmaket, StatedOrderForTwoVariablesOfOrderFour)
{
    const int32_t n = 3;
    const V des = {1.5, -2.25, 0.375, 3.125, 0.5, -1.75};
    const Built b = build(4, n, 2, des, n, V{0.0}, 1, 0, 10);
    ASSERT_EQ(b.info, 0);
    ASSERT_EQ(b.npoly, 10);
    const std::size_t ldt = n + 2;
    for (std::size_t r = 0; r < std::size_t(n); ++r) {
        const double x1 = des[r], x2 = des[r + 3];
        const double want[10] = {1,
                                 x1,
                                 x2,
                                 x1 * x1,
                                 x1 * x2,
                                 x2 * x2,
                                 x1 * (x1 * x1),
                                 x1 * (x1 * x2),
                                 x1 * (x2 * x2),
                                 x2 * (x2 * x2)};
        for (std::size_t c = 0; c < 10; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(c + 1));
            EXPECT_SAME_BITS(b.t[r + c * ldt], want[c]);
        }
    }
    for (std::size_t c = 0; c < 10; ++c) { // rows n+1..ldt stay as they were
        EXPECT_SAME_BITS(b.t[3 + c * ldt], -77.0);
        EXPECT_SAME_BITS(b.t[4 + c * ldt], -77.0);
    }
}

// Coordinates with few significant bits make every product exact, whatever
// its order, so each column can be compared bit for bit with the monomial
// it should hold.
TEST(Dmaket, EveryColumnIsTheMonomialOfTheEnumeration)
{
    struct Case {
        int32_t m, dim;
    };
    const Case cases[] = {{2, 1}, {5, 1}, {2, 2}, {3, 2}, {5, 2}, {2, 3}, {4, 3}, {3, 4}, {4, 5}};
    const int32_t n = 4, ncov = 2, lddes = 6, lds = 5;
    const double pool[] = {1.5, -0.75, 2.0, -1.25, 0.5, 3.0, -2.5, 1.125};
    for (const auto& c : cases) {
        SCOPED_TRACE("m " + std::to_string(c.m) + ", dim " + std::to_string(c.dim));
        V des(std::size_t(lddes * c.dim));
        for (std::size_t i = 0; i < des.size(); ++i) des[i] = pool[(3 * i + 1) % 8];
        V s(std::size_t(lds * ncov));
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.1 * double(i) + 0.013;
        std::vector<std::vector<int32_t>> mono;
        for (int32_t k = 0; k < c.m; ++k) {
            std::vector<int32_t> e(std::size_t(c.dim));
            exponents(c.dim, k, 0, e, mono);
        }
        const int32_t npoly = int32_t(mono.size());
        const Built b = build(c.m, n, c.dim, des, lddes, s, lds, ncov, npoly + ncov);
        ASSERT_EQ(b.info, 0);
        ASSERT_EQ(b.npoly, npoly);
        const std::size_t ldt = n + 2;
        for (std::size_t q = 0; q < mono.size(); ++q) {
            for (std::size_t r = 0; r < std::size_t(n); ++r) {
                double v = 1.0;
                for (std::size_t l = 0; l < std::size_t(c.dim); ++l) {
                    for (int32_t a = 0; a < mono[q][l]; ++a) v *= des[r + l * lddes];
                }
                ASSERT_TRUE(tarn_test::same_bits(b.t[r + q * ldt], v))
                    << "column " << q + 1 << ", row " << r + 1;
            }
        }
        for (std::size_t j = 0; j < std::size_t(ncov); ++j) {
            for (std::size_t r = 0; r < std::size_t(n); ++r) {
                EXPECT_SAME_BITS(b.t[r + (std::size_t(npoly) + j) * ldt], s[r + j * lds]);
            }
        }
        // Nothing past column npoly + ncov.
        for (std::size_t r = 0; r < ldt; ++r) {
            EXPECT_SAME_BITS(b.t[r + std::size_t(npoly + ncov) * ldt], -77.0);
        }
    }
}

TEST(Dmaket, SmallOrdersAndNoRows)
{
    const V des = {0.5, 1.5, 2.5};
    const V s = {7.25, 8.5, 9.75, 4.0, 5.0, 6.0};
    struct Case {
        const char* name;
        int32_t m, n, dim, ncov, npoly;
        V want; // the n+2 by (npoly + ncov + 1) image of t
    };
    const double u = -77.0;
    const Case cases[] = {
        {"order 1: the constant, then the covariates", 1, 3, 1, 2, 1, {1,    1, 1, u, u, 7.25, 8.5,
                                                                       9.75, u, u, 4, 5, 6,    u,
                                                                       u,    u, u, u, u, u}},
        {"no variables: the constant alone", 3, 3, 0, 0, 1, {1, 1, 1, u, u, u, u, u, u, u}},
        {"order 0: the covariates from column 1",
         0,
         3,
         1,
         1,
         0,
         {7.25, 8.5, 9.75, u, u, u, u, u, u, u}},
        {"order 0 without covariates writes nothing", 0, 3, 1, 0, 0, {u, u, u, u, u}},
        {"negative dimension", 2, 3, -1, 0, 0, {u, u, u, u, u}},
        {"no rows", 3, 0, 1, 1, 3, V(4 * 2, u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ncol = int32_t(c.want.size()) / (c.n + 2) - 1;
        const Built b = build(c.m, c.n, c.dim, des, 3, s, 3, c.ncov, ncol);
        EXPECT_EQ(b.info, 0);
        EXPECT_EQ(b.npoly, c.npoly);
        EXPECT_SAME_BITS(b.t, c.want);
    }
}
} // namespace
