// has1_: end to end on data from f00_ with a kernel candidate matrix built
// by k00_, against the composition of the exported pieces it is made of
// (presele2_ on copies, nbsele_ on its residual sums, the refit design and
// penalty built from their definitions, dsnsm1_, and edf and sighat by their
// formulas), bit for bit in every output; the refit against the direct
// penalised least-squares solution of the selected columns; a penalty of
// lower rank raising nforce; the early returns and the driver's refusals
// leaving the refit's outputs untouched; a selection that ends early; the
// IEEE value of sighat when the charged degrees of freedom reach n.

#include "../criteria/canonical.hpp"
#include "selection_fixture.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
using canon::dense_tol;
using tarn_test::image;
using Dvec = std::vector<double>;
using Ivec = std::vector<int32_t>;

constexpr double sentinel = -2718.5;
constexpr int32_t isentinel = -9;
const double root2pi = std::sqrt(6.283185307179586);

// Observations: the grid (i - 1/2)/n, jittered, in a shuffled order (the
// first observations, where the candidates are centred, spread over the
// interval); the response f00_ of the given kind plus noise. Candidates: nforce
// forced columns (1, then x), then column nforce + c = k00_(|x - x_c|, h).
struct Data {
    int32_t n, ncand, nforce;
    Dvec x, y, xcand;
};

Data kernel_data(int32_t n, int32_t nforce, int32_t ncenters, int32_t kind, double h,
                 std::uint64_t seed)
{
    Data d{n, nforce + ncenters, nforce, {}, {}, {}};
    const auto order = canon::permutation(n, seed);
    const Dvec jitter = tarn_test::high_entropy(std::size_t(n), seed + 1, 0.3 / n);
    const Dvec noise = tarn_test::high_entropy(std::size_t(n), seed + 2, 0.8);
    for (int32_t i = 0; i < n; ++i) {
        const double xi = (order[std::size_t(i)] - 0.5) / n + jitter[std::size_t(i)];
        d.x.push_back(xi);
        d.y.push_back(f00_(&xi, &kind, &root2pi) + noise[std::size_t(i)]);
    }
    d.xcand.assign(std::size_t(n) * std::size_t(d.ncand), 0.0);
    auto at = [&](int32_t i, int32_t j) -> double& {
        return d.xcand[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(n)];
    };
    for (int32_t i = 1; i <= n; ++i) {
        if (nforce >= 1) at(i, 1) = 1.0;
        if (nforce >= 2) at(i, 2) = d.x[std::size_t(i - 1)];
        for (int32_t c = 1; c <= ncenters; ++c) {
            const double dist = std::fabs(d.x[std::size_t(i - 1)] - d.x[std::size_t(c - 1)]);
            at(i, nforce + c) = k00_(&dist, &h, &root2pi);
        }
    }
    return d;
}

// Every argument of has1_, the outputs sentinel-filled and one element
// longer than asked, so that an overrun shows.
struct Has1 {
    int32_t n, ncand, nforce, nmax, method = 1, iselonly = 0, nsel = isentinel, info = isentinel,
                                    ldcrit = 21, ngrid = 21, job = 1, imeth = 1;
    double cost = 2.0, ridge = 1e-3, trtol = 0.0, sighat = sentinel, edf = sentinel;
    Dvec y, xcand, coef, yfit, crit, rss, lgrange, ywork, xwork, hvec, xsel, sig, hatd, sv, crittab,
        work, hdiag, ycomp, fitv, w1, w2;
    Ivec isel, iused, iwork;
    // Kept by the composition: the refit's design and penalty before the
    // driver, and its fit summary.
    Dvec xsel0, sig0, fitsum;

    int32_t lwork() const { return n + nmax + (nmax - nforce) * (n + nmax - 2 * nforce + 2); }

