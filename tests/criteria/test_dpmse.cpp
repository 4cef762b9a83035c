// dpmse_: the mean square errors of the grid, the chosen lambda and the two
// limits against dense fits H(rho) y; the stated order of the sums bit for
// bit; a truth equal to the fit; no grid and no components.

#include "canonical.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace {
using canon::Dense;
using canon::dense_tol;

constexpr double sentinel = 9.8125e-199;

// A rotated problem with its response already through drsap_.
struct Problem {
    canon::Rotated r;
    std::vector<double> y0, y, zr;
    Problem(int nr, int nnull, int nsv, std::uint64_t seed)
        : r(canon::rotated(nr, nnull, nsv, seed))
    {
        y0 = tarn_test::high_entropy(std::size_t(nr), seed + 20, 3.0);
        y = y0;
        std::vector<double> work(std::size_t(nsv) + 1);
        double ssnull = 0.0, ssfix = 0.0;
        const int32_t nu = nr - nnull, ldtq = r.tq.ld, ldu = r.u.ld;
        drsap_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), r.u.data(), &ldu, &nu, &nsv,
               y.data(), &ssnull, &ssfix, work.data());
        zr.assign(y.begin() + nnull, y.begin() + nnull + nsv);
    }
    // |H(rho) y0 - f|^2 / n
    double mse(long double rho, const std::vector<double>& f, int n) const
    {
        const Dense fit = canon::mul(r.hat(rho), canon::column(y0));
        long double s = 0.0L;
        for (int i = 1; i <= r.nr; ++i)
            s += (fit(i, 1) - f[std::size_t(i - 1)]) * (fit(i, 1) - f[std::size_t(i - 1)]);
        return double(s / n);
    }
};

struct Out {
    std::vector<double> tab, srchsum, work, ftrue;
};

Out run(Problem& s, int n, int ngrid, int ldcrit, const std::vector<double>& grid, double tstar,
        const std::vector<double>& ftrue)
{
    Out o;
    o.tab.assign(std::size_t(ldcrit) * 3, sentinel);
    for (int i = 0; i < ngrid; ++i) o.tab[std::size_t(i)] = grid[std::size_t(i)];
    o.srchsum.assign(9, sentinel);
    o.srchsum[0] = tstar;
    o.work.assign(std::size_t(s.r.nsv) + 2, sentinel);
    o.ftrue = ftrue;
    const int32_t nr = s.r.nr, nn = n, nnull = s.r.nnull, nsv = s.r.nsv, ng = ngrid, ldc = ldcrit,
                  ldtq = s.r.tq.ld, ldu = s.r.u.ld;
    dpmse_(s.r.tq.data(), &ldtq, &nr, &nn, &nnull, s.r.tqraux.data(), s.r.sv.data(), &nsv,
           s.r.u.data(), &ldu, s.y.data(), s.zr.data(), &ng, o.ftrue.data(), o.tab.data(), &ldc,
           o.srchsum.data(), o.work.data());
    return o;
}

