// dtrsl_ and dtrco_: the four triangular systems against their residuals,
// the untouched right-hand side on a zero diagonal element, the order of two
// solves for the normal equations, and the condition estimate against the
// true reciprocal condition number from an explicit inverse.

#include "matrices.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <string>

namespace {
using linalg_test::Matrix;

// A triangle of order n with the other triangle NaN (never to be read); the
// diagonal is pushed away from zero by `boost`.
Matrix triangle(int n, bool upper, std::uint64_t seed, double boost)
{
    Matrix t = linalg_test::random_matrix(n, n, seed);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            if (i == j) t(i, j) += t(i, j) < 0.0 ? -boost : boost;
            if (upper ? i > j : i < j) t(i, j) = std::nan("");
        }
    return t;
}

// T, or T', as an explicit matrix with zeros off the triangle.
Matrix explicit_op(const Matrix& t, bool upper, bool transposed)
{
    Matrix m(t.rows, t.cols);
    for (int j = 1; j <= t.cols; ++j)
        for (int i = 1; i <= t.rows; ++i)
            if (upper ? i <= j : i >= j) m(i, j) = t(i, j);
    return transposed ? linalg_test::transpose(m) : m;
}

std::vector<double> times(const Matrix& m, const std::vector<double>& x)
{
    std::vector<double> y(std::size_t(m.rows), 0.0);
    for (int j = 1; j <= m.cols; ++j)
        for (int i = 1; i <= m.rows; ++i) y[std::size_t(i - 1)] += m(i, j) * x[std::size_t(j - 1)];
    return y;
}

