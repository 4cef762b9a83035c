// pickbas_: called from m = 0 with the caller moving each choice into column
// m+1 of xcand, it follows presele2_'s order and reproduces its reflections,
// residual sums and fits bit for bit, continues every replicate in place, and
// returns the slope sum of the replicates' fits; the cost is clamped at 0; a
// step of y without candidate leaves the caller's store alone; the heap
// blocks are taken before anything else.

#include "cost_fixture.hpp"

#include <algorithm>
#include <string>

namespace {
using namespace tarn_test;

// Every array of pickbas_, with mh columns per Householder store.
struct Pick {
    int32_t n, ncand, nrep, mh;
    std::vector<double> xcand, y, pert, yrep, hvrep, hvec, hdiag, ycomp, fitrep1, fitnext, w1, w2,
        ywork, xwork;
    int32_t inext = -7;
    double ncost = cost_sentinel, ngdf = cost_sentinel, rssnext = cost_sentinel;

    Pick(const Problem& p, int32_t nrep_, int32_t mh_, std::vector<double> pert_)
        : n(p.n), ncand(p.ncand), nrep(nrep_), mh(mh_), xcand(p.x), y(p.y), pert(std::move(pert_))
    {
        const std::size_t un = std::size_t(n), ur = std::size_t(nrep), uh = std::size_t(mh);
        yrep.resize(un * ur);
        for (std::size_t k = 0; k < un * ur; ++k) yrep[k] = pert[k] + y[k % un];
        hvrep.assign(un * uh * ur, cost_sentinel);
        hvec.assign(un * uh, cost_sentinel);
        hdiag.assign(uh, cost_sentinel);
        ycomp.assign(uh, cost_sentinel);
        fitrep1.assign(un * ur, cost_sentinel);
        for (auto* v : {&fitnext, &w1, &w2, &ywork}) v->assign(un, cost_sentinel);
        xwork.assign(un * std::size_t(ncand), cost_sentinel);
    }

    void call(int32_t m)
    {
        pickbas_(&n, y.data(), xcand.data(), &m, &ncand, &ncost, &nrep, &ngdf, nullptr, &inext,
                 &rssnext, ywork.data(), xwork.data(), hvec.data(), hvrep.data(), &mh, pert.data(),
                 hdiag.data(), ycomp.data(), fitrep1.data(), fitnext.data(), w1.data(), w2.data(),
                 yrep.data());
    }

