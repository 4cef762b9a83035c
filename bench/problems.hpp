// bench/problems.hpp: the problems every benchmark and its peer run on
//
// Deterministic builders (a size and a seed give the same numbers in every
// process), so that the library and the peer library see the same matrices.

#ifndef TARN_BENCH_PROBLEMS_HPP
#define TARN_BENCH_PROBLEMS_HPP

#include <cstdint>
#include <random>
#include <vector>

namespace bench {

constexpr std::uint64_t seed = 20240611;

// Entries uniform in (-1, 1) with all 53 bits drawn.
inline std::vector<double> uniform(std::size_t n, std::uint64_t s = seed)
{
    std::mt19937_64 gen(s);
    std::vector<double> v(n);
    for (auto& x : v) x = 2.0 * (double(gen() >> 11) * 0x1.0p-53) - 1.0;
    return v;
}

// A general n x n matrix (leading dimension n).
inline std::vector<double> general(int n, std::uint64_t s = seed)
{
    return uniform(std::size_t(n) * std::size_t(n), s);
}

// A symmetric positive definite n x n matrix: symmetric entries in (-1, 1)
// and a diagonal n + (0, 1), positive definite by diagonal dominance, with
// distinct diagonal elements so that pivoting has work to do.
inline std::vector<double> spd(int n, std::uint64_t s = seed)
{
    std::vector<double> a = general(n, s);
    const std::vector<double> d = uniform(std::size_t(n), s + 1);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i)
            a[std::size_t(j) + std::size_t(i) * n] = a[std::size_t(i) + std::size_t(j) * n];
        a[std::size_t(j) * (n + 1)] = double(n) + 0.5 * (d[std::size_t(j)] + 1.0);
    }
    return a;
}

// A forward-selection problem: n observations, ncand candidates, and a
// response that leans on a tenth of them plus noise.
struct Selection {
    int n, ncand;
    std::vector<double> xcand, y;
};

inline Selection selection(int n, int ncand, std::uint64_t s = seed)
{
    Selection p{n, ncand, uniform(std::size_t(n) * std::size_t(ncand), s),
                uniform(std::size_t(n), s + 1)};
    for (int j = 0; j < ncand; j += 10) {
        const double w = 1.0 / (1.0 + j);
        for (int i = 0; i < n; ++i)
            p.y[std::size_t(i)] += w * p.xcand[std::size_t(i) + std::size_t(j) * n];
    }
    return p;
}

// Nominal operation counts of the square decompositions, the usual ones for
// Householder methods, so that the library and its peer are measured
// against the same figure.
inline double qr_flops(int n)
{
    return 4.0 / 3.0 * n * double(n) * n;
}
inline double cholesky_flops(int n)
{
    return 1.0 / 3.0 * n * double(n) * n;
}
inline double svd_flops(int n, int job)
{
    const double n3 = n * double(n) * n;
    if (job == 0) return 8.0 / 3.0 * n3; // values
    if (job == 20) return 12.0 * n3;     // values and n left vectors
    return 22.0 * n3;                    // values, n left and n right vectors
}

} // namespace bench

#endif
