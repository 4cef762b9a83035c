// dctsx_: X = [T_obs, S, K_obs Q2] and Sigma = diag(0, Q2' K_u Q2) against
// their definitions, with Q2 taken from the dense Q of the factorisation
// left in tu; the layout of the partial thin plate driver (X with leading
// dimension max(npar, nobs)); nothing written past npar columns, also when
// there are fewer distinct points than columns of T.

#include "explicit_q.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {
using tarn_test::Dense;
using tarn_test::high_entropy;
using V = std::vector<double>;
using I = std::vector<int32_t>;

// Products built densely sum in another order than the reflections: a few
// units of rounding relative to the largest entry times the order.
constexpr double peer_tolerance = 1e-14;
constexpr double sentinel = -77.0;

struct Problem {
    int32_t nobs, dim, m, ncov1, ncov2;
    I first; // 0-based observation of each distinct point
};

struct Built {
    int32_t nobs, nu, nt, ncov, npar, ldx, ldsig;
    Dense tobs, s, kobs, ku, tu0;
    V x, sig, tu, aux;
};

// T_obs, S', K_obs and the distinct-point matrices of a partial thin plate
// problem, placed as the driver places them, then dctsx_.
Built build(const Problem& p, std::uint64_t seed)
{
    const int32_t nu = int32_t(p.first.size());
    int32_t npoly = mkpoly_(&p.m, &p.dim);
    Built b{p.nobs,
            nu,
            npoly + p.ncov1,
            p.ncov2,
            p.ncov2 + nu,
            std::max(p.ncov2 + nu, p.nobs),
            p.ncov2 + nu,
            Dense(p.nobs, npoly + p.ncov1),
            Dense(p.nobs, p.ncov2),
            Dense(p.nobs, nu),
            Dense(nu, nu),
            Dense(nu, npoly + p.ncov1),
            {},
            {},
            {},
            {}};
    V des = high_entropy(std::size_t(p.nobs * p.dim), seed);
    for (int32_t i = 0; i < p.nobs; ++i) { // observations beyond the distinct ones repeat them
        const int32_t src = p.first[std::size_t(i % nu)];
        if (i >= nu)
            for (int32_t l = 0; l < p.dim; ++l)
                des[std::size_t(i + l * p.nobs)] = des[std::size_t(src + l * p.nobs)];
    }
    V s = high_entropy(std::size_t(p.nobs * std::max(p.ncov1 + p.ncov2, 1)), seed + 1);
    V desu(std::size_t(nu * p.dim));
    for (int32_t j = 0; j < nu; ++j)
        for (int32_t l = 0; l < p.dim; ++l)
            desu[std::size_t(j + l * nu)] = des[std::size_t(p.first[std::size_t(j)] + l * p.nobs)];
    I ptr(std::size_t(p.dim));
    int32_t info = 0;
    dmaket_(&p.m, &p.nobs, &p.dim, des.data(), &p.nobs, s.data(), &p.nobs, &p.ncov1, &npoly,
            b.tobs.v.data(), &p.nobs, ptr.data(), &info);
    for (int32_t j = 0; j < p.ncov2; ++j)
        for (int32_t i = 0; i < p.nobs; ++i) b.s(i, j) = s[std::size_t(i + (p.ncov1 + j) * p.nobs)];
    dmakek_(&p.m, &p.nobs, &p.dim, des.data(), &p.nobs, &nu, desu.data(), &nu, b.kobs.v.data(),
            &p.nobs);
    dmakek_(&p.m, &nu, &p.dim, desu.data(), &nu, &nu, desu.data(), &nu, b.ku.v.data(), &nu);
    for (int32_t j = 0; j < b.nt; ++j)
        for (int32_t i = 0; i < nu; ++i) b.tu0(i, j) = b.tobs(p.first[std::size_t(i)], j);

    b.x.assign(std::size_t(b.ldx) * std::size_t(b.npar + 1), sentinel);
    for (int32_t j = 0; j < nu; ++j)
        for (int32_t i = 0; i < p.nobs; ++i) b.x[std::size_t(i + j * b.ldx)] = b.kobs(i, j);
    b.sig.assign(std::size_t(b.ldsig) * std::size_t(b.npar + 1), sentinel);
    for (int32_t j = 0; j < nu; ++j)
        for (int32_t i = 0; i < nu; ++i)
            b.sig[std::size_t(p.ncov2 + i + (p.ncov2 + j) * b.ldsig)] = b.ku(i, j);
    b.tu = b.tu0.v;
    b.aux.assign(std::size_t(b.nt), sentinel);
    V work(std::size_t(nu), 0.0);
    int32_t npar = -9;
    const int32_t ldsx = p.nobs;
    dctsx_(b.tobs.v.data(), &p.nobs, &b.nt, b.s.v.data(), &ldsx, &b.ncov, &p.nobs, b.tu.data(), &nu,
           &nu, b.sig.data(), &b.ldsig, b.x.data(), &b.ldx, &npar, b.aux.data(), work.data());
    EXPECT_EQ(npar, b.npar);
    return b;
}

