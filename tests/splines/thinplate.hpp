// tests/splines/thinplate.hpp: thin plate problems and their dense solution
// for the tests of the thin plate drivers
//
// A problem is a set of observations, each at one of nu distinct design
// points (replicates allowed), with covariates and a response. The oracle
// solves the penalised problem on all observations directly:
//     min ||y - A b - Kobs c||^2 + nlam c'Ku c   subject to C'c = 0,
// A the unpenalised columns at the observations, Kobs the kernel between the
// observations and the distinct points, Ku the kernel among the distinct
// points and C the constraint columns at the distinct points. With the
// residual r as an unknown the stationarity conditions
//     r + A b + Kobs c = y,   A'r = 0,   Kobs'r - nlam Ku c - C mu = 0,   C'c = 0
// form one symmetric system, which is solved as it stands (no normal
// equations, so its condition is not squared) in long double. The matrices
// come from the library's dmaket_ and dmakek_; nothing else here calls it.

#ifndef TARN_TESTS_SPLINES_THINPLATE_HPP
#define TARN_TESTS_SPLINES_THINPLATE_HPP

#include "reduction.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace thinplate_test {

using linalg_test::Matrix;
using reduction_test::Dvec;
using reduction_test::Ivec;

// Observations at nu distinct points: point(i) (0-based) is the point of
// observation i; des (nobs x dim) and s (nobs x ncov) are column-major with
// leading dimension nobs. The first ncov_group columns of s are constant
// within each point's observations, the others vary freely.
struct Problem {
    int nobs = 0, dim = 0, nu = 0, ncov = 0;
    std::vector<int> point;
    Dvec des, s, y;
};

// nu distinct points in dim variables; observation i sits at point i for
// i < nu and the rest at points drawn at random, the whole shuffled so that
// first appearances are not in point order. The response is a smooth
// function plus noise, with many significant bits.
inline Problem make_problem(int nu, int nextra, int dim, int ncov, int ncov_group,
                            std::uint64_t seed)
{
    Problem p;
    p.nobs = nu + nextra;
    p.dim = dim;
    p.nu = nu;
    p.ncov = ncov;
    std::mt19937_64 gen(seed);
    p.point.resize(std::size_t(p.nobs));
    for (int i = 0; i < p.nobs; ++i)
        p.point[std::size_t(i)] = i < nu ? i : int(gen() % unsigned(nu));
    std::shuffle(p.point.begin(), p.point.end(), gen);
    // In one variable a jittered grid, in random order, keeps the points
    // apart (random points can nearly coincide and leave the fit at a
    // tiny lambda badly conditioned).
    auto pts = tarn_test::high_entropy(std::size_t(nu * dim), seed + 1, 1.2);
    if (dim == 1) {
        const auto jitter = tarn_test::high_entropy(std::size_t(nu), seed + 5, 0.3);
        for (int q = 0; q < nu; ++q)
            pts[std::size_t(q)] = -1.2 + (q + 0.5 + jitter[std::size_t(q)]) * 2.4 / nu;
        std::shuffle(pts.begin(), pts.end(), gen);
    }
    const auto grp = tarn_test::high_entropy(std::size_t(nu * std::max(ncov, 1)), seed + 2);
    const auto free = tarn_test::high_entropy(std::size_t(p.nobs * std::max(ncov, 1)), seed + 3);
    const auto noise = tarn_test::high_entropy(std::size_t(p.nobs), seed + 4, 0.3);
    p.des.resize(std::size_t(p.nobs * dim));
    p.s.resize(std::size_t(p.nobs * std::max(ncov, 1)));
    p.y.resize(std::size_t(p.nobs));
    for (int i = 0; i < p.nobs; ++i) {
        const int q = p.point[std::size_t(i)];
        double f = 0.0;
        for (int l = 0; l < dim; ++l) {
            const double x = pts[std::size_t(q + l * nu)];
            p.des[std::size_t(i + l * p.nobs)] = x;
            f += std::sin(1.7 * x + l);
        }
        for (int l = 0; l < ncov; ++l) {
            const double v =
                l < ncov_group ? grp[std::size_t(q + l * nu)] : free[std::size_t(i + l * p.nobs)];
            p.s[std::size_t(i + l * p.nobs)] = v;
            f += 0.5 * v;
        }
        p.y[std::size_t(i)] = f + noise[std::size_t(i)];
    }
    return p;
}

// The observations that are first appearances of their point, in the
// caller's order, and for each observation the index (0-based) of its point
// among them.
inline std::vector<int> first_appearances(const Problem& p, std::vector<int>& group)
{
    std::vector<int> first, slot(std::size_t(p.nu), -1);
    group.assign(std::size_t(p.nobs), -1);
    for (int i = 0; i < p.nobs; ++i) {
        const int q = p.point[std::size_t(i)];
        if (slot[std::size_t(q)] < 0) {
            slot[std::size_t(q)] = int(first.size());
            first.push_back(i);
        }
        group[std::size_t(i)] = slot[std::size_t(q)];
    }
    return first;
}

// Rows rows[k] of an n x ncol column-major array, as a matrix.
inline Matrix take_rows(const Dvec& a, int n, int ncol, const std::vector<int>& rows)
{
    Matrix r(int(rows.size()), ncol);
    for (int j = 1; j <= ncol; ++j)
        for (int k = 1; k <= r.rows; ++k)
            r(k, j) = a[std::size_t(rows[std::size_t(k - 1)] + (j - 1) * n)];
    return r;
}

