// tests/golden/golden.hpp: the golden-output guard's hash, case tables and problem builders
//
// Every exported routine runs on fixed deterministic problems, and a hash of
// every array it writes (outputs and in-out arguments; arrays the interface
// calls work or scratch are not results and are left out) is compared with
// the line of the same name in tests/golden/golden.txt. A faster code path
// that changes one bit of one result fails the guard.
//
// The hash is FNV-1a with 64 bits (offset basis 14695981039346656037, prime
// 1099511628211) over the bytes, in little-endian order, of: for each array
// in the order the case adds it, its element count as a 64-bit integer, then
// its elements. A double NaN is hashed as the quiet NaN 0x7ff8000000000000
// whatever its sign and payload: which of two NaN operands an instruction
// propagates is the compiler's choice, not a result of the library.
//
// A family is a table of cases, each a name and a function that runs the
// routines and feeds the hash; a new case is a new row, and its line is added
// to the fixture by tests/golden/regenerate.sh.

#ifndef TARN_TESTS_GOLDEN_GOLDEN_HPP
#define TARN_TESTS_GOLDEN_GOLDEN_HPP

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace golden {

class Hash {
    std::uint64_t h_ = 14695981039346656037ull;

    void byte(unsigned char b)
    {
        h_ ^= b;
        h_ *= 1099511628211ull;
    }
    void word(std::uint64_t w, int nbytes)
    {
        for (int i = 0; i < nbytes; ++i) byte(static_cast<unsigned char>(w >> (8 * i)));
    }

public:
    void doubles(const double* p, std::size_t n)
    {
        word(n, 8);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t u;
            std::memcpy(&u, p + i, 8);
            if (p[i] != p[i]) u = 0x7ff8000000000000ull;
            word(u, 8);
        }
    }
    void floats(const float* p, std::size_t n)
    {
        word(n, 8);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t u;
            std::memcpy(&u, p + i, 4);
            if (p[i] != p[i]) u = 0x7fc00000u;
            word(u, 4);
        }
    }
    void ints(const std::int32_t* p, std::size_t n)
    {
        word(n, 8);
        for (std::size_t i = 0; i < n; ++i) word(static_cast<std::uint32_t>(p[i]), 4);
    }
    void doubles(const std::vector<double>& v) { doubles(v.data(), v.size()); }
    void ints(const std::vector<std::int32_t>& v) { ints(v.data(), v.size()); }
    void value(double x) { doubles(&x, 1); }
    void value(float x) { floats(&x, 1); }
    void value(std::int32_t x) { ints(&x, 1); }
    std::uint64_t digest() const { return h_; }
};

struct Case {
    std::string name;
    std::function<void(Hash&)> run;
};

struct Family {
    std::string name;
    std::vector<Case> cases;
};

// The families of all test files, filled during static initialisation.
std::vector<Family>& registry();

struct Register {
    Register(std::string name, std::vector<Case> cases)
    {
        registry().push_back(Family{std::move(name), std::move(cases)});
    }
};

// ---- problem builders ------------------------------------------------------

// Column-major matrix with leading dimension ld >= rows, padding included in v.
struct Matrix {
    int rows = 0, cols = 0, ld = 1;
    std::vector<double> v;
    Matrix() = default;
    Matrix(int r, int c, int lead = 0, double fill = 0.0)
        : rows(r), cols(c), ld(lead > r ? lead : (r > 1 ? r : 1)),
          v(std::size_t(ld) * std::size_t(c > 1 ? c : 1), fill)
    {
    }
    double& operator()(int i, int j) { return v[std::size_t(i - 1) + std::size_t(j - 1) * ld]; }
    double operator()(int i, int j) const
    {
        return v[std::size_t(i - 1) + std::size_t(j - 1) * ld];
    }
    double* data() { return v.data(); }
    double* col(int j) { return v.data() + std::size_t(j - 1) * ld; }
};

// Entries in (-scale, scale) with many significant bits; the padding rows
// below `rows` hold their own values, so a routine that writes them shows it.
inline Matrix random_matrix(int r, int c, std::uint64_t seed, int lead = 0, double scale = 2.385)
{
    Matrix m(r, c, lead);
    const auto x = tarn_test::high_entropy(m.v.size(), seed, scale);
    m.v = x;
    return m;
}

// Product of an r x rank and a rank x c random factor (padding as above).
inline Matrix low_rank(int r, int c, int rank, std::uint64_t seed, int lead = 0)
{
    const Matrix f = random_matrix(r, rank, seed);
    const Matrix g = random_matrix(rank, c, seed + 1);
    Matrix m = random_matrix(r, c, seed + 2, lead);
    for (int j = 1; j <= c; ++j)
        for (int i = 1; i <= r; ++i) {
            double s = 0.0;
            for (int k = 1; k <= rank; ++k) s += f(i, k) * g(k, j);
            m(i, j) = s;
        }
    return m;
}

