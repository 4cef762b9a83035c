// dptpss_: the partial thin plate smoothing spline against the dense
// penalised fit on all observations (replicates, both covariate groups),
// against dtpss_ on the same problems, prediction at the observations, the
// distinct points in order of first appearance, the exact lengths, the
// problems the semi-norm driver cannot take, and the refusals that write
// only what they may.

#include "tarn.h"
#include "testing.hpp"
#include "thinplate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
using namespace thinplate_test;
using tarn_test::image;

constexpr double sentinel = -1234.5625;
constexpr int32_t isentinel = -77;

struct Sizes {
    int64_t nt, nnull, npar, w, l;
};
Sizes sizes(int32_t m, int32_t dim, int32_t ncov1, int32_t ncov2, int64_t nobs, int64_t nu)
{
    Sizes z;
    z.nt = mkpoly_(&m, &dim) + ncov1;
    z.nnull = z.nt + ncov2;
    z.npar = ncov2 + nu;
    z.w = nu - z.nt;
    z.l = std::max(z.npar, nobs);
    return z;
}
// The lengths as the header states them.
int64_t work_length(int32_t m, int32_t dim, int32_t ncov1, int32_t ncov2, int64_t nobs, int64_t nu)
{
    const Sizes z = sizes(m, dim, ncov1, ncov2, nobs, nu);
    const int64_t u = z.l * z.npar + z.npar * z.npar + z.nt * (nobs + nu) + z.nt;
    const int64_t v = z.npar + nobs + z.w * (z.npar + nobs - 2 * z.nnull + 2);
    return u + std::max(v, nu);
}
int64_t iwork_length(int32_t m, int32_t dim, int32_t ncov1, int32_t ncov2, int64_t nobs, int64_t nu)
{
    const Sizes z = sizes(m, dim, ncov1, ncov2, nobs, nu);
    return 2 * nobs + std::max<int64_t>(z.npar + z.w, dim);
}

struct Call {
    int32_t m = 2, ncov1 = 0, ncov2 = 0, job = 0, ngrid = 12, ldcrit = 12;
    int64_t lwork = -1, liwork = -1; // -1: the lengths for the problem's nu
    double lgrange[2] = {sentinel, sentinel};
};

struct Result {
    Dvec des, s, y, hatd, lgrange, fitsum, coef, sv, crittab, srchsum, work;
    Ivec iout, iwork;
    int32_t info = isentinel;
};

Result run(const Problem& p, const Call& c, int nu)
{
    Result r;
    const int32_t nobs = p.nobs, dim = p.dim;
    const Sizes z = sizes(c.m, dim, c.ncov1, c.ncov2, nobs, nu);
    const auto lwork =
        int32_t(c.lwork >= 0 ? c.lwork : work_length(c.m, dim, c.ncov1, c.ncov2, nobs, nu));
    const auto liwork =
        int32_t(c.liwork >= 0 ? c.liwork : iwork_length(c.m, dim, c.ncov1, c.ncov2, nobs, nu));
    r.des = p.des;
    r.s = p.s;
    r.y = p.y;
    r.hatd.assign(std::size_t(nobs), sentinel);
    r.lgrange = {c.lgrange[0], c.lgrange[1]};
    r.fitsum.assign(5, sentinel);
    r.coef.assign(std::size_t(std::max<int64_t>(z.nnull + nu, 1)), sentinel);
    r.sv.assign(std::size_t(std::max<int64_t>(z.w, 1)), sentinel);
    r.crittab.assign(std::size_t(c.ldcrit * 3), sentinel);
    r.srchsum.assign(9, sentinel);
    r.work.assign(std::size_t(std::max(lwork, 1)), sentinel);
    r.iout.assign(4, isentinel);
    r.iwork.assign(std::size_t(std::max(liwork, 1)), isentinel);
    const int32_t ld = nobs;
    dptpss_(r.des.data(), &ld, &nobs, &dim, &c.m, r.s.data(), &ld, &c.ncov1, &c.ncov2, r.y.data(),
            &c.ngrid, r.hatd.data(), r.lgrange.data(), r.fitsum.data(), r.iout.data(),
            r.coef.data(), r.sv.data(), r.crittab.data(), &c.ldcrit, r.srchsum.data(),
            r.work.data(), &lwork, r.iwork.data(), &liwork, &c.job, &r.info);
    return r;
}

