// k00_ and f00_: the wrapped bump's symmetry and mass, the mixture's mass and
// mean with the single-precision constants, the value at the second mode's
// centre, and the NaN for a kind outside the table.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {
const double root2pi = std::sqrt(6.283185307179586);

double k00(double x, double h, double c)
{
    return k00_(&x, &h, &c);
}
double f00(double x, int32_t kind, double c)
{
    return f00_(&x, &kind, &c);
}

// Trapezoid rule on [lo, hi] with n steps of sum w(x) * g(x). On these smooth
// bumps, whose tails are negligible at the ends, it is accurate to rounding.
template <class F> double trapezoid(F g, double lo, double hi, int n)
{
    const double step = (hi - lo) / n;
    double s = 0.5 * (g(lo) + g(hi));
    for (int i = 1; i < n; ++i) s += g(lo + i * step);
    return s * step;
}

TEST(K00, SymmetricAboutOneHalf)
{
    // For x in [0.5, 1] both 1 - x and 1 - (1 - x) are exact, so the two
    // calls add the same two exponentials in swapped order: the same bits.
    for (double h : {0.05, 0.1732, 0.4}) {
        for (double x : {0.5, 0.5625, 0.6180339887, 0.875, 0.99, 1.0}) {
            SCOPED_TRACE("h " + std::to_string(h) + ", x " + std::to_string(x));
            EXPECT_SAME_BITS(k00(x, h, root2pi), k00(1.0 - x, h, root2pi));
        }
    }
}

TEST(K00, MassOnTheUnitIntervalAndScaling)
{
    // Each half-bump holds Phi(1/h) - 1/2 of its mass on [0, 1].
    constexpr double quad_tol = 1e-12; // trapezoid sums of 20000 terms
    for (double h : {0.05, 0.1, 0.2}) {
        SCOPED_TRACE("h " + std::to_string(h));
        const double mass =
            trapezoid([h](double x) { return k00(x, h, root2pi); }, 0.0, 1.0, 20000);
        EXPECT_NEAR(mass, std::erf(1.0 / (h * std::sqrt(2.0))), quad_tol);
    }
    // c only divides: doubling it halves the value exactly.
    EXPECT_SAME_BITS(k00(0.3, 0.1, 2.0), 0.5 * k00(0.3, 0.1, 1.0));
}

TEST(F00, MassAndMeanWithTheSinglePrecisionConstants)
{
    const double p3 = double(0.3f);
    const float t[4] = {0.2f, 0.15f, 0.1f, 0.05f};
    constexpr double quad_tol = 1e-12; // far below the 1e-8 that 0.3f - 0.3 would shift the mean
    for (int32_t kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const auto f = [kind](double x) { return f00(x, kind, root2pi); };
        const double mass = trapezoid(f, -1.0, 2.0, 60000);
        const double mean = trapezoid([&f](double x) { return x * f(x); }, -1.0, 2.0, 60000);
        EXPECT_NEAR(mass, 1.0, quad_tol);
        EXPECT_NEAR(mean, p3 / 3 + 2 * (p3 + double(t[kind - 1])) / 3, quad_tol);
    }
}

TEST(F00, SecondModeCentre)
{
    // 0.3f + 0.2f is exact in double, so at that point z2 is exactly 0 and
    // the wide component contributes 2/w2 with w2 = 0.045f. The narrow one
    // sits (0.2f / 0.015f) of its widths away.
    const double x = double(0.3f) + double(0.2f);
    const double w1 = double(0.015f), w2 = double(0.045f);
    const double z1 = (x - double(0.3f)) / w1;
    const double want = (std::exp(-0.5 * (z1 * z1)) / w1 + 2.0 / w2) / (3.0 * root2pi);
    EXPECT_SAME_BITS(f00(x, 1, root2pi), want);
    // At the double 0.5 the wide component is 1.5e-8 off its centre: a
    // different value in the last bits, but the same to ten digits.
    EXPECT_NE(tarn_test::bits(f00(0.5, 1, root2pi)), tarn_test::bits(want));
    EXPECT_NEAR(f00(0.5, 1, root2pi), want, 1e-10 * want);
}

TEST(F00, KindOutsideTheTableIsNotANumber)
{
    for (int32_t kind :
         {0, 5, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        EXPECT_TRUE(std::isnan(f00(0.4, kind, root2pi)));
    }
}
} // namespace
