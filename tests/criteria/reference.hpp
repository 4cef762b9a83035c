// tests/criteria/reference.hpp: an independent transcription of the criteria,
// the grid + golden-section search and the search driver, for bit-for-bit
// comparison with the library
//
// Written from the algorithm statement, not from the library's code: plain
// std::vector arguments, 0-based loops, every operation in the stated order.
// The reference keeps the evaluations it made, so a test can see how many
// there were and where the last one was.

#ifndef TARN_TESTS_CRITERIA_REFERENCE_HPP
#define TARN_TESTS_CRITERIA_REFERENCE_HPP

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ref {

enum Meth { gml = 0, gcv = 1, ubr = 2 };

struct Problem {
    int32_t nobs = 0;
    int32_t nnull = 0;
    double rssfix = 0.0;
    std::vector<double> sv, zr;
    int32_t nsv() const { return int32_t(sv.size()); }
};

struct Eval {
    double t, value, rss, tr;
};

// One evaluation at t, with the residual factors formed as
// 1 / (sv^2 / rho + 1) and the sums taken in increasing index order.
inline Eval evaluate(Meth m, const Problem& p, double t)
{
    const double rho = std::pow(10.0, t);
    const int32_t k = p.nsv();
    double rss = p.rssfix;
    double tr = double(p.nobs - p.nnull - k);
    double prod = 1.0;
    double sum = 0.0;
    for (int32_t i = 0; i < k; ++i) {
        double w = p.sv[i] * p.sv[i];
        w = w / rho;
        w = w + 1.0;
        w = 1.0 / w;
        const double wz = w * p.zr[i];
        rss = rss + wz * wz;
        tr = tr + w;
        prod = prod * w;
        sum = sum + w * (p.zr[i] * p.zr[i]);
    }
    const double n = double(p.nobs);
    double v = 0.0;
    if (m == gcv) {
        v = n * rss;
        v = v / (tr * tr);
    } else if (m == ubr) {
        const double sigma2 = rss / tr;
        const double inner = rss + 2.0 * sigma2 * (n - tr);
        v = (1.0 / n) * inner;
    } else {
        const double s = p.rssfix + sum;
        const double rn = 1.0 / n;
        const double root = std::pow(prod, rn);
        v = s / (root * n);
    }
    return {t, v, rss, tr};
}

struct Search {
    double t = 0.0;
    double critmin = 0.0;
    int32_t info = 0;
    int32_t best = -1;                // grid row (0-based) the scan chose, -1 none
    bool fallback = false;            // no row replaced the starting minimum
    std::vector<double> grid, values; // the rows written, in order
    std::vector<Eval> evals;          // every evaluation, in order
};

// Rank of a value in the grid scan: finite before infinite before NaN.
inline int rank(double v) { return std::isnan(v) ? 2 : std::isinf(v) ? 1 : 0; }

// The scan's replacement rule. literal = true is the bare 'minimum >= value'
// comparison, kept to show that a case really exercises the non-finite rules.
inline bool takes(double cur, double v, bool literal)
{
    if (literal) return cur >= v;
    if (rank(v) != rank(cur)) return rank(v) < rank(cur);
    return cur >= v;
}

inline Search minimise(Meth m, const Problem& p, double tlo, double thi, int32_t ngrid,
                       bool literal = false)
{
    Search s;
    auto C = [&](double t) {
        const Eval e = evaluate(m, p, t);
        s.evals.push_back(e);
        return e.value;
    };
    if (tlo == thi) {
        const double v = C(tlo);
        for (int32_t i = 0; i < ngrid; ++i) {
            s.grid.push_back(tlo);
            s.values.push_back(v);
        }
        s.t = tlo;
        s.critmin = v;
        s.info = -1;
        return s;
    }
    double a = tlo, b = thi;
    if (ngrid >= 2) {
        double run = 2.0 * C(tlo);
        const double h = (thi - tlo) / double(ngrid - 1);
        int32_t best = -1;
        double alt = std::numeric_limits<double>::quiet_NaN();
        int32_t ialt = 0;
        for (int32_t i = 0; i < ngrid; ++i) {
            const double t = tlo + double(i) * h;
            const double v = C(t);
            s.grid.push_back(t);
            s.values.push_back(v);
            if (takes(run, v, literal)) {
                run = v;
                best = i;
            }
            if (takes(alt, v, false)) {
                alt = v;
                ialt = i;
            }
        }
        s.fallback = best < 0;
        if (best < 0) best = ialt;
        s.best = best;
        a = s.grid[std::size_t(best)] - h;
        b = s.grid[std::size_t(best)] + h;
        // This library's choice: a bracket whose width overflows is clipped
        // to the interval.
        if (!std::isfinite(b - a)) {
            const double lo = std::min(tlo, thi), hi = std::max(tlo, thi);
            a = std::min(std::max(a, lo), hi);
            b = std::min(std::max(b, lo), hi);
        }
    } else if (ngrid == 1) {
        const double mid = (tlo + thi) * 0.5;
        s.grid.push_back(mid);
        s.values.push_back(C(mid));
    }
    const double g1 = 0.3819660112501051, g2 = 0.6180339887498949;
    double x1 = a + g1 * (b - a);
    double x2 = a + g2 * (b - a);
    double f1 = C(x1);
    double f2 = C(x2);
    for (int step = 0; step < 50; ++step) {
        const bool left = f1 <= f2 || f1 != f1 || f2 != f2;
        if (left) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = a + g1 * (b - a);
            f1 = C(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g2 * (b - a);
            f2 = C(x2);
        }
    }
    double xm = (a + b) * 0.5;
    if (std::isinf(xm)) xm = a * 0.5 + b * 0.5; // and a midpoint whose sum overflows
    s.info = 0;
    if (xm <= tlo || std::isnan(xm) || std::isnan(tlo)) s.info = -1;
    if (xm >= thi) s.info = -2;
    s.critmin = C(xm);
    s.t = xm;
    return s;
}

// The search driver after its checks have passed: interval, minimiser, and
// the search summary.
struct Driver {
    double lg1 = 0.0, lg2 = 0.0;
    Search search;
    double nlam = 0.0;
    double srchsum[6] = {0, 0, 0, 0, 0, 0};
    double rss = 0.0, tr = 0.0;
};

inline Driver search(Meth m, const Problem& p, double ssnull, double lg1, double lg2,
                     bool keeprange, int32_t ngrid)
{
    Driver d;
    const int32_t k = p.nsv();
    if (!keeprange) {
        lg2 = 2.0 * std::log10(p.sv[0]) + 2.0;
        lg1 = 2.0 * std::log10(p.sv[std::size_t(k - 1)]) - 2.0;
    }
    d.lg1 = lg1;
    d.lg2 = lg2;
    d.search = minimise(m, p, lg1, lg2, ngrid);
    d.rss = d.search.evals.back().rss;
    d.tr = d.search.evals.back().tr;
    d.srchsum[0] = d.search.t;
    d.srchsum[3] = d.search.critmin;
    const double n = double(p.nobs);
    const int32_t dd = p.nobs - p.nnull - k;
    if (dd != 0) {
        d.srchsum[4] = n * p.rssfix / (double(dd) * double(dd));
    } else {
        double sa = 0.0, sb = 0.0;
        for (int32_t i = k - 1; i >= 0; --i) {
            const double ratio = p.sv[std::size_t(k - 1)] / p.sv[std::size_t(i)];
            const double sq = ratio * ratio;
            sa = sa + (sq * p.zr[std::size_t(i)]) * (sq * p.zr[std::size_t(i)]);
            sb = sb + sq;
        }
        d.srchsum[4] = n * sa / (sb * sb);
    }
    d.srchsum[5] = ssnull / double(p.nobs - p.nnull);
    d.nlam = std::pow(10.0, d.search.t);
    return d;
}

} // namespace ref

#endif