// The dense fit on all observations: unpenalised columns [monomials, first
// group, second group], the kernel at the first appearances, and T_u'c = 0
// with T_u = [monomials, first group] at those points.
struct Oracle {
    DenseFit fit;
    std::vector<int> first, group;
};

Oracle oracle(const Problem& p, int m, int ncov1, double nlam)
{
    Oracle o;
    o.first = first_appearances(p, o.group);
    std::vector<int> all(std::size_t(p.nobs)), s1cols, s2cols;
    for (int i = 0; i < p.nobs; ++i) all[std::size_t(i)] = i;
    const Matrix x = take_rows(p.des, p.nobs, p.dim, all);
    const Matrix s = take_rows(p.s, p.nobs, p.ncov, all);
    Matrix s1(p.nobs, ncov1), s2(p.nobs, p.ncov - ncov1);
    for (int i = 1; i <= p.nobs; ++i) {
        for (int j = 1; j <= ncov1; ++j) s1(i, j) = s(i, j);
        for (int j = ncov1 + 1; j <= p.ncov; ++j) s2(i, j - ncov1) = s(i, j);
    }
    const Matrix xu = take_rows(p.des, p.nobs, p.dim, o.first);
    const Matrix s1u = take_rows(p.s, p.nobs, ncov1, o.first);
    const Matrix a = beside(tmat(m, p.dim, x, s1), s2);
    o.fit = dense_fit(a, kmat(m, p.dim, x, xu), kmat(m, p.dim, xu, xu), tmat(m, p.dim, xu, s1u),
                      p.y, nlam, true);
    return o;
}

// Long double dense solve against the double-precision reduction: the
// fitted values as for dtpss_ (worst about 3e-14); the coefficients of a
// design with more columns than observations (second group without
// replicates) are set by the penalty alone in some directions and agree to
// about 3e-10.
constexpr double fit_tol = 1e-12;
constexpr double coef_tol = 2e-9;

struct FitCase {
    const char* name;
    int nu, nextra, dim, m, ncov1, ncov2;
    int32_t job;
    double fixed_t; // NaN: the search chooses lambda
};

