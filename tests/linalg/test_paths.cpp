// The blocked orders of dsvdc (the two-pass reduction, the vectors formed
// recursively with the columns side by side, the rotations recorded and
// applied a row block at a time) against the plain order (four passes a
// step, one reflection at a time, every rotation at once to whole columns),
// bit for bit, on shapes around the widths of the blocked forms: 16 columns
// a panel and 16 reflections a leaf, 256 reflections a batch, a record of
// 14336 rotations that fills several times, tall, square and wide
// matrices, every job, vectors written over A, and columns a power of two
// apart. The orders are internal, so this executable compiles the
// sources it needs instead of loading libtarn.

#include "linalg/linalg.hpp"
#include "matrices.hpp"
#include "testing.hpp"

#include <string>

namespace {
using linalg_test::Matrix;

struct Case {
    const char* name;
    int rows, cols;
    int32_t job;
    int over; // 0: separate vectors, 1: U over A, 2: V over A
    int lead; // leading dimension of every matrix (0: its rows)
};

const Case cases[] = {
    {"square, both sets of vectors", 37, 37, 21, 0, 0},
    {"tall, all left vectors", 53, 35, 11, 0, 0},
    {"wide, right vectors", 30, 47, 1, 0, 0},
    {"square, U over A", 48, 48, 20, 1, 0},
    {"tall, V over A", 40, 33, 1, 2, 0},
    {"a batch and a record that fills", 270, 262, 21, 0, 0},
    {"wide by one", 64, 65, 21, 0, 0},
    {"values only", 90, 81, 0, 0, 0},
    // Columns a power of two apart, which the reduction takes eight at a
    // time and the rotations through a window or with a narrow front.
    {"a record that fills, columns 512 apart", 270, 262, 21, 0, 512},
    {"U over A, columns 512 apart", 200, 150, 20, 1, 512},
};

struct Result {
    Matrix a, u, v;
    std::vector<double> s, e;
    int32_t info = -1;
};

Result run(const Case& c, bool blocked)
{
    Result r{linalg_test::random_matrix(c.rows, c.cols, 700 + std::uint64_t(c.rows), c.lead),
             Matrix(c.rows, c.rows, -3.0, c.lead), Matrix(c.cols, c.cols, -3.0, c.lead),
             std::vector<double>(std::size_t(c.cols) + 1, -3.0),
             std::vector<double>(std::size_t(c.cols), -3.0)};
    std::vector<double> work(std::size_t(c.rows), -3.0);
    tarn::Mat<double> a(r.a.data(), r.a.ld);
    tarn::Mat<double> u = c.over == 1 ? a : tarn::Mat<double>(r.u.data(), r.u.ld);
    tarn::Mat<double> v = c.over == 2 ? a : tarn::Mat<double>(r.v.data(), r.v.ld);
    tarn::dsvdc(a, c.rows, c.cols, r.s.data(), r.e.data(), u, v, work.data(), c.job, r.info,
                blocked);
    return r;
}

TEST(DsvdcOrders, BlockedMatchesPlain)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result fast = run(c, true), plain = run(c, false);
        EXPECT_EQ(fast.info, 0);
        EXPECT_EQ(fast.info, plain.info);
        EXPECT_SAME_BITS(fast.s, plain.s);
        EXPECT_SAME_BITS(fast.e, plain.e);
        EXPECT_SAME_BITS(fast.a.v, plain.a.v);
        EXPECT_SAME_BITS(fast.u.v, plain.u.v);
        EXPECT_SAME_BITS(fast.v.v, plain.v.v);
    }
}
} // namespace
