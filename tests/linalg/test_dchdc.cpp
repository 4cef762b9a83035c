// dchdc_: P'AP = R'R (plus the trailing block when it stops early) on
// definite and semidefinite matrices, the pivot rule checked against the
// reduced diagonal, initial and final positions, the stop at the first pivot
// that is not positive (NaN included), and small examples worked by hand.

#include "matrices.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <string>

namespace {
using linalg_test::Matrix;

struct Cholesky {
    Matrix a; // R and the trailing block in the upper triangle
    std::vector<int32_t> piv;
    int32_t info = -1;
};

// Factors the upper triangle of a; the strictly lower triangle is set to NaN
// first and must come back untouched.
Cholesky factor(Matrix a, int32_t job, std::vector<int32_t> piv = {})
{
    const int n = a.rows;
    for (int j = 1; j <= n; ++j)
        for (int i = j + 1; i <= n; ++i) a(i, j) = std::nan("");
    Cholesky c{a, piv.empty() ? std::vector<int32_t>(std::size_t(std::max(n, 1)), 0) : piv};
    std::vector<double> work(std::size_t(std::max(n, 1)));
    const int32_t lda = a.ld, order = n;
    dchdc_(c.a.data(), &lda, &order, work.data(), c.piv.data(), &job, &c.info);
    for (int j = 1; j <= n; ++j)
        for (int i = j + 1; i <= n; ++i) EXPECT_TRUE(std::isnan(c.a(i, j)));
    return c;
}

Matrix gram(int n, int rank, std::uint64_t seed)
{
    const Matrix b = linalg_test::random_matrix(n, rank, seed);
    return linalg_test::product(b, linalg_test::transpose(b));
}

// P'AP - (R1'R1 + [0 0; 0 S]) with R1 the first info rows of R and S the
// trailing block (symmetric, from its upper triangle): zero to rounding.
double identity_defect(const Matrix& a, const Cholesky& c, bool pivoted)
{
    const int n = a.rows, r = c.info;
    auto p = [&](int i) { return pivoted ? c.piv[std::size_t(i - 1)] : i; };
    double worst = 0.0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= j; ++i) {
            double s = 0.0;
            for (int k = 1; k <= std::min(i, r); ++k) s += c.a(k, i) * c.a(k, j);
            if (i > r) s += c.a(i, j);
            worst = std::max(worst, std::fabs(a(p(i), p(j)) - s));
        }
    return worst;
}

TEST(Dchdc, FactorsPositiveDefiniteMatrices)
{
    for (int n : {1, 4, 7}) {
        for (int32_t job : {0, 1}) {
            SCOPED_TRACE("n = " + std::to_string(n) + (job ? " pivoting" : " plain"));
            Matrix a = gram(n, n + 2, 200 + std::uint64_t(n));
            const Cholesky c = factor(a, job);
            EXPECT_EQ(c.info, n);
            EXPECT_LE(identity_defect(a, c, job != 0), linalg_test::identity_tol(a));
            for (int k = 1; k <= n; ++k) EXPECT_GT(c.a(k, k), 0.0);
            if (job == 0) {
                EXPECT_EQ(c.piv, std::vector<int32_t>(std::size_t(n), 0)) << "piv untouched";
            }
        }
    }
}

// Each pivot is the largest diagonal element of the reduced matrix among the
// free positions still to come (the first of equal ones), and R(k,k)^2 is it.
void expect_pivot_rule(const Matrix& a, const Cholesky& c, int jlo, int jhi)
{
    auto p = [&](int i) { return c.piv[std::size_t(i - 1)]; };
    for (int k = jlo; k < std::min(jhi, c.info + 1); ++k) {
        for (int l = k + 1; l <= jhi; ++l) {
            double reduced = a(p(l), p(l));
            for (int i = 1; i < k; ++i) reduced -= c.a(i, l) * c.a(i, l);
            EXPECT_GE(c.a(k, k) * c.a(k, k), reduced - linalg_test::identity_tol(a))
                << "step " << k << " passed over position " << l;
        }
    }
}

TEST(Dchdc, PivotsOnTheReducedDiagonal)
{
    struct ClassCase {
        const char* name;
        int n, rank;
        std::vector<int32_t> classes;
        std::vector<int32_t> front, back; // expected piv at the ends
    };
    const ClassCase cases[] = {
        {"all free", 7, 9, {0, 0, 0, 0, 0, 0, 0}, {}, {}},
        {"initial and final", 6, 8, {0, 0, 1, -1, 0, 0}, {3}, {4}},
        // The initial exchanges move final position 1 to 6 first, so it ends
        // last: the finals keep the order in which the arrangement meets them.
        {"two of each", 7, 9, {-1, 1, 0, -1, 0, 1, 0}, {2, 6}, {4, 1}},
        {"semidefinite", 8, 3, {0, 0, 0, 0, 0, 0, 0, 0}, {}, {}},
        {"semidefinite with classes", 7, 3, {0, -1, 0, 1, 0, 0, 0}, {4}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix a = gram(c.n, c.rank, 300 + std::uint64_t(c.n));
        const Cholesky f = factor(a, 1, c.classes);
        auto sorted = f.piv;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 1; i <= c.n; ++i) EXPECT_EQ(sorted[std::size_t(i - 1)], i);
        for (std::size_t i = 0; i < c.front.size(); ++i) EXPECT_EQ(f.piv[i], c.front[i]);
        for (std::size_t i = 0; i < c.back.size(); ++i)
            EXPECT_EQ(f.piv[std::size_t(c.n) - c.back.size() + i], c.back[i]);
        if (c.rank >= c.n) {
            EXPECT_EQ(f.info, c.n);
        } else {
            // Rounding leaves tiny positive pivots past the rank, which are taken.
            EXPECT_GE(f.info, c.rank);
        }
        EXPECT_LE(identity_defect(a, f, true), linalg_test::identity_tol(a));
        expect_pivot_rule(a, f, int(c.front.size()) + 1, c.n - int(c.back.size()));
    }
}

