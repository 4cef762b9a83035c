// dmakek_: the stated kernels (r^3/12, r^2 log r/(8 pi), -r/(8 pi)) against
// their closed forms; the constant of every small order and dimension
// against the Gamma function; E(0) = 0 and the symmetry of K among one set
// of points; and high orders, whose constant must stay the true one.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
using tarn_test::high_entropy;
using V = std::vector<double>;

constexpr double pi = 3.141592653589793;

// K between xa (na points) and xb (nb points), both with leading dimension
// equal to their point count; kmat with two spare rows.
V kernel(int32_t m, int32_t dim, const V& xa, int32_t na, const V& xb, int32_t nb)
{
    const int32_t ldk = na + 2;
    V k(std::size_t(ldk) * std::size_t(nb), -77.0);
    dmakek_(&m, &na, &dim, xa.data(), &na, &nb, xb.data(), &nb, k.data(), &ldk);
    return k;
}

double distance(const V& xa, int32_t na, int32_t i, const V& xb, int32_t nb, int32_t j, int32_t dim)
{
    double rho = 0;
    for (int32_t l = 0; l < dim; ++l) {
        const double d = xa[std::size_t(i + l * na)] - xb[std::size_t(j + l * nb)];
        rho += d * d;
    }
    return std::sqrt(rho);
}

// The kernel by its mathematical definition: for odd dim
// Gamma(dim/2 - m) / (2^(2m) pi^(dim/2) (m-1)!) r^(2m-dim); for even dim
// (-1)^(m + dim/2 + 1) / (2^(2m-1) pi^(dim/2) (m-1)! (m-dim/2)!) r^(2m-dim) log r.
double definition(int32_t m, int32_t dim, double r)
{
    if (r == 0) return 0;
    const double p = std::pow(2.0, 2 * m) * std::pow(pi, dim / 2.0) * std::tgamma(m);
    if (dim % 2 != 0) return std::tgamma(dim / 2.0 - m) / p * std::pow(r, 2 * m - dim);
    const double sign = (m + dim / 2 + 1) % 2 == 0 ? 1.0 : -1.0;
    return sign / (p / 2 * std::tgamma(m - dim / 2 + 1)) * std::pow(r, 2 * m - dim) * std::log(r);
}

// The closed forms and the definition sum and power in another order than
// the kernel does: a few units of rounding, relative to the largest entry.
constexpr double peer_tolerance = 1e-13;

TEST(Dmakek, StatedKernelsAndTheDefinition)
{
    struct Case {
        const char* name;
        int32_t m, dim;
        double (*closed)(double r); // nullptr: the definition only
    };
    const Case cases[] = {
        {"dim 1, m 2: r^3/12", 2, 1, [](double r) { return r * r * r / 12; }},
        {"dim 2, m 2: r^2 log r/(8 pi)", 2, 2,
         [](double r) { return r == 0 ? 0 : r * r * std::log(r) / (8 * pi); }},
        {"dim 3, m 2: -r/(8 pi)", 2, 3, [](double r) { return -r / (8 * pi); }},
        {"dim 2, m 3: negative, -r^4 log r/(128 pi)", 3, 2,
         [](double r) { return r == 0 ? 0 : -std::pow(r, 4) * std::log(r) / (128 * pi); }},
        {"dim 1, m 1", 1, 1, nullptr},
        {"dim 1, m 3", 3, 1, nullptr},
        {"dim 3, m 3", 3, 3, nullptr},
        {"dim 4, m 3", 3, 4, nullptr},
        {"dim 4, m 4", 4, 4, nullptr},
        {"dim 5, m 3", 3, 5, nullptr},
        {"dim 6, m 5", 5, 6, nullptr},
    };
    const int32_t na = 5, nb = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const V xa = high_entropy(std::size_t(na * c.dim), 31);
        V xb = high_entropy(std::size_t(nb * c.dim), 32);
        for (int32_t l = 0; l < c.dim; ++l)
            xb[std::size_t(1 + l * nb)] = xa[std::size_t(2 + l * na)];
        const V k = kernel(c.m, c.dim, xa, na, xb, nb);
        double scale = 0;
        for (double v : k) scale = std::fmax(scale, std::fabs(v));
        for (int32_t j = 0; j < nb; ++j) {
            for (int32_t i = 0; i < na; ++i) {
                const double r = distance(xa, na, i, xb, nb, j, c.dim);
                const double got = k[std::size_t(i + j * (na + 2))];
                EXPECT_NEAR(got, definition(c.m, c.dim, r), peer_tolerance * scale);
                if (c.closed != nullptr) {
                    EXPECT_NEAR(got, c.closed(r), peer_tolerance * scale);
                }
            }
            EXPECT_SAME_BITS(k[std::size_t(na + j * (na + 2))], -77.0); // spare rows untouched
        }
        EXPECT_SAME_BITS(k[std::size_t(2 + 1 * (na + 2))], 0.0); // the shared point: E(0) = 0
    }
}