TEST(Dctsx, DesignAndPenaltyMatchTheirDefinitions)
{
    const Problem cases[] = {
        {12, 1, 2, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, // no replicates
        {15, 2, 2, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},            // replicates, a T covariate
        {10, 1, 2, 0, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},         // npar > nobs: X has ld npar
        {9, 2, 3, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& p : cases) {
        SCOPED_TRACE("nobs " + std::to_string(p.nobs) + ", dim " + std::to_string(p.dim));
        const Built b = build(p, 70 + std::uint64_t(p.nobs));
        const int32_t nu = b.nu, nt = b.nt, nc = b.ncov;
        ASSERT_GT(nu, nt);
        const Dense q = tarn_test::explicit_q(b.tu.data(), nu, nu, nt, b.aux.data());
        Dense q2(nu, nu - nt);
        for (int32_t j = 0; j < nu - nt; ++j)
            for (int32_t i = 0; i < nu; ++i) q2(i, j) = q(i, nt + j);
        const Dense kq2 = tarn_test::product(b.kobs, q2);
        const Dense pen = tarn_test::product(tarn_test::product(q2, b.ku, true), q2);
        const double xtol = peer_tolerance * nu * tarn_test::largest_magnitude(b.kobs);
        const double stol = peer_tolerance * nu * nu * tarn_test::largest_magnitude(b.ku);
        auto x = [&](int32_t i, int32_t j) { return b.x[std::size_t(i + j * b.ldx)]; };
        auto sig = [&](int32_t i, int32_t j) { return b.sig[std::size_t(i + j * b.ldsig)]; };
        for (int32_t i = 0; i < b.nobs; ++i) {
            for (int32_t j = 0; j < nt; ++j)
                ASSERT_TRUE(tarn_test::same_bits(x(i, j), b.tobs(i, j)));
            for (int32_t j = 0; j < nc; ++j)
                ASSERT_TRUE(tarn_test::same_bits(x(i, nt + j), b.s(i, j)));
            for (int32_t j = 0; j < nu - nt; ++j) EXPECT_NEAR(x(i, nt + nc + j), kq2(i, j), xtol);
        }
        for (int32_t i = b.nobs; i < b.ldx; ++i) // rows below nobs untouched
            for (int32_t j = 0; j < b.npar; ++j) EXPECT_SAME_BITS(x(i, j), sentinel);
        for (int32_t j = 0; j < b.npar; ++j) {
            for (int32_t i = 0; i < b.npar; ++i) {
                if (i >= nt + nc && j >= nt + nc) {
                    EXPECT_NEAR(sig(i, j), pen(i - nt - nc, j - nt - nc), stol);
                } else {
                    EXPECT_SAME_BITS(sig(i, j), 0.0);
                }
            }
        }
        for (int32_t i = 0; i < b.ldx; ++i) EXPECT_SAME_BITS(x(i, b.npar), sentinel);
        for (int32_t i = 0; i < b.ldsig; ++i) EXPECT_SAME_BITS(sig(i, b.npar), sentinel);
        // tu holds the factorisation of T_u: Q R = T_u.
        Dense r(nu, nt);
        for (int32_t j = 0; j < nt; ++j)
            for (int32_t i = 0; i <= std::min(j, nu - 1); ++i)
                r(i, j) = b.tu[std::size_t(i + j * nu)];
        const Dense qr = tarn_test::product(q, r);
        for (int32_t j = 0; j < nt; ++j)
            for (int32_t i = 0; i < nu; ++i)
                EXPECT_NEAR(qr(i, j), b.tu0(i, j),
                            peer_tolerance * nu * tarn_test::largest_magnitude(b.tu0));
    }
}

// Four distinct points against the six monomials of m = 3 in two variables:
// no room for [T_obs, S] in npar = ncov + 4 columns, and nothing past them
// is written.
TEST(Dctsx, FewerDistinctPointsThanColumnsStayInsideTheArrays)
{
    const Problem p{6, 2, 3, 0, 1, {0, 1, 2, 3}};
    const Built b = build(p, 90);
    ASSERT_EQ(b.nt, 6);
    ASSERT_EQ(b.npar, 5);
    for (int32_t i = 0; i < b.ldx; ++i)
        EXPECT_SAME_BITS(b.x[std::size_t(i + b.npar * b.ldx)], sentinel);
    for (int32_t i = 0; i < b.ldsig; ++i)
        EXPECT_SAME_BITS(b.sig[std::size_t(i + b.npar * b.ldsig)], sentinel);
    for (int32_t i = 0; i < b.nobs; ++i)
        for (int32_t j = 0; j < b.npar; ++j)
            EXPECT_SAME_BITS(b.x[std::size_t(i + j * b.ldx)], b.tobs(i, j));
    for (double v : V(b.sig.begin(), b.sig.begin() + b.ldsig * b.npar)) EXPECT_SAME_BITS(v, 0.0);
}
} // namespace