TEST(Dchdc, DiagonalExampleByHand)
{
    Matrix a(3, 3);
    a(1, 1) = 1.0;
    a(2, 2) = 4.0;
    a(3, 3) = 2.0;
    const Cholesky c = factor(a, 1);
    EXPECT_EQ(c.info, 3);
    EXPECT_EQ(c.piv, (std::vector<int32_t>{2, 3, 1}));
    EXPECT_SAME_BITS(c.a(1, 1), 2.0);
    EXPECT_SAME_BITS(c.a(2, 2), std::sqrt(2.0));
    EXPECT_SAME_BITS(c.a(3, 3), 1.0);
    EXPECT_SAME_BITS(c.a(1, 2), 0.0);
    EXPECT_SAME_BITS(c.a(1, 3), 0.0);
    EXPECT_SAME_BITS(c.a(2, 3), 0.0);

    // Equal pivots: the earlier position is taken first.
    Matrix tie(4, 4);
    tie(1, 1) = 2.0;
    tie(2, 2) = 4.0;
    tie(3, 3) = 4.0;
    tie(4, 4) = 1.0;
    EXPECT_EQ(factor(tie, 1).piv, (std::vector<int32_t>{2, 3, 1, 4}));
}

// A = [4 2 1; 2 1 0; 1 0 3]. Without pivoting, row 1 of R is (2, 1, 0.5) and
// the reduced diagonal element at position 2 is 1 - 1 = 0: the factorisation
// stops with info = 1 and the trailing block [0 -0.5; . 2.75]. With pivoting
// 2.75 is taken second and the last pivot, 0 - 0.25/2.75, is negative.
TEST(Dchdc, StopsAtTheFirstPivotThatIsNotPositive)
{
    Matrix a(3, 3);
    const double upper[3][3] = {{4, 2, 1}, {0, 1, 0}, {0, 0, 3}};
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= j; ++i) a(i, j) = upper[i - 1][j - 1];
    const Cholesky plain = factor(a, 0);
    EXPECT_EQ(plain.info, 1);
    const double want[] = {2, 1, 0.5, 0, -0.5, 2.75};
    const double got[] = {plain.a(1, 1), plain.a(1, 2), plain.a(1, 3),
                          plain.a(2, 2), plain.a(2, 3), plain.a(3, 3)};
    EXPECT_SAME_BITS_N(got, want, 6);

    const Cholesky pivoted = factor(a, 1);
    EXPECT_EQ(pivoted.info, 2);
    EXPECT_EQ(pivoted.piv, (std::vector<int32_t>{1, 3, 2}));
    EXPECT_LT(pivoted.a(3, 3), 0.0);
    Matrix sym = a;
    for (int j = 1; j <= 3; ++j)
        for (int i = j + 1; i <= 3; ++i) sym(i, j) = sym(j, i);
    EXPECT_LE(identity_defect(sym, plain, false), 0.0);
    EXPECT_LE(identity_defect(sym, pivoted, true), linalg_test::identity_tol(sym));
}

// NaN is never a pivot: it stops the factorisation where it is met, and a
// pivot search does not pick it over a number.
TEST(Dchdc, NaNPivotStops)
{
    struct NaNCase {
        const char* name;
        double d1, d2, d3;
        int32_t job, info;
    };
    const double nan = std::nan("");
    const NaNCase cases[] = {
        {"first, plain", nan, 1, 1, 0, 0},
        {"second, plain", 4, nan, 1, 0, 1},
        {"second, pivoting", 4, nan, 1, 1, 1},
        {"first, pivoting", nan, 9, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix a(3, 3);
        a(1, 1) = c.d1;
        a(2, 2) = c.d2;
        a(3, 3) = c.d3;
        EXPECT_EQ(factor(a, c.job).info, c.info);
    }
}

TEST(Dchdc, ZeroAndEmptyMatrices)
{
    for (int32_t job : {0, 1}) {
        const Matrix zero(4, 4);
        const Cholesky c = factor(zero, job);
        EXPECT_EQ(c.info, 0);
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= j; ++i) EXPECT_SAME_BITS(c.a(i, j), 0.0);
    }
    const Cholesky e = factor(Matrix(0, 0), 1);
    EXPECT_EQ(e.info, 0);
}
} // namespace