TEST(Dpmse, MatchesDenseFits)
{
    Problem s(12, 3, 6, 71);
    const int n = 15, ngrid = 5, ldcrit = 7; // the divisor n is not nr
    const std::vector<double> grid = {-1.5, -0.25, 0.5, 1.75, 3.0};
    const double tstar = 0.8125;
    const std::vector<double> ftrue = tarn_test::high_entropy(12, 72, 2.0);
    const Out o = run(s, n, ngrid, ldcrit, grid, tstar, ftrue);

    for (int i = 0; i < ngrid; ++i) {
        SCOPED_TRACE(i);
        const double want = s.mse(std::pow(10.0L, (long double)grid[std::size_t(i)]), ftrue, n);
        EXPECT_NEAR(o.tab[std::size_t(2 * ldcrit + i)], want, dense_tol * want);
        EXPECT_SAME_BITS(o.tab[std::size_t(i)], grid[std::size_t(i)]);
        EXPECT_SAME_BITS(o.tab[std::size_t(ldcrit + i)], sentinel);
    }
    for (int i = ngrid; i < ldcrit; ++i) {
        EXPECT_SAME_BITS(o.tab[std::size_t(2 * ldcrit + i)], sentinel);
    }
    const double at = s.mse(std::pow(10.0L, (long double)tstar), ftrue, n);
    const double interp = s.mse(0.0L, ftrue, n);
    const double nullfit = s.mse(std::numeric_limits<long double>::infinity(), ftrue, n);
    EXPECT_NEAR(o.srchsum[6], at, dense_tol * at);
    EXPECT_NEAR(o.srchsum[7], interp, dense_tol * interp);
    EXPECT_NEAR(o.srchsum[8], nullfit, dense_tol * nullfit);
    for (int k = 1; k < 6; ++k) EXPECT_SAME_BITS(o.srchsum[std::size_t(k)], sentinel);
    // ftrue comes back as Q'ftrue.
    const Dense qf = canon::mul(canon::trans(canon::dense(s.r.q)), canon::column(ftrue));
    EXPECT_LT(canon::rel_diff(o.ftrue, canon::rounded(qf)), dense_tol);

    // The stated order, from f = Q'ftrue and g = u'f(nnull+1..): L from its
    // three sums, then (L + E) / n with the factor (sv^2 / (rho + sv^2)).
    const int nnull = s.r.nnull, nsv = s.r.nsv, nr = s.r.nr;
    const std::vector<double>& f = o.ftrue;
    std::vector<double> g(std::size_t(nsv), 0.0);
    {
        const int32_t m = nr - nnull, k = nsv, one = 1, ldu = s.r.u.ld;
        const double alpha = 1.0, beta = 0.0;
        dgemv_("T", &m, &k, &alpha, s.r.u.data(), &ldu, f.data() + nnull, &one, &beta, g.data(),
               &one, 1);
    }
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int i = 0; i < nnull; ++i) {
        s1 += (s.y[std::size_t(i)] - f[std::size_t(i)]) * (s.y[std::size_t(i)] - f[std::size_t(i)]);
    }
    for (int i = nnull; i < nr; ++i) s2 += f[std::size_t(i)] * f[std::size_t(i)];
    for (int j = 0; j < nsv; ++j) s3 += g[std::size_t(j)] * g[std::size_t(j)];
    const double lfix = s1 + s2 - s3;
    auto at_t = [&](double t) {
        const double rho = std::pow(10.0, t);
        double e = 0.0;
        for (int j = 0; j < nsv; ++j) {
            const double sv = s.r.sv[std::size_t(j)];
            const double d = g[std::size_t(j)] - sv * sv / (rho + sv * sv) * s.zr[std::size_t(j)];
            e += d * d;
        }
        return (lfix + e) / double(n);
    };
    for (int i = 0; i < ngrid; ++i) {
        EXPECT_SAME_BITS(o.tab[std::size_t(2 * ldcrit + i)], at_t(grid[std::size_t(i)]));
    }
    EXPECT_SAME_BITS(o.srchsum[6], at_t(tstar));
    double e8 = 0.0;
    for (int j = 0; j < nsv; ++j) {
        e8 +=
            (g[std::size_t(j)] - s.zr[std::size_t(j)]) * (g[std::size_t(j)] - s.zr[std::size_t(j)]);
    }
    EXPECT_SAME_BITS(o.srchsum[7], (lfix + e8) / double(n));
    EXPECT_SAME_BITS(o.srchsum[8], (lfix + s3) / double(n));
}

// The truth equal to the fit at the chosen lambda: no error there.
TEST(Dpmse, NoErrorAgainstTheFitItself)
{
    Problem s(10, 2, 5, 73);
    const double tstar = 0.375;
    const Dense fit = canon::mul(s.r.hat(std::pow(10.0L, (long double)tstar)), canon::column(s.y0));
    const std::vector<double> truth = canon::rounded(fit);
    const Out o = run(s, 10, 0, 1, {}, tstar, truth);
    // L is a difference of sums of squares of the truth: it cancels to a few
    // rounding errors of |ftrue|^2, not to zero.
    double f2 = 0.0;
    for (double v : truth) f2 += v * v;
    EXPECT_LT(std::fabs(o.srchsum[6]), 64.0 * linalg_test::eps * f2 / 10.0);
    EXPECT_GT(o.srchsum[7], 1e-6);
    EXPECT_GT(o.srchsum[8], 1e-6);
    for (double v : o.tab) EXPECT_SAME_BITS(v, sentinel); // ngrid = 0: no row
}

// Without components every error is the one no lambda removes.
TEST(Dpmse, NoComponentsGiveOneValue)
{
    Problem s(9, 2, 0, 74);
    const std::vector<double> grid = {-1.0, 2.0};
    const Out o = run(s, 11, 2, 2, grid, 0.5, tarn_test::high_entropy(9, 75, 2.0));
    const double v = o.srchsum[6];
    EXPECT_GT(v, 0.0);
    EXPECT_SAME_BITS(o.srchsum[7], v);
    EXPECT_SAME_BITS(o.srchsum[8], v);
    EXPECT_SAME_BITS(o.tab[4], v);
    EXPECT_SAME_BITS(o.tab[5], v);
    for (double w : o.work) EXPECT_SAME_BITS(w, sentinel);
}

} // namespace
