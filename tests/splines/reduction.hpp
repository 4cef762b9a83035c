// tests/splines/reduction.hpp: problems and brute-force pieces for the tests
// of the penalty factorisation, the truncated decomposition and the reduction
//
// Penalties of exact rank: Sigma = Pi'·(R'R)·Pi with R (w x npar) upper
// trapezoidal holding quarter-integers and a dominant, decreasing diagonal of
// even integers, so that every step of the pivoted Cholesky factorisation is
// exact: it finds R again row by row, and the trailing block after w steps is
// exactly zero. The null space is spanned by [-R11^-1·R12; I] (permuted by
// Pi), not by coordinate vectors. Everything else here (reflections applied
// from a compact QR form, triangular solves, a long double dense solve) is
// brute force in the obvious order and calls no routine of the library.

#ifndef TARN_TESTS_SPLINES_REDUCTION_HPP
#define TARN_TESTS_SPLINES_REDUCTION_HPP

#include "../linalg/matrices.hpp"
#include "testing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace reduction_test {

using linalg_test::Matrix;
using Ivec = std::vector<std::int32_t>;
using Dvec = std::vector<double>;

constexpr double sentinel = -1234.5625; // fills outputs that must stay untouched

inline Ivec shuffled(int n, std::uint64_t seed)
{
    Ivec p(std::size_t(std::max(n, 0)));
    std::iota(p.begin(), p.end(), 1);
    std::mt19937_64 gen(seed);
    for (std::size_t i = p.size(); i > 1; --i) {
        const std::size_t j = std::size_t(gen() % i);
        std::swap(p[i - 1], p[j]);
    }
    return p;
}

// Sigma (npar x npar, both triangles) of exact rank w; see the banner. With
// w = 0 it is the zero matrix.
inline Matrix exact_penalty(int npar, int w, std::uint64_t seed)
{
    std::mt19937_64 gen(seed);
    Matrix r(std::max(w, 1), npar);
    for (int k = 1; k <= w; ++k) {
        r(k, k) = 2.0 * (w - k + 3); // 2w+4, ..., 6: squares at least 20 apart
        for (int j = k + 1; j <= npar; ++j) r(k, j) = double(int(gen() % 9) - 4) / 4.0;
    }
    Matrix s(npar, npar);
    for (int j = 1; j <= npar; ++j)
        for (int i = 1; i <= npar; ++i) {
            double t = 0.0;
            for (int k = 1; k <= w; ++k) t += r(k, i) * r(k, j);
            s(i, j) = t;
        }
    const Ivec pi = shuffled(npar, seed + 7);
    Matrix p(npar, npar);
    for (int j = 1; j <= npar; ++j)
        for (int i = 1; i <= npar; ++i) p(pi[std::size_t(i - 1)], pi[std::size_t(j - 1)]) = s(i, j);
    return p;
}

// z := H(1)···H(k)·z (forward = false) or z := H(k)···H(1)·z (Q'·z,
// forward = true) from a compact QR form whose reflections start at row 1 of
// its columns: H(l) = I - u·u'/u(l), u(l) = aux(l), u(i) = qr(i,l) below.
inline void apply_reflections(const Matrix& qr, int nrow, const double* aux, int k, double* z,
                              bool forward)
{
    for (int s = 1; s <= k; ++s) {
        const int l = forward ? s : k + 1 - s;
        if (aux[l - 1] == 0.0) continue;
        double d = aux[l - 1] * z[l - 1];
        for (int i = l + 1; i <= nrow; ++i) d += qr(i, l) * z[i - 1];
        const double t = d / aux[l - 1];
        z[l - 1] -= t * aux[l - 1];
        for (int i = l + 1; i <= nrow; ++i) z[i - 1] -= t * qr(i, l);
    }
}

// Solves T·x = b (transposed = false) or T'·x = b for the upper triangle of t
// (order n, held in rows/columns starting at (r0, c0)) in place.
inline void solve_upper(const Matrix& t, int r0, int c0, int n, double* b, bool transposed)
{
    auto at = [&](int i, int j) { return t(r0 + i - 1, c0 + j - 1); };
    if (!transposed) {
        for (int i = n; i >= 1; --i) {
            double s = b[i - 1];
            for (int j = i + 1; j <= n; ++j) s -= at(i, j) * b[j - 1];
            b[i - 1] = s / at(i, i);
        }
    } else {
        for (int i = 1; i <= n; ++i) {
            double s = b[i - 1];
            for (int j = 1; j < i; ++j) s -= at(j, i) * b[j - 1];
            b[i - 1] = s / at(i, i);
        }
    }
}

// beta = P·Q_S·[U_S^-T·theta(1..w); theta(w+1..npar)] from the factors
// dsgdc_ leaves (sig with U_S and the reflections in columns 1..w, qrv,
// ipvt); beta(ipvt(j)) receives component j.
inline Dvec coefficients_from_theta(const Matrix& sig, int npar, int w, const double* qrv,
                                    const Ivec& ipvt, Dvec theta)
{
    solve_upper(sig, 1, 1, w, theta.data(), true);
    apply_reflections(sig, npar, qrv, std::min(w, npar - 1), theta.data(), false);
    Dvec beta(static_cast<std::size_t>(npar));
    for (int j = 1; j <= npar; ++j)
        beta[std::size_t(ipvt[std::size_t(j - 1)] - 1)] = theta[std::size_t(j - 1)];
    return beta;
}

// Solves m·x = b by Gaussian elimination with partial pivoting in long double.
inline std::vector<long double> dense_solve(std::vector<std::vector<long double>> m,
                                            std::vector<long double> b)
{
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(m[i][k]) > std::fabs(m[p][k])) p = i;
        std::swap(m[k], m[p]);
        std::swap(b[k], b[p]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const long double f = m[i][k] / m[k][k];
            for (std::size_t j = k; j < n; ++j) m[i][j] -= f * m[k][j];
            b[i] -= f * b[k];
        }
    }
    std::vector<long double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        long double s = b[i];
        for (std::size_t j = i + 1; j < n; ++j) s -= m[i][j] * x[j];
        x[i] = s / m[i][i];
    }
    return x;
}

// The penalised least-squares coefficients min ||y - X·beta||^2 +
// nlam·beta'·Sigma·beta from the normal equations (X'X + nlam·Sigma)·beta =
// X'y, formed and solved in long double.
inline Dvec penalised_fit(const Matrix& x, const Matrix& sigma, const Dvec& y, double nlam)
{
    const int n = x.rows, p = x.cols;
    const std::size_t np = static_cast<std::size_t>(p);
    std::vector<std::vector<long double>> m(np, std::vector<long double>(np));
    std::vector<long double> b(np);
    for (int i = 1; i <= p; ++i) {
        for (int j = 1; j <= p; ++j) {
            long double s = 0.0L;
            for (int r = 1; r <= n; ++r) s += (long double)x(r, i) * x(r, j);
            m[std::size_t(i - 1)][std::size_t(j - 1)] = s + (long double)nlam * sigma(i, j);
        }
        long double s = 0.0L;
        for (int r = 1; r <= n; ++r) s += (long double)x(r, i) * y[std::size_t(r - 1)];
        b[std::size_t(i - 1)] = s;
    }
    const auto sol = dense_solve(m, b);
    return Dvec(sol.begin(), sol.end());
}

inline double max_abs(const Dvec& v)
{
    double m = 0.0;
    for (double t : v) m = std::max(m, std::fabs(t));
    return m;
}

inline double max_diff(const Dvec& a, const Dvec& b)
{
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

} // namespace reduction_test

#endif
