// dgemv_: both products against a brute-force sum, the transposition byte,
// the clearing beta = 0, and the quick returns.

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace {
using tarn_test::high_entropy;

// y := alpha*op(A)*x + beta*y by the definition, in the library's order.
std::vector<double> reference(bool trans, int m, int n, double alpha, const std::vector<double>& a,
                              int lda, const std::vector<double>& x, double beta,
                              std::vector<double> y)
{
    // op(A)*x has n elements when A is transposed and m otherwise, so y is scaled over that length
    // and not over the number of rows.
    const int leny = trans ? n : m;
    if (beta != 1.0) {
        // beta = 0 assigns zero instead of multiplying, because 0 times a NaN or an infinity in
        // the old y would give NaN.
        for (int i = 0; i < leny; ++i) y[i] = beta == 0.0 ? 0.0 : beta * y[i];
    }
    if (alpha == 0.0) return y;
    if (!trans) {
        for (int j = 0; j < n; ++j) {
            // Skipping the column is part of the definition: adding 0 * a would turn an infinity
            // or NaN in a into a NaN in y.
            if (x[j] == 0.0) continue;
            // alpha * x[j] is rounded once, before the column loop. Grouping it as alpha * (x[j] *
            // a) could change the last bit, and the results are compared bit for bit.
            const double t = alpha * x[j];
            for (int i = 0; i < m; ++i) y[i] = y[i] + t * a[i + j * lda];
        }
    } else {
        for (int j = 0; j < n; ++j) {
            double t = 0.0;
            // Here the column sum is built without alpha, which multiplies the finished sum once,
            // unlike in the plain product.
            for (int i = 0; i < m; ++i) t += a[i + j * lda] * x[i];
            y[j] = alpha * t + y[j];
        }
    }
    return y;
}

TEST(Dgemv, BothProductsMatchTheDefinition)
{
    const int32_t m = 7, n = 5, lda = 9, one = 1;
    // lda = 9 with m = 7 leaves two unused rows below each column, so stepping by m instead of lda
    // would pick wrong elements.
    const auto a = high_entropy(std::size_t(lda) * n, 3);
    // Only N and n select the plain product; C and even x must act as T does.
    for (char t : {'N', 'n', 'T', 't', 'C', 'x'}) {
        for (double beta : {0.0, 1.0, -0.75}) {
            SCOPED_TRACE(std::string("trans ") + t + " beta " + std::to_string(beta));
            const bool trans = !(t == 'N' || t == 'n');
            auto x = high_entropy(trans ? m : n, 4);
            x[1] = 0.0; // a skipped column in the plain product
            auto y = high_entropy(trans ? n : m, 5);
            const double alpha = 1.6180339887;
            const auto want = reference(trans, m, n, alpha, a, lda, x, beta, y);
            // The trailing argument varies while t stays one character, and the result must not
            // depend on it.
            for (int32_t hidden : {0, 1, 77}) {
                auto got = y;
                dgemv_(&t, &m, &n, &alpha, a.data(), &lda, x.data(), &one, &beta, got.data(),
                       &one, hidden);
                EXPECT_SAME_BITS(got, want);
            }
        }
    }
}

TEST(Dgemv, NegativeIncrementsWalkBackwards)
{
    const int32_t m = 4, n = 3, lda = 4, mone = -1, two = 2, one = 1;
    const auto a = high_entropy(12, 8);
    const auto x = high_entropy(3, 9);
    // With incx = -1 the first logical element is the last stored one, so the reversed copy stands
    // for x itself and the reference can use x with unit stride.
    const std::vector<double> xr = {x[2], x[1], x[0]};
    const double alpha = -0.5, beta = 0.25;
    std::vector<double> y = high_entropy(4, 10), yw(8, 99.0);
    // y goes to positions 0, 2, 4 and 6; the slots between keep 99.0 to show a stray write.
    for (int i = 0; i < 4; ++i) yw[std::size_t(2 * i)] = y[std::size_t(i)];
    const auto want = reference(false, m, n, alpha, a, lda, x, beta, y);
    dgemv_("N", &m, &n, &alpha, a.data(), &lda, xr.data(), &mone, &beta, yw.data(), &two, 1);
    for (int i = 0; i < 4; ++i) EXPECT_SAME_BITS(yw[std::size_t(2 * i)], want[std::size_t(i)]);
    EXPECT_EQ(yw[1], 99.0);
    (void)one;
}

TEST(Dgemv, BetaZeroClearsNaNsAndZeroColumnsAreNotRead)
{
    const int32_t m = 2, n = 2, lda = 2, one = 1;
    const double nan = std::nan("");
    const double a[4] = {1.0, 2.0, nan, nan}; // column 2 is never read: x(2) = 0
    const double x[2] = {3.0, 0.0};
    const double alpha = 1.0, beta = 0.0;
    double y[2] = {nan, std::numeric_limits<double>::infinity()};
    dgemv_("N", &m, &n, &alpha, a, &lda, x, &one, &beta, y, &one, 1);
    // Only column 1 contributes: 3 * 1 = 3 and 3 * 2 = 6, with nothing left of the NaN and
    // infinity in y.
    EXPECT_EQ(y[0], 3.0);
    EXPECT_EQ(y[1], 6.0);
}

TEST(Dgemv, QuickReturnsLeaveYUntouched)
{
    const int32_t lda = 1, one = 1, zero = 0, two = 2;
    const double nan = std::nan("");
    const double a[2] = {1.0, 1.0}, x[2] = {1.0, 1.0};
    const double alpha1 = 1.0, beta0 = 0.0, alpha0 = 0.0, beta1 = 1.0;
    double y[2] = {nan, 5.0};
    // y[0] is NaN, which is unequal even to itself, so the images are compared instead of the
    // doubles.
    const auto before = tarn_test::image(y, 2);
    dgemv_("N", &zero, &two, &alpha1, a, &lda, x, &one, &beta0, y, &one, 1); // m = 0
    dgemv_("T", &one, &zero, &alpha1, a, &lda, x, &one, &beta0, y, &one, 1); // n = 0
    dgemv_("N", &one, &two, &alpha0, a, &lda, x, &one, &beta1, y, &one, 1);  // nothing to do
    EXPECT_EQ(tarn_test::image(y, 2), before);
    // alpha = 0 with beta != 1 only scales y.
    const double half = 0.5;
    double z[1] = {3.0};
    // beta * y = 0.5 * 3.0 = 1.5, with no contribution from a or x.
    dgemv_("N", &one, &two, &alpha0, a, &lda, x, &one, &half, z, &one, 1);
    EXPECT_EQ(z[0], 1.5);
}
} // namespace