TEST(Dptpss, MatchesTheDensePenalisedFit)
{
    const double searched = std::nan("");
    const FitCase cases[] = {
        {"no replicates, no covariates", 20, 0, 1, 2, 0, 0, 1, searched},
        {"replicates, 1-D m 2", 14, 10, 1, 2, 0, 0, 1, searched},
        {"replicates, both groups, 2-D", 15, 9, 2, 2, 1, 1, 1, searched},
        {"second group without replicates: L = npar > nobs", 16, 0, 1, 2, 0, 2, 1, searched},
        {"m = 1, dim = 1 with a first-group covariate", 12, 6, 1, 1, 1, 0, 1, searched},
        {"replicates, 2-D m 3, fixed lambda", 16, 12, 2, 3, 1, 1, 11, -2.25},
        {"3-D m 2, second group, fixed lambda", 18, 5, 3, 2, 0, 1, 11, -1.0},
    };
    std::uint64_t seed = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem p =
            make_problem(c.nu, c.nextra, c.dim, c.ncov1 + c.ncov2, c.ncov1, seed += 10);
        Call call;
        call.m = c.m;
        call.ncov1 = c.ncov1;
        call.ncov2 = c.ncov2;
        call.job = c.job;
        if (!std::isnan(c.fixed_t)) call.lgrange[0] = call.lgrange[1] = c.fixed_t;
        const Result r = run(p, call, c.nu);
        ASSERT_TRUE(r.info == 0 || r.info == -1 || r.info == -2) << r.info;
        const Sizes z = sizes(c.m, c.dim, c.ncov1, c.ncov2, p.nobs, c.nu);
        EXPECT_EQ(r.iout[3], c.nu);
        EXPECT_EQ(r.iout[2], z.nnull);
        EXPECT_EQ(r.iout[1], z.nnull + c.nu);
        EXPECT_EQ(r.iout[0], std::min<int64_t>(p.nobs - z.nnull, z.w)); // min(n', w)
        EXPECT_SAME_BITS(r.fitsum[4], 1.0);                             // no truncation
        EXPECT_SAME_BITS(r.s, p.s); // put back in the caller's order

        const Oracle o = oracle(p, c.m, c.ncov1, r.fitsum[0] * p.nobs);
        // The distinct points are the first appearances, in order.
        for (int j = 0; j < c.nu; ++j)
            for (int l = 0; l < c.dim; ++l)
                EXPECT_SAME_BITS(r.des[std::size_t(j + l * p.nobs)],
                                 p.des[std::size_t(o.first[std::size_t(j)] + l * p.nobs)]);
        EXPECT_LT(rel_diff(r.y, o.fit.fitted), fit_tol);
        EXPECT_LT(reduction_test::max_diff(r.hatd, o.fit.hat), fit_tol);
        const Dvec b(r.coef.begin(), r.coef.begin() + z.nnull);
        const Dvec cc(r.coef.begin() + z.nnull, r.coef.begin() + z.nnull + c.nu);
        EXPECT_LT(rel_diff(b, o.fit.b), coef_tol);
        EXPECT_LT(rel_diff(cc, o.fit.c), coef_tol);
        // Prediction at every observation, with both covariate groups.
        const Dvec ypred = predict(c.m, c.dim, p.des.data(), p.nobs, r.des.data(), c.nu, p.s.data(),
                                   c.ncov1, c.ncov2, r.coef.data(), p.nobs);
        EXPECT_LT(rel_diff(ypred, r.y), fit_tol);
    }
}

