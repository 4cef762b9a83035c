// dqrdc_: A·P = Q·R with Q rebuilt from the compact form on several shapes,
// the pivot choice and its tie rule, initial and final columns, the norm
// downdate against its recomputation, and the degenerate sizes.

#include "matrices.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <limits>
#include <numeric>
#include <string>

namespace {
using linalg_test::Matrix;

struct Factored {
    Matrix qr;
    std::vector<double> aux;
    std::vector<int32_t> piv;
    std::vector<double> work;
};

Factored factor(const Matrix& a, int32_t job, std::vector<int32_t> piv = {})
{
    Factored f{a, std::vector<double>(std::size_t(std::max(a.cols, 1)), -7.0),
               piv.empty() ? std::vector<int32_t>(std::size_t(std::max(a.cols, 1)), 0) : piv,
               std::vector<double>(std::size_t(std::max(a.cols, 1)), -7.0)};
    const int32_t lda = a.ld, nrow = a.rows, ncol = a.cols;
    dqrdc_(f.qr.data(), &lda, &nrow, &ncol, f.aux.data(), f.piv.data(), f.work.data(), &job);
    return f;
}

double column_norm(const Matrix& a, int j)
{
    const int32_t n = a.rows, one = 1;
    return dnrm2_(&n, &a.v[std::size_t(j - 1) * a.ld], &one);
}

struct ShapeCase {
    const char* name;
    int rows, cols, rank, lead; // rank 0: full
    std::uint64_t seed;
};

const ShapeCase shapes[] = {
    {"tall", 9, 5, 0, 0, 11},           {"square", 6, 6, 0, 0, 12},
    {"wide", 4, 7, 0, 0, 13},           {"rank deficient", 8, 6, 3, 0, 14},
    {"wide deficient", 5, 8, 2, 0, 15}, {"padded rows", 5, 4, 0, 8, 16},
    {"one row", 1, 4, 0, 0, 17},        {"one column", 6, 1, 0, 0, 18},
    {"one by one", 1, 1, 0, 0, 19},
};

Matrix shape_matrix(const ShapeCase& c)
{
    Matrix a = c.rank == 0 ? linalg_test::random_matrix(c.rows, c.cols, c.seed, c.lead)
                           : linalg_test::low_rank(c.rows, c.cols, c.rank, c.seed);
    if (c.lead > c.rows) {
        // Rows beyond nrow carry NaN: they must be neither read nor written.
        for (int j = 1; j <= a.cols; ++j)
            for (int i = a.rows + 1; i <= a.ld; ++i) a(i, j) = std::nan("");
    }
    return a;
}

TEST(Dqrdc, FactorsReproduceAPermuted)
{
    for (const auto& c : shapes) {
        for (int32_t job : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (job ? " pivoting" : " no pivoting"));
            const Matrix a = shape_matrix(c);
            const Factored f = factor(a, job);
            const int k = std::min(a.rows, a.cols);

            std::vector<int32_t> perm(std::size_t(a.cols));
            std::iota(perm.begin(), perm.end(), 1);
            if (job != 0) {
                auto sorted = f.piv;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(sorted, perm) << "piv is a permutation";
                perm = f.piv;
            } else {
                EXPECT_EQ(f.piv, std::vector<int32_t>(std::size_t(a.cols), 0)) << "piv untouched";
            }
            for (int l = 1; l <= k; ++l) {
                const double u = f.aux[std::size_t(l - 1)];
                EXPECT_TRUE(u == 0.0 || (u >= 1.0 && u <= 2.0)) << "aux(" << l << ") = " << u;
            }
            const Matrix q = linalg_test::compact_q(f.qr, f.aux.data(), k);
            EXPECT_LE(linalg_test::orthonormality_defect(q, a.rows),
                      32 * a.rows * linalg_test::eps);
            const Matrix qr = linalg_test::product(q, linalg_test::upper_part(f.qr));
            const Matrix ap = linalg_test::permute_columns(a, perm);
            EXPECT_LE(linalg_test::max_diff(qr, ap), linalg_test::identity_tol(a));
            for (int j = 1; j <= a.cols; ++j)
                for (int i = a.rows + 1; i <= a.ld; ++i) EXPECT_TRUE(std::isnan(f.qr(i, j)));
            if (job != 0 && a.rows > 1) {
                // The first pivot is the first column of largest norm, and
                // R(1,1) is minus that norm with the sign of the leading entry.
                double best = -1.0;
                int jbest = 0;
                for (int j = 1; j <= a.cols; ++j) {
                    if (column_norm(a, j) > best) {
                        best = column_norm(a, j);
                        jbest = j;
                    }
                }
                EXPECT_EQ(f.piv[0], jbest);
                EXPECT_SAME_BITS(std::fabs(f.qr(1, 1)), best);
            }
        }
    }
}

