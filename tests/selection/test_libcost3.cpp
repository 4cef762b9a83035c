// libcost3_: replicates of size s are sigma times the normal stream the
// seedings predict (after n skipped uniforms each) around the unperturbed fit
// of size s; each replicate is a pre-selection of s steps; covd follows from
// the replicates and their fits; the unperturbed outputs are those of a
// direct presele2_ call; lo > nmax draws and writes nothing.

#include "cost_fixture.hpp"

#include <cmath>
#include <string>

namespace {
using namespace tarn_test;

struct Cost3 : CostRun {
    std::vector<double> covd, ystar;

    Cost3(Problem prob, int32_t nforce_, int32_t nmax_, int32_t nrep_, int32_t mh_, double sigma_)
        : CostRun(std::move(prob), nforce_, nmax_, nrep_, mh_, sigma_),
          covd(std::size_t(std::max(nmax, 1)), cost_sentinel),
          ystar(std::size_t(n) * std::size_t(nrep), cost_sentinel)
    {
    }

    void run()
    {
        libcost3_(&n, p.y.data(), p.x.data(), &nforce, &ncand, &nmax, nullptr, &nrep, covd.data(),
                  &sigma, isel.data(), rss.data(), iused.data(), ywork.data(), xwork.data(),
                  hvec.data(), hvrep.data(), &mh, iselrep.data(), ystar.data(), hdiag.data(),
                  ycomp.data(), fitrep.data(), fitv.data(), w1.data(), w2.data(), yrep.data());
    }