// The two drivers fit the same problem when the second group is empty: at a
// fixed lambda, without replicates (dtpss_ job 110) and with them (job 111
// collapses them), and at the lambda each search chooses.
TEST(Dptpss, AgreesWithDtpss)
{
    struct Case {
        const char* name;
        int nu, nextra, dim, m, ncov;
        int32_t tjob, pjob;
        double fixed_t;
    };
    const double searched = std::nan("");
    const Case cases[] = {
        {"no replicates, fixed lambda", 18, 0, 1, 2, 0, 110, 11, -1.25},
        {"no replicates, a covariate, 2-D", 20, 0, 2, 2, 1, 110, 11, -2.0},
        {"replicates collapsed, fixed lambda", 12, 9, 1, 2, 1, 111, 11, -1.5},
        {"no replicates, searched", 18, 0, 1, 2, 0, 10, 1, searched},
        {"replicates, searched", 13, 8, 2, 2, 0, 11, 1, searched},
    };
    std::uint64_t seed = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem p = make_problem(c.nu, c.nextra, c.dim, c.ncov, c.ncov, seed += 10);
        const int32_t nobs = p.nobs, dim = p.dim, ncov = p.ncov, ngrid = 12;
        int32_t mm = c.m;
        const int32_t nnull = mkpoly_(&mm, &dim) + ncov;
        const int32_t lw = nobs * (nnull + nobs + 2) + nobs + 2 * nnull;
        const int32_t liw = 2 * nobs + nobs + dim;
        Dvec tdes = p.des, ts = p.s, ty = p.y, thatd(static_cast<std::size_t>(nobs)),
             tlg(2, c.fixed_t);
        Dvec tfit(5), tcoef(static_cast<std::size_t>(nnull + nobs)),
            tsv(static_cast<std::size_t>(nobs)), tct(36), tss(9);
        Dvec twork(static_cast<std::size_t>(lw));
        Ivec tiout(4), tiwork(static_cast<std::size_t>(liw));
        int32_t tinfo = -9;
        dtpss_(tdes.data(), &nobs, &nobs, &dim, &c.m, ts.data(), &nobs, &ncov, ty.data(), &ngrid,
               thatd.data(), tlg.data(), tfit.data(), tiout.data(), tcoef.data(), tsv.data(),
               tct.data(), &ngrid, tss.data(), twork.data(), &lw, tiwork.data(), &liw, &c.tjob,
               &tinfo);
        ASSERT_LE(tinfo, 0);

        Call call;
        call.m = c.m;
        call.ncov1 = c.ncov;
        call.job = c.pjob;
        call.lgrange[0] = call.lgrange[1] = c.fixed_t;
        const Result r = run(p, call, c.nu);
        ASSERT_LE(r.info, 0);
        if (std::isnan(c.fixed_t)) {
            // Two searches over criteria that agree to rounding: near the
            // flat minimum that rounding moves the chosen t by about
            // sqrt(eps) (measured about 1e-7).
            EXPECT_NEAR(r.srchsum[0], tss[0], 1e-5);
            const Oracle o = oracle(p, c.m, c.ncov, r.fitsum[0] * p.nobs);
            EXPECT_LT(rel_diff(r.y, o.fit.fitted), fit_tol);
            continue;
        }
        EXPECT_EQ(r.info, -1);
        EXPECT_EQ(tinfo, -1);
        EXPECT_SAME_BITS(r.fitsum[0], tfit[0]);
        EXPECT_LT(rel_diff(r.y, ty), fit_tol);
        EXPECT_LT(reduction_test::max_diff(r.hatd, thatd), fit_tol);
        EXPECT_NEAR(r.fitsum[2], tfit[2], fit_tol * tfit[2]); // RSS over all observations
        EXPECT_NEAR(r.fitsum[3], tfit[3], fit_tol * nobs);    // trace of I - A
        if (c.tjob % 10 == 0) { // same points in the same order: same coefficients
            const Dvec pc(r.coef.begin(), r.coef.begin() + nnull + nobs);
            EXPECT_LT(rel_diff(pc, tcoef), coef_tol);
        }
    }
}

