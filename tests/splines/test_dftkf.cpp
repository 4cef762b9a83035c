// dftkf_: F'KF against the product built from the dense Q of the compact
// QR form, for tall, square and wide factors; the factorisation given back
// unchanged; the quick returns.

#include "explicit_q.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace {
using tarn_test::Dense;
using tarn_test::high_entropy;
using V = std::vector<double>;

// The dense Q'KQ sums in another order than the reflections applied one at
// a time: a few units of rounding relative to the largest entry times n.
constexpr double peer_tolerance = 1e-14;

TEST(Dftkf, IsQTransposeKQOfTheDenseFactor)
{
    struct Case {
        const char* name;
        int32_t n, nnull;
    };
    const Case cases[] = {
        {"tall, three reflections", 9, 3}, {"one column", 6, 1},
        {"n - 1 columns", 5, 4},           {"square", 5, 5},
        {"wider than tall", 3, 5},         {"one row", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = c.n, nnull = c.nnull, ldtq = n + 1, ldk = n + 2, job = 0;
        V tq = high_entropy(std::size_t(ldtq * nnull), 7);
        V aux(std::size_t(nnull), -1.0);
        dqrdc_(tq.data(), &ldtq, &n, &nnull, aux.data(), nullptr, nullptr, &job);
        const V tq0 = tq, aux0 = aux;

        Dense k(n, n);
        const V r = high_entropy(std::size_t(n * n), 8);
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i)
                k(i, j) = r[std::size_t(i + j * n)] + r[std::size_t(j + i * n)];
        V kmat(std::size_t(ldk * n), -77.0);
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) kmat[std::size_t(i + j * ldk)] = k(i, j);
        V work(std::size_t(n), 0.0);
        dftkf_(tq.data(), &ldtq, &n, &nnull, aux.data(), kmat.data(), &ldk, work.data());

        const Dense q = tarn_test::explicit_q(tq0.data(), ldtq, n, nnull, aux0.data());
        const Dense want = tarn_test::product(tarn_test::product(q, k, true), q);
        const double tol = peer_tolerance * n * tarn_test::largest_magnitude(k);
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t i = 0; i < n; ++i) {
                EXPECT_NEAR(kmat[std::size_t(i + j * ldk)], want(i, j), tol) << i << ", " << j;
            }
            EXPECT_SAME_BITS(kmat[std::size_t(n + j * ldk)], -77.0);
            EXPECT_SAME_BITS(kmat[std::size_t(n + 1 + j * ldk)], -77.0);
        }
        EXPECT_SAME_BITS(tq, tq0);
        EXPECT_SAME_BITS(aux, aux0);
    }
}

// Every column of F'T below R is zero, so with K = T T' everything outside
// the leading nnull x nnull block of F'KF vanishes to rounding.
TEST(Dftkf, KernelInTheSpanOfTLeavesNothingOutsideIt)
{
    const int32_t n = 8, nnull = 3, job = 0;
    V t = high_entropy(std::size_t(n * nnull), 12);
    Dense tt(n, nnull), kk(n, n);
    tt.v = t;
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            double s = 0;
            for (int32_t l = 0; l < nnull; ++l) s += tt(i, l) * tt(j, l);
            kk(i, j) = s;
        }
    }
    V aux(nnull);
    dqrdc_(t.data(), &n, &n, &nnull, aux.data(), nullptr, nullptr, &job);
    V kmat = kk.v, work(n);
    dftkf_(t.data(), &n, &n, &nnull, aux.data(), kmat.data(), &n, work.data());
    const double tol = peer_tolerance * n * tarn_test::largest_magnitude(kk);
    for (int32_t j = nnull; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(kmat[std::size_t(i + j * n)], 0.0, tol);
            EXPECT_NEAR(kmat[std::size_t(j + i * n)], 0.0, tol);
        }
    }
}

TEST(Dftkf, NoRowsOrNoReflectionsChangeNothing)
{
    const V tq = {2.0, 1.0, 0.5, 0.25}, aux = {1.5, 1.25};
    struct Case {
        const char* name;
        int32_t n, nnull;
    };
    for (const Case c : {Case{"n = 0", 0, 2}, Case{"n < 0", -1, 2}, Case{"nnull = 0", 2, 0}}) {
        SCOPED_TRACE(c.name);
        const int32_t ld = 2;
        V q = tq, k = {3.0, 4.0, 5.0, 6.0}, work = {-1.0, -1.0};
        dftkf_(q.data(), &ld, &c.n, &c.nnull, aux.data(), k.data(), &ld, work.data());
        EXPECT_SAME_BITS(k, (V{3.0, 4.0, 5.0, 6.0}));
        EXPECT_SAME_BITS(work, (V{-1.0, -1.0}));
        EXPECT_SAME_BITS(q, tq);
    }
}
} // namespace
