// tests/selection/cost_fixture.hpp: problems and reference sums for the
// routines that perturb or resample the response (libcost2_, pickbas_,
// libcost3_): a candidate matrix with a structured response whose greedy
// order has no near ties, the normal stream a seeding predicts, and the
// slope and covariance sums written out in the order the routines state.

#ifndef TARN_TESTS_SELECTION_COST_FIXTURE_HPP
#define TARN_TESTS_SELECTION_COST_FIXTURE_HPP

#include "selection_fixture.hpp"

#include <cstddef>
#include <vector>

namespace tarn_test {

constexpr double cost_sentinel = -321.125;

struct Problem {
    int32_t n, ncand;
    std::vector<double> x, y;
};

// y = noise + a clear combination of a few columns, so that every greedy step
// wins by a wide margin.
inline Problem make_problem(int32_t n, int32_t ncand, std::uint64_t seed)
{
    Problem p{n, ncand, high_entropy(std::size_t(n) * std::size_t(ncand), seed),
              high_entropy(std::size_t(n), seed + 1, 0.25)};
    const double weight[] = {3.0, -2.2, 1.6, -1.1, 0.7, 0.45};
    const int32_t col[] = {3, 6, 1, 8, 4, 7};
    for (int t = 0; t < 6; ++t) {
        if (col[t] > ncand) continue;
        for (int32_t i = 0; i < n; ++i)
            p.y[std::size_t(i)] += weight[t] * p.x[std::size_t(i + (col[t] - 1) * n)];
    }
    return p;
}

// The arrays that libcost2_ and libcost3_ share (the pre-selection outputs
// of the unperturbed run and the per-replicate arrays), sentinel-filled.
struct CostRun {
    int32_t n, ncand, nforce, nmax, nrep, mh;
    double sigma;
    Problem p;
    std::vector<double> rss, ywork, xwork, hvec, hvrep, iselrep, hdiag, ycomp, fitrep, fitv, w1, w2,
        yrep;
    std::vector<int32_t> isel, iused;

    CostRun(Problem prob, int32_t nforce_, int32_t nmax_, int32_t nrep_, int32_t mh_, double sigma_)
        : n(prob.n), ncand(prob.ncand), nforce(nforce_), nmax(nmax_), nrep(nrep_), mh(mh_),
          sigma(sigma_), p(std::move(prob))
    {
        const std::size_t un = std::size_t(n), um = std::size_t(nmax > 1 ? nmax : 1),
                          ur = std::size_t(nrep);
        for (auto* v : {&rss, &hdiag, &ycomp}) v->assign(um, cost_sentinel);
        for (auto* v : {&ywork, &w1, &w2}) v->assign(un, cost_sentinel);
        xwork.assign(un * std::size_t(ncand), cost_sentinel);
        hvec.assign(un * um, cost_sentinel);
        hvrep.assign(un * std::size_t(mh) * ur, cost_sentinel);
        iselrep.assign(um * ur, cost_sentinel);
        yrep.assign(un * ur, cost_sentinel);
        fitrep.assign(un * um * ur, cost_sentinel);
        fitv.assign(un * um, cost_sentinel);
        isel.assign(um, -7);
        iused.assign(std::size_t(ncand), -7);
    }

    // A direct presele2_ call of the given steps on the response, from the
    // same sentinel in rss.
    Selection direct(std::vector<double> response, int32_t steps) const
    {
        Selection s(p.x, std::move(response), ncand, nforce, steps);
        s.rss.assign(s.rss.size(), cost_sentinel);
        s.run();
        return s;
    }

    // The pre-selection outputs are those of the direct call s.
    void expect_preselection_of(const Selection& s) const
    {
        EXPECT_EQ(isel, s.isel);
        EXPECT_EQ(iused, s.iused);
        EXPECT_SAME_BITS(rss, s.rss);
        EXPECT_SAME_BITS(ywork, s.ywork);
        EXPECT_SAME_BITS(xwork, s.xwork);
        EXPECT_SAME_BITS(hvec, s.hvec);
        EXPECT_SAME_BITS(hdiag, s.hdiag);
        EXPECT_SAME_BITS(ycomp, s.ycomp);
        EXPECT_SAME_BITS(fitv, s.fitv);
    }
};

// A row of the replicate tables.
struct CostShape {
    const char* name;
    int32_t n, ncand, nforce, nmax, nrep, mh;
    double sigma;
    int32_t seed;
};

// The next count deviates of rnor_, widened to double.
inline std::vector<double> normal_stream(std::size_t count)
{
    std::vector<double> e(count);
    for (auto& v : e) v = double(rnor_());
    return e;
}

// Element (i, r), 0-based, of a replicate array with the given stride.
inline double rep(const std::vector<double>& a, std::size_t stride, int i, int r)
{
    return a[std::size_t(i) + std::size_t(r) * stride];
}

// sum over i of a(i)/b(i), the slope of fit(i, .) on pert(i, .) across the
// replicates, each sum from zero in increasing index; pbar from pert.
inline double slope_sum_ref(int n, int nrep, const std::vector<double>& pert,
                            const std::vector<double>& fit, std::size_t fit_offset,
                            std::size_t fit_stride)
{
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int r = 0; r < nrep; ++r) s += rep(pert, std::size_t(n), i, r);
        const double pbar = s / double(nrep);
        double a = 0.0, b = 0.0;
        for (int r = 0; r < nrep; ++r) {
            const double d = rep(pert, std::size_t(n), i, r) - pbar;
            a += d * fit[fit_offset + std::size_t(i) + std::size_t(r) * fit_stride];
            b += d * d;
        }
        total += a / b;
    }
    return total;
}

} // namespace tarn_test

#endif