// A 2 x 4 example worked by hand. Columns (1,1), (0,2), (2,0), (0,1): (0,2)
// and (2,0) tie at the largest norm 2 and the first of them, column 2, leads.
// Its reflection u = (1,1) maps (x,y) to (-y,-x). Column 4 then has lost its
// whole norm: the downdate factor is exactly 0, the accuracy test fails and
// its norm is recomputed, which rewrites work(4) to 0. The last step l = nrow
// forms no reflection but still pivots: column 3 (norm 2) passes column 1.
TEST(Dqrdc, WorkedWideExample)
{
    Matrix a(2, 4);
    const double cols[4][2] = {{1, 1}, {0, 2}, {2, 0}, {0, 1}};
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 2; ++i) a(i, j) = cols[j - 1][i - 1];
    const Factored f = factor(a, 1);
    const std::vector<int32_t> piv = {2, 3, 1, 4};
    EXPECT_EQ(f.piv, piv);
    const std::vector<double> r = {-2, 1, 0, -2, -1, -1, -1, 0}; // u(2) = 1 below R(1,1)
    EXPECT_SAME_BITS(f.qr.v, r);
    EXPECT_SAME_BITS(f.aux[0], 1.0);
    EXPECT_SAME_BITS(f.aux[1], 0.0);                  // l = nrow: no reflection
    EXPECT_NEAR(f.aux[2], 1.0, 4 * linalg_test::eps); // downdated norm of (1,1) less its first part
    EXPECT_SAME_BITS(f.aux[3], 0.0);
    EXPECT_SAME_BITS(f.work[3], 0.0); // recomputed, not downdated from 1
}

// A single row is R as it stands; with pivoting the largest entry leads.
TEST(Dqrdc, OneRowPivotsWithoutReflecting)
{
    Matrix a(1, 3);
    a(1, 1) = 1.0;
    a(1, 2) = -3.0;
    a(1, 3) = 2.0;
    const Factored f = factor(a, 1);
    EXPECT_EQ(f.piv, (std::vector<int32_t>{2, 1, 3}));
    EXPECT_SAME_BITS(f.qr.v, (std::vector<double>{-3, 1, 2}));
    EXPECT_SAME_BITS(f.aux[0], 0.0);
}