    Has1(const Data& d, int32_t nmax_)
        : n(d.n), ncand(d.ncand), nforce(d.nforce), nmax(nmax_), y(d.y), xcand(d.xcand)
    {
        const std::size_t nn = std::size_t(n), m = std::size_t(nmax), g = 1;
        coef.assign(m + g, sentinel);
        yfit.assign(nn + g, sentinel);
        crit.assign(m + g, sentinel);
        rss.assign(m + g, sentinel);
        lgrange = {sentinel, sentinel};
        ywork.assign(nn + g, sentinel);
        xwork.assign(nn * std::size_t(ncand) + g, sentinel);
        hvec.assign(nn * m + g, sentinel);
        xsel.assign(nn * m + g, sentinel);
        sig.assign(m * m + g, sentinel);
        hatd.assign(nn + g, sentinel);
        sv.assign(m + g, sentinel);
        crittab.assign(std::size_t(ldcrit) * 3 + g, sentinel);
        work.assign(std::size_t(lwork()) + g, sentinel);
        hdiag.assign(m + g, sentinel);
        ycomp.assign(m + g, sentinel);
        fitv.assign(nn * m + g, sentinel);
        w1.assign(nn + g, sentinel);
        w2.assign(nn + g, sentinel);
        isel.assign(m + g, isentinel);
        iused.assign(std::size_t(ncand) + g, isentinel);
        iwork.assign(std::size_t(2 * nmax - nforce) + g, isentinel);
    }

    void run()
    {
        has1_(&n, y.data(), xcand.data(), &nforce, &ncand, &nmax, &method, &cost, &ridge, &iselonly,
              &nsel, isel.data(), coef.data(), yfit.data(), &sighat, &edf, crit.data(), rss.data(),
              &info, lgrange.data(), &ldcrit, &ngrid, &job, &trtol, iused.data(), iwork.data(),
              ywork.data(), xwork.data(), hvec.data(), xsel.data(), sig.data(), hatd.data(),
              sv.data(), crittab.data(), work.data(), &imeth, hdiag.data(), ycomp.data(),
              fitv.data(), w1.data(), w2.data());
    }

    // The fit made of the exported pieces.
    void compose()
    {
        const int32_t entry_nforce = nforce, liwork = 2 * nmax - nforce, lw = lwork();
        ywork.assign(y.begin(), y.end());
        ywork.push_back(sentinel);
        std::copy(xcand.begin(), xcand.end(), xwork.begin());
        presele2_(xwork.data(), &n, &ncand, ywork.data(), &nforce, &nmax, isel.data(), rss.data(),
                  iused.data(), hvec.data(), hdiag.data(), ycomp.data(), fitv.data(), w1.data(),
                  w2.data(), xcand.data());
        int32_t made = nmax;
        for (int32_t k = nforce + 1; k <= nmax; ++k) {
            if (isel[std::size_t(k - 1)] == 0) {
                made = k - 1;
                break;
            }
        }
        nbsele_(&n, &nforce, rss.data(), &made, &method, &cost, &nsel, crit.data());
        if (iselonly == 1 || nsel == nforce) return;

        auto xc = [&](int32_t i, int32_t j) {
            return xcand[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(n)];
        };
        for (int32_t k = 1; k <= nsel; ++k)
            for (int32_t i = 1; i <= n; ++i)
                xsel[std::size_t(i - 1) + std::size_t(k - 1) * std::size_t(n)] =
                    xc(i, isel[std::size_t(k - 1)]);
        for (int32_t b = 1; b <= nsel; ++b)
            for (int32_t a = 1; a <= nsel; ++a) {
                double s = 0.0;
                if (a > nforce && b > nforce) {
                    s = xc(isel[std::size_t(a - 1)] - nforce, isel[std::size_t(b - 1)]);
                    if (a == b) s = s + ridge;
                }
                sig[std::size_t(a - 1) + std::size_t(b - 1) * std::size_t(nmax)] = s;
            }
        xsel0 = xsel;
        sig0 = sig;
        std::copy(y.begin(), y.end(), yfit.begin());
        fitsum.assign(5, sentinel);
        Ivec iout(3, isentinel);
        Dvec srchsum(9, sentinel);
        dsnsm1_(xsel.data(), &n, yfit.data(), sig.data(), &nmax, &n, &nsel, &nforce, hatd.data(),
                &trtol, lgrange.data(), &ngrid, fitsum.data(), iout.data(), coef.data(), sv.data(),
                crittab.data(), &ldcrit, srchsum.data(), iwork.data(), &liwork, work.data(), &lw,
                &job, &info, &imeth);
        if (info <= 0 || info > 4) {
            EXPECT_EQ(iout[2], nforce);
        }
        EXPECT_LE(entry_nforce, nforce);
        if (info > 0) return;
        edf = double(n) - fitsum[3];
        const double d = (double(n) - (edf - double(nforce)) * cost) - double(nforce);
        sighat = std::sqrt(fitsum[2] / d);
    }
};