    // The caller's part of the contract: the chosen column becomes column m+1.
    void move_choice_to(int32_t m, std::vector<int32_t>& original)
    {
        const std::size_t un = std::size_t(n);
        std::swap_ranges(xcand.begin() + std::ptrdiff_t(m * un),
                         xcand.begin() + std::ptrdiff_t((m + 1) * un),
                         xcand.begin() + std::ptrdiff_t((inext - 1) * un));
        std::swap(original[std::size_t(m)], original[std::size_t(inext - 1)]);
    }
};

std::vector<double> perturbations(int32_t seed, std::size_t count, double sigma)
{
    rstart_(&seed);
    auto e = normal_stream(count);
    for (auto& v : e) v *= sigma;
    return e;
}

TEST(Pickbas, RepeatedCallsFollowPresele2)
{
    const int32_t steps = 6, nrep = 5;
    const Problem p = make_problem(16, 9, 600);
    const std::size_t un = std::size_t(p.n), uh = steps + 1;
    Pick pk(p, nrep, steps + 1, perturbations(61, un * nrep, 0.02));

    Selection full(p.x, p.y, p.ncand, 0, steps);
    full.run();
    // With perturbations this small every replicate selects the same columns.
    std::vector<Selection> reps;
    for (int r = 0; r < nrep; ++r) {
        reps.emplace_back(p.x,
                          std::vector<double>(pk.yrep.begin() + std::ptrdiff_t(r * un),
                                              pk.yrep.begin() + std::ptrdiff_t((r + 1) * un)),
                          p.ncand, 0, steps);
        reps.back().run();
        ASSERT_EQ(reps.back().isel, full.isel) << "replicate " << r + 1;
    }

    std::vector<int32_t> original(std::size_t(p.ncand));
    for (int32_t c = 1; c <= p.ncand; ++c) original[std::size_t(c - 1)] = c;
    for (int32_t m = 0; m < steps; ++m) {
        SCOPED_TRACE("m = " + std::to_string(m));
        const auto y_before = image(pk.y.data(), un);
        pk.call(m);
        EXPECT_EQ(image(pk.y.data(), un), y_before);
        ASSERT_GT(pk.inext, m);
        const std::size_t k = std::size_t(m);
        EXPECT_EQ(original[std::size_t(pk.inext - 1)], full.isel[k]);
        EXPECT_SAME_BITS_N(&pk.hvec[k * un], &full.hvec[k * un], un);
        EXPECT_SAME_BITS(pk.hdiag[k], full.hdiag[k]);
        EXPECT_SAME_BITS(pk.ycomp[k], full.ycomp[k]);
        EXPECT_SAME_BITS(pk.rssnext, full.rss[k]);
        if (m >= 1) {
            EXPECT_SAME_BITS_N(pk.fitnext.data(), full.fit(m + 1), un);
        }

        for (int r = 0; r < nrep; ++r) {
            SCOPED_TRACE("replicate " + std::to_string(r + 1));
            const std::size_t block = std::size_t(r) * un * uh;
            EXPECT_SAME_BITS_N(&pk.hvrep[block + k * un], &reps[std::size_t(r)].hvec[k * un], un);
            if (m >= 1) {
                EXPECT_SAME_BITS_N(&pk.fitrep1[std::size_t(r) * un],
                                   reps[std::size_t(r)].fit(m + 1), un);
            }
        }
        const double g = slope_sum_ref(p.n, nrep, pk.pert, pk.fitrep1, 0, un);
        EXPECT_SAME_BITS(pk.ngdf, g);
        EXPECT_SAME_BITS(pk.ncost, g - m > 0.0 ? g - m : 0.0);

        pk.move_choice_to(m, original);
        pk.y = pk.ywork;
    }
    EXPECT_SAME_BITS(pk.y, full.ywork);
    for (int r = 0; r < nrep; ++r) {
        EXPECT_SAME_BITS_N(&pk.yrep[std::size_t(r) * un], reps[std::size_t(r)].ywork.data(), un);
        // column mh of each block is never written
        for (std::size_t i = 0; i < un; ++i)
            EXPECT_EQ(pk.hvrep[std::size_t(r) * un * uh + steps * un + i], cost_sentinel);
    }
}

// Replicate responses that move against their perturbations give negative
// slopes: ngdf < 0 = m and the cost is 0.
TEST(Pickbas, CostBelowZeroIsClampedToZero)
{
    const Problem p = make_problem(12, 5, 610);
    const std::size_t un = std::size_t(p.n);
    Pick pk(p, 4, 1, perturbations(62, un * 4, 0.3));
    for (std::size_t k = 0; k < pk.yrep.size(); ++k) pk.yrep[k] = p.y[k % un] - pk.pert[k];
    pk.call(0);
    EXPECT_LT(pk.ngdf, 0.0);
    EXPECT_SAME_BITS(pk.ngdf, slope_sum_ref(p.n, 4, pk.pert, pk.fitrep1, 0, un));
    EXPECT_EQ(pk.ncost, 0.0);
}

// y is orthogonal to every candidate, the perturbed responses are not: every
// replicate takes a step, the step of y finds no candidate. inext = 0, the
// caller's store and rssnext keep their values, ywork = y and fitnext = 0.
TEST(Pickbas, StepOfYWithoutCandidateLeavesTheStoreAlone)
{
    Problem p = make_problem(8, 4, 620);
    for (int32_t c = 0; c < p.ncand; ++c) p.x[std::size_t(c * p.n)] = 0.0;
    p.y.assign(std::size_t(p.n), 0.0);
    p.y[0] = 2.5;
    const std::size_t un = std::size_t(p.n);
    Pick pk(p, 3, 2, perturbations(63, un * 3, 0.5));
    pk.call(0);
    EXPECT_EQ(pk.inext, 0);
    EXPECT_EQ(pk.rssnext, cost_sentinel);
    for (double v : pk.hvec) EXPECT_EQ(v, cost_sentinel);
    EXPECT_EQ(pk.hdiag[0], cost_sentinel);
    EXPECT_EQ(pk.ycomp[0], cost_sentinel);
    EXPECT_SAME_BITS(pk.ywork, p.y);
    for (double v : pk.fitnext) EXPECT_EQ(v, 0.0);
    for (int r = 0; r < 3; ++r) EXPECT_NE(pk.hvrep[std::size_t(r) * un * 2], cost_sentinel);
    EXPECT_SAME_BITS(pk.ngdf, slope_sum_ref(p.n, 3, pk.pert, pk.fitrep1, 0, un));
}

// The copy of the perturbations (n*nrep doubles) is the second block: 2^14 *
// 2^14 doubles are 2^31 bytes, beyond the signed 32-bit range, and the process
// ends before anything is read or written, so tiny arrays suffice.
void call_with_huge_perturbation_copy()
{
    int32_t n = 16384, nrep = 16384, m = 0, ncand = 1, mh = 1, inext = 0;
    double d[4] = {}, ncost = 0, ngdf = 0, rssnext = 0;
    pickbas_(&n, d, d, &m, &ncand, &ncost, &nrep, &ngdf, nullptr, &inext, &rssnext, d, d, d, d, &mh,
             d, d, d, d, d, d, d, d);
}

TEST(PickbasDeathTest, PerturbationCopyBeyondTheSignedRange)
{
    EXPECT_EXIT(call_with_huge_perturbation_copy(), ::testing::ExitedWithCode(2),
                "Attempt to allocate a negative amount of memory\\.");
}
} // namespace
