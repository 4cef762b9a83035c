// tests/selection/selection_fixture.hpp: a forward-selection problem with all
// of presele2_'s arrays, and a brute-force greedy selection to compare with.

#ifndef TARN_TESTS_SELECTION_FIXTURE_HPP
#define TARN_TESTS_SELECTION_FIXTURE_HPP

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <vector>

namespace tarn_test {

// Every array of presele2_, sentinel-filled, with leading dimension n.
struct Selection {
    int32_t n, ncand, nforce, nmax;
    std::vector<double> xcand, xwork, y, ywork, rss, hvec, hdiag, ycomp, fitv, w1, w2;
    std::vector<int32_t> isel, iused;
    static constexpr double sentinel = -123.25;
    static constexpr int32_t isentinel = -77;

    Selection(std::vector<double> x, std::vector<double> resp, int32_t ncand_, int32_t nforce_,
              int32_t nmax_)
        : n(int32_t(resp.size())), ncand(ncand_), nforce(nforce_), nmax(nmax_),
          xcand(std::move(x)), y(std::move(resp))
    {
        const std::size_t m = std::size_t(nmax > 0 ? nmax : 1), nn = std::size_t(n);
        rss.assign(m, sentinel);
        hvec.assign(nn * m, sentinel);
        hdiag.assign(m, sentinel);
        ycomp.assign(m, sentinel);
        fitv.assign(nn * m, sentinel);
        w1.assign(nn, sentinel);
        w2.assign(nn, sentinel);
        isel.assign(m, isentinel);
        iused.assign(std::size_t(ncand), isentinel);
    }

    void run()
    {
        xwork = xcand;
        ywork = y;
        presele2_(xwork.data(), &n, &ncand, ywork.data(), &nforce, &nmax, isel.data(), rss.data(),
                  iused.data(), hvec.data(), hdiag.data(), ycomp.data(), fitv.data(), w1.data(),
                  w2.data(), xcand.data());
    }

    const double* fit(int32_t k) const { return fitv.data() + std::size_t(n) * std::size_t(k - 1); }
};

// Least squares of y on the given columns of x (n rows), in long double by
// modified Gram-Schmidt with one reorthogonalisation: residual sum of squares
// and fitted values.
struct LsFit {
    long double rss;
    std::vector<long double> fit;
};

inline LsFit least_squares(const std::vector<double>& x, int n, const std::vector<int>& cols,
                           const std::vector<double>& y)
{
    std::vector<std::vector<long double>> q;
    for (int c : cols) {
        std::vector<long double> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) v[std::size_t(i)] = x[std::size_t(i + (c - 1) * n)];
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& u : q) {
                long double d = 0;
                for (int i = 0; i < n; ++i) d += u[std::size_t(i)] * v[std::size_t(i)];
                for (int i = 0; i < n; ++i) v[std::size_t(i)] -= d * u[std::size_t(i)];
            }
        }
        long double nv = 0;
        for (auto e : v) nv += e * e;
        nv = std::sqrt(nv);
        for (auto& e : v) e /= nv;
        q.push_back(v);
    }
    LsFit r{0, std::vector<long double>(std::size_t(n), 0.0L)};
    for (const auto& u : q) {
        long double d = 0;
        for (int i = 0; i < n; ++i) d += u[std::size_t(i)] * y[std::size_t(i)];
        for (int i = 0; i < n; ++i) r.fit[std::size_t(i)] += d * u[std::size_t(i)];
    }
    for (int i = 0; i < n; ++i) {
        const long double e = y[std::size_t(i)] - r.fit[std::size_t(i)];
        r.rss += e * e;
    }
    return r;
}

// Greedy forward selection by brute force: forced columns first, then at each
// step the candidate whose addition gives the smallest residual sum of squares.
inline std::vector<int> greedy(const std::vector<double>& x, int n, int ncand, int nforce,
                               int nmax, const std::vector<double>& y)
{
    std::vector<int> chosen;
    for (int k = 1; k <= nforce; ++k) chosen.push_back(k);
    while (int(chosen.size()) < nmax) {
        int best = 0;
        long double best_rss = 0;
        for (int c = nforce + 1; c <= ncand; ++c) {
            bool taken = false;
            for (int s : chosen) taken = taken || s == c;
            if (taken) continue;
            auto cols = chosen;
            cols.push_back(c);
            const long double r = least_squares(x, n, cols, y).rss;
            if (best == 0 || r < best_rss) {
                best = c;
                best_rss = r;
            }
        }
        chosen.push_back(best);
    }
    return chosen;
}

} // namespace tarn_test

#endif