// Every argument of a and b, byte for byte.
void expect_same(const Has1& a, const Has1& b)
{
    EXPECT_EQ(a.nforce, b.nforce);
    EXPECT_EQ(a.nsel, b.nsel);
    EXPECT_EQ(a.info, b.info);
    EXPECT_EQ(image(&a.sighat, 1), image(&b.sighat, 1));
    EXPECT_EQ(image(&a.edf, 1), image(&b.edf, 1));
    const std::pair<const Dvec*, const Dvec*> arrays[] = {
        {&a.coef, &b.coef},       {&a.yfit, &b.yfit},   {&a.crit, &b.crit},   {&a.rss, &b.rss},
        {&a.lgrange, &b.lgrange}, {&a.ywork, &b.ywork}, {&a.xwork, &b.xwork}, {&a.hvec, &b.hvec},
        {&a.xsel, &b.xsel},       {&a.sig, &b.sig},     {&a.hatd, &b.hatd},   {&a.sv, &b.sv},
        {&a.crittab, &b.crittab}, {&a.work, &b.work},   {&a.hdiag, &b.hdiag}, {&a.ycomp, &b.ycomp},
        {&a.fitv, &b.fitv},       {&a.w1, &b.w1},       {&a.w2, &b.w2},
    };
    for (const auto& p : arrays) {
        EXPECT_EQ(image(p.first->data(), p.first->size()),
                  image(p.second->data(), p.second->size()));
    }
    EXPECT_EQ(a.isel, b.isel);
    EXPECT_EQ(a.iused, b.iused);
    EXPECT_EQ(a.iwork, b.iwork);
}

// The refit outputs that a call without a refit, or with a refused one,
// leaves as they were (the refused driver call has written xsel, sig, yfit).
void expect_refit_untouched(const Has1& r, const Has1& before, bool refit_inputs_too)
{
    EXPECT_EQ(r.nforce, before.nforce);
    EXPECT_EQ(image(&r.sighat, 1), image(&before.sighat, 1));
    EXPECT_EQ(image(&r.edf, 1), image(&before.edf, 1));
    std::vector<std::pair<const Dvec*, const Dvec*>> arrays = {
        {&r.coef, &before.coef}, {&r.lgrange, &before.lgrange}, {&r.hatd, &before.hatd},
        {&r.sv, &before.sv},     {&r.crittab, &before.crittab}, {&r.work, &before.work}};
    if (refit_inputs_too) {
        arrays.push_back({&r.yfit, &before.yfit});
        arrays.push_back({&r.xsel, &before.xsel});
        arrays.push_back({&r.sig, &before.sig});
    }
    for (const auto& p : arrays) {
        EXPECT_EQ(image(p.first->data(), p.first->size()),
                  image(p.second->data(), p.second->size()));
    }
    EXPECT_EQ(r.iwork, before.iwork);
}

// ---------------------------------------------------------------------------
struct EndToEnd {
    const char* name;
    int32_t nforce, method, imeth, job;
    double cost, trtol;
    bool caller_range;
};

