// tests/criteria/canonical.hpp: reduced smoothing problems built by hand,
// and the dense computations that the diagnostics, the coefficient recovery
// and the criterion drivers are checked against
//
// A reduced problem is assembled from its parts (a QR form of a null-space
// matrix made by dqrdc_, orthonormal singular vectors, chosen singular
// values), and the problem it stands for is formed explicitly: the design X
// and penalty Sigma of a semi-norm problem, the kernel K and null-space
// matrix T of a thin plate problem. The dense side then solves that problem
// directly in long double, from its normal equations or its linear system,
// with Gaussian elimination; it never goes through the reduced coordinates.
// The explicit orthogonal factors come from the reflections' definition
// (linalg_test::compact_q), not from the library.

#ifndef TARN_TESTS_CRITERIA_CANONICAL_HPP
#define TARN_TESTS_CRITERIA_CANONICAL_HPP

#include "../linalg/matrices.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace canon {

using linalg_test::Matrix;
using linalg_test::random_matrix;

// Dense long double matrix, 1-based, for the direct solutions.
struct Dense {
    int rows = 0, cols = 0;
    std::vector<long double> v;
    Dense(int r, int c) : rows(r), cols(c), v(std::size_t(r) * std::size_t(c), 0.0L) {}
    long double& operator()(int i, int j)
    {
        return v[std::size_t(i - 1) + std::size_t(j - 1) * rows];
    }
    long double operator()(int i, int j) const
    {
        return v[std::size_t(i - 1) + std::size_t(j - 1) * rows];
    }
};

inline Dense dense(const Matrix& a)
{
    Dense d(a.rows, a.cols);
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) d(i, j) = a(i, j);
    return d;
}

inline Dense mul(const Dense& a, const Dense& b)
{
    Dense c(a.rows, b.cols);
    for (int j = 1; j <= b.cols; ++j)
        for (int k = 1; k <= a.cols; ++k)
            for (int i = 1; i <= a.rows; ++i) c(i, j) += a(i, k) * b(k, j);
    return c;
}

inline Dense trans(const Dense& a)
{
    Dense t(a.cols, a.rows);
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) t(j, i) = a(i, j);
    return t;
}

// Solves A X = B by Gaussian elimination with partial pivoting.
inline Dense solve(Dense a, Dense b)
{
    const int n = a.rows;
    for (int k = 1; k <= n; ++k) {
        int p = k;
        for (int i = k + 1; i <= n; ++i)
            if (std::fabs(a(i, k)) > std::fabs(a(p, k))) p = i;
        for (int j = 1; j <= n; ++j) std::swap(a(k, j), a(p, j));
        for (int j = 1; j <= b.cols; ++j) std::swap(b(k, j), b(p, j));
        for (int i = k + 1; i <= n; ++i) {
            const long double f = a(i, k) / a(k, k);
            for (int j = k; j <= n; ++j) a(i, j) -= f * a(k, j);
            for (int j = 1; j <= b.cols; ++j) b(i, j) -= f * b(k, j);
        }
    }
    for (int k = n; k >= 1; --k)
        for (int j = 1; j <= b.cols; ++j) {
            long double s = b(k, j);
            for (int i = k + 1; i <= n; ++i) s -= a(k, i) * b(i, j);
            b(k, j) = s / a(k, k);
        }
    return b;
}

inline Dense column(const std::vector<double>& x)
{
    Dense d(int(x.size()), 1);
    for (std::size_t i = 0; i < x.size(); ++i) d.v[i] = x[i];
    return d;
}

inline std::vector<double> rounded(const Dense& d)
{
    return std::vector<double>(d.v.begin(), d.v.end());
}

// Largest |a(i) - b(i)| relative to the largest |b(i)| (and at least 1e-300).
inline double rel_diff(const std::vector<double>& a, const std::vector<double>& b)
{
    double m = 0.0, s = 1e-300;
    for (std::size_t i = 0; i < b.size(); ++i) {
        m = std::max(m, std::fabs(a[i] - b[i]));
        s = std::max(s, std::fabs(b[i]));
    }
    return m / s;
}