// Values worked by the stated recipe: theta = (-2 sqrt(pi)) / (16 pi^1.5)
// in three dimensions, theta = 1/12 from (4 sqrt(pi)/3) / (16 sqrt(pi)) in
// one, and 1/((2^4 pi * 1 * 0.5) * 1) in two.
TEST(Dmakek, BitsOfTheStatedConstants)
{
    const double sqrtpi = 1.7724538509055159;
    const V a = {0.0, 0.0, 0.0}, b = {1.25, -0.5, 2.0};
    {
        const V k = kernel(2, 1, V{0.0}, 1, V{1.25}, 1);
        const double theta = (-(-sqrtpi / 0.5) / 1.5) / ((16.0 * std::pow(pi, 0.5)) * 1.0);
        EXPECT_SAME_BITS(k[0], theta * std::pow(1.25 * 1.25, 1.5));
    }
    {
        const V k = kernel(2, 3, a, 1, b, 1);
        const double theta = (-sqrtpi / 0.5) / ((16.0 * std::pow(pi, 1.5)) * 1.0);
        const double rho = ((0.0 + 1.25 * 1.25) + 0.5 * 0.5) + 2.0 * 2.0;
        EXPECT_SAME_BITS(k[0], theta * std::pow(rho, 0.5));
    }
    {
        const V k = kernel(2, 2, V{0.0, 0.0}, 1, V{1.25, -0.5}, 1);
        const double theta = 1.0 / (((16.0 * std::pow(pi, 1.0)) * 1.0) * 0.5 * 1.0);
        const double rho = (0.0 + 1.25 * 1.25) + 0.5 * 0.5;
        EXPECT_SAME_BITS(k[0], std::log(rho) * ((std::pow(rho, 1.0) * theta) * 0.5));
    }
}

TEST(Dmakek, SymmetricWithZeroDiagonalOnOneSet)
{
    for (int32_t dim : {1, 2, 3, 4}) {
        SCOPED_TRACE(dim);
        const int32_t n = 7, m = dim / 2 + 2;
        const V x = high_entropy(std::size_t(n * dim), 40 + std::uint64_t(dim));
        const V k = kernel(m, dim, x, n, x, n);
        for (int32_t j = 0; j < n; ++j) {
            EXPECT_SAME_BITS(k[std::size_t(j + j * (n + 2))], 0.0);
            for (int32_t i = 0; i < n; ++i) {
                EXPECT_SAME_BITS(k[std::size_t(i + j * (n + 2))], k[std::size_t(j + i * (n + 2))]);
            }
        }
    }
}

// From m = 14 on the 32-bit factorial wraps and from m = 16 the 32-bit
// 2^(2m) does; the kernel still follows its definition there.
TEST(Dmakek, HighOrdersKeepTheirConstant)
{
    struct Case {
        int32_t m, dim;
    };
    for (const Case c : {Case{14, 1}, Case{16, 1}, Case{20, 3}, Case{15, 2}, Case{18, 4}}) {
        SCOPED_TRACE("m " + std::to_string(c.m) + ", dim " + std::to_string(c.dim));
        V xa(std::size_t(c.dim), 0.0), xb(std::size_t(c.dim), 0.0);
        xb[0] = 1.5;
        const V k = kernel(c.m, c.dim, xa, 1, xb, 1);
        const double want = definition(c.m, c.dim, 1.5);
        EXPECT_TRUE(std::isfinite(k[0]));
        EXPECT_NEAR(k[0], want, peer_tolerance * std::fabs(want));
    }
}

TEST(Dmakek, EmptySetsWriteNothing)
{
    const V x = {1, 2, 3};
    V k = kernel(2, 1, x, 0, x, 3);
    EXPECT_SAME_BITS(k, V(2 * 3, -77.0));
    k = kernel(2, 1, x, 3, x, 0);
    EXPECT_TRUE(k.empty());
}
} // namespace
