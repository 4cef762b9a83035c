// dpdcr_: the fitted values against the dense fit H(rho) y, in place and into
// a separate array (the same bits), n lambda never read, and the projection
// on the null space when there are no components.

#include "canonical.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <vector>

namespace {
using canon::Dense;
using canon::dense_tol;

constexpr double sentinel = 1.4375e211;

struct Case {
    const char* name;
    int nr, nnull, nsv;
    double t; // log10(n lambda)
};

const Case cases[] = {
    {"general", 12, 3, 6, 0.625},
    {"no null space", 9, 0, 5, -0.5},
    {"every direction a component", 10, 2, 8, 1.25},
    {"no components", 8, 3, 0, 0.0},
};

TEST(Dpdcr, MatchesTheDenseFit)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canon::Rotated r = canon::rotated(c.nr, c.nnull, c.nsv, 81);
        const std::vector<double> y0 = tarn_test::high_entropy(std::size_t(c.nr), 82, 3.0);
        std::vector<double> y = y0;
        const int32_t nr = c.nr, nnull = c.nnull, nsv = c.nsv, nu = c.nr - c.nnull;
        const int32_t ldtq = r.tq.ld, ldu = r.u.ld;
        std::vector<double> work(std::size_t(c.nr + c.nsv) + 1, sentinel);
        double ssnull = 0.0, ssfix = 0.0;
        drsap_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), r.u.data(), &ldu, &nu, &nsv,
               y.data(), &ssnull, &ssfix, work.data());
        // Shrink the components as the coefficient recovery does.
        const double nlam = std::pow(10.0, c.t);
        for (int j = 0; j < c.nsv; ++j) {
            const double s = r.sv[std::size_t(j)];
            double& z = y[std::size_t(c.nnull + j)];
            z = z * s / (s * s + nlam);
        }
        const std::vector<double> zr(y.begin() + c.nnull, y.begin() + c.nnull + c.nsv);

        // Into a separate array, then in place over y; nlam is passed as a
        // null address: it is never read.
        std::vector<double> yhat(std::size_t(c.nr), sentinel);
        std::fill(work.begin(), work.end(), sentinel);
        dpdcr_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), r.sv.data(), &nsv, r.u.data(),
               &ldu, nullptr, y.data(), zr.data(), yhat.data(), work.data());
        for (int i = 0; i < c.nr; ++i) EXPECT_SAME_BITS(work[std::size_t(i)], sentinel);
        dpdcr_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), r.sv.data(), &nsv, r.u.data(),
               &ldu, nullptr, y.data(), y.data() + c.nnull, y.data(), work.data());
        EXPECT_SAME_BITS(y, yhat);

        const Dense fit = canon::mul(r.hat(std::pow(10.0L, (long double)c.t)), canon::column(y0));
        EXPECT_LT(canon::rel_diff(yhat, canon::rounded(fit)), dense_tol);
    }
}

} // namespace