// The dense side solves well-conditioned problems of order below 40 in long
// double and the library works in double: results agree to a modest multiple
// of the double epsilon times the conditioning of the problem.
constexpr double dense_tol = 1e-10;

// Compact QR form (dqrdc_ without pivoting) of a, with its explicit Q.
struct QrForm {
    Matrix qr;
    std::vector<double> aux;
    Matrix q; // nrow x nrow
};

inline QrForm qr_form(Matrix a)
{
    QrForm f;
    const int32_t lda = a.ld, nrow = a.rows, ncol = a.cols, job = 0;
    f.aux.assign(std::size_t(std::max(ncol, 1)), 0.0);
    int32_t piv = 0;
    double work = 0.0;
    dqrdc_(a.data(), &lda, &nrow, &ncol, f.aux.data(), &piv, &work, &job);
    f.qr = a;
    f.q = linalg_test::compact_q(a, f.aux.data(), std::min(ncol, nrow - 1));
    return f;
}

// The first c columns of a random orthogonal r x r matrix.
inline Matrix orthonormal(int r, int c, std::uint64_t seed)
{
    const QrForm f = qr_form(random_matrix(r, c, seed));
    Matrix u(r, c);
    for (int j = 1; j <= c; ++j)
        for (int i = 1; i <= r; ++i) u(i, j) = f.q(i, j);
    return u;
}

// Decreasing positive singular values with a spread of about 10^spread.
inline std::vector<double> decreasing(int k, double top, double spread, std::uint64_t seed)
{
    const auto jitter = tarn_test::high_entropy(std::size_t(k), seed, 0.2);
    std::vector<double> s(std::size_t(k), 0.0);
    for (int j = 0; j < k; ++j) {
        const double f = k > 1 ? double(j) / double(k - 1) : 0.0;
        s[std::size_t(j)] =
            top * std::pow(10.0, -spread * f) * (1.0 + 0.1 * jitter[std::size_t(j)]);
    }
    std::sort(s.begin(), s.end(), [](double a, double b) { return a > b; });
    return s;
}

// A random permutation of 1..n.
inline std::vector<int32_t> permutation(int n, std::uint64_t seed)
{
    std::vector<int32_t> p(std::size_t(n), 0);
    std::iota(p.begin(), p.end(), 1);
    std::mt19937_64 gen(seed);
    std::shuffle(p.begin(), p.end(), gen);
    return p;
}

// ---------------------------------------------------------------------------
// Rotated coordinates of the diagnostics: the QR form of an nr x nnull
// null-space matrix and nsv orthonormal columns u of nr - nnull rows.
struct Rotated {
    int nr = 0, nnull = 0, nsv = 0;
    Matrix tq; // ld >= nr
    std::vector<double> tqraux;
    Matrix u; // ld >= nr - nnull
    std::vector<double> sv;
    Matrix q; // explicit Q, nr x nr

    // Q1 Q1' + Q2 u diag(sv^2 / (sv^2 + rho)) u' Q2', rho = n lambda.
    Dense hat(long double rho) const
    {
        Dense h(nr, nr);
        for (int i = 1; i <= nr; ++i)
            for (int j = 1; j <= nr; ++j) {
                long double s = 0.0L;
                for (int k = 1; k <= nnull; ++k) s += (long double)q(i, k) * q(j, k);
                for (int c = 1; c <= nsv; ++c) {
                    long double a = 0.0L, b = 0.0L;
                    for (int k = 1; k <= nr - nnull; ++k) {
                        a += (long double)q(i, nnull + k) * u(k, c);
                        b += (long double)q(j, nnull + k) * u(k, c);
                    }
                    const long double s2 =
                        (long double)sv[std::size_t(c - 1)] * sv[std::size_t(c - 1)];
                    s += a * b * (s2 / (s2 + rho));
                }
                h(i, j) = s;
            }
        return h;
    }
};

