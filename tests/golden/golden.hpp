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

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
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

} // namespace golden

#endif
