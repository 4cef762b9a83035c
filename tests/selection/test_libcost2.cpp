// libcost2_: the perturbations are sigma times the normal stream the seeding
// predicts, each replicate is a pre-selection of y + pert(:,r), gdf and bcost
// follow from the returned arrays, the unperturbed outputs are those of a
// direct presele2_ call, and the heap blocks are taken before anything else.

#include "cost_fixture.hpp"

#include <cmath>
#include <string>

namespace {
using namespace tarn_test;

struct Cost2 : CostRun {
    std::vector<double> bcost, gdf, pert;

    Cost2(Problem prob, int32_t nforce_, int32_t nmax_, int32_t nrep_, int32_t mh_, double sigma_)
        : CostRun(std::move(prob), nforce_, nmax_, nrep_, mh_, sigma_),
          bcost(std::size_t(nmax), cost_sentinel), gdf(std::size_t(nmax), cost_sentinel),
          pert(std::size_t(n) * std::size_t(nrep), cost_sentinel)
    {
    }

    void run()
    {
        libcost2_(&n, p.y.data(), p.x.data(), &nforce, &ncand, &nmax, bcost.data(), &nrep,
                  gdf.data(), &sigma, isel.data(), rss.data(), iused.data(), ywork.data(),
                  xwork.data(), hvec.data(), hvrep.data(), &mh, iselrep.data(), pert.data(),
                  hdiag.data(), ycomp.data(), fitrep.data(), fitv.data(), w1.data(), w2.data(),
                  yrep.data());
    }
};

TEST(Libcost2, ReplicatesFollowTheSeededNormalStream)
{
    const CostShape shapes[] = {
        {"no forced columns", 18, 9, 0, 5, 6, 5, 0.35, 11},
        {"two forced columns", 20, 8, 2, 5, 4, 7, 0.5, 12},
        {"all forced", 12, 6, 3, 3, 3, 3, 0.2, 13},
        {"one candidate, one step", 10, 1, 0, 1, 5, 2, 1.25, 14},
        {"two replicates", 15, 7, 1, 4, 2, 4, 0.8, 15},
    };
    for (const auto& sh : shapes) {
        SCOPED_TRACE(sh.name);
        Cost2 c(make_problem(sh.n, sh.ncand, 400 + std::uint64_t(sh.seed)), sh.nforce, sh.nmax,
                sh.nrep, sh.mh, sh.sigma);
        rstart_(&sh.seed);
        c.run();
        const float after = rnor_();

        // n*nrep draws, column by column, and nothing more.
        rstart_(&sh.seed);
        const auto e = normal_stream(std::size_t(c.n) * std::size_t(c.nrep));
        EXPECT_SAME_BITS(rnor_(), after);
        const std::size_t un = std::size_t(c.n), um = std::size_t(c.nmax);
        for (std::size_t k = 0; k < e.size(); ++k) {
            ASSERT_TRUE(same_bits(c.pert[k], e[k] * c.sigma)) << "pert element " << k;
        }

        // Replicate r is the pre-selection of y + pert(:,r).
        for (int r = 0; r < c.nrep; ++r) {
            SCOPED_TRACE("replicate " + std::to_string(r + 1));
            std::vector<double> yr(un);
            for (std::size_t i = 0; i < un; ++i) yr[i] = c.pert[i + r * un] + c.p.y[i];
            const Selection s = c.direct(yr, c.nmax);
            EXPECT_SAME_BITS_N(&c.yrep[r * un], s.ywork.data(), un);
            EXPECT_SAME_BITS_N(&c.hvrep[r * un * std::size_t(c.mh)], s.hvec.data(), un * um);
            EXPECT_SAME_BITS_N(&c.fitrep[r * un * um], s.fitv.data(), un * um);
            for (std::size_t k = 0; k < um; ++k)
                EXPECT_EQ(c.iselrep[k + r * um], double(s.isel[k]));
            // the block beyond column nmax is not written
            for (std::size_t k = un * um; k < un * std::size_t(c.mh); ++k)
                ASSERT_EQ(c.hvrep[r * un * std::size_t(c.mh) + k], cost_sentinel);
        }

        // The unperturbed run, as a direct call.
        c.expect_preselection_of(c.direct(c.p.y, c.nmax));

        // gdf and bcost from the returned perturbations and fits.
        for (int32_t j = 1; j <= c.nmax; ++j) {
            SCOPED_TRACE("size " + std::to_string(j));
            double g = double(j), b = 1.0;
            if (j > c.nforce) {
                g = slope_sum_ref(c.n, c.nrep, c.pert, c.fitrep, std::size_t(j - 1) * un, un * um);
                b = (g - c.nforce) / (c.nmax - c.nforce);
                if (b <= 0.0) b = 0.0;
            }
            EXPECT_SAME_BITS(c.gdf[std::size_t(j - 1)], g);
            EXPECT_SAME_BITS(c.bcost[std::size_t(j - 1)], b);
        }
    }
}

// A fixed projection (one candidate, one step) has trace 1: over many
// replicates gdf(1) is close to 1, and bcost(1) = gdf(1). The slope of each
// observation has a sampling error of at most 1/sqrt(nrep) in total.
TEST(Libcost2, FixedProjectionCostsOneDegreeOfFreedom)
{
    const int32_t seed = 2024;
    Cost2 c(make_problem(12, 1, 77), 0, 1, 900, 1, 0.5);
    rstart_(&seed);
    c.run();
    const double five_se = 5.0 / std::sqrt(900.0);
    EXPECT_NEAR(c.gdf[0], 1.0, five_se);
    EXPECT_SAME_BITS(c.bcost[0], c.gdf[0]);
}

// Two replicates estimate each slope from one difference, so a size can come
// out with gdf below nforce; its cost is then 0.
TEST(Libcost2, CostBelowZeroIsClampedToZero)
{
    const int32_t seed = 5;
    Cost2 c(make_problem(9, 6, 31), 2, 4, 2, 4, 1.0);
    rstart_(&seed);
    c.run();
    int clamped = 0;
    for (int32_t j = 3; j <= 4; ++j) {
        if (c.gdf[std::size_t(j - 1)] < c.nforce) {
            EXPECT_EQ(c.bcost[std::size_t(j - 1)], 0.0);
            ++clamped;
        }
    }
    EXPECT_GT(clamped, 0) << "the seed no longer gives a size below nforce";
}

// The perturbation block of n*nrep doubles is the first taken: 2^14 * 2^14
// doubles are 2^31 bytes, beyond the signed 32-bit range, and the process ends
// before anything is read, written or drawn, so tiny arrays suffice.
void call_with_huge_perturbation_block()
{
    int32_t n = 16384, nrep = 16384, ncand = 1, nforce = 0, nmax = 1, mh = 1, isel = 0, iused = 0;
    double d[4] = {}, sigma = 1.0;
    libcost2_(&n, d, d, &nforce, &ncand, &nmax, d, &nrep, d, &sigma, &isel, d, &iused, d, d, d, d,
              &mh, d, d, d, d, d, d, d, d, d);
}

TEST(Libcost2DeathTest, PerturbationBlockBeyondTheSignedRange)
{
    EXPECT_EXIT(call_with_huge_perturbation_block(), ::testing::ExitedWithCode(2),
                "Attempt to allocate a negative amount of memory\\.");
}
} // namespace
