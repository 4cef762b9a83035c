// bench/problems.hpp: the problems every benchmark and its peer run on
//
// Deterministic builders (a size and a seed give the same numbers in every
// process), so that the library and the peer library see the same matrices.

#ifndef TARN_BENCH_PROBLEMS_HPP
#define TARN_BENCH_PROBLEMS_HPP

#include <cmath>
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

// A smoothing problem in dim variables: n design points uniform in the unit
// cube (distinct with probability one; column-major, leading dimension n)
// and a response sum_l (l+1) sin(5 x_l + l) plus uniform noise in (-0.5,
// 0.5). The benchmark data files hold the same numbers for the R peer.
struct Smoothing {
    int n, dim;
    std::vector<double> x, y;
};

inline Smoothing smoothing(int n, int dim, std::uint64_t s = seed)
{
    Smoothing p{n, dim, uniform(std::size_t(n) * std::size_t(dim), s + 11),
                uniform(std::size_t(n), s + 12)};
    for (double& v : p.x) v = 0.5 * (v + 1.0);
    for (int i = 0; i < n; ++i) {
        double f = 0.0;
        for (int l = 0; l < dim; ++l)
            f += (l + 1) * std::sin(5.0 * p.x[std::size_t(i + l * n)] + l);
        p.y[std::size_t(i)] = f + 0.5 * p.y[std::size_t(i)];
    }
    return p;
}

// A semi-norm problem: a random nobs x npar design and a penalty of rank
// npar - nnull, zero in its first nnull rows and columns and the positive
// definite matrix of spd() in the rest, so that the reduction meets a full
// pivoted Cholesky factorisation and a null space of nnull.
struct SemiNorm {
    int nobs, npar, nnull;
    std::vector<double> x, sigma, y;
};

inline SemiNorm seminorm(int nobs, int npar, int nnull, std::uint64_t s = seed)
{
    SemiNorm p{nobs,  npar,
               nnull, uniform(std::size_t(nobs) * std::size_t(npar), s + 21),
               {},    uniform(std::size_t(nobs), s + 22)};
    const int w = npar - nnull;
    const std::vector<double> g = spd(w, s + 23);
    p.sigma.assign(std::size_t(npar) * std::size_t(npar), 0.0);
    for (int j = 0; j < w; ++j)
        for (int i = 0; i < w; ++i)
            p.sigma[std::size_t(nnull + i) + std::size_t(nnull + j) * npar] =
                g[std::size_t(i) + std::size_t(j) * w];
    for (int i = 0; i < nobs; ++i) {
        double f = 0.0;
        for (int j = 0; j < 4 && j < npar; ++j) f += p.x[std::size_t(i) + std::size_t(j) * nobs];
        p.y[std::size_t(i)] = f + 0.3 * p.y[std::size_t(i)];
    }
    return p;
}

// A tall nrow x ncol matrix whose columns decay as exp(-25 j / ncol): the
// squared tail falls below 2^-52 * 10^6 of the whole after about 45% of the
// columns, so the truncated decomposition has work to drop.
inline std::vector<double> decaying(int nrow, int ncol, std::uint64_t s = seed)
{
    std::vector<double> a = uniform(std::size_t(nrow) * std::size_t(ncol), s + 31);
    for (int j = 0; j < ncol; ++j) {
        const double f = std::exp(-25.0 * j / ncol);
        for (int i = 0; i < nrow; ++i) a[std::size_t(i) + std::size_t(j) * nrow] *= f;
    }
    return a;
}

} // namespace bench

#endif
