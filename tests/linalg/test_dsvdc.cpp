// dsvdc_: U·S·V' = A with orthonormal U and V on several shapes, matrices of
// known singular values, the job digits (which vectors, how many, and that
// nothing else is touched), small examples worked by hand, the empty shapes, and
// termination on non-finite input.

#include "matrices.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <string>

namespace {
using linalg_test::Matrix;

constexpr double sentinel = -77.5;

struct Svd {
    std::vector<double> sval, esup;
    Matrix u, v; // nrow x nrow and ncol x ncol, whatever the job asks
    int32_t info = -1;
    int nu = 0;
};

Svd decompose(Matrix a, int32_t job)
{
    const int nrow = a.rows, ncol = a.cols;
    const int mn = std::min(nrow + 1, ncol);
    const int du = job % 100 / 10;
    Svd s{std::vector<double>(std::size_t(std::max(mn, 1)), sentinel),
          std::vector<double>(std::size_t(std::max(ncol, 1)), sentinel),
          Matrix(nrow, nrow, sentinel), Matrix(ncol, ncol, sentinel)};
    s.nu = du == 0 ? 0 : du == 1 ? nrow : std::min(nrow, ncol);
    std::vector<double> work(std::size_t(std::max(nrow, 1)), sentinel);
    const int32_t lda = a.ld, m = nrow, n = ncol, ldu = s.u.ld, ldv = s.v.ld;
    dsvdc_(a.data(), &lda, &m, &n, s.sval.data(), s.esup.data(), s.u.data(), &ldu, s.v.data(), &ldv,
           work.data(), &job, &s.info);
    return s;
}

// U(:,1..p)·diag(sval(1..p))·V(:,1..p)', p = min(nrow, ncol).
Matrix reconstruct(const Svd& s, int nrow, int ncol)
{
    Matrix r(nrow, ncol);
    const int p = std::min(nrow, ncol);
    for (int j = 1; j <= ncol; ++j)
        for (int k = 1; k <= p; ++k)
            for (int i = 1; i <= nrow; ++i)
                r(i, j) += s.u(i, k) * s.sval[std::size_t(k - 1)] * s.v(j, k);
    return r;
}

void expect_sorted_and_clean(const Svd& s, int nrow, int ncol)
{
    const int p = std::min(nrow, ncol), mn = std::min(nrow + 1, ncol);
    for (int k = 1; k <= p; ++k) EXPECT_GE(s.sval[std::size_t(k - 1)], 0.0);
    for (int k = 1; k < p; ++k) EXPECT_GE(s.sval[std::size_t(k - 1)], s.sval[std::size_t(k)]);
    for (int k = p + 1; k <= mn; ++k) EXPECT_EQ(s.sval[std::size_t(k - 1)], 0.0);
    for (int j = 1; j <= ncol; ++j)
        EXPECT_EQ(s.esup[std::size_t(j - 1)], 0.0) << "esup(" << j << ")";
}

struct ShapeCase {
    const char* name;
    int rows, cols, rank, lead; // rank 0: full
    std::uint64_t seed;
};

TEST(Dsvdc, ReconstructsAWithOrthonormalVectors)
{
    const ShapeCase shapes[] = {
        {"tall", 9, 5, 0, 0, 401},           {"square", 6, 6, 0, 0, 402},
        {"wide", 4, 7, 0, 0, 403},           {"wide by one", 4, 5, 0, 0, 404},
        {"wide by two", 4, 6, 0, 0, 405},    {"rank deficient", 8, 6, 2, 0, 406},
        {"wide deficient", 5, 8, 2, 0, 407}, {"padded rows", 5, 3, 0, 9, 408},
        {"one row", 1, 5, 0, 0, 409},        {"one column", 5, 1, 0, 0, 410},
        {"two by two", 2, 2, 0, 0, 411},     {"larger", 30, 20, 0, 0, 412},
    };
    for (const auto& c : shapes) {
        for (int32_t job : {11, 21}) {
            SCOPED_TRACE(std::string(c.name) + " job " + std::to_string(job));
            const Matrix a = c.rank == 0
                                 ? linalg_test::random_matrix(c.rows, c.cols, c.seed, c.lead)
                                 : linalg_test::low_rank(c.rows, c.cols, c.rank, c.seed);
            const Svd s = decompose(a, job);
            EXPECT_EQ(s.info, 0);
            expect_sorted_and_clean(s, c.rows, c.cols);
            EXPECT_LE(linalg_test::orthonormality_defect(s.u, s.nu),
                      64 * c.rows * linalg_test::eps);
            EXPECT_LE(linalg_test::orthonormality_defect(s.v, c.cols),
                      64 * c.cols * linalg_test::eps);
            EXPECT_LE(linalg_test::max_diff(reconstruct(s, c.rows, c.cols), a),
                      linalg_test::identity_tol(a));
            if (c.rank > 0) {
                for (int k = c.rank + 1; k <= std::min(c.rows, c.cols); ++k)
                    EXPECT_LE(s.sval[std::size_t(k - 1)], 64 * linalg_test::eps * s.sval[0]);
            }
        }
    }
}

// An orthogonal matrix of order n from three random reflections.
Matrix random_orthogonal(int n, std::uint64_t seed)
{
    Matrix q = linalg_test::identity(n);
    for (int r = 0; r < 3; ++r) {
        const auto v = tarn_test::high_entropy(std::size_t(n), seed + std::uint64_t(r));
        double vv = 0.0;
        for (double x : v) vv += x * x;
        Matrix h = linalg_test::identity(n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                h(i, j) -= 2.0 * v[std::size_t(i - 1)] * v[std::size_t(j - 1)] / vv;
        q = linalg_test::product(h, q);
    }
    return q;
}

// A = Q1·diag(sigma)·Q2' has the singular values sigma; the decomposition
// returns them to a few eps of the largest, repeated and zero ones included.
TEST(Dsvdc, FindsKnownSingularValues)
{
    struct KnownCase {
        const char* name;
        int rows, cols;
        std::vector<double> sigma;
    };
    const KnownCase cases[] = {
        {"graded", 6, 5, {10, 5, 1, 1e-3, 1e-8}},
        {"repeated", 5, 5, {3, 3, 3, 1, 1}},
        {"with zeros", 4, 6, {2, 1, 0, 0}},
        {"clustered", 7, 4, {1, 1 + 1e-12, 1 - 1e-12, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix q1 = random_orthogonal(c.rows, 500);
        const Matrix q2 = random_orthogonal(c.cols, 510);
        Matrix d(c.rows, c.cols);
        for (std::size_t k = 0; k < c.sigma.size(); ++k) d(int(k) + 1, int(k) + 1) = c.sigma[k];
        const Matrix a =
            linalg_test::product(linalg_test::product(q1, d), linalg_test::transpose(q2));
        auto want = c.sigma;
        std::sort(want.rbegin(), want.rend());
        const Svd s = decompose(a, 0);
        EXPECT_EQ(s.info, 0);
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(s.sval[k], want[k], 64 * linalg_test::eps * want[0])
                << "sval(" << k + 1 << ")";
    }
}

// The singular values do not depend on which vectors are asked for; the left
// vectors do not depend on the right ones nor on how many are asked for
// (job 10 adds columns, it does not change the first ones); arrays and
// columns not asked for are not touched.
TEST(Dsvdc, JobDigitsShareTheirBits)
{
    for (const auto& shape : {std::pair<int, int>{6, 4}, {4, 6}, {5, 5}}) {
        const int nrow = shape.first, ncol = shape.second, p = std::min(nrow, ncol);
        SCOPED_TRACE(std::to_string(nrow) + " x " + std::to_string(ncol));
        const Matrix a = linalg_test::random_matrix(nrow, ncol, 600 + std::uint64_t(nrow));
        const Svd ref = decompose(a, 11);
        for (int32_t job : {0, 1, 10, 20, 21, 30, 35, 111}) {
            SCOPED_TRACE("job " + std::to_string(job));
            const Svd s = decompose(a, job);
            EXPECT_EQ(s.info, 0);
            EXPECT_SAME_BITS(s.sval, ref.sval);
            const int du = job % 100 / 10, dv = job % 10;
            const Matrix untouched_u(nrow, nrow, sentinel), untouched_v(ncol, ncol, sentinel);
            if (dv != 0) {
                EXPECT_SAME_BITS(s.v.v, ref.v.v);
            } else {
                EXPECT_SAME_BITS(s.v.v, untouched_v.v);
            }
            EXPECT_EQ(s.nu, du == 0 ? 0 : du == 1 ? nrow : p);
            for (int j = 1; j <= nrow; ++j)
                for (int i = 1; i <= nrow; ++i) {
                    EXPECT_SAME_BITS(s.u(i, j), j <= s.nu ? ref.u(i, j) : sentinel);
                }
            if (s.nu > 0) {
                EXPECT_LE(linalg_test::orthonormality_defect(s.u, s.nu),
                          64 * nrow * linalg_test::eps);
            }
        }
    }
}

TEST(Dsvdc, SmallExamplesByHand)
{
    // diag(3, -5, 1): the values come out sorted, the negative entry absorbed
    // by a sign in V, and U·S·V' gives A back exactly.
    Matrix d(3, 3);
    d(1, 1) = 3.0;
    d(2, 2) = -5.0;
    d(3, 3) = 1.0;
    const Svd s = decompose(d, 11);
    EXPECT_EQ(s.info, 0);
    EXPECT_SAME_BITS(s.sval, (std::vector<double>{5, 3, 1}));
    EXPECT_SAME_BITS(reconstruct(s, 3, 3).v, d.v);

    // A 1 x 1 matrix (-2): sval 2, U = (1), V = (-1).
    const Svd one = decompose(Matrix(1, 1, -2.0), 11);
    EXPECT_EQ(one.info, 0);
    EXPECT_SAME_BITS(one.sval[0], 2.0);
    EXPECT_SAME_BITS(one.u(1, 1), 1.0);
    EXPECT_SAME_BITS(one.v(1, 1), -1.0);

    // A zero matrix: values equal to 0 (their sign bit may be set) and
    // identity vectors, all nrow of them with job 11.
    const Svd zero = decompose(Matrix(4, 3), 11);
    EXPECT_EQ(zero.info, 0);
    for (double x : zero.sval) EXPECT_EQ(x, 0.0);
    EXPECT_SAME_BITS(zero.u.v, linalg_test::identity(4).v);
    EXPECT_SAME_BITS(zero.v.v, linalg_test::identity(3).v);

    // Wide: nrow + 1 values, the last one 0.
    const Svd wide = decompose(linalg_test::random_matrix(2, 4, 700), 0);
    EXPECT_EQ(wide.sval.size(), 3u);
    EXPECT_SAME_BITS(wide.sval[2], 0.0);
    EXPECT_GT(wide.sval[1], 0.0);
}

// No rows: one value 0 and V = I. No columns: nothing but U = I.
TEST(Dsvdc, EmptyShapes)
{
    const Svd norows = decompose(Matrix(0, 3), 11);
    EXPECT_EQ(norows.info, 0);
    EXPECT_SAME_BITS(norows.sval[0], 0.0);
    EXPECT_SAME_BITS(norows.esup, std::vector<double>(3, 0.0));
    EXPECT_SAME_BITS(norows.v.v, linalg_test::identity(3).v);

    const Svd nocols = decompose(Matrix(3, 0), 11);
    EXPECT_EQ(nocols.info, 0);
    EXPECT_SAME_BITS(nocols.sval[0], sentinel);
    EXPECT_SAME_BITS(nocols.esup[0], sentinel);
    EXPECT_SAME_BITS(nocols.u.v, linalg_test::identity(3).v);
}

// An upper bidiagonal A passes through the reduction unchanged up to signs.
// Its middle diagonal element 1e-20 is negligible against the sum of the two
// superdiagonal elements beside it (1 + 1e-10), though not against 1e-10
// alone: the block splits there, the element is set to exactly 0, and that
// value comes out as an exact zero (the true one is about 1e-20, within
// eps of the largest). The rotations of the split reach U: U·S·V' = A.
TEST(Dsvdc, NegligibleDiagonalElementSplitsTheBlock)
{
    Matrix a(3, 3);
    a(1, 1) = 1.0;
    a(1, 2) = 1.0;
    a(2, 2) = 1e-20;
    a(2, 3) = 1e-10;
    a(3, 3) = 1.0;
    for (int32_t job : {0, 11}) {
        SCOPED_TRACE("job " + std::to_string(job));
        const Svd s = decompose(a, job);
        EXPECT_EQ(s.info, 0);
        EXPECT_EQ(s.sval[2], 0.0);
        EXPECT_NEAR(s.sval[1], 1.0, 4 * linalg_test::eps);
        if (job == 11) {
            EXPECT_LE(linalg_test::max_diff(reconstruct(s, 3, 3), a), linalg_test::identity_tol(a));
        }
    }
}

// Entries below the normal range: the norms of the columns and rows being
// reduced are subnormal and their reciprocals overflow, so the reflections
// are formed from the scaled-up vectors. Every output is finite, and U and V
// are orthonormal to the precision that entries near 2^-1040 carry (about 34
// bits: the rotations of the QR steps are formed from them), here within
// 2^-24.
TEST(Dsvdc, SubnormalMatrixKeepsItsVectorsOrthonormal)
{
    const int n = 4;
    Matrix a = linalg_test::random_matrix(n, n, 47);
    for (double& x : a.v) x = std::ldexp(x, -1040);
    const Svd s = decompose(a, 11);
    for (double x : s.sval) EXPECT_TRUE(std::isfinite(x));
    for (double x : s.u.v) EXPECT_TRUE(std::isfinite(x));
    for (double x : s.v.v) EXPECT_TRUE(std::isfinite(x));
    EXPECT_LE(linalg_test::orthonormality_defect(s.u, n), 0x1p-24);
    EXPECT_LE(linalg_test::orthonormality_defect(s.v, n), 0x1p-24);
}

// Entries near the bottom of the normal range: the rotations round in the
// subnormal range, the superdiagonal stalls at a few units of the smallest
// subnormal without ever becoming negligible, and the budget of 90 QR steps
// is spent. info = 2 for this matrix: sval(3) has converged, and sval(1..2)
// with esup(1..2) are a bidiagonal block with the remaining singular values.
// Scaling by 2^600 is exact here and brings everything back to the normal
// range for the checks: U·B·V' = A with the remaining bidiagonal B, and the
// converged value and the singular values of B together are those of A.
TEST(Dsvdc, IterationLimitReportsTheUnconvergedPart)
{
    const int n = 3;
    Matrix a = linalg_test::random_matrix(n, n, 9);
    for (double& x : a.v) x = std::ldexp(x, -1020);
    const Svd s = decompose(a, 11);
    ASSERT_EQ(s.info, 2);
    const int m = s.info;
    for (int j = m; j <= n; ++j) EXPECT_SAME_BITS(s.esup[std::size_t(j - 1)], 0.0);
    for (double x : s.sval) EXPECT_TRUE(std::isfinite(x));

    auto up = [](double x) { return std::ldexp(x, 600); };
    Matrix big = a, b(n, n);
    for (double& x : big.v) x = up(x);
    for (int k = 1; k <= n; ++k) {
        b(k, k) = up(s.sval[std::size_t(k - 1)]);
        if (k < n) b(k, k + 1) = up(s.esup[std::size_t(k - 1)]);
    }
    const Matrix ubv =
        linalg_test::product(linalg_test::product(s.u, b), linalg_test::transpose(s.v));
    EXPECT_LE(linalg_test::max_diff(ubv, big), linalg_test::identity_tol(big));
    EXPECT_LE(linalg_test::orthonormality_defect(s.u, n), 64 * n * linalg_test::eps);
    EXPECT_LE(linalg_test::orthonormality_defect(s.v, n), 64 * n * linalg_test::eps);

    const Svd whole = decompose(big, 0);
    ASSERT_EQ(whole.info, 0);
    Matrix block(m, m);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= m; ++j) block(i, j) = b(i, j);
    const Svd rest = decompose(block, 0);
    ASSERT_EQ(rest.info, 0);
    std::vector<double> merged(rest.sval.begin(), rest.sval.begin() + m);
    for (int k = m + 1; k <= n; ++k) merged.push_back(up(s.sval[std::size_t(k - 1)]));
    std::sort(merged.rbegin(), merged.rend());
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(merged[std::size_t(k)], whole.sval[std::size_t(k)],
                    64 * linalg_test::eps * whole.sval[0]);
}

// Three more matrices near underflow, for the budget of 30 QR steps a
// value, 90 in all here, which the values share: the first needs 29 steps
// for one of its values and the second 30 (which stopped it while the limit
// applied to each value alone); both converge, to the singular values of the
// same matrix scaled up exactly by 2^600 into the normal range. The third
// stalls from its first value on and is reported with info = 3 once the 90
// steps are spent.
TEST(Dsvdc, QrStepBudgetIsShared)
{
    struct BudgetCase {
        const char* name;
        std::uint64_t seed;
        int exponent;
        int32_t info;
    };
    const BudgetCase cases[] = {
        {"29 steps", 57, -1020, 0},
        {"30 steps", 27, -1021, 0},
        {"stalls", 1, -1024, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix a = linalg_test::random_matrix(3, 3, c.seed);
        for (double& x : a.v) x = std::ldexp(x, c.exponent);
        const Svd s = decompose(a, 0);
        ASSERT_EQ(s.info, c.info);
        if (c.info != 0) continue;
        for (double& x : a.v) x = std::ldexp(x, 600);
        const Svd big = decompose(a, 0);
        ASSERT_EQ(big.info, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::ldexp(s.sval[std::size_t(k)], 600), big.sval[std::size_t(k)],
                        64 * linalg_test::eps * big.sval[0]);
    }
}

// NaN or infinite entries anywhere: the routine returns (the iteration limit
// and the bound on deflations in a row see to it), info stays in 0..mn, and
// with the sanitizers nothing outside the arrays is touched. A 1 x 2 matrix
// (NaN, 1) is the case that deflates forever without the bound.
TEST(Dsvdc, EndsOnNonFiniteInput)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct BadCase {
        const char* name;
        int rows, cols, i, j;
        double value;
    };
    const BadCase cases[] = {
        {"1x2 NaN first", 1, 2, 1, 1, nan},  {"1x2 NaN second", 1, 2, 1, 2, nan},
        {"1x3 NaN first", 1, 3, 1, 1, nan},  {"2x1 NaN", 2, 1, 2, 1, nan},
        {"3x3 NaN corner", 3, 3, 3, 3, nan}, {"3x3 NaN top", 3, 3, 1, 1, nan},
        {"4x6 NaN", 4, 6, 2, 5, nan},        {"6x4 NaN", 6, 4, 5, 2, nan},
        {"4x6 infinity", 4, 6, 1, 1, inf},   {"6x4 minus infinity", 6, 4, 6, 4, -inf},
        {"3x3 infinity", 3, 3, 2, 2, inf},   {"1x1 infinity", 1, 1, 1, 1, inf},
        {"2x3 NaN last", 2, 3, 2, 3, nan},
    };
    for (const auto& c : cases) {
        for (int32_t job : {0, 11, 21}) {
            SCOPED_TRACE(std::string(c.name) + " job " + std::to_string(job));
            Matrix a = linalg_test::random_matrix(c.rows, c.cols, 800);
            if (c.rows == 1 && c.cols == 2) a(1, 3 - c.j) = 1.0;
            a(c.i, c.j) = c.value;
            const Svd s = decompose(a, job);
            EXPECT_GE(s.info, 0);
            EXPECT_LE(s.info, std::min(c.rows + 1, c.cols));
        }
    }
    const Svd hang = [&] {
        Matrix a(1, 2);
        a(1, 1) = nan;
        a(1, 2) = 1.0;
        return decompose(a, 11);
    }();
    EXPECT_EQ(hang.info, 2);

    // A converged NaN counts as negative: it is negated with its vector.
    const Svd one = decompose(Matrix(1, 1, nan), 11);
    EXPECT_EQ(one.info, 0);
    EXPECT_SAME_BITS(one.v(1, 1), -1.0);
}
} // namespace
