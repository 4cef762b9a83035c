// dnrm2_: the stated values, no overflow or underflow at the ends of the
// range, and agreement with a long-double norm across magnitudes.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <vector>

namespace {
struct NormCase {
    const char* name;
    std::vector<double> x;
    double want;
};

TEST(Dnrm2, StatedValues)
{
    const NormCase cases[] = {
        // The one-pass scaled sum lands one unit below 5e200: the algorithm
        // fixes the bits, not the decimal.
        {"huge pair", {3e200, 4e200}, std::nextafter(5e200, 0.0)},
        {"tiny pair", {3e-200, 4e-200}, 5e-200},
        {"leading zeros skipped", {0.0, 0.0, 3.0, 4.0}, 5.0},
        {"all zeros", {0.0, 0.0, 0.0}, 0.0},
        {"single negative", {-2.385}, 2.385},
        {"single tiny", {-1e-300}, 1e-300},
        {"single huge", {-1e300}, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = int32_t(c.x.size()), one = 1;
        EXPECT_SAME_BITS(dnrm2_(&n, c.x.data(), &one), c.want);
    }
}

// Vectors mixing tiny, mid-range and huge elements in every order pass through
// all four phases; the result is within a few units of the exact norm.
TEST(Dnrm2, CloseToTheExactNormAcrossPhases)
{
    const double scales[] = {1e-300, 1e-160, 1e-12, 1.0, 1e10, 1e18, 1e150, 1e300};
    for (double s1 : scales) {
        for (double s2 : scales) {
            auto x = tarn_test::high_entropy(17, 5, s1);
            const auto b = tarn_test::high_entropy(9, 6, s2);
            x.insert(x.begin() + 4, b.begin(), b.end());
            long double big = 0.0L;
            for (double v : x) big = std::fmax(big, std::fabs((long double)v));
            long double sum = 0.0L;
            for (double v : x) sum += ((long double)v / big) * ((long double)v / big);
            const double want = double(big * std::sqrt(sum));
            const int32_t n = int32_t(x.size()), one = 1;
            const double got = dnrm2_(&n, x.data(), &one);
            EXPECT_NEAR(got, want, 8.0 * std::numeric_limits<double>::epsilon() * want)
                << "scales " << s1 << " " << s2;
            // A stride of 3 over the same elements gives the same bits.
            std::vector<double> wide(3 * x.size(), -77.0);
            for (std::size_t k = 0; k < x.size(); ++k) wide[3 * k] = x[k];
            const int32_t three = 3;
            EXPECT_SAME_BITS(dnrm2_(&n, wide.data(), &three), got);
        }
    }
}
} // namespace