// Four points within 1e-5 of each other (too far apart to be near replicates)
// leave the penalty Q2'K_uQ2 numerically singular. The fit leaves out the
// kernel coordinates that the penalty's pivoted Cholesky factorisation takes
// last (info -10 plus the search's warning, iout(3) the declared nnull, the
// singular values beyond the kept ones 0) and agrees with dtpss_, whose
// fallback leaves out the eigenvectors of the same block instead: the two
// choices differ in directions the data do not see, so the fitted values
// and the hat diagonal agree to rounding (about 2e-13) and the splines
// between the points to about 2e-10 (near the cluster, where the two
// coefficient vectors differ along those directions).
TEST(Dptpss, FallbackLeavesTheNullDirectionsOut)
{
    struct Case {
        const char* name;
        int ncov1, ncov2;
        int32_t pjob, tjob;
        double fixed_t; // NaN: dptpss_'s search chooses lambda, dtpss_ takes it
    };
    const double searched = std::nan("");
    const Case cases[] = {
        {"no covariates, fixed lambda", 0, 0, 11, 110, -3.0},
        {"a first-group covariate", 1, 0, 11, 110, -2.5},
        {"a second-group covariate", 0, 1, 11, 110, -2.5},
        {"searched", 0, 1, 1, 110, searched},
    };
    constexpr double between_tol = 1e-9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int ncov = c.ncov1 + c.ncov2;
        Problem p = make_problem(30, 0, 1, ncov, ncov, 951);
        for (int q = 1; q < 4; ++q) p.des[std::size_t(4 + q)] = p.des[4] + q * 3e-6;
        Call call;
        call.ncov1 = c.ncov1;
        call.ncov2 = c.ncov2;
        call.job = c.pjob;
        call.lgrange[0] = call.lgrange[1] = c.fixed_t;
        const Result r = run(p, call, p.nobs);
        const Sizes z = sizes(call.m, p.dim, c.ncov1, c.ncov2, p.nobs, p.nobs);
        if (std::isnan(c.fixed_t)) {
            EXPECT_TRUE(r.info == -10 || r.info == -11 || r.info == -12) << r.info;
        } else {
            EXPECT_EQ(r.info, -11);
        }
        EXPECT_EQ(r.iout[2], z.nnull);
        EXPECT_EQ(r.iout[3], p.nobs);
        const int kept = r.iout[0];
        EXPECT_LT(kept, z.w);
        EXPECT_GT(r.sv[std::size_t(kept - 1)], 0.0);
        for (int64_t j = kept; j < z.w; ++j) EXPECT_SAME_BITS(r.sv[std::size_t(j)], 0.0);

        // dtpss_ with every covariate in T, at the lambda dptpss_ chose.
        const int32_t nobs = p.nobs, dim = p.dim, ngrid = 1, nnull = int32_t(z.nnull);
        const int32_t lw = nobs * (nnull + nobs + 2) + nobs + 2 * nnull, liw = 3 * nobs + dim;
        const double t = std::log10(r.fitsum[0] * nobs);
        Dvec tdes = p.des, ts = p.s, ty = p.y, thatd(static_cast<std::size_t>(nobs)), tlg = {t, t};
        Dvec tfit(5), tcoef(static_cast<std::size_t>(nnull + nobs)),
            tsv(static_cast<std::size_t>(nobs)), tct(3), tss(9),
            twork(static_cast<std::size_t>(lw));
        Ivec tiout(4), tiwork(static_cast<std::size_t>(liw));
        int32_t tinfo = 0, tncov = ncov;
        dtpss_(tdes.data(), &nobs, &nobs, &dim, &call.m, ts.data(), &nobs, &tncov, ty.data(),
               &ngrid, thatd.data(), tlg.data(), tfit.data(), tiout.data(), tcoef.data(),
               tsv.data(), tct.data(), &ngrid, tss.data(), twork.data(), &lw, tiwork.data(), &liw,
               &c.tjob, &tinfo);
        EXPECT_EQ(tinfo, -11);
        EXPECT_LT(rel_diff(r.y, ty), fit_tol);
        EXPECT_LT(reduction_test::max_diff(r.hatd, thatd), fit_tol);
        EXPECT_NEAR(r.fitsum[3], tfit[3], fit_tol * nobs); // trace of I - A

        // The two splines between the points (covariates 0.25).
        Dvec grid(61), sgrid(std::size_t(61 * std::max(ncov, 1)), 0.25);
        for (int i = 0; i < 61; ++i) grid[std::size_t(i)] = -1.2 + 2.4 * i / 60.0;
        const Dvec ours = predict(call.m, dim, grid.data(), 61, r.des.data(), nobs, sgrid.data(),
                                  c.ncov1, c.ncov2, r.coef.data(), 61);
        Dvec cgrid = grid;
        const Dvec theirs = predict(call.m, dim, cgrid.data(), 61, tdes.data(), nobs, sgrid.data(),
                                    ncov, 0, tcoef.data(), 61);
        EXPECT_LT(rel_diff(ours, theirs), between_tol);
    }
}

// Problems the semi-norm driver cannot take: more null-space columns than
// observations (1101, the reduction's refusal), and an inverted caller's
// interval (1205); the exact lengths are declared, so the sanitizer build
// sees any access beyond them.
TEST(Dptpss, FailuresOfTheSemiNormDriver)
{
    {
        const Problem p = make_problem(6, 0, 1, 6, 0, 81);
        Call call;
        call.ncov2 = 6;
        call.job = 1;
        const Result r = run(p, call, 6);
        EXPECT_EQ(r.info, 1101);
        EXPECT_EQ(r.coef, Dvec(r.coef.size(), sentinel));
    }
    {
        const Problem p = make_problem(10, 2, 1, 0, 0, 82);
        Call call;
        call.job = 10;
        call.lgrange[0] = 1.0;
        call.lgrange[1] = -1.0;
        const Result r = run(p, call, 10);
        EXPECT_EQ(r.info, 1205);
        EXPECT_EQ(r.coef, Dvec(r.coef.size(), sentinel));
    }
}

