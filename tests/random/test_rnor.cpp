// rnor_ and rstart_ after seeding: long sequences against the transcription,
// every way a draw can end, the moments and the tail share over a million
// draws, the seeds that must coincide and the result of rstart_.

#include "tarn.h"
#include "testing.hpp"
#include "transcription.hpp"

#include <cmath>
#include <string>

namespace {
using namespace tarn_test;

constexpr int long_run = 20000;

TEST(Rnor, SeededSequencesMatchTheTranscription)
{
    // 32707 starts the bit sequence at 0; 7442 = 2^31 mod 32707.
    const int32_t seeds[] = {1,     2,    -7,        32706,      32707,
                             32708, 7442, 123456789, 2147483647, -2147483647 - 1};
    for (const int32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        rstart_(&seed);
        RnorSequence want(rnor_seed_table(seed));
        for (int k = 0; k < long_run; ++k) ASSERT_TRUE(same_bits(rnor_(), want.next().value)) << k;
    }
}

TEST(Rnor, SeedsThatGiveTheSameTable)
{
    struct Pair {
        const char* name;
        int32_t a, b;
    };
    const Pair pairs[] = {
        {"the sign is dropped", 7, -7},
        {"seeds agree modulo 32707", 1, 32708},
        {"-2^31 stands for 2^31, which is 7442 modulo 32707", -2147483647 - 1, 7442},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        std::vector<float> a, b;
        rstart_(&p.a);
        for (int k = 0; k < 2000; ++k) a.push_back(rnor_());
        rstart_(&p.b);
        for (int k = 0; k < 2000; ++k) b.push_back(rnor_());
        EXPECT_SAME_BITS(a, b);
    }
}

TEST(Rstart, ReturnsTheSeedInSinglePrecision)
{
    struct Case {
        int32_t seed;
        float want;
    };
    const Case cases[] = {{0, 0.0f},
                          {1, 1.0f},
                          {-7, -7.0f},
                          {16777217, 16777216.0f}, // 2^24 + 1 rounds to even
                          {2147483647, 2147483648.0f},
                          {-2147483647 - 1, -2147483648.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_SAME_BITS(rstart_(&c.seed), c.want);
    }
}

// rstart_ with 0 leaves the table and both positions: the sequence runs on.
TEST(Rstart, ZeroContinuesTheSequence)
{
    const int32_t seed = 99, zero = 0;
    rstart_(&seed);
    RnorSequence want(rnor_seed_table(seed));
    for (int k = 0; k < 25; ++k) ASSERT_TRUE(same_bits(rnor_(), want.next().value));
    rstart_(&zero);
    for (int k = 0; k < 1000; ++k) ASSERT_TRUE(same_bits(rnor_(), want.next().value)) << k;
}

// A million draws: every draw matches the transcription, every exit is taken,
// the rectangle and wedge exits never exceed edge(65) in magnitude and the tail
// never falls below xtail; mean, variance and the share beyond xtail agree
// with the standard normal within five standard errors of sampling.
TEST(Rnor, MillionDrawsAreStandardNormal)
{
    constexpr int n = 1000000;
    constexpr float xtail = 2.776994f;
    constexpr float top = 2.7769942f;
    const int32_t seed = 20231;
    rstart_(&seed);
    RnorSequence want(rnor_seed_table(seed));
    int exits[6] = {};
    long double sum = 0, sumsq = 0;
    int beyond = 0;
    for (int k = 0; k < n; ++k) {
        const float z = rnor_();
        const NormalDraw d = want.next();
        ASSERT_TRUE(same_bits(z, d.value)) << "draw " << k + 1;
        ++exits[int(d.exit)];
        if (d.exit == Exit::tail) {
            ASSERT_GE(std::fabs(z), xtail);
        } else {
            ASSERT_LE(std::fabs(z), top);
        }
        sum += z;
        sumsq += (long double)z * z;
        if (std::fabs(z) > xtail) ++beyond;
    }
    for (int e = 0; e < 6; ++e) EXPECT_GT(exits[e], 0) << "exit " << e;

    const double mean = double(sum / n);
    const double var = double((sumsq - sum * sum / n) / (n - 1));
    const double p = std::erfc(double(xtail) / std::sqrt(2.0)); // 0.00549
    const double share = double(beyond) / n;
    const double five_se_mean = 5.0 / std::sqrt(double(n));
    const double five_se_var = 5.0 * std::sqrt(2.0 / n);
    const double five_se_share = 5.0 * std::sqrt(p * (1.0 - p) / n);
    EXPECT_NEAR(mean, 0.0, five_se_mean);
    EXPECT_NEAR(var, 1.0, five_se_var);
    EXPECT_NEAR(share, p, five_se_share);
    EXPECT_NEAR(p, 0.0055, 0.0001);
}
} // namespace
