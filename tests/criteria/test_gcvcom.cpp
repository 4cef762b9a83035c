// gcvcom_: the layout of the exported block, zero at load, and one block
// shared by the host and the library.

#include "tarn.h"
#include "testing.hpp"

#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {
// Taken during static initialisation, after the library is loaded and before
// any test has called a routine.
const std::vector<unsigned char> at_load = tarn_test::image(&gcvcom_, 1);

TEST(Gcvcom, LayoutIsThreeDoublesThenTwoIntegers)
{
    EXPECT_EQ(sizeof(tarn_gcvcom), 32u);
    EXPECT_EQ(offsetof(tarn_gcvcom, rssfix), 0u);
    EXPECT_EQ(offsetof(tarn_gcvcom, rsscur), 8u);
    EXPECT_EQ(offsetof(tarn_gcvcom, trcur), 16u);
    EXPECT_EQ(offsetof(tarn_gcvcom, nobs), 24u);
    EXPECT_EQ(offsetof(tarn_gcvcom, nnull), 28u);
}

TEST(Gcvcom, ZeroWhenLoaded)
{
    ASSERT_EQ(at_load.size(), 32u);
    for (unsigned char b : at_load) EXPECT_EQ(b, 0u);
}

// The library finds the block by its exported name: the address the dynamic
// linker resolves is the one this program uses, and what the program writes
// is what the criterion functions read.
TEST(Gcvcom, HostAndLibraryShareOneBlock)
{
    void* sym = dlsym(RTLD_DEFAULT, "gcvcom_");
    EXPECT_EQ(sym, static_cast<void*>(&gcvcom_));

    const double sv = 2.0, zr = 1.0, t = 0.0;
    const int32_t one = 1;
    gcvcom_.nobs = 4;
    gcvcom_.nnull = 1;
    gcvcom_.rssfix = 0.5;
    // w = 1/(4/1 + 1) = 0.2: RSS = 0.5 + 0.04, T = 2 + 0.2.
    const double v = dvl_(&t, &sv, &zr, &one);
    const double rss = 0.5 + 0.2 * 0.2, tr = 2.0 + 0.2;
    EXPECT_SAME_BITS(gcvcom_.rsscur, rss);
    EXPECT_SAME_BITS(gcvcom_.trcur, tr);
    EXPECT_SAME_BITS(v, 4.0 * rss / (tr * tr));
}
} // namespace