inline Rotated rotated(int nr, int nnull, int nsv, std::uint64_t seed, int pad = 2)
{
    Rotated r;
    r.nr = nr;
    r.nnull = nnull;
    r.nsv = nsv;
    if (nnull > 0) {
        QrForm f = qr_form(random_matrix(nr, nnull, seed, nr + pad));
        r.tq = f.qr;
        r.tqraux = f.aux;
        r.q = f.q;
    } else {
        r.tq = Matrix(nr, 1, 0.0, nr + pad);
        r.tqraux = {0.0};
        r.q = linalg_test::identity(nr);
    }
    const Matrix u = orthonormal(nr - nnull, nsv, seed + 7);
    r.u = Matrix(nr - nnull, std::max(nsv, 1), 0.0, nr - nnull + pad);
    for (int j = 1; j <= nsv; ++j)
        for (int i = 1; i <= nr - nnull; ++i) r.u(i, j) = u(i, j);
    r.sv = decreasing(std::max(nsv, 1), 30.0, 3.0, seed + 11);
    return r;
}

// ---------------------------------------------------------------------------
// The direct solution of min |y - X beta|^2 + n lambda beta' Sigma beta from
// its normal equations (X'X + n lambda Sigma) beta = X'y.
struct PenalisedFit {
    std::vector<double> beta, fitted, hatd;
    double rss = 0.0, trace = 0.0, pval = 0.0; // trace of I - A; beta' Sigma beta
};

inline PenalisedFit direct_fit(const Matrix& x, const Matrix& sigma, const std::vector<double>& y,
                               long double nlam, bool with_hat = true)
{
    const int n = x.rows;
    const Dense dx = dense(x), ds = dense(sigma), xt = trans(dx);
    Dense m = mul(xt, dx);
    for (std::size_t k = 0; k < m.v.size(); ++k) m.v[k] += nlam * ds.v[k];
    PenalisedFit f;
    const Dense beta = solve(m, mul(xt, column(y)));
    const Dense fitted = mul(dx, beta);
    f.beta = rounded(beta);
    f.fitted = rounded(fitted);
    long double rss = 0.0L;
    for (int i = 1; i <= n; ++i) {
        const long double r = y[std::size_t(i - 1)] - fitted(i, 1);
        rss += r * r;
    }
    f.rss = double(rss);
    f.pval = double(mul(trans(beta), mul(ds, beta))(1, 1));
    if (with_hat) {
        const Dense h = mul(dx, solve(m, xt));
        long double tr = 0.0L;
        for (int i = 1; i <= n; ++i) {
            f.hatd.push_back(double(h(i, i)));
            tr += h(i, i);
        }
        f.trace = double(n - tr);
    }
    return f;
}

// ---------------------------------------------------------------------------
// Canonical form of a semi-norm problem, in the layout the reduction leaves
// (design xd, penalty sig with pivot ipvt, store dec), with the design X and
// penalty Sigma it stands for:
//     X = Xt diag(S', I) Q_S' P',  Sigma = P Q_S (S S', 0; 0, 0) Q_S' P',
//     Xt = Q_N (A, R_N; u D V', 0),
// S the leading triangle and Q_S the orthogonal factor of the QR form in sig,
// P the pivot (column ipvt(j) of X is column j of Xt diag(S', I) Q_S').
// Fitting it minimises |y - X beta|^2 + n lambda beta' Sigma beta.
struct SemiNorm {
    int n = 0, npar = 0, nnull = 0, nfree = 0, nsv = 0;
    Matrix xd, sig;
    std::vector<int32_t> ipvt;
    std::vector<double> dec;
    Matrix x, sigma;
    Matrix qn; // explicit Q_N, n x n
    std::vector<double> y;

