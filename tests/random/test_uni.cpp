// uni_ after seeding: the first values worked from the congruential fill,
// long sequences against the transcription, the seeds that must coincide and
// the seed 0 that continues.

#include "tarn.h"
#include "testing.hpp"
#include "transcription.hpp"

#include <string>

namespace {
using namespace tarn_test;

constexpr int long_run = 20000;

// tab(i) = 9069^i mod 2^31: the first two draws after seeding with 1 are
// (tab(5) - tab(17)) and (tab(4) - tab(16)), each mod 2^31 - 1, over 2^31 - 1.
TEST(Uni, FirstValuesAfterSeedOneAreWorkedFromPowersOf9069)
{
    std::uint64_t pw[18];
    pw[0] = 1;
    for (int i = 1; i <= 17; ++i) pw[i] = pw[i - 1] * 9069u % 2147483648u;
    const auto draw = [&](int a, int b) {
        const std::int64_t m = 2147483647;
        const std::int64_t k = ((std::int64_t(pw[a]) - std::int64_t(pw[b])) % m + m) % m;
        return double(k) / double(m);
    };
    const int32_t one = 1, zero = 0;
    EXPECT_SAME_BITS(uni_(&one), draw(5, 17));
    EXPECT_SAME_BITS(uni_(&zero), draw(4, 16));
    EXPECT_SAME_BITS(uni_(&zero), draw(3, 15));
}

TEST(Uni, SeededSequencesMatchTheTranscription)
{
    const int32_t seeds[] = {
        1,     2,         3,          -7,         12345,       65535,          65536,
        65537, 987654321, 2147483646, 2147483647, -2147483647, -2147483647 - 1};
    const int32_t zero = 0;
    for (const int32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        UniSequence want(uni_seed_table(seed), uni_seed_modulus);
        ASSERT_TRUE(same_bits(uni_(&seed), want.next()));
        for (int k = 1; k < long_run; ++k) {
            const double u = uni_(&zero);
            ASSERT_TRUE(same_bits(u, want.next())) << "draw " << k + 1;
            ASSERT_TRUE(u >= 0.0 && u < 1.0);
        }
    }
}

TEST(Uni, SeedsThatGiveTheSameSequence)
{
    struct Pair {
        const char* name;
        int32_t a, b;
    };
    const Pair pairs[] = {
        {"an even seed becomes the odd one below", 1, 2},
        {"the sign is dropped", 7, -7},
        {"-2^31 is capped like 2^31 - 1", -2147483647 - 1, 2147483647},
        {"2^31 - 2 becomes 2^31 - 3", 2147483646, 2147483645},
    };
    const int32_t zero = 0;
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        std::vector<double> a, b;
        a.push_back(uni_(&p.a));
        for (int k = 1; k < 1000; ++k) a.push_back(uni_(&zero));
        b.push_back(uni_(&p.b));
        for (int k = 1; k < 1000; ++k) b.push_back(uni_(&zero));
        EXPECT_SAME_BITS(a, b);
    }
}

// Reseeding restarts the sequence whatever was drawn before.
TEST(Uni, ReseedingRestarts)
{
    const int32_t seed = 4711, zero = 0;
    const double first = uni_(&seed);
    const double second = uni_(&zero);
    for (int k = 0; k < 37; ++k) uni_(&zero);
    EXPECT_SAME_BITS(uni_(&seed), first);
    EXPECT_SAME_BITS(uni_(&zero), second);
}
} // namespace
