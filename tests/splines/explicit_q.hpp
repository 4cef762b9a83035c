// tests/splines/explicit_q.hpp: dense products for the thin plate tests
//
// The orthogonal factor of a compact QR form rebuilt as a dense matrix from
// its reflections (H_l = I - u_l u_l' / u_l(l), u_l(l) = aux(l),
// u_l(i) = a(i,l) below, the identity where aux(l) = 0), and the plain
// triple-loop products the tests compare with.

#ifndef TARN_TESTS_SPLINES_EXPLICIT_Q_HPP
#define TARN_TESTS_SPLINES_EXPLICIT_Q_HPP

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarn_test {

// Column-major dense matrix with its own row count as leading dimension.
struct Dense {
    int32_t rows = 0, cols = 0;
    std::vector<double> v;
    Dense(int32_t r, int32_t c) : rows(r), cols(c), v(std::size_t(r) * std::size_t(c), 0.0) {}
    double& operator()(int32_t i, int32_t j) { return v[std::size_t(i) + std::size_t(j) * rows]; }
    double operator()(int32_t i, int32_t j) const
    {
        return v[std::size_t(i) + std::size_t(j) * rows];
    }
};

// The n x n matrix Q = H_1 ... H_k of the compact form in a (leading
// dimension lda), 0-based indices inside.
inline Dense explicit_q(const double* a, int32_t lda, int32_t n, int32_t k, const double* aux)
{
    Dense q(n, n);
    for (int32_t j = 0; j < n; ++j) q(j, j) = 1.0;
    for (int32_t l = std::min(k, n) - 1; l >= 0; --l) { // Q e_j = H_1 (... (H_k e_j))
        if (aux[l] == 0.0) continue;
        std::vector<double> u(std::size_t(n), 0.0);
        u[std::size_t(l)] = aux[l];
        for (int32_t i = l + 1; i < n; ++i) u[std::size_t(i)] = a[i + std::size_t(l) * lda];
        for (int32_t j = 0; j < n; ++j) {
            double d = 0;
            for (int32_t i = l; i < n; ++i) d += u[std::size_t(i)] * q(i, j);
            for (int32_t i = l; i < n; ++i) q(i, j) -= u[std::size_t(i)] * d / aux[l];
        }
    }
    return q;
}

// a' b (trans_a) or a b.
inline Dense product(const Dense& a, const Dense& b, bool trans_a = false)
{
    const int32_t r = trans_a ? a.cols : a.rows, inner = trans_a ? a.rows : a.cols;
    Dense c(r, b.cols);
    for (int32_t j = 0; j < b.cols; ++j) {
        for (int32_t i = 0; i < r; ++i) {
            double s = 0;
            for (int32_t l = 0; l < inner; ++l) s += (trans_a ? a(l, i) : a(i, l)) * b(l, j);
            c(i, j) = s;
        }
    }
    return c;
}

inline double largest_magnitude(const Dense& a)
{
    double m = 0;
    for (double x : a.v) m = std::max(m, std::fabs(x));
    return m;
}

} // namespace tarn_test

#endif
