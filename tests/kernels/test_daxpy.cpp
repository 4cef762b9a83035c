// daxpy_ with alpha = 0, and the reversing negative increments of the copy kernels.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <limits>

namespace {
TEST(Daxpy, ZeroAlphaLeavesYAloneWhateverXHolds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double x[3] = {inf, std::nan(""), -inf};
    double y[3] = {1.25, -2.5, 3.75};
    const int32_t n = 3, one = 1;
    const double zero = 0.0;
    daxpy_(&n, &zero, x, &one, y, &one);
    EXPECT_EQ(y[0], 1.25);
    EXPECT_EQ(y[1], -2.5);
    EXPECT_EQ(y[2], 3.75);
}

// incx = -1, incy = 1: y(1) pairs with the last stored element of x.
TEST(Daxpy, NegativeIncrementReversesTheOrder)
{
    const int32_t n = 3, mone = -1, one = 1;
    const double x[3] = {1.0, 2.0, 3.0};
    const double alpha = 2.0;
    double y[3] = {10.0, 20.0, 30.0};
    daxpy_(&n, &alpha, x, &mone, y, &one);
    EXPECT_EQ(y[0], 16.0);
    EXPECT_EQ(y[1], 24.0);
    EXPECT_EQ(y[2], 32.0);

    double z[3] = {};
    dcopy_(&n, x, &mone, z, &one);
    EXPECT_EQ(z[0], 3.0);
    EXPECT_EQ(z[2], 1.0);

    double a[3] = {1.0, 2.0, 3.0}, b[3] = {4.0, 5.0, 6.0};
    dswap_(&n, a, &mone, b, &one);
    EXPECT_EQ(b[0], 3.0);
    EXPECT_EQ(b[2], 1.0);
    EXPECT_EQ(a[2], 4.0);
    EXPECT_EQ(a[0], 6.0);
}
} // namespace