// B'B + shift*I for a random b x n matrix B: symmetric, positive definite
// when b >= n or shift > 0, of rank b otherwise.
inline Matrix gram(int n, int b, std::uint64_t seed, double shift = 0.0, int lead = 0)
{
    const Matrix f = random_matrix(b, n, seed);
    Matrix m = random_matrix(n, n, seed + 1, lead);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int k = 1; k <= b; ++k) s += f(k, i) * f(k, j);
            m(i, j) = s + (i == j ? shift : 0.0);
        }
    return m;
}

inline std::vector<double> vec(std::size_t n, std::uint64_t seed, double scale = 2.385)
{
    return tarn_test::high_entropy(n, seed, scale);
}

// A permutation of 0..n-1 from a seed, by exchanges drawn from the raw
// 64-bit generator (no library distribution, whose algorithm is not fixed).
inline std::vector<int> permutation(int n, std::uint64_t seed)
{
    std::vector<int> p(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) p[std::size_t(i)] = i;
    std::mt19937_64 gen(seed);
    for (int i = n - 1; i > 0; --i) {
        const int j = int(gen() % std::uint64_t(i + 1));
        std::swap(p[std::size_t(i)], p[std::size_t(j)]);
    }
    return p;
}

// A semi-definite penalty of order npar with an exact null space of
// dimension nnull + extra: B'B + I/2 (B random, w x w, w = npar - nnull -
// extra) in the rows and columns of a seeded permutation, zero elsewhere
// (padding rows of the leading dimension hold their own values).
inline Matrix penalty(int npar, int nnull, int extra, std::uint64_t seed, int lead = 0)
{
    const int w = npar - nnull - extra;
    const Matrix g = gram(w, w, seed, 0.5);
    Matrix s = random_matrix(npar, npar, seed + 7, lead);
    for (int j = 1; j <= npar; ++j)
        for (int i = 1; i <= npar; ++i) s(i, j) = 0.0;
    const std::vector<int> p = permutation(npar, seed + 9);
    for (int j = 1; j <= w; ++j)
        for (int i = 1; i <= w; ++i)
            s(p[std::size_t(i - 1)] + 1, p[std::size_t(j - 1)] + 1) = g(i, j);
    return s;
}

// Design points in [0, 1]^dim, n rows with leading dimension n.
inline std::vector<double> unit_points(int n, int dim, std::uint64_t seed)
{
    auto p = vec(std::size_t(n) * std::size_t(dim), seed, 0.5);
    for (double& x : p) x += 0.5;
    return p;
}

// A smoothing problem: nobs observations at nu distinct points in dim
// variables (observation k at point k for k < nu, the others at drawn
// points, all in a seeded order), ncov1 covariates constant on each point
// and ncov2 free ones (columns of s, leading dimension nobs), the true
// function ftrue and the response y = ftrue + noise.
struct Smoothing {
    int nobs = 0, nu = 0, dim = 0, ncov1 = 0, ncov2 = 0;
    std::vector<double> des, s, y, ftrue;
};

inline Smoothing smoothing(int nu, int nobs, int dim, int ncov1, int ncov2, std::uint64_t seed)
{
    Smoothing p;
    p.nobs = nobs;
    p.nu = nu;
    p.dim = dim;
    p.ncov1 = ncov1;
    p.ncov2 = ncov2;
    std::mt19937_64 gen(seed);
    std::vector<int> point(static_cast<std::size_t>(nobs));
    for (int k = 0; k < nobs; ++k) point[std::size_t(k)] = k < nu ? k : int(gen() % unsigned(nu));
    const std::vector<int> order = permutation(nobs, seed + 1);
    const auto pts = unit_points(nu, dim, seed + 2);
    const int ncov = ncov1 + ncov2;
    const auto grp = vec(std::size_t(nu) * std::size_t(ncov1 > 0 ? ncov1 : 1), seed + 3);
    const auto free = vec(std::size_t(nobs) * std::size_t(ncov2 > 0 ? ncov2 : 1), seed + 4);
    const auto noise = vec(std::size_t(nobs), seed + 5, 0.3);
    p.des.resize(std::size_t(nobs) * std::size_t(dim));
    p.s.resize(std::size_t(nobs) * std::size_t(ncov > 0 ? ncov : 1));
    p.y.resize(static_cast<std::size_t>(nobs));
    p.ftrue.resize(static_cast<std::size_t>(nobs));
    for (int k = 0; k < nobs; ++k) {
        const int i = order[std::size_t(k)];
        const int q = point[std::size_t(k)];
        double f = 0.0;
        for (int l = 0; l < dim; ++l) {
            const double x = pts[std::size_t(q + l * nu)];
            p.des[std::size_t(i + l * nobs)] = x;
            f += std::sin(5.0 * x + l) * (l + 1);
        }
        for (int l = 0; l < ncov; ++l) {
            const double v = l < ncov1 ? grp[std::size_t(q + l * nu)]
                                       : free[std::size_t(k + (l - ncov1) * nobs)];
            p.s[std::size_t(i + l * nobs)] = v;
            f += 0.5 * v;
        }
        p.ftrue[std::size_t(i)] = f;
        p.y[std::size_t(i)] = f + noise[std::size_t(k)];
    }
    return p;
}

} // namespace golden

#endif