double max_diff(const std::vector<double>& a, const std::vector<double>& b)
{
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

int32_t solve(const Matrix& t, std::vector<double>& rhs, int32_t job)
{
    const int32_t ld = t.ld, n = t.rows;
    int32_t info = -1;
    dtrsl_(t.data(), &ld, &n, rhs.data(), &job, &info);
    return info;
}

// Residual tolerance of a substitution with a diagonally dominant triangle
// whose entries are below 2.385 + 4 in size: a few eps per term.
constexpr double solve_tol = 8 * 7.0 * 8 * linalg_test::eps;

TEST(Dtrsl, FourJobsSolveTheirSystems)
{
    struct JobCase {
        const char* name;
        int32_t job;
        bool upper, transposed;
    };
    const JobCase jobs[] = {
        {"lower", 0, false, false},
        {"upper", 1, true, false},
        {"lower transposed", 10, false, true},
        {"upper transposed", 11, true, true},
        {"hundreds ignored", 101, true, false},
        {"any upper digit", 7, true, false},
    };
    for (int n : {1, 2, 7}) {
        for (const auto& j : jobs) {
            SCOPED_TRACE(std::string(j.name) + ", n = " + std::to_string(n));
            const Matrix t = triangle(n, j.upper, 80 + std::uint64_t(n), 4.0);
            const auto b = tarn_test::high_entropy(std::size_t(n), 90);
            auto x = b;
            EXPECT_EQ(solve(t, x, j.job), 0);
            EXPECT_LE(max_diff(times(explicit_op(t, j.upper, j.transposed), x), b), solve_tol);
            if (n == 1) {
                EXPECT_SAME_BITS(x[0], b[0] / t(1, 1));
            }
        }
    }
}

TEST(Dtrsl, ZeroDiagonalLeavesTheRightHandSideAlone)
{
    for (int32_t job : {0, 1, 10, 11}) {
        SCOPED_TRACE("job " + std::to_string(job));
        Matrix t = triangle(6, job % 10 != 0, 95, 1.0);
        t(3, 3) = 0.0;
        t(5, 5) = 0.0;
        const auto b = tarn_test::high_entropy(6, 96);
        auto x = b;
        EXPECT_EQ(solve(t, x, job), 3);
        EXPECT_EQ(tarn_test::image(x.data(), 6), tarn_test::image(b.data(), 6));
    }
    Matrix none(0, 0);
    std::vector<double> x(1, 5.0);
    EXPECT_EQ(solve(none, x, 1), 0);
    EXPECT_EQ(x[0], 5.0);
}

// For an upper T, job 11 then job 01 solves T'T x = b (T' first, then T);
// the other order solves T T' x = b. The two products differ, so each order
// fits only its own system.
TEST(Dtrsl, TwoSolvesForTheNormalEquations)
{
    const Matrix t = triangle(5, true, 97, 2.0);
    const Matrix tt = explicit_op(t, true, false);
    const Matrix tt_t = linalg_test::product(linalg_test::transpose(tt), tt); // T'T
    const Matrix t_tt = linalg_test::product(tt, linalg_test::transpose(tt)); // T T'
    const auto b = tarn_test::high_entropy(5, 98);
    constexpr double normal_tol = 64 * 5 * 5 * linalg_test::eps * 16;

    auto x = b;
    EXPECT_EQ(solve(t, x, 11), 0);
    EXPECT_EQ(solve(t, x, 1), 0);
    EXPECT_LE(max_diff(times(tt_t, x), b), normal_tol);
    EXPECT_GT(max_diff(times(t_tt, x), b), 1e-3);

    auto z = b;
    EXPECT_EQ(solve(t, z, 1), 0);
    EXPECT_EQ(solve(t, z, 11), 0);
    EXPECT_LE(max_diff(times(t_tt, z), b), normal_tol);
    EXPECT_GT(max_diff(times(tt_t, z), b), 1e-3);
}

struct Estimate {
    double rcest;
    std::vector<double> zvec;
};

Estimate estimate(const Matrix& t, int32_t job)
{
    const int32_t ld = t.ld, n = t.rows;
    Estimate e{-1.0, std::vector<double>(std::size_t(std::max(n, 1)), -9.0)};
    dtrco_(t.data(), &ld, &n, &e.rcest, e.zvec.data(), &job);
    return e;
}

double one_norm(const Matrix& m)
{
    double best = 0.0;
    for (int j = 1; j <= m.cols; ++j) {
        double s = 0.0;
        for (int i = 1; i <= m.rows; ++i) s += std::fabs(m(i, j));
        best = std::max(best, s);
    }
    return best;
}

// 1/(norm1(T)·norm1(T^-1)) with T^-1 formed column by column by substitution.
double true_rcond(const Matrix& t, bool upper)
{
    const int n = t.rows;
    const Matrix m = explicit_op(t, upper, false);
    Matrix inv(n, n);
    for (int c = 1; c <= n; ++c) {
        for (int step = 1; step <= n; ++step) {
            const int i = upper ? n + 1 - step : step;
            double s = i == c ? 1.0 : 0.0;
            for (int k = 1; k <= n; ++k)
                if (k != i) s -= m(i, k) * inv(k, c);
            inv(i, c) = s / m(i, i);
        }
    }
    return 1.0 / (one_norm(m) * one_norm(inv));
}

TEST(Dtrco, ValuesWorkedByHand)
{
    for (int n : {1, 3, 4}) {
        SCOPED_TRACE("identity of order " + std::to_string(n));
        const Matrix id = linalg_test::identity(n);
        EXPECT_SAME_BITS(estimate(id, 1).rcest, 1.0);
        EXPECT_SAME_BITS(estimate(id, 0).rcest, 1.0);
    }
    Matrix d = linalg_test::identity(2);
    d(2, 2) = 1e-10;
    for (int32_t job : {0, 1}) {
        // The first solve yields y = (1e-10, 1)/(1 + 1e-10): the estimate is
        // 1e-10·(1 + 1e-10), just above the true 1e-10.
        const Estimate e = estimate(d, job);
        EXPECT_GE(e.rcest, 1e-10);
        EXPECT_NEAR(e.rcest, 1e-10 * (1 + 1e-10), 1e-10 * 4 * linalg_test::eps);
        EXPECT_NEAR(std::fabs(e.zvec[0]) + std::fabs(e.zvec[1]), 1.0, 4 * linalg_test::eps);
    }
    // Worked by hand for T = [1 2; 0 1] and its lower mirror: the first solve
    // picks e = (1, -1) after rescaling by 1/3, giving y = (1/4, -3/4); the
    // second gives norm1(z)/norm1(y) = 2.5 against the true norm1(T^-1) = 3,
    // so rcest = 1/(3·2.5) = 2/15 against the true 1/9.
    Matrix up(2, 2), lo(2, 2);
    up(1, 1) = up(2, 2) = lo(1, 1) = lo(2, 2) = 1.0;
    up(1, 2) = lo(2, 1) = 2.0;
    lo(1, 2) = up(2, 1) = std::nan("");
    EXPECT_NEAR(estimate(up, 1).rcest, 2.0 / 15.0, 4 * linalg_test::eps);
    EXPECT_NEAR(estimate(lo, 0).rcest, 2.0 / 15.0, 4 * linalg_test::eps);

    // The triangle of ones of order 3, where the look-ahead decides: at k = 2
    // e(2) = -1/2 after rescaling by 1/2 gives the sums 1.5 against 0.5 and is
    // kept, y = (0.5, -1, 1)/2.5; then z = (0.6, -0.8, 0.4)/1.8 and
    // rcest = (1/1.8)/3 = 1/5.4, against the true 1/6.
    Matrix ones_up(3, 3, std::nan("")), ones_lo(3, 3, std::nan(""));
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) (i <= j ? ones_up : ones_lo)(i, j) = 1.0;
    for (int i = 1; i <= 3; ++i) ones_lo(i, i) = 1.0;
    EXPECT_NEAR(estimate(ones_up, 1).rcest, 1.0 / 5.4, 4 * linalg_test::eps);
    EXPECT_NEAR(estimate(ones_lo, 0).rcest, 1.0 / 5.4, 4 * linalg_test::eps);

    // A zero diagonal element rescales the whole solution by 0.
    Matrix z = triangle(4, true, 99, 1.0);
    z(2, 2) = 0.0;
    const Estimate ez = estimate(z, 1);
    EXPECT_GE(ez.rcest, 0.0);
    EXPECT_LE(ez.rcest, 1e-300);

    const Matrix zero(3, 3);
    EXPECT_SAME_BITS(estimate(zero, 1).rcest, 0.0);

    const Matrix none(0, 0);
    const Estimate e0 = estimate(none, 1);
    EXPECT_SAME_BITS(e0.rcest, 0.0);
    EXPECT_SAME_BITS(e0.zvec[0], -9.0);
}