    // The fits of v in the two limits: lambda -> infinity, the null-space
    // fit Q1 Q1' v, and lambda -> 0, that plus Q2 u u' Q2' v.
    std::vector<double> limit_fit(const std::vector<double>& v, bool interpolating) const
    {
        const Dense qv = mul(trans(dense(qn)), column(v));
        Dense z(n, 1);
        for (int i = 1; i <= nnull; ++i) z(i, 1) = qv(i, 1);
        if (interpolating) {
            for (int c = 1; c <= nsv; ++c) {
                long double a = 0.0L;
                for (int i = nnull + 1; i <= n; ++i) a += (long double)xd(i, c) * qv(i, 1);
                for (int i = nnull + 1; i <= n; ++i) z(i, 1) += a * xd(i, c);
            }
        }
        return rounded(mul(dense(qn), z));
    }

    using Fit = PenalisedFit;
    Fit fit(long double nlam, bool with_hat = true) const
    {
        return direct_fit(x, sigma, y, nlam, with_hat);
    }
};

// nsv components of nfree; the singular values beyond nsv are 0 and the
// columns of xd beyond nsv hold junk that must not be read. nsv <= n - nnull.
inline SemiNorm seminorm(int n, int npar, int nnull, int nsv, std::uint64_t seed, int pad = 3)
{
    SemiNorm p;
    p.n = n;
    p.npar = npar;
    p.nnull = nnull;
    p.nfree = npar - nnull;
    p.nsv = nsv;
    const int nfree = p.nfree, ld = std::max(n, npar) + pad;
    const double junk = 7.5e300;

    // Null-space part and its QR form.
    QrForm fn;
    if (nnull > 0) {
        fn = qr_form(random_matrix(n, nnull, seed, ld));
    } else {
        fn.qr = Matrix(n, 1, 0.0, ld);
        fn.aux = {0.0};
        fn.q = linalg_test::identity(n);
    }
    const Matrix a = random_matrix(std::max(nnull, 1), nfree, seed + 1);
    const Matrix u = orthonormal(n - nnull, nsv, seed + 2);
    const Matrix v = orthonormal(nfree, nfree, seed + 3);
    std::vector<double> sv = decreasing(nsv, 20.0, 2.5, seed + 4);
    sv.resize(std::size_t(nfree), 0.0);

    p.xd = Matrix(n, npar, junk, ld);
    for (int j = 1; j <= nnull; ++j)
        for (int i = 1; i <= n; ++i) p.xd(i, nfree + j) = fn.qr(i, j);
    for (int j = 1; j <= nfree; ++j)
        for (int i = 1; i <= nnull; ++i) p.xd(i, j) = a(i, j);
    for (int j = 1; j <= nsv; ++j)
        for (int i = 1; i <= n - nnull; ++i) p.xd(nnull + i, j) = u(i, j);

    // Penalty: the QR form of a random npar x nfree matrix plays R1'.
    const QrForm fs = qr_form(random_matrix(npar, nfree, seed + 5, npar + pad));
    p.sig = Matrix(npar, npar, junk, npar + pad);
    for (int j = 1; j <= nfree; ++j)
        for (int i = 1; i <= npar; ++i) p.sig(i, j) = fs.qr(i, j);
    p.ipvt = permutation(npar, seed + 6);

    p.dec.assign(std::size_t(2 * npar - nnull + nfree * nfree), 0.0);
    for (int j = 0; j < nfree; ++j) p.dec[std::size_t(j)] = fs.aux[std::size_t(j)];
    for (int j = 0; j < nnull; ++j) p.dec[std::size_t(nfree + j)] = fn.aux[std::size_t(j)];
    for (int j = 0; j < nfree; ++j) p.dec[std::size_t(npar + j)] = sv[std::size_t(j)];
    for (int j = 1; j <= nfree; ++j)
        for (int i = 1; i <= nfree; ++i)
            p.dec[std::size_t(npar + nfree + (i - 1) + (j - 1) * nfree)] = v(i, j);

    // Xt = Q_N (A, R_N; B, 0), B = u D V'.
    Dense inner(n, npar);
    for (int j = 1; j <= nfree; ++j) {
        for (int i = 1; i <= nnull; ++i) inner(i, j) = a(i, j);
        for (int i = 1; i <= n - nnull; ++i) {
            long double b = 0.0L;
            for (int c = 1; c <= nsv; ++c)
                b += (long double)u(i, c) * sv[std::size_t(c - 1)] * v(j, c);
            inner(nnull + i, j) = b;
        }
    }
    for (int j = 1; j <= nnull; ++j)
        for (int i = 1; i <= j; ++i) inner(i, nfree + j) = fn.qr(i, j);
    const Dense xt = mul(dense(fn.q), inner);

    // W = Xt diag(S', I) Q_S' and C = (S', 0) Q_S'; X(:, ipvt(j)) = W(:, j).
    Dense st(npar, npar); // diag(S', I)
    for (int j = 1; j <= nfree; ++j)
        for (int i = 1; i <= j; ++i) st(j, i) = fs.qr(i, j);
    for (int j = nfree + 1; j <= npar; ++j) st(j, j) = 1.0L;
    const Dense qst = trans(dense(fs.q));
    const Dense w = mul(mul(xt, st), qst);
    Dense c(npar, npar);
    for (int j = 1; j <= npar; ++j)
        for (int i = 1; i <= nfree; ++i)
            for (int k = 1; k <= i; ++k) c(i, j) += (long double)fs.qr(k, i) * qst(k, j);
    const Dense cc = mul(trans(c), c);
    p.x = Matrix(n, npar);
    p.sigma = Matrix(npar, npar);
    for (int j = 1; j <= npar; ++j) {
        const int pj = p.ipvt[std::size_t(j - 1)];
        for (int i = 1; i <= n; ++i) p.x(i, pj) = double(w(i, j));
        for (int i = 1; i <= npar; ++i) p.sigma(p.ipvt[std::size_t(i - 1)], pj) = double(cc(i, j));
    }
    p.qn = fn.q;
    p.y = tarn_test::high_entropy(std::size_t(n), seed + 8, 3.0);
    return p;
}

