// The strided kernels against a plain transcription of their definition, for
// every increment pattern and for lengths around each unrolling width. The
// unit-stride paths of the library are separate loops; here they must give
// the same bits as the general rule "x(k) at 1 + (k-1)*inc, or at
// 1 + (n-k)*|inc| for a negative increment".

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstdlib>

namespace {
using tarn_test::high_entropy;

// 0-based storage position of element k (1-based) of a strided vector.
std::size_t pos(int k, int n, int inc)
{
    // A zero increment lands here and gives position 0 for every k.
    if (inc >= 0) return std::size_t((k - 1) * inc);
    // For n = 3 and inc = -2, k = 1, 2, 3 map to 4, 2, 0: the walk starts at the far end and
    // finishes at the array's first element.
    return std::size_t((n - k) * -inc);
}

// Counts the gaps between elements too: n = 3 with inc = -2 needs 5 slots. An empty vector still
// gets one slot, so its data pointer refers to a real element that must stay unchanged.
std::size_t extent(int n, int inc) { return n <= 0 ? 1 : std::size_t(1 + (n - 1) * std::abs(inc)); }

struct Incs {
    int incx, incy;
};
// Covers unit strides, equal and unequal wider strides, and reversal of x alone, y alone and both.
const Incs increment_table[] = {{1, 1}, {2, 2}, {3, 1}, {1, 4}, {-1, 1}, {1, -1}, {-2, -3}, {-1, -1}};

class StridedKernels : public ::testing::TestWithParam<Incs> {};

TEST_P(StridedKernels, MatchDefinitionBitForBit)
{
    const auto [incx, incy] = GetParam();
    for (int n = 0; n <= 23; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        // x0 and y0 stay constant; each kernel works on fresh copies, so an error in one cannot
        // carry over into the next comparison.
        const auto x0 = high_entropy(extent(n, incx), 11 + n);
        const auto y0 = high_entropy(extent(n, incy), 97 + n, 7.125);
        const double alpha = -1.3759, c = 0.6180339887, s = -0.7861513777;

        // dot product and absolute sum: one accumulator, k = 1..n
        double dot = 0.0, asum = 0.0;
        // The terms must be added in order of k into a single sum, since regrouping them would
        // round differently and break the bitwise match.
        for (int k = 1; k <= n; ++k) dot += x0[pos(k, n, incx)] * y0[pos(k, n, incy)];
        for (int k = 1; k <= n; ++k) asum += std::fabs(x0[pos(k, n, incx)]);
        EXPECT_SAME_BITS(ddot_(&n, x0.data(), &incx, y0.data(), &incy), dot);
        // The single-increment kernels do nothing for increments below 1, so there is no strided
        // definition to compare with here; a later test covers that case.
        if (incx >= 1) {
            EXPECT_SAME_BITS(dasum_(&n, x0.data(), &incx), asum);
        }

        auto y = y0, want = y0;
        daxpy_(&n, &alpha, x0.data(), &incx, y.data(), &incy);
        for (int k = 1; k <= n; ++k)
            want[pos(k, n, incy)] = alpha * x0[pos(k, n, incx)] + want[pos(k, n, incy)];
        // The whole arrays are compared, so a write into the gaps between strided elements fails
        // as well as a wrong result.
        EXPECT_SAME_BITS(y, want);

        y = y0, want = y0;
        dcopy_(&n, x0.data(), &incx, y.data(), &incy);
        for (int k = 1; k <= n; ++k) want[pos(k, n, incy)] = x0[pos(k, n, incx)];
        EXPECT_SAME_BITS(y, want);

        auto x = x0, xw = x0;
        y = y0, want = y0;
        dswap_(&n, x.data(), &incx, y.data(), &incy);
        // Both arrays are checked afterwards, since a swap that updated only one side would pass a
        // check of the other.
        for (int k = 1; k <= n; ++k) std::swap(xw[pos(k, n, incx)], want[pos(k, n, incy)]);
        EXPECT_SAME_BITS(x, xw);
        EXPECT_SAME_BITS(y, want);

        x = x0, xw = x0, y = y0, want = y0;
        drot_(&n, x.data(), &incx, y.data(), &incy, &c, &s);
        for (int k = 1; k <= n; ++k) {
            // Both old values are read before either write, because the new y needs the old x as
            // well.
            const double xk = xw[pos(k, n, incx)], yk = want[pos(k, n, incy)];
            xw[pos(k, n, incx)] = c * xk + s * yk;
            want[pos(k, n, incy)] = c * yk - s * xk;
        }
        EXPECT_SAME_BITS(x, xw);
        EXPECT_SAME_BITS(y, want);

        if (incx >= 1) {
            x = x0, xw = x0;
            dscal_(&n, &alpha, x.data(), &incx);
            for (int k = 1; k <= n; ++k) xw[pos(k, n, incx)] = alpha * xw[pos(k, n, incx)];
            EXPECT_SAME_BITS(x, xw);

            x = x0, xw = x0;
            dset_(&n, &alpha, x.data(), &incx);
            for (int k = 1; k <= n; ++k) xw[pos(k, n, incx)] = alpha;
            EXPECT_SAME_BITS(x, xw);

            // The filler -5 differs from v, so the comparison shows both elements left unset and
            // gaps overwritten.
            std::vector<int32_t> ix(extent(n, incx), -5), iw = ix;
            const int32_t v = 271828;
            iset_(&n, &v, ix.data(), &incx);
            for (int k = 1; k <= n; ++k) iw[pos(k, n, incx)] = v;
            EXPECT_EQ(ix, iw);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Increments, StridedKernels, ::testing::ValuesIn(increment_table),
                         [](const ::testing::TestParamInfo<Incs>& p) {
                             // Test names may hold only letters, digits and underscores, so a
                             // minus sign becomes m: the pair (-2, -3) is named xm2_ym3.
                             auto name = [](int v) {
                                 return v < 0 ? "m" + std::to_string(-v) : std::to_string(v);
                             };
                             return "x" + name(p.param.incx) + "_y" + name(p.param.incy);
                         });

// n <= 0 (and the single-increment kernels with an increment below 1) touch
// nothing and return 0.
TEST(StridedKernels, EmptyLengthsAndBadIncrementsTouchNothing)
{
    const double nan = std::nan("");
    for (int n : {0, -3}) {
        SCOPED_TRACE(n);
        double x[3] = {1.5, nan, -2.25}, y[3] = {nan, 4.5, 0.125};
        // The arrays contain NaNs, which would fail an ordinary equality check even when
        // untouched, so their images are saved for comparison.
        const auto xi = tarn_test::image(x, 3), yi = tarn_test::image(y, 3);
        const int32_t one = 1, mone = -1;
        const double alpha = 3.0, c = 0.6, s = 0.8;
        EXPECT_EQ(ddot_(&n, x, &one, y, &one), 0.0);
        EXPECT_EQ(dasum_(&n, x, &one), 0.0);
        EXPECT_EQ(dnrm2_(&n, x, &one), 0.0);
        EXPECT_EQ(idamin_(&n, x, &one), 0);
        // The negative increments here check that a length of -3 is rejected before it is used to
        // compute a starting position at the far end.
        daxpy_(&n, &alpha, x, &one, y, &mone);
        dcopy_(&n, x, &mone, y, &one);
        dswap_(&n, x, &one, y, &one);
        drot_(&n, x, &one, y, &one, &c, &s);
        dscal_(&n, &alpha, x, &one);
        dset_(&n, &alpha, x, &one);
        EXPECT_EQ(tarn_test::image(x, 3), xi);
        EXPECT_EQ(tarn_test::image(y, 3), yi);
    }
    const int32_t n = 3;
    double x[3] = {1.5, -7.0, -2.25};
    const auto xi = tarn_test::image(x, 3);
    const double alpha = 3.0;
    // n is valid in this loop, so the increment alone must cause the early return.
    for (int32_t inc : {0, -1}) {
        SCOPED_TRACE(inc);
        EXPECT_EQ(dasum_(&n, x, &inc), 0.0);
        EXPECT_EQ(dnrm2_(&n, x, &inc), 0.0);
        EXPECT_EQ(idamin_(&n, x, &inc), 0);
        dscal_(&n, &alpha, x, &inc);
        dset_(&n, &alpha, x, &inc);
        // Fresh values on each pass keep a write made under one increment from affecting the check
        // under the other.
        int32_t ix[3] = {4, 5, 6};
        const int32_t v = 9;
        iset_(&n, &v, ix, &inc);
        EXPECT_EQ(ix[0], 4);
        EXPECT_EQ(tarn_test::image(x, 3), xi);
    }
}

// A zero increment makes every element the array's first one.
TEST(StridedKernels, ZeroIncrementRepeatsTheFirstElement)
{
    const int32_t n = 4, zero = 0, one = 1;
    const double x[1] = {1.75};
    const double y[4] = {0.5, -1.0, 2.0, 3.25};
    // Each term is 1.75 times an element of y: 0.875, -1.75, 3.5 and 5.6875, summing to 8.3125.
    // These values are exact in binary, so the bitwise check involves no rounding.
    EXPECT_SAME_BITS(ddot_(&n, x, &zero, y, &one), ((0.875 + -1.75) + 3.5) + 5.6875);
    double z[4] = {};
    // The source has just one element, so any step past x[0] would read outside the array.
    dcopy_(&n, x, &zero, z, &one);
    for (double v : z) EXPECT_EQ(v, 1.75);
}
} // namespace