// Column 2 = (column 1)/4 plus a little in its last entry, column 1 =
// (2, 4, 6, 8) the first pivot. After the first step the downdate factor is
// q = 1 - (|a(1,2)|/aux(2))^2, about the square of the relative size of the
// perturbation, and the norm is recomputed exactly when 1 + 0.05·q rounds
// to 1, i.e. q <= 2^-53/0.05 (about 2.2e-15). A recomputed norm is the one
// the next step forms for its reflection, so work(2) = |R(2,2)| to the bit;
// a downdated one leaves work(2) at the original norm of the column. The two
// middle rows bracket the constant 0.05 from both sides.
TEST(Dqrdc, DowndateIsRecomputedWhenItLosesAccuracy)
{
    struct DowndateCase {
        const char* name;
        double last; // entry (4,2); 2 makes column 2 parallel to column 1
        bool recomputed;
    };
    const DowndateCase cases[] = {
        {"nearly parallel", 2.0 + 1e-9, true},
        {"q about 1.5e-15", 2.0 + 1.5e-7, true}, // 0.05·q below half an ulp of 1
        {"q about 5.5e-15", 2.0 + 3e-7, false},  // 0.05·q above it
        {"oblique", -6.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix a(4, 2);
        for (int i = 1; i <= 4; ++i) {
            a(i, 1) = 2.0 * i;
            a(i, 2) = 0.5 * i;
        }
        a(4, 2) = c.last;
        const Factored f = factor(a, 1);
        EXPECT_EQ(f.piv, (std::vector<int32_t>{1, 2}));
        if (c.recomputed) {
            EXPECT_SAME_BITS(f.work[1], std::fabs(f.qr(2, 2)));
        } else {
            EXPECT_SAME_BITS(f.work[1], column_norm(a, 2));
        }
    }
}

struct ClassCase {
    const char* name;
    std::vector<int32_t> classes; // piv on entry
    std::vector<double> scales;   // column scales, to fix the order of the free columns
    std::vector<int32_t> want;    // piv on return
};

// Initial columns go to the front in their order on entry and final ones to
// the back, whatever their norms; the free ones in between follow their
// norms, here spread far apart.
TEST(Dqrdc, InitialAndFinalColumnsKeepTheirPlaces)
{
    const ClassCase cases[] = {
        {"initial, final and free",
         {0, 1, -1, 0, 1, 0},
         {1, 1e-3, 1e3, 100, 1e-3, 10},
         {2, 5, 4, 6, 1, 3}},
        {"two finals keep their order", {-1, 0, -1, 0, 0}, {1e3, 1, 1e4, 10, 100}, {5, 4, 2, 1, 3}},
        {"all initial", {3, 1, 2, 9}, {1, 10, 100, 1000}, {1, 2, 3, 4}},
        {"all final", {-1, -1, -1}, {1, 10, 100}, {1, 2, 3}},
        {"one free between", {1, 0, -1}, {1e-2, 1, 1e2}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.classes.size());
        const Matrix a = linalg_test::scale_columns(linalg_test::random_matrix(7, n, 21), c.scales);
        const Factored f = factor(a, 1, c.classes);
        EXPECT_EQ(f.piv, c.want);
        const Matrix q = linalg_test::compact_q(f.qr, f.aux.data(), n);
        const Matrix qr = linalg_test::product(q, linalg_test::upper_part(f.qr));
        EXPECT_LE(linalg_test::max_diff(qr, linalg_test::permute_columns(a, f.piv)),
                  linalg_test::identity_tol(a));
    }
}

// Pivoting with every column initial moves nothing: it runs the steps one
// reflection at a time across all later columns, as they read, and job 0
// (which takes them recursively, many at a time) must give its factors to
// the bit; job 0 reads and writes neither piv nor work. The shapes lie around the
// widths of the recursive form (ranges halved down to 16 columns, 16 columns
// a panel, 4 rows a tile, 256 reflections a batch), with a column that gives
// an identity reflection, wide matrices whose steps stop at the last row,
// and rows beyond nrow that must stay untouched.
TEST(Dqrdc, NoPivotingMatchesAllInitialColumns)
{
    struct Shape {
        const char* name;
        int rows, cols, lead, zero_col;
    };
    const Shape cases[] = {
        {"small", 6, 4, 0, 0},
        {"tall, a block and a column", 70, 33, 0, 0},
        {"square, two blocks", 64, 64, 0, 0},
        {"wide, the steps stop at the last row", 50, 81, 0, 0},
        {"an identity reflection inside a block", 45, 40, 0, 7},
        {"rows beyond nrow, rows not whole tiles", 37, 53, 40, 0},
        {"wide, the last columns take the reflections in batches", 260, 300, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix a = linalg_test::random_matrix(c.rows, c.cols, 31 + std::uint64_t(c.cols), c.lead);
        if (c.zero_col > 0) {
            for (int i = 1; i <= c.rows; ++i) a(i, c.zero_col) = 0.0;
        }
        for (int j = 1; j <= a.cols; ++j)
            for (int i = a.rows + 1; i <= a.ld; ++i) a(i, j) = std::nan("");
        const std::size_t n = std::size_t(c.cols);
        std::vector<int32_t> marks(n);
        for (std::size_t j = 0; j < n; ++j) marks[j] = int32_t(j) + 5;
        const Factored plain = factor(a, 0, marks);
        EXPECT_EQ(plain.piv, marks);
        EXPECT_EQ(tarn_test::image(plain.work.data(), n),
                  tarn_test::image(std::vector<double>(n, -7.0).data(), n));
        const Factored initial = factor(a, 1, std::vector<int32_t>(n, 1));
        std::vector<int32_t> order(n);
        std::iota(order.begin(), order.end(), 1);
        EXPECT_EQ(initial.piv, order);
        EXPECT_SAME_BITS(initial.qr.v, plain.qr.v);
        EXPECT_SAME_BITS(initial.aux, plain.aux);
        if (c.zero_col > 0) {
            EXPECT_EQ(plain.aux[std::size_t(c.zero_col - 1)], 0.0);
        }
    }
}

// A column that is zero below the diagonal when its turn comes gives the
// identity reflection (aux = 0) and stays as it is.
TEST(Dqrdc, ZeroColumnGivesIdentityReflection)
{
    Matrix a = linalg_test::random_matrix(4, 3, 41);
    for (int i = 1; i <= 4; ++i) {
        a(i, 1) = i == 1 ? 2.0 : 0.0;
        a(i, 2) = i == 1 ? 5.0 : 0.0; // becomes (-5, 0, 0, 0)
    }
    const Factored f = factor(a, 0);
    EXPECT_SAME_BITS(f.aux[0], 2.0);
    EXPECT_SAME_BITS(f.qr(1, 1), -2.0);
    EXPECT_SAME_BITS(f.aux[1], 0.0);
    EXPECT_SAME_BITS(f.qr(1, 2), -5.0);
    for (int i = 2; i <= 4; ++i) EXPECT_SAME_BITS(f.qr(i, 2), 0.0);
}

// Columns whose norms lie below the normal range: the reciprocal of such a
// norm overflows, so the reflection is formed from the column scaled up
// exactly. A 2 x 1 column (3, 4) units of the smallest subnormal has the exact
// norm 5 units and the reflection of (0.6, 0.8); a random matrix of entries
// near 2^-1040 gives finite reflections, an orthonormal Q and Q·R = A·P to
// the rounding of its subnormal entries.
TEST(Dqrdc, SubnormalColumnsGiveAccurateReflections)
{
    const double unit = std::numeric_limits<double>::denorm_min();
    Matrix col(2, 1);
    col(1, 1) = 3 * unit;
    col(2, 1) = 4 * unit;
    const Factored c = factor(col, 1);
    EXPECT_SAME_BITS(c.qr(1, 1), -5 * unit);
    EXPECT_NEAR(c.aux[0], 1.6, 4 * linalg_test::eps);
    EXPECT_NEAR(c.qr(2, 1), 0.8, 4 * linalg_test::eps);

    Matrix a = linalg_test::random_matrix(6, 4, 43);
    for (double& x : a.v) x = std::ldexp(x, -1040);
    for (int32_t job : {0, 1}) {
        SCOPED_TRACE(job ? "pivoting" : "no pivoting");
        const Factored f = factor(a, job);
        for (int l = 1; l <= 4; ++l) {
            const double u = f.aux[std::size_t(l - 1)];
            EXPECT_TRUE(u >= 1.0 && u <= 2.0) << "aux(" << l << ") = " << u;
        }
        const Matrix q = linalg_test::compact_q(f.qr, f.aux.data(), 4);
        EXPECT_LE(linalg_test::orthonormality_defect(q, 6), 32 * 6 * linalg_test::eps);
        std::vector<int32_t> perm = f.piv;
        if (job == 0) perm = {1, 2, 3, 4};
        const Matrix qr = linalg_test::product(q, linalg_test::upper_part(f.qr));
        EXPECT_LE(linalg_test::max_diff(qr, linalg_test::permute_columns(a, perm)),
                  linalg_test::identity_tol(a) + 64 * 6 * unit);
    }
}

// No rows or no columns: with pivoting only the classes are arranged and the
// free norms are 0; nothing else is touched.
TEST(Dqrdc, EmptyDimensions)
{
    Matrix none(0, 3);
    const Factored f = factor(none, 1, {0, 2, -1});
    EXPECT_EQ(f.piv, (std::vector<int32_t>{2, 1, 3}));
    EXPECT_SAME_BITS(f.aux[1], 0.0);
    EXPECT_SAME_BITS(f.work[1], 0.0);
    EXPECT_SAME_BITS(f.aux[0], -7.0); // the initial column gets no norm
    EXPECT_SAME_BITS(f.aux[2], -7.0); // nor does the final one

    Matrix empty(4, 0, 3.5);
    const Factored g = factor(empty, 1);
    EXPECT_SAME_BITS(g.qr.v, empty.v);
    EXPECT_SAME_BITS(g.aux[0], -7.0);
    EXPECT_EQ(g.piv[0], 0);
}
} // namespace
