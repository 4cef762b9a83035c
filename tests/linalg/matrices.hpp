// tests/linalg/matrices.hpp: dense matrices for the decomposition tests
//
// A small column-major, 1-based matrix with its leading dimension, the test
// matrices (random, of given rank, with spread column scales), plain products
// and the checks built on them: the explicit Q of a compact QR form, the
// distance of Q'Q from I, and the tolerances of the identities.
// Everything here is brute force, in the obvious order, and calls no routine
// of the library.

#ifndef TARN_TESTS_LINALG_MATRICES_HPP
#define TARN_TESTS_LINALG_MATRICES_HPP

#include "testing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace linalg_test {

constexpr double eps = 0x1.0p-52;

struct Matrix {
    int rows = 0;
    int cols = 0;
    int ld = 1;
    std::vector<double> v;

    Matrix() = default;
    Matrix(int r, int c, double fill = 0.0, int lead = 0)
        : rows(r), cols(c), ld(std::max({1, r, lead})),
          v(std::size_t(std::max({1, r, lead})) * std::size_t(std::max(c, 1)), fill)
    {
    }
    double& operator()(int i, int j) { return v[std::size_t(i - 1) + std::size_t(j - 1) * ld]; }
    double operator()(int i, int j) const
    {
        return v[std::size_t(i - 1) + std::size_t(j - 1) * ld];
    }
    double* data() { return v.data(); }
    const double* data() const { return v.data(); }
    double* col(int j) { return v.data() + std::size_t(j - 1) * ld; }
};

inline Matrix identity(int n)
{
    Matrix m(n, n);
    for (int i = 1; i <= n; ++i) m(i, i) = 1.0;
    return m;
}

// Entries uniform in (-2.385, 2.385), many significant bits; ld may exceed rows.
inline Matrix random_matrix(int r, int c, std::uint64_t seed, int lead = 0)
{
    Matrix m(r, c, 0.0, lead);
    const auto x = tarn_test::high_entropy(std::size_t(r) * std::size_t(c), seed);
    for (int j = 1; j <= c; ++j)
        for (int i = 1; i <= r; ++i) m(i, j) = x[std::size_t(i - 1) + std::size_t(j - 1) * r];
    return m;
}

inline Matrix product(const Matrix& a, const Matrix& b)
{
    Matrix c(a.rows, b.cols);
    for (int j = 1; j <= b.cols; ++j)
        for (int k = 1; k <= a.cols; ++k)
            for (int i = 1; i <= a.rows; ++i) c(i, j) += a(i, k) * b(k, j);
    return c;
}

inline Matrix transpose(const Matrix& a)
{
    Matrix t(a.cols, a.rows);
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) t(j, i) = a(i, j);
    return t;
}

// A product of random factors: rank min(rank, r, c).
inline Matrix low_rank(int r, int c, int rank, std::uint64_t seed)
{
    return product(random_matrix(r, rank, seed), random_matrix(rank, c, seed + 1));
}

// Column j scaled by scales[j-1].
inline Matrix scale_columns(Matrix a, const std::vector<double>& scales)
{
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) a(i, j) *= scales[std::size_t(j - 1)];
    return a;
}

inline double max_abs(const Matrix& a)
{
    double m = 0.0;
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) m = std::max(m, std::fabs(a(i, j)));
    return m;
}

inline double max_diff(const Matrix& a, const Matrix& b)
{
    double m = 0.0;
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) m = std::max(m, std::fabs(a(i, j) - b(i, j)));
    return m;
}

// max |Q'Q - I| over the first k columns of q.
inline double orthonormality_defect(const Matrix& q, int k)
{
    double m = 0.0;
    for (int j = 1; j <= k; ++j)
        for (int i = 1; i <= k; ++i) {
            double s = 0.0;
            for (int r = 1; r <= q.rows; ++r) s += q(r, i) * q(r, j);
            m = std::max(m, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
    return m;
}

// The explicit nrow x nrow Q = H(1)...H(k) of a compact QR form, from the
// definition H(l) = I - u u'/u(l), applied to the identity from the left.
inline Matrix compact_q(const Matrix& qr, const double* aux, int k)
{
    const int n = qr.rows;
    Matrix q = identity(n);
    for (int l = k; l >= 1; --l) {
        if (aux[l - 1] == 0.0) continue;
        std::vector<double> u(std::size_t(n) + 1, 0.0);
        u[std::size_t(l)] = aux[l - 1];
        for (int i = l + 1; i <= n; ++i) u[std::size_t(i)] = qr(i, l);
        for (int j = 1; j <= n; ++j) {
            double s = 0.0;
            for (int i = l; i <= n; ++i) s += u[std::size_t(i)] * q(i, j);
            const double t = s / u[std::size_t(l)];
            for (int i = l; i <= n; ++i) q(i, j) -= t * u[std::size_t(i)];
        }
    }
    return q;
}

// The upper trapezoid R (nrow x ncol) of a compact QR form.
inline Matrix upper_part(const Matrix& qr)
{
    Matrix r(qr.rows, qr.cols);
    for (int j = 1; j <= qr.cols; ++j)
        for (int i = 1; i <= std::min(j, qr.rows); ++i) r(i, j) = qr(i, j);
    return r;
}

// Column j of the result is column piv(j) of a.
inline Matrix permute_columns(const Matrix& a, const std::vector<std::int32_t>& piv)
{
    Matrix p(a.rows, a.cols);
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) p(i, j) = a(i, piv[std::size_t(j - 1)]);
    return p;
}

// Tolerance of an identity that a backward stable factorisation satisfies:
// the entries of the reconstruction differ from A by a modest multiple of
// eps times the size of A and the order of the problem.
inline double identity_tol(const Matrix& a)
{
    return 64.0 * std::max({a.rows, a.cols, 1}) * eps * std::max(max_abs(a), 1e-300);
}

} // namespace linalg_test

#endif