// T (n x npoly + ncov) at the points x (n x dim, leading dimension n).
inline Matrix tmat(int m, int dim, const Matrix& x, const Matrix& s)
{
    int32_t npoly = 0, info = 0;
    const int32_t n = x.rows, d = dim, mm = m, nc = s.cols, ldx = x.ld, lds = s.ld;
    std::vector<int32_t> ptr(static_cast<std::size_t>(dim));
    Matrix t(n, mkpoly_(&mm, &d) + nc);
    const int32_t ldt = t.ld;
    dmaket_(&mm, &n, &d, x.data(), &ldx, s.data(), &lds, &nc, &npoly, t.data(), &ldt, ptr.data(),
            &info);
    EXPECT_EQ(info, 0);
    return t;
}

// K (na x nb) between the points xa and xb.
inline Matrix kmat(int m, int dim, const Matrix& xa, const Matrix& xb)
{
    const int32_t mm = m, d = dim, na = xa.rows, nb = xb.rows, lda = xa.ld, ldb = xb.ld;
    Matrix k(na, nb);
    const int32_t ldk = k.ld;
    dmakek_(&mm, &na, &d, xa.data(), &lda, &nb, xb.data(), &ldb, k.data(), &ldk);
    return k;
}

// Columns of a and b side by side.
inline Matrix beside(const Matrix& a, const Matrix& b)
{
    Matrix r(a.rows, a.cols + b.cols);
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) r(i, j) = a(i, j);
    for (int j = 1; j <= b.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) r(i, a.cols + j) = b(i, j);
    return r;
}

struct DenseFit {
    Dvec b, c, fitted, hat;
};

// The solution of the system in the banner for the response y.
inline std::vector<long double> solve_system(const Matrix& a, const Matrix& kobs, const Matrix& ku,
                                             const Matrix& cons, const Dvec& y, double nlam)
{
    const int n = a.rows, p = a.cols, nu = ku.rows, q = cons.cols;
    const int size = n + p + nu + q;
    std::vector<std::vector<long double>> mat(std::size_t(size),
                                              std::vector<long double>(std::size_t(size), 0.0L));
    std::vector<long double> rhs(std::size_t(size), 0.0L);
    auto at = [&](int i, int j) -> long double& { return mat[std::size_t(i)][std::size_t(j)]; };
    const int ob = n, oc = n + p, om = n + p + nu; // offsets of b, c and mu
    for (int i = 0; i < n; ++i) {
        at(i, i) = 1.0L;
        for (int j = 0; j < p; ++j) at(i, ob + j) = at(ob + j, i) = a(i + 1, j + 1);
        for (int j = 0; j < nu; ++j) at(i, oc + j) = at(oc + j, i) = kobs(i + 1, j + 1);
        rhs[std::size_t(i)] = y[std::size_t(i)];
    }
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nu; ++j) at(oc + i, oc + j) = -(long double)nlam * ku(i + 1, j + 1);
        for (int j = 0; j < q; ++j) at(oc + i, om + j) = at(om + j, oc + i) = -cons(i + 1, j + 1);
    }
    return reduction_test::dense_solve(mat, rhs);
}

// The dense fit at nlam: b, c, the fitted values A b + Kobs c = y - r and,
// when asked, the diagonal of the influence matrix (the fit at y = e_i).
inline DenseFit dense_fit(const Matrix& a, const Matrix& kobs, const Matrix& ku, const Matrix& cons,
                          const Dvec& y, double nlam, bool with_hat)
{
    const int n = a.rows, p = a.cols, nu = ku.rows;
    const auto x = solve_system(a, kobs, ku, cons, y, nlam);
    DenseFit f;
    for (int j = 0; j < p; ++j) f.b.push_back(double(x[std::size_t(n + j)]));
    for (int j = 0; j < nu; ++j) f.c.push_back(double(x[std::size_t(n + p + j)]));
    for (int i = 0; i < n; ++i) f.fitted.push_back(double(y[std::size_t(i)] - x[std::size_t(i)]));
    if (with_hat) {
        for (int i = 0; i < n; ++i) {
            Dvec e(std::size_t(n), 0.0);
            e[std::size_t(i)] = 1.0;
            const auto xi = solve_system(a, kobs, ku, cons, e, nlam);
            f.hat.push_back(double(1.0L - xi[std::size_t(i)]));
        }
    }
    return f;
}

// dpred_ at npred points xpred (covariates spred, both groups) of the spline
// with nu distinct points xu and coefficients coef; all leading dimensions ld.
inline Dvec predict(int32_t m, int32_t dim, const double* xpred, int32_t npred, const double* xu,
                    int32_t nu, const double* spred, int32_t ncov1, int32_t ncov2,
                    const double* coef, int32_t ld)
{
    const int32_t npoly = mkpoly_(&m, &dim);
    const int32_t ncoef = npoly + ncov1 + ncov2 + nu, lwork = (npoly + nu) * npred;
    Dvec ypred(static_cast<std::size_t>(npred)), work(static_cast<std::size_t>(lwork));
    std::vector<int32_t> iwork(static_cast<std::size_t>(dim));
    int32_t info = -1;
    dpred_(xpred, &ld, &npred, &dim, &m, xu, &ld, &nu, spred, &ld, &ncov1, &ncov2, coef, &ncoef,
           ypred.data(), work.data(), &lwork, iwork.data(), &info);
    EXPECT_EQ(info, 0);
    return ypred;
}

// Largest |a_i - b_i| relative to the largest |b_i| (at least 1).
inline double rel_diff(const Dvec& a, const Dvec& b)
{
    return reduction_test::max_diff(a, b) / std::max(1.0, reduction_test::max_abs(b));
}

} // namespace thinplate_test

#endif
