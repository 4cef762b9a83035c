// householder_ and applyhouseholder_: the reflection maps the column onto
// hdiag(k)*e_k below row k-1, has unit norm, and follows the sign bit of x(k).

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <vector>

namespace {
// One column x and the 1-based row k to reflect at. The row count is taken from x.size(), and k
// must lie in 1..n because x[k-1] is read.
struct ReflectCase {
    const char* name;
    std::vector<double> x;
    int32_t k;
};

TEST(Householder, ReflectionAnnihilatesBelowRowK)
{
    auto rnd = tarn_test::high_entropy(9, 21);
    // The two copies differ only in the sign of a zero at row 3. The zeros compare equal, so only
    // signbit separates them: -0 expects a positive hdiag(3), +0 a negative one.
    auto neg0 = rnd;
    neg0[2] = -0.0;
    auto pos0 = rnd;
    pos0[2] = 0.0;
    const ReflectCase cases[] = {
        {"k = 1", rnd, 1},       {"k = 3", rnd, 3},         {"k = n", rnd, 9},
        {"x(k) = -0", neg0, 3},  {"x(k) = +0", pos0, 3},   {"tiny", std::vector<double>(5, 1e-200), 2},
        {"huge", std::vector<double>(5, -3e250), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = int32_t(c.x.size());
        std::vector<double> h(std::size_t(n), 99.0), hd(std::size_t(c.k), 99.0);
        householder_(&n, &c.k, c.x.data(), h.data(), hd.data());
        for (int32_t i = 0; i + 1 < c.k; ++i) EXPECT_EQ(hd[std::size_t(i)], 99.0); // only hdiag(k)
        const double sign = std::signbit(c.x[std::size_t(c.k - 1)]) ? -1.0 : 1.0;
        // Summed in long double because the squares of 1e-200 and 3e250 leave double's range; this
        // needs a long double with a wider exponent. For "huge", four entries from row 2 give a
        // norm of 6e250, and hdiag(2) is +6e250 since x(2) is negative.
        long double ss = 0, hh = 0;
        for (int32_t i = c.k - 1; i < n; ++i) {
            ss += (long double)c.x[std::size_t(i)] * c.x[std::size_t(i)];
        }
        for (double v : h) hh += (long double)v * v;
        EXPECT_NEAR(hd[std::size_t(c.k - 1)], -sign * double(std::sqrt(ss)),
                    4e-16 * double(std::sqrt(ss)));
        EXPECT_NEAR(double(hh), 1.0, 4e-16);
        for (int32_t i = 0; i + 1 < c.k; ++i) EXPECT_SAME_BITS(h[std::size_t(i)], 0.0);
        auto z = c.x;
        applyhouseholder_(&n, h.data(), z.data());
        const double scale = double(std::sqrt(ss));
        for (int32_t i = 0; i < n; ++i) {
            const double want = i + 1 < c.k    ? c.x[std::size_t(i)]
                                : i + 1 == c.k ? hd[std::size_t(c.k - 1)]
                                               : 0.0;
            // The tolerance scales with the column norm because the target below row k is zero,
            // where a purely relative bound would allow no rounding.
            EXPECT_NEAR(z[std::size_t(i)], want, 1e-15 * scale + 1e-15 * std::fabs(want)) << i;
        }
    }
}

// applyhouseholder_ is t = h'z by the dot kernel, then z := -2t*h + z.
TEST(Householder, ApplyIsTheDotThenTheUpdate)
{
    const int32_t n = 11, one = 1;
    auto h = tarn_test::high_entropy(11, 5);
    auto z = tarn_test::high_entropy(11, 6, 40.0);
    auto want = z;
    // Taken from ddot_ rather than a local loop: the comparison is bitwise, and another summation
    // order could round differently.
    const double t = ddot_(&n, h.data(), &one, z.data(), &one);
    for (std::size_t i = 0; i < 11; ++i) want[i] = -2.0 * t * h[i] + want[i];
    applyhouseholder_(&n, h.data(), z.data());
    EXPECT_SAME_BITS(z, want);
}
} // namespace