    std::vector<std::vector<unsigned char>> images() const
    {
        std::vector<std::vector<unsigned char>> v;
        for (const auto* a : {&covd, &rss, &ywork, &xwork, &hvec, &hvrep, &iselrep, &ystar, &hdiag,
                              &ycomp, &fitrep, &fitv, &yrep})
            v.push_back(image(a->data(), a->size()));
        v.push_back(image(isel.data(), isel.size()));
        v.push_back(image(iused.data(), iused.size()));
        return v;
    }
};

void seed_both(int32_t normal_seed, int32_t uniform_seed)
{
    rstart_(&normal_seed);
    uni_(&uniform_seed);
}

TEST(Libcost3, ReplicatesAroundTheFitOfEachSize)
{
    const CostShape shapes[] = {
        {"one size, no forced columns", 14, 6, 0, 1, 5, 1, 0.3, 21},
        {"sizes 2 to 4", 18, 8, 2, 4, 4, 6, 0.4, 22},
        {"sizes 1 to 3", 16, 7, 0, 3, 3, 3, 0.25, 23},
        {"forced only", 10, 5, 2, 2, 3, 2, 0.6, 24},
    };
    for (const auto& sh : shapes) {
        SCOPED_TRACE(sh.name);
        Cost3 c(make_problem(sh.n, sh.ncand, 700 + std::uint64_t(sh.seed)), sh.nforce, sh.nmax,
                sh.nrep, sh.mh, sh.sigma);
        seed_both(sh.seed, 1000 + sh.seed);
        c.run();
        const float normal_after = rnor_();
        const int32_t zero = 0;
        const double uniform_after = uni_(&zero);

        const std::size_t un = std::size_t(c.n), um = std::size_t(c.nmax), ur = std::size_t(c.nrep);
        const int32_t lo = c.nforce == 0 ? 1 : c.nforce;
        const Selection s0 = c.direct(c.p.y, c.nmax);
        seed_both(sh.seed, 1000 + sh.seed);
        for (int32_t s = lo; s <= c.nmax; ++s) {
            SCOPED_TRACE("size " + std::to_string(s));
            std::vector<double> ys(un * ur);
            for (std::size_t r = 0; r < ur; ++r) {
                for (std::size_t i = 0; i < un; ++i) uni_(&zero);
                const auto e = normal_stream(un);
                for (std::size_t i = 0; i < un; ++i) ys[i + r * un] = e[i] * c.sigma + s0.fit(s)[i];
                const std::vector<double> yr(ys.begin() + std::ptrdiff_t(r * un),
                                             ys.begin() + std::ptrdiff_t((r + 1) * un));
                const Selection rs = c.direct(yr, s);
                const std::size_t fit_at = r * un * um + std::size_t(s - 1) * un;
                ASSERT_TRUE(same_bits(&c.fitrep[fit_at], rs.fit(s), un)) << "replicate " << r + 1;
                if (s == c.nmax) {
                    EXPECT_SAME_BITS_N(&c.ystar[r * un], &ys[r * un], un);
                    EXPECT_SAME_BITS_N(&c.yrep[r * un], rs.ywork.data(), un);
                    EXPECT_SAME_BITS_N(&c.hvrep[r * un * std::size_t(c.mh)], rs.hvec.data(),
                                       un * um);
                    for (std::size_t k = 0; k < um; ++k)
                        EXPECT_EQ(c.iselrep[k + r * um], double(rs.isel[k]));
                }
            }
            // covd(s) from the replicates and their fits, in the stated order.
            double want = 0.0;
            for (std::size_t i = 0; i < un; ++i) {
                double sy = 0.0, sf = 0.0;
                for (std::size_t r = 0; r < ur; ++r) sy += ys[i + r * un];
                for (std::size_t r = 0; r < ur; ++r)
                    sf += c.fitrep[r * un * um + std::size_t(s - 1) * un + i];
                const double ybar = sy / double(c.nrep), fbar = sf / double(c.nrep);
                for (std::size_t r = 0; r < ur; ++r) {
                    const double f = c.fitrep[r * un * um + std::size_t(s - 1) * un + i];
                    want += (ys[i + r * un] - ybar) * (f - fbar) / double(c.nrep);
                }
            }
            EXPECT_SAME_BITS(c.covd[std::size_t(s - 1)], want);
        }
        // Per size and replicate n uniforms and n normal deviates, nothing more.
        EXPECT_SAME_BITS(rnor_(), normal_after);
        EXPECT_SAME_BITS(uni_(&zero), uniform_after);

        // Sizes below lo are not processed.
        for (int32_t s = 1; s < lo; ++s) {
            EXPECT_EQ(c.covd[std::size_t(s - 1)], cost_sentinel);
            for (std::size_t r = 0; r < ur; ++r)
                EXPECT_EQ(c.fitrep[r * un * um + std::size_t(s - 1) * un], cost_sentinel);
        }

        // The final unperturbed run, as a direct call.
        c.expect_preselection_of(s0);
    }
}

// sigma = 0: every replicate is the fit itself and every refit agrees, so
// covd vanishes but for the rounding of the means (differences of a few units
// in the last place, squared).
TEST(Libcost3, NoNoiseGivesNoCovariance)
{
    Cost3 c(make_problem(12, 6, 730), 0, 3, 4, 3, 0.0);
    c.run();
    for (int32_t s = 1; s <= 3; ++s) EXPECT_LT(std::fabs(c.covd[std::size_t(s - 1)]), 1e-24);
}

// lo > nmax: no size, no replicate. Nothing is drawn and nothing is written.
TEST(Libcost3, NoSizeToProcessDrawsAndWritesNothing)
{
    struct Case {
        const char* name;
        int32_t nforce, nmax;
    };
    const Case cases[] = {{"no forced columns, nmax = 0", 0, 0}, {"nforce above nmax", 3, 2}};
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        Cost3 c(make_problem(9, 5, 740), cs.nforce, cs.nmax, 3, 3, 0.5);
        seed_both(31, 32);
        const auto before = c.images();
        c.run();
        EXPECT_EQ(c.images(), before);
        const float normal_next = rnor_();
        const int32_t zero = 0;
        const double uniform_next = uni_(&zero);
        seed_both(31, 32);
        EXPECT_SAME_BITS(rnor_(), normal_next);
        // the seeding call itself drew the first uniform
        EXPECT_SAME_BITS(uni_(&zero), uniform_next);
    }
}

// The replicate block of n*nrep doubles comes second: 2^14 * 2^14 doubles are
// 2^31 bytes, beyond the signed 32-bit range, and the process ends before
// anything is read, written or drawn, so tiny arrays suffice.
void call_with_huge_replicate_block()
{
    int32_t n = 16384, nrep = 16384, ncand = 1, nforce = 0, nmax = 1, mh = 1, isel = 0, iused = 0;
    double d[4] = {}, sigma = 1.0;
    libcost3_(&n, d, d, &nforce, &ncand, &nmax, nullptr, &nrep, d, &sigma, &isel, d, &iused, d, d,
              d, d, &mh, d, d, d, d, d, d, d, d, d);
}

TEST(Libcost3DeathTest, ReplicateBlockBeyondTheSignedRange)
{
    EXPECT_EXIT(call_with_huge_replicate_block(), ::testing::ExitedWithCode(2),
                "Attempt to allocate a negative amount of memory\\.");
}
} // namespace