// ---------------------------------------------------------------------------
// Thin plate form at nuniq distinct points: T (nuniq x nnull) = F (R; 0),
// F'KF = (K11, xr; xr', G D^2 G'), the layout the thin plate reduction leaves
// (xd columns nnull+1..nuniq: xr above G). Fitting solves
//     (K + n lambda I) c + T d = y,  T'c = 0.
struct ThinPlate {
    int nuniq = 0, nnull = 0, nk = 0, nsv = 0;
    Matrix xd, tq, t, k;
    std::vector<double> tqraux, sv, y;

    struct Fit {
        std::vector<double> coef, fitted, hatd; // coef = (d, c)
        double pval = 0.0;                      // c'Kc
        double rss = 0.0;                       // at the distinct points
        double hat_trace = 0.0;
    };

    Fit fit(long double nlam, bool with_hat = true) const
    {
        const int m = nuniq + nnull;
        Dense sys(m, m);
        for (int j = 1; j <= nuniq; ++j)
            for (int i = 1; i <= nuniq; ++i) sys(i, j) = k(i, j) + (i == j ? nlam : 0.0L);
        for (int j = 1; j <= nnull; ++j)
            for (int i = 1; i <= nuniq; ++i) sys(i, nuniq + j) = sys(nuniq + j, i) = t(i, j);
        Dense rhs(m, with_hat ? nuniq + 1 : 1);
        for (int i = 1; i <= nuniq; ++i) rhs(i, 1) = y[std::size_t(i - 1)];
        if (with_hat)
            for (int i = 1; i <= nuniq; ++i) rhs(i, i + 1) = 1.0L;
        const Dense sol = solve(sys, rhs);
        const Dense dk = dense(k), dt = dense(t);
        // fitted = K c + T d for every right-hand side
        Dense cpart(nuniq, rhs.cols), dpart(nnull, rhs.cols);
        for (int j = 1; j <= rhs.cols; ++j) {
            for (int i = 1; i <= nuniq; ++i) cpart(i, j) = sol(i, j);
            for (int i = 1; i <= nnull; ++i) dpart(i, j) = sol(nuniq + i, j);
        }
        const Dense kc = mul(dk, cpart), td = mul(dt, dpart);
        Fit f;
        for (int i = 1; i <= nnull; ++i) f.coef.push_back(double(dpart(i, 1)));
        for (int i = 1; i <= nuniq; ++i) f.coef.push_back(double(cpart(i, 1)));
        long double pv = 0.0L, rss = 0.0L, tr = 0.0L;
        for (int i = 1; i <= nuniq; ++i) {
            const long double fi = kc(i, 1) + td(i, 1);
            f.fitted.push_back(double(fi));
            rss += (y[std::size_t(i - 1)] - fi) * (y[std::size_t(i - 1)] - fi);
            pv += cpart(i, 1) * kc(i, 1);
            if (with_hat) {
                const long double h = kc(i, i + 1) + td(i, i + 1);
                f.hatd.push_back(double(h));
                tr += h;
            }
        }
        f.pval = double(pv);
        f.rss = double(rss);
        f.hat_trace = double(tr);
        return f;
    }
};

