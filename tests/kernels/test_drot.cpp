// drotg_: the stated rotations, with r and z written back into a and b. The
// scaled square root rounds (r for a = 4, b = -3 is one unit below 5), so the
// decimals hold to a few units while the choice of z holds exactly.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>

namespace {
struct RotgCase {
    const char* name;
    double a, b;
    double r, c, s;
    bool z_is_reciprocal; // z = 1/c, otherwise z = s
};

TEST(Drotg, StatedRotations)
{
    const RotgCase cases[] = {
        {"both zero", 0.0, 0.0, 0.0, 1.0, 0.0, false},
        {"a zero", 0.0, 2.0, 2.0, 0.0, 1.0, false},
        {"a dominant", 4.0, -3.0, 5.0, 0.8, -0.6, false},
        {"b dominant", 3.0, 4.0, 5.0, 0.6, 0.8, true},
        {"b dominant negative", 3.0, -4.0, -5.0, -0.6, 0.8, true},
    };
    constexpr double ulps4 = 4.0 * 0x1.0p-52; // the scaled square root rounds twice
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        double a = k.a, b = k.b, c = -9.0, s = -9.0;
        drotg_(&a, &b, &c, &s);
        EXPECT_NEAR(a, k.r, ulps4 * std::fabs(k.r));
        EXPECT_NEAR(c, k.c, ulps4);
        EXPECT_NEAR(s, k.s, ulps4);
        EXPECT_SAME_BITS(b, k.z_is_reciprocal ? 1.0 / c : s);
        EXPECT_SAME_BITS(c, k.a == 0.0 && k.b == 0.0 ? 1.0 : k.a / a); // c = a/r
        // The rotation annihilates b: c*b - s*a = 0, c*a + s*b = r.
        EXPECT_NEAR(c * k.b - s * k.a, 0.0, 1e-15);
        EXPECT_NEAR(c * k.a + s * k.b, a, 1e-14);
    }
}
} // namespace