TEST(Has1, EndToEndOnAKernelExpansion)
{
    const EndToEnd cases[] = {
        {"nforce 2, cost-charged GCV, GCV search", 2, 1, 1, 1, 2.0, 0.0, false},
        {"nforce 0: the whole model penalised; Akaike, GML search", 0, 2, 0, 1, 2.0, 0.0, false},
        {"Bayesian size, unbiased risk, cost 1", 2, 3, 2, 1, 1.0, 0.0, false},
        {"Cp size, truncated, caller's interval, diagnostics", 2, 4, 1, 1111, 1.5, 1e3, true},
    };
    const Data d = kernel_data(48, 2, 40, 2, 0.06, 11);
    const Data d0 = kernel_data(48, 0, 40, 2, 0.06, 11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Data& data = c.nforce == 0 ? d0 : d;
        Has1 r(data, 14);
        r.method = c.method;
        r.imeth = c.imeth;
        r.job = c.job;
        r.cost = c.cost;
        r.trtol = c.trtol;
        if (c.caller_range) r.lgrange = {-3.5, 1.5};
        if (c.job % 1000 / 100 != 0) {
            // True values for the diagnostics: f00_ itself.
            const int32_t kind = 2;
            for (int32_t i = 0; i < r.n; ++i)
                r.hatd[std::size_t(i)] = f00_(&data.x[std::size_t(i)], &kind, &root2pi);
        }
        Has1 want = r;
        want.compose();
        r.run();
        ASSERT_GT(r.nsel, r.nforce + 1);
        ASSERT_LE(r.info, 0);
        expect_same(r, want);

        // The refit is the penalised least-squares fit of the selected columns.
        const int32_t nsel = r.nsel;
        canon::Matrix x(r.n, nsel), sigma(nsel, nsel);
        for (int32_t j = 1; j <= nsel; ++j) {
            for (int32_t i = 1; i <= r.n; ++i)
                x(i, j) = want.xsel0[std::size_t(i - 1) + std::size_t(j - 1) * r.n];
            for (int32_t i = 1; i <= nsel; ++i)
                sigma(i, j) = want.sig0[std::size_t(i - 1) + std::size_t(j - 1) * r.nmax];
        }
        // The selected columns in selection order.
        for (int32_t j = 1; j <= nsel; ++j)
            EXPECT_EQ(x(1, j), r.xcand[std::size_t(r.isel[std::size_t(j - 1)] - 1) * r.n]);
        const double nlam = want.fitsum[0] * r.n;
        const canon::PenalisedFit f = canon::direct_fit(x, sigma, r.y, nlam);
        EXPECT_LT(canon::rel_diff(Dvec(r.yfit.begin(), r.yfit.end() - 1), f.fitted), dense_tol);
        EXPECT_LT(canon::rel_diff(Dvec(r.coef.begin(), r.coef.begin() + nsel), f.beta), dense_tol);
        EXPECT_NEAR(r.edf, r.n - f.trace, dense_tol * r.n);
        if (c.cost == 1.0) {
            // d is the usual residual degrees of freedom n - edf.
            EXPECT_NEAR(r.sighat, std::sqrt(f.rss / (r.n - (r.n - f.trace))), dense_tol * r.sighat);
        }
        EXPECT_SAME_BITS(r.work.back(), sentinel);
        EXPECT_EQ(r.iwork.back(), isentinel);
    }
}

// nsel agrees with nbsele_ on presele2_'s residual sums, computed apart.
TEST(Has1, ModelSizeIsNbseleOnTheSelection)
{
    const Data d = kernel_data(40, 2, 36, 3, 0.08, 23);
    for (const int32_t method : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(method);
        Has1 r(d, 10);
        r.method = method;
        r.iselonly = 1;
        r.run();
        tarn_test::Selection s(d.xcand, d.y, d.ncand, d.nforce, 10);
        s.run();
        int32_t nsel = isentinel;
        Dvec crit(10, sentinel);
        nbsele_(&s.n, &s.nforce, s.rss.data(), &s.nmax, &method, &r.cost, &nsel, crit.data());
        EXPECT_EQ(r.nsel, nsel);
        EXPECT_EQ(Ivec(r.isel.begin(), r.isel.end() - 1), s.isel);
        // rss(1..nforce-1) is not written by the selection.
        EXPECT_SAME_BITS(Dvec(r.rss.begin() + 1, r.rss.end() - 1),
                         Dvec(s.rss.begin() + 1, s.rss.end()));
        EXPECT_SAME_BITS(Dvec(r.crit.begin(), r.crit.end() - 1), crit);
    }
}

// ---------------------------------------------------------------------------
// A penalty of lower rank than nsel - nforce: the candidates' values at the
// centres are the rank-one products u(a)u(b), their other rows random, and
// no ridge. The driver raises the null space to nsel - 1 and nforce holds it.
TEST(Has1, LowRankPenaltyRaisesNforce)
{
    const int32_t n = 30, m = 8;
    const double u[m] = {1.5, -2.0, 0.75, 3.0, -1.25, 2.5, 1.0, -0.5};
    Data d{n, 1 + m, 1, {}, {}, {}};
    const Dvec rest = tarn_test::high_entropy(std::size_t(n) * m, 41);
    const Dvec noise = tarn_test::high_entropy(std::size_t(n), 42, 0.05);
    d.xcand.assign(std::size_t(n) * (1 + m), 1.0);
    for (int32_t b = 1; b <= m; ++b)
        for (int32_t a = 1; a <= n; ++a)
            d.xcand[std::size_t(a - 1) + std::size_t(b) * n] =
                a <= m ? u[a - 1] * u[b - 1] : rest[std::size_t(a - 1) + std::size_t(b - 1) * n];
    for (int32_t a = 1; a <= n; ++a) {
        double s = noise[std::size_t(a - 1)];
        for (int32_t b = 1; b <= m; ++b) s += d.xcand[std::size_t(a - 1) + std::size_t(b) * n];
        d.y.push_back(s);
    }
    Has1 r(d, 6);
    r.method = 2; // Akaike: the strong signal keeps every column
    r.ridge = 0.0;
    Has1 want = r;
    want.compose();
    r.run();
    ASSERT_EQ(r.nsel, 6);
    EXPECT_EQ(r.info, -3);
    EXPECT_EQ(r.nforce, r.nsel - 1);
    expect_same(r, want);
    // sighat charges the raised null space.
    const double f = r.nsel - 1;
    EXPECT_SAME_BITS(r.sighat, std::sqrt(want.fitsum[2] / ((n - (r.edf - f) * r.cost) - f)));
}

