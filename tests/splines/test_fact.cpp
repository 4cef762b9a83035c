// fact_: the stated values and the 32-bit product for every n up to past
// the point where it becomes 0, against a brute force in 64 bits reduced
// modulo 2^32.

#include "tarn.h"
#include "testing.hpp"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {
int32_t fact(int32_t n)
{
    return fact_(&n);
}

int32_t two_complement(uint32_t u)
{
    int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

struct FactCase {
    const char *name;
    int32_t n, want;
};

TEST(Fact, StatedValues)
{
    const FactCase cases[] = {
        {"zero", 0, 1},
        {"one", 1, 1},
        {"five", 5, 120},
        {"largest exact", 12, 479001600},
        {"first wrapped", 13, 1932053504},
        {"wrapped negative", 17, -288522240},
        {"minus one", -1, 0},
        {"most negative", std::numeric_limits<int32_t>::min(), 0},
        {"2^32 divides 34!", 34, 0},
        {"largest argument", std::numeric_limits<int32_t>::max(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fact(c.n), c.want);
    }
}

TEST(Fact, IsTheProductModuloTwoToThe32)
{
    uint64_t p = 1;
    for (int32_t n = 0; n <= 60; ++n) {
        SCOPED_TRACE("n " + std::to_string(n));
        if (n >= 2) p = (p * uint64_t(n)) % (uint64_t(1) << 32);
        EXPECT_EQ(fact(n), two_complement(uint32_t(p)));
    }
}
} // namespace
