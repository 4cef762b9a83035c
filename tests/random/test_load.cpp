// The generators as a fresh process finds them: the load-time tables, the
// modulus 32767 of the uniform generator until its first seeding, and the
// first values worked by hand from those tables. Each test touches one
// generator only, so the two may run in either order in one process.

#include "tarn.h"
#include "testing.hpp"
#include "transcription.hpp"

namespace {
using namespace tarn_test;

constexpr int long_run = 100000;

TEST(UniformAtLoad, FollowsTheLoadTableWithModulus32767UntilSeeded)
{
    const int32_t zero = 0;
    // tab(5) - tab(17), tab(4) - tab(16), tab(3) - tab(15), each plus 32767.
    EXPECT_SAME_BITS(uni_(&zero), (10646.0 - 16499.0 + 32767.0) / 32767.0);
    EXPECT_SAME_BITS(uni_(&zero), (19346.0 - 31924.0 + 32767.0) / 32767.0);
    EXPECT_SAME_BITS(uni_(&zero), (2053.0 - 29168.0 + 32767.0) / 32767.0);

    UniSequence want(uni_load_table(), uni_load_modulus);
    for (int k = 0; k < 3; ++k) want.next();
    int zeros = 0;
    double largest = 0.0;
    for (int k = 3; k < long_run; ++k) {
        const double u = uni_(&zero);
        ASSERT_TRUE(same_bits(u, want.next())) << "draw " << k + 1;
        if (u == 0.0) ++zeros;
        if (u > largest) largest = u;
    }
    // Equal table values give an exact 0; no value reaches 1.
    EXPECT_GT(zeros, 0);
    EXPECT_LT(largest, 1.0);

    // The first seeding switches to modulus 2^31 - 1 and the seeded table.
    const int32_t seed = 1;
    UniSequence seeded(uni_seed_table(1), uni_seed_modulus);
    EXPECT_SAME_BITS(uni_(&seed), seeded.next());
    for (int k = 1; k < 1000; ++k) ASSERT_TRUE(same_bits(uni_(&zero), seeded.next()));
}

TEST(NormalAtLoad, FirstDrawsReturnAtTheRectangleAndFollowTheLoadTable)
{
    // u0 = utab(17) - utab(5) + 1; t = trunc(128 utab(16)) mod 64 + 1 = 51.
    const float u0 = 0.26310086f - 0.82545614f + 1.0f;
    ASSERT_EQ(int(128.0f * 0.39763433f), 50);
    const float first = (2.0f * u0 - 1.0f) * 2.136645f;
    const float got = rnor_();
    EXPECT_SAME_BITS(got, first);
    EXPECT_LT(got, 0.0f);
    EXPECT_GT(got, -0.5f);

    RnorSequence want(rnor_load_table());
    const NormalDraw d1 = want.next();
    EXPECT_SAME_BITS(d1.value, first);
    EXPECT_EQ(d1.exit, Exit::rectangle);
    for (int k = 1; k < 3; ++k) {
        const NormalDraw d = want.next();
        EXPECT_EQ(d.exit, Exit::rectangle) << "draw " << k + 1;
        EXPECT_SAME_BITS(rnor_(), d.value);
    }
    for (int k = 3; k < long_run; ++k) ASSERT_TRUE(same_bits(rnor_(), want.next().value)) << k;

    // Seed 0 changes nothing: the sequence runs on.
    const int32_t zero = 0;
    EXPECT_SAME_BITS(rstart_(&zero), 0.0f);
    for (int k = 0; k < 1000; ++k) ASSERT_TRUE(same_bits(rnor_(), want.next().value));
}
} // namespace