// ---------------------------------------------------------------------------
// No refit, or a refused one: the refit's outputs stay as they were.
struct Stop {
    const char* name;
    std::function<void(Has1&)> set;
    int32_t info; // isentinel: no refit
    int32_t nsel; // expected, or 0: not checked
};

TEST(Has1, EarlyReturnsAndRefusalsLeaveTheRefitUntouched)
{
    const Stop cases[] = {
        {"iselonly = 1", [](Has1& h) { h.iselonly = 1; }, isentinel, 0},
        {"nsel = nforce: a cost that bounds the sizes to nforce", [](Has1& h) { h.cost = 1e9; },
         isentinel, 2},
        {"nsel < nforce: the driver refuses with 1", [](Has1& h) { h.cost = -1.0; }, 1, 1},
        {"ngrid > ldcrit: the driver refuses with 4", [](Has1& h) { h.ngrid = h.ldcrit + 1; }, 4,
         0},
        {"imeth 5: the criterion driver refuses, 206", [](Has1& h) { h.imeth = 5; }, 206, 0},
    };
    const Data d = kernel_data(36, 2, 30, 1, 0.07, 31);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Has1 r(d, 9);
        c.set(r);
        Has1 want = r;
        want.compose();
        const Has1 before = r;
        r.run();
        expect_same(r, want);
        EXPECT_EQ(r.info, c.info);
        if (c.info == isentinel) {
            EXPECT_EQ(r.info, before.info);
            expect_refit_untouched(r, before, true);
        } else if (c.info < 100) {
            expect_refit_untouched(r, before, false);
            EXPECT_EQ(image(r.yfit.data(), std::size_t(r.n)), image(r.y.data(), std::size_t(r.n)));
        }
        if (c.info > 0) {
            EXPECT_EQ(image(&r.sighat, 1), image(&before.sighat, 1));
            EXPECT_EQ(image(&r.edf, 1), image(&before.edf, 1));
        }
        if (c.nsel != 0) {
            EXPECT_EQ(r.nsel, c.nsel);
        }
    }
}

// ---------------------------------------------------------------------------
// Three candidates beyond one forced column and nmax = 6: the selection
// ends after four steps, and the size is chosen among the four made.
TEST(Has1, SelectionThatEndsEarlyChoosesAmongTheSizesMade)
{
    const Data d = kernel_data(20, 1, 3, 4, 0.1, 53);
    Has1 r(d, 6);
    r.method = 2;
    Has1 want = r;
    want.compose();
    r.run();
    expect_same(r, want);
    EXPECT_EQ(Ivec(r.isel.begin() + 4, r.isel.end() - 1), (Ivec{0, 0}));
    for (std::size_t k = 4; k < 6; ++k) {
        EXPECT_SAME_BITS(r.rss[k], sentinel);
        EXPECT_SAME_BITS(r.crit[k], sentinel);
    }
    EXPECT_GE(r.nsel, 1);
    EXPECT_LE(r.nsel, 4);
    EXPECT_LE(r.info, 0);
}

// d <= 0 is not refused: sqrt of a negative quotient is NaN.
TEST(Has1, SighatIsTheIeeeValueWhenTheChargeReachesN)
{
    const Data d = kernel_data(40, 2, 34, 2, 0.06, 61);
    Has1 r(d, 10);
    r.method = 2; // the cost is not used to choose the size
    r.cost = 1e6;
    Has1 want = r;
    want.compose();
    r.run();
    ASSERT_GT(r.nsel, r.nforce);
    ASSERT_LE(r.info, 0);
    expect_same(r, want);
    EXPECT_TRUE(std::isnan(r.sighat));
    EXPECT_GT(r.edf, double(r.nforce));
    EXPECT_LT(r.edf, double(r.nsel) + 1e-9);
}

} // namespace