// The estimate of norm1(T^-1) is a lower bound, so rcest bounds the true value
// from above (up to rounding); on well-conditioned triangles it is within a
// factor 10. zvec always comes back with unit 1-norm.
TEST(Dtrco, BoundsTheTrueReciprocalCondition)
{
    constexpr double rounding = 1e-12; // both sides are formed with rounding
    for (bool upper : {true, false}) {
        for (int n = 1; n <= 9; ++n) {
            for (double boost : {4.0, 0.0}) {
                const std::uint64_t seed = 100 + std::uint64_t(n) + (upper ? 50 : 0);
                SCOPED_TRACE(std::string(upper ? "upper" : "lower") + " n = " + std::to_string(n) +
                             (boost > 0 ? " well conditioned" : " plain random"));
                const Matrix t = triangle(n, upper, seed, boost);
                const Estimate e = estimate(t, upper ? 1 : 0);
                const double truth = true_rcond(t, upper);
                EXPECT_GE(e.rcest, truth * (1.0 - rounding));
                if (boost > 0) {
                    EXPECT_LE(e.rcest, 10.0 * truth);
                }
                double norm = 0.0;
                for (double v : e.zvec) norm += std::fabs(v);
                EXPECT_NEAR(norm, 1.0, 16 * linalg_test::eps);
            }
        }
    }
}
} // namespace
