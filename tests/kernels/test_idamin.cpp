// idamin_: signed comparison, earliest position on ties, NaN handling.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <vector>

namespace {
struct MinCase {
    const char* name;
    std::vector<double> x;
    int32_t inc;
    // The position is 1-based and counts strided elements, not array slots: in the stride-two case
    // 3 means x[4].
    int32_t want;
};

TEST(Idamin, PositionOfTheSmallest)
{
    const double nan = std::nan("");
    // The NaN cases fit a scan that keeps its minimum only while minimum <= element holds: in {1,
    // nan, 5, 7} the NaN displaces 1, then 5 displaces the NaN and stays.
    const MinCase cases[] = {
        {"ties keep the earliest", {3, 1, 1, 2}, 1, 2},
        {"signed, not absolute", {-5, 2}, 1, 1},
        {"negative wins", {2, -7, 7, -6.5}, 1, 2},
        {"NaN becomes the minimum", {1, nan, 5, 7}, 1, 3},
        {"NaN last", {1, 0.5, nan}, 1, 3},
        {"NaN first is replaced", {nan, 9, 8}, 1, 3},
        {"stride two skips", {5, -100, 4, -100, 3}, 2, 3},
        {"single element", {nan}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rounds up size / inc: five stored values at stride 2 give n = 3.
        const int32_t n = int32_t((c.x.size() + std::size_t(c.inc) - 1) / std::size_t(c.inc));
        EXPECT_EQ(idamin_(&n, c.x.data(), &c.inc), c.want);
    }
    const int32_t n1 = 1, n0 = 0, one = 1;
    EXPECT_EQ(idamin_(&n1, nullptr, &one), 1); // n = 1 does not read x
    EXPECT_EQ(idamin_(&n0, nullptr, &one), 0);
}
} // namespace
