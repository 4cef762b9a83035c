// dsetup_: the weighted T and K, factored and transformed, against the same
// steps taken one by one through the exported routines (bit for bit) and
// against the QR identity R'R = T'W^2T; no weights when wt(1) = 0; no
// weight read without points.

#include "explicit_q.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
using tarn_test::Dense;
using tarn_test::high_entropy;
using V = std::vector<double>;
using I = std::vector<int32_t>;

// Results of one factorisation, kept as whole column-major arrays, fill included, so that
// expect_same also notices a write outside the n used rows.
struct Matrices {
    V t, aux, k;
    int32_t nnull, info;
};

Matrices run_dsetup(const V& des, int32_t n, int32_t dim, int32_t m, const V& s, int32_t ncov,
                    const V& wt, int32_t nnull_cols)
{
    // One row more than needed: with n = 9 each column takes 10 elements, and the tenth must come
    // out the same from both paths.
    const int32_t ld = n + 1;
    Matrices r{V(std::size_t(ld * nnull_cols), -77.0), V(std::size_t(nnull_cols), -77.0),
               V(std::size_t(ld * n), -77.0), -9, -9};
    V work(std::size_t(n), 0.0);
    I ptr(std::size_t(dim), 0);
    dsetup_(des.data(), &n, s.data(), &n, &dim, &m, &ncov, &n, wt.data(), r.t.data(), &ld, &r.nnull,
            r.aux.data(), r.k.data(), &ld, work.data(), ptr.data(), &r.info);
    return r;
}

// The stated steps one by one: T and K, the weights (rows of T by wt(i),
// K(i,j) by wt(i) wt(j)), QR without pivoting, F'KF.
Matrices by_steps(const V& des, int32_t n, int32_t dim, int32_t m, const V& s, int32_t ncov,
                  const V& wt, int32_t nnull_cols)
{
    // Job 0 asks dqrdc_ for no pivoting, which is why the pivot and work arguments may be null
    // below.
    const int32_t ld = n + 1, job = 0;
    Matrices r{V(std::size_t(ld * nnull_cols), -77.0), V(std::size_t(nnull_cols), -77.0),
               V(std::size_t(ld * n), -77.0), -9, -9};
    I ptr(std::size_t(dim), 0);
    int32_t npoly = 0;
    dmaket_(&m, &n, &dim, des.data(), &n, s.data(), &n, &ncov, &npoly, r.t.data(), &ld, ptr.data(),
            &r.info);
    // Must be set before the weighting loop and the QR, which both take their column count from
    // it.
    r.nnull = npoly + ncov;
    // The design is passed twice, as row points and as column points, so K is square of order n.
    dmakek_(&m, &n, &dim, des.data(), &n, &n, des.data(), &n, r.k.data(), &ld);
    // Reads wt[0] unconditionally, so n must be at least 1 here.
    if (wt[0] != 0) {
        for (int32_t j = 0; j < r.nnull; ++j)
            for (int32_t i = 0; i < n; ++i) r.t[std::size_t(i + j * ld)] *= wt[std::size_t(i)];
        // The product of the two weights is formed first and then applied to K(i,j); another
        // grouping could round differently and break the bitwise comparison.
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i)
                r.k[std::size_t(i + j * ld)] *= wt[std::size_t(i)] * wt[std::size_t(j)];
    }
    dqrdc_(r.t.data(), &ld, &n, &r.nnull, r.aux.data(), nullptr, nullptr, &job);
    V work(std::size_t(n), 0.0);
    // Needs the reflections dqrdc_ has just left in t and aux, so it cannot move ahead of the QR.
    dftkf_(r.t.data(), &ld, &n, &r.nnull, r.aux.data(), r.k.data(), &ld, work.data());
    return r;
}

void expect_same(const Matrices& a, const Matrices& b)
{
    EXPECT_EQ(a.info, b.info);
    EXPECT_EQ(a.nnull, b.nnull);
    EXPECT_SAME_BITS(a.t, b.t);
    EXPECT_SAME_BITS(a.aux, b.aux);
    EXPECT_SAME_BITS(a.k, b.k);
}