// The lengths the header states are exact: accepted, one less refused; also
// where the semi-norm driver's work is smaller than the scratch of the
// assembly (V < nu).
TEST(Dptpss, ExactLengthsAreAccepted)
{
    struct Case {
        const char* name;
        int nu, nextra, dim, m, ncov1, ncov2;
        int32_t want;
    };
    const Case cases[] = {
        {"no replicates", 14, 0, 1, 2, 0, 0, 0},
        {"replicates and both groups", 10, 7, 2, 2, 1, 1, 0},
        {"many second-group columns: V < nu", 6, 0, 1, 2, 0, 6, 1101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem p = make_problem(c.nu, c.nextra, c.dim, c.ncov1 + c.ncov2, c.ncov1, 91);
        Call call;
        call.m = c.m;
        call.ncov1 = c.ncov1;
        call.ncov2 = c.ncov2;
        call.job = 1;
        const int64_t lw = work_length(c.m, c.dim, c.ncov1, c.ncov2, p.nobs, c.nu);
        const int64_t liw = iwork_length(c.m, c.dim, c.ncov1, c.ncov2, p.nobs, c.nu);
        const Result r = run(p, call, c.nu);
        if (c.want == 0) {
            EXPECT_LE(r.info, 0);
        } else {
            EXPECT_EQ(r.info, c.want);
        }
        call.lwork = lw - 1;
        EXPECT_EQ(run(p, call, c.nu).info, 3);
        call.lwork = lw;
        call.liwork = liw - 1;
        EXPECT_EQ(run(p, call, c.nu).info, 4);
    }
}

// Refusals: every output starts as a sentinel; des and s come back as on
// entry, and only info, iout(3) and (once nu is known) iout(2), iout(4) and
// iwork(1..2 nobs) may change.
struct Refusal {
    const char* name;
    int32_t nobs, dim, m, ncov1, ncov2, ngrid, ldcrit;
    int64_t lwork, liwork; // -1: the exact lengths, -2: one less
    int shared;            // observations 0 and 1 share their point: 0 no, 1 both
                           // groups equal, 2 first group differs, 3 second differs
    int32_t want;
    bool knows_nu;
};

TEST(Dptpss, RefusalsWriteOnlyWhatTheyMay)
{
    const Refusal cases[] = {
        {"nobs zero", 0, 1, 2, 0, 0, 5, 5, 64, 64, 0, 1, false},
        {"m zero", 8, 1, 0, 0, 0, 5, 5, 512, 64, 0, 1, false},
        {"dim zero", 8, 0, 2, 0, 0, 5, 5, 512, 64, 0, 1, false},
        {"2m = dim", 8, 2, 1, 0, 0, 5, 5, 512, 64, 0, 1, false},
        {"ncov1 negative", 8, 1, 2, -1, 0, 5, 5, 512, 64, 0, 1, false},
        {"ncov2 negative", 8, 1, 2, 0, -1, 5, 5, 512, 64, 0, 1, false},
        {"ngrid negative", 8, 1, 2, 0, 0, -1, 5, 512, 64, 0, 1, false},
        {"ngrid = ldcrit + 1", 8, 1, 2, 0, 0, 6, 5, 512, 64, 0, 1, false},
        {"iwork shorter than the search writes", 8, 1, 2, 0, 0, 5, 5, 512, 15, 0, 4, false},
        {"first-group covariates differ", 8, 1, 2, 1, 1, 5, 5, -1, -1, 2, 2, true},
        {"no penalised coefficient: nu = nt", 2, 1, 2, 0, 0, 5, 5, 512, 64, 0, 1001, true},
        {"nu < nt with replicates", 3, 2, 2, 1, 0, 5, 5, 512, 64, 1, 1001, true},
        {"work one short", 8, 1, 2, 1, 1, 5, 5, -2, -1, 3, 3, true},
        {"iwork one short", 8, 1, 2, 1, 1, 5, 5, -1, -2, 1, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = std::max(c.nobs, 1), dim = std::max(c.dim, 1);
        const int ncov1 = std::max(c.ncov1, 0), ncov2 = std::max(c.ncov2, 0);
        Problem p = make_problem(n, 0, dim, ncov1 + ncov2, ncov1, 95);
        if (c.shared != 0 && n > 1) {
            for (int l = 0; l < dim; ++l) p.des[std::size_t(1 + l * n)] = p.des[std::size_t(l * n)];
            for (int l = 0; l < ncov1 + ncov2; ++l) {
                const bool differ = (c.shared == 2 && l < ncov1) || (c.shared == 3 && l >= ncov1);
                if (!differ) p.s[std::size_t(1 + l * n)] = p.s[std::size_t(l * n)];
            }
        }
        // A shared point is one distinct point even when the first group
        // differs: the near-replicate step compares design points only.
        const int nu = c.shared != 0 ? n - 1 : n;
        auto length = [&](int64_t given, int64_t exact) {
            return int32_t(given >= 0 ? given : given == -1 ? exact : exact - 1);
        };
        const int32_t lwork = length(c.lwork, work_length(c.m, c.dim, c.ncov1, c.ncov2, n, nu));
        const int32_t liwork = length(c.liwork, iwork_length(c.m, c.dim, c.ncov1, c.ncov2, n, nu));
        int32_t m = c.m, d = c.dim;
        const int32_t nnull = mkpoly_(&m, &d) + c.ncov1 + c.ncov2;

        Dvec des = p.des, s = p.s, y = p.y;
        Dvec hatd(std::size_t(n), sentinel), lgrange(2, sentinel), fitsum(5, sentinel);
        Dvec coef(64, sentinel), sv(64, sentinel), crittab(std::size_t(c.ldcrit * 3 + 3), sentinel);
        Dvec srchsum(9, sentinel), work(std::size_t(std::max(lwork, 1)), sentinel);
        Ivec iout(4, isentinel), iwork(std::size_t(std::max(liwork, 1)), isentinel);
        const Ivec iwork0 = iwork;
        const int32_t ld = n, job = 1;
        int32_t info = isentinel;
        dptpss_(des.data(), &ld, &c.nobs, &c.dim, &c.m, s.data(), &ld, &c.ncov1, &c.ncov2, y.data(),
                &c.ngrid, hatd.data(), lgrange.data(), fitsum.data(), iout.data(), coef.data(),
                sv.data(), crittab.data(), &c.ldcrit, srchsum.data(), work.data(), &lwork,
                iwork.data(), &liwork, &job, &info);
        EXPECT_EQ(info, c.want);
        EXPECT_EQ(iout[2], nnull);
        EXPECT_EQ(iout[1], c.knows_nu ? nnull + nu : isentinel);
        EXPECT_EQ(iout[3], c.knows_nu ? nu : isentinel);
        EXPECT_EQ(iout[0], isentinel);
        EXPECT_EQ(image(des.data(), des.size()), image(p.des.data(), p.des.size()));
        EXPECT_EQ(image(s.data(), s.size()), image(p.s.data(), p.s.size()));
        EXPECT_EQ(image(y.data(), y.size()), image(p.y.data(), p.y.size()));
        for (const Dvec* v : {&hatd, &lgrange, &fitsum, &coef, &sv, &crittab, &srchsum, &work}) {
            EXPECT_EQ(*v, Dvec(v->size(), sentinel));
        }
        const std::size_t ifree = c.knows_nu ? std::size_t(2 * n) : 0;
        EXPECT_EQ(Ivec(iwork.begin() + std::ptrdiff_t(ifree), iwork.end()),
                  Ivec(iwork0.begin() + std::ptrdiff_t(ifree), iwork0.end()));
    }
}
} // namespace