inline ThinPlate thinplate(int nuniq, int nnull, int nsv, std::uint64_t seed, int pad = 2)
{
    ThinPlate p;
    p.nuniq = nuniq;
    p.nnull = nnull;
    p.nk = nuniq - nnull;
    p.nsv = nsv;
    const int nk = p.nk, ld = nuniq + pad;
    p.t = random_matrix(nuniq, nnull, seed);
    QrForm f = qr_form(random_matrix(nuniq, nnull, seed, ld));
    p.tq = f.qr;
    p.tqraux = f.aux;
    const Matrix g = orthonormal(nk, nk, seed + 1);
    p.sv = decreasing(nsv, 15.0, 2.0, seed + 2);
    p.sv.resize(std::size_t(nk), 0.0);
    const Matrix xr = random_matrix(nnull, nk, seed + 3);
    const Matrix k11 = random_matrix(nnull, nnull, seed + 4);

    p.xd = Matrix(nuniq, nuniq, -6.5e300, ld);
    for (int j = 1; j <= nk; ++j) {
        for (int i = 1; i <= nnull; ++i) p.xd(i, nnull + j) = xr(i, j);
        for (int i = 1; i <= nk; ++i) p.xd(nnull + i, nnull + j) = g(i, j);
    }
    // F'KF, then K = F (F'KF) F'.
    Dense fkf(nuniq, nuniq);
    for (int i = 1; i <= nnull; ++i)
        for (int j = 1; j <= nnull; ++j) fkf(i, j) = k11(i, j) + k11(j, i);
    for (int i = 1; i <= nnull; ++i)
        for (int j = 1; j <= nk; ++j) fkf(i, nnull + j) = fkf(nnull + j, i) = xr(i, j);
    for (int i = 1; i <= nk; ++i)
        for (int j = 1; j <= nk; ++j) {
            long double s = 0.0L;
            for (int c = 1; c <= nsv; ++c) {
                const long double d = p.sv[std::size_t(c - 1)];
                s += (long double)g(i, c) * d * d * g(j, c);
            }
            fkf(nnull + i, nnull + j) = s;
        }
    const Dense df = dense(f.q);
    const Dense kk = mul(mul(df, fkf), trans(df));
    p.k = Matrix(nuniq, nuniq);
    for (int j = 1; j <= nuniq; ++j)
        for (int i = 1; i <= nuniq; ++i) p.k(i, j) = double(kk(i, j));
    p.y = tarn_test::high_entropy(std::size_t(nuniq), seed + 5, 3.0);
    return p;
}

} // namespace canon

#endif