TEST(Dsetup, IsTheStatedStepsWithAndWithoutWeights)
{
    struct Case {
        const char* name;
        int32_t n, dim, m, ncov;
        bool weighted;
    };
    const Case cases[] = {
        {"cubic spline, one variable", 9, 1, 2, 0, false},
        {"weighted, two variables and a covariate", 10, 2, 2, 1, true},
        {"weighted, three variables, m = 3", 14, 3, 3, 0, true},
        {"order 1 with two covariates", 6, 1, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const V des = high_entropy(std::size_t(c.n * c.dim), 50);
        const V s = high_entropy(std::size_t(c.n * std::max(c.ncov, 1)), 51);
        // All zeros, hence wt(1) = 0: an unweighted case needs no separate call.
        V wt(std::size_t(c.n), 0.0);
        if (c.weighted) {
            // The weights cycle through 1, sqrt(2), sqrt(3); the first is nonzero, so weighting is
            // switched on.
            for (int32_t i = 0; i < c.n; ++i) wt[std::size_t(i)] = std::sqrt(double(1 + i % 3));
        }
        // Polynomial terms plus covariates: two variables with m = 2 give 3, and one covariate
        // makes 4 columns.
        const int32_t cols = mkpoly_(&c.m, &c.dim) + c.ncov;
        const Matrices got = run_dsetup(des, c.n, c.dim, c.m, s, c.ncov, wt, cols);
        EXPECT_EQ(got.info, 0);
        EXPECT_EQ(got.nnull, cols);
        expect_same(got, by_steps(des, c.n, c.dim, c.m, s, c.ncov, wt, cols));

        // R'R = T'W^2 T for the R left in t.
        V traw(std::size_t((c.n + 1) * cols), 0.0);
        I ptr(std::size_t(c.dim));
        int32_t npoly = 0, info = 0, ld = c.n + 1;
        // T has to be built again, since got.t now holds the factor in its place.
        dmaket_(&c.m, &c.n, &c.dim, des.data(), &c.n, s.data(), &c.n, &c.ncov, &npoly, traw.data(),
                &ld, ptr.data(), &info);
        for (int32_t a = 0; a < cols; ++a) {
            for (int32_t b = 0; b < cols; ++b) {
                double rr = 0, tt = 0, scale = 0;
                // R is upper triangular and the reflections are stored below its diagonal, so the
                // sum stops at the shorter column: a = 0, b = 2 uses l = 0 only.
                for (int32_t l = 0; l <= std::min(a, b); ++l)
                    rr += got.t[std::size_t(l + a * ld)] * got.t[std::size_t(l + b * ld)];
                for (int32_t i = 0; i < c.n; ++i) {
                    // In the unweighted case wt is all zeros and would wipe out the right-hand
                    // side, so 1 stands in for it.
                    const double w = c.weighted ? wt[std::size_t(i)] : 1.0;
                    const double p =
                        w * traw[std::size_t(i + a * ld)] * w * traw[std::size_t(i + b * ld)];
                    tt += p;
                    // Summing magnitudes keeps the tolerance meaningful where the signed terms
                    // cancel and tt is close to zero.
                    scale += std::fabs(p);
                }
                EXPECT_NEAR(rr, tt, 1e-13 * scale) << a << ", " << b;
            }
        }
    }
}

// wt(1) = 0 means no weights, whatever follows; unweighted is bit for bit
// the fit with every weight 1.
TEST(Dsetup, FirstWeightZeroMeansNone)
{
    const int32_t n = 7, dim = 2, m = 2, ncov = 0;
    const V des = high_entropy(std::size_t(n * dim), 60), s = {0.0};
    V zero_first(std::size_t(n), 3.0), ones(std::size_t(n), 1.0);
    // The other weights stay 3, so applying them would scale K by 9 off the first row and column
    // and show up against the run with ones.
    zero_first[0] = 0.0;
    const Matrices a = run_dsetup(des, n, dim, m, s, ncov, zero_first, 3);
    const Matrices b = run_dsetup(des, n, dim, m, s, ncov, ones, 3);
    expect_same(a, b);
}

TEST(Dsetup, NoPointsReadNoWeight)
{
    // The leading dimension stays 1 although there are no rows.
    const int32_t n = 0, dim = 1, m = 2, ncov = 0, ld = 1;
    double t[2] = {-77.0, -77.0}, aux[2] = {-77.0, -77.0}, k = -77.0, des = 0.0;
    int32_t nnull = -9, info = -9, ptr = 0;
    // Weights and work are null, so touching either would fault; nnull still comes out as 2, as it
    // depends on dim, m and ncov, not on the points.
    dsetup_(&des, &ld, &des, &ld, &dim, &m, &ncov, &n, nullptr, t, &ld, &nnull, aux, &k, &ld,
            nullptr, &ptr, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(nnull, 2);
    EXPECT_SAME_BITS(k, -77.0);
}
} // namespace
