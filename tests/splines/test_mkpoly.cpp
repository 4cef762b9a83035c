// mkpoly_: the stated counts, every small order and dimension against
// Pascal's triangle, and the saturation of counts past the 32-bit range.

#include "tarn.h"
#include "testing.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {
// Checks mkpoly_ in two ways through one by-value wrapper: a table of stated results reaching the
// int32_t extremes, and a sweep of small arguments against binomials built by 64-bit addition
// alone. Both expect C(m - 1 + dim, dim), 0 when m < 1 or dim < 0, and int_max when the count does
// not fit.
constexpr int32_t int_max = std::numeric_limits<int32_t>::max();
constexpr int32_t int_min = std::numeric_limits<int32_t>::min();

int32_t mkpoly(int32_t m, int32_t dim)
{
    return mkpoly_(&m, &dim);
}

struct PolyCase {
    const char *name;
    int32_t m, dim, want;
};

TEST(Mkpoly, StatedAndBoundaryCounts)
{
    // For m = 2 the count is dim + 1, so dim = int_max - 1 reaches int_max without clamping and
    // dim = int_max is the first to need it.
    const PolyCase cases[] = {
        {"linear in one variable", 2, 1, 2},
        {"linear in two", 2, 2, 3},
        {"quadratic in two", 3, 2, 6},
        {"linear in three", 2, 3, 4},
        {"order 1", 1, 5, 1},
        {"no variables", 4, 0, 1},
        {"order 0", 0, 2, 0},
        {"negative order", -4, 2, 0},
        {"negative dimension", 3, -1, 0},
        {"largest central count that fits", 18, 16, 1166803110}, // C(33, 16)
        {"first that does not fit", 18, 17, int_max},            // C(34, 17)
        {"exactly the largest integer", 2, int_max - 1, int_max},
        {"one past it", 2, int_max, int_max},
        {"huge order, order 1 count", 1, int_max, 1},
        {"huge order, no variables", int_max, 0, 1},
        {"huge order, two variables", int_max, 2, int_max},
        {"most negative order", int_min, 3, 0},
        {"most negative dimension", 3, int_min, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mkpoly(c.m, c.dim), c.want);
    }
}

TEST(Mkpoly, MatchesPascalsTriangle)
{
    // The sweep reads no row past 31 - 1 + 31 = 61.
    constexpr int top = 62; // C(62, 31) still fits 64 bits
    std::vector<std::vector<int64_t>> binom(top + 1);
    for (int t = 0; t <= top; ++t) {
        // The ones are the row's two edges; the inner loop fills only what lies between, so k - 1
        // and k both exist in row t - 1.
        binom[std::size_t(t)].assign(std::size_t(t) + 1, 1);
        for (int k = 1; k < t; ++k) {
            binom[std::size_t(t)][std::size_t(k)] = binom[std::size_t(t - 1)][std::size_t(k - 1)] +
                                                    binom[std::size_t(t - 1)][std::size_t(k)];
        }
    }
    for (int32_t m = -1; m <= 31; ++m) {
        for (int32_t dim = -2; dim <= 31; ++dim) {
            SCOPED_TRACE("m " + std::to_string(m) + ", dim " + std::to_string(dim));
            int64_t want = 0;
            // m = 3, dim = 2 reads row 4, entry 2, which is 6. The guard also keeps negative
            // indices out of the size_t casts.
            if (m >= 1 && dim >= 0) want = binom[std::size_t(m - 1 + dim)][std::size_t(dim)];
            // The clamp comes before the narrowing: C(34, 17) = 2333606220 would not survive the
            // cast to int32_t.
            EXPECT_EQ(mkpoly(m, dim), int32_t(std::min<int64_t>(want, int_max)));
        }
    }
}
} // namespace
