// dtpss_: the thin plate smoothing spline against the dense penalised fit on
// all observations (with and without replicates, at the smoothing parameter
// the search chooses and at a fixed one), prediction at the design points,
// the diagnostics on the compacted true values, the exact work lengths, the
// problems with no more distinct points than null-space terms, and the
// refusals that write only what they may.

#include "tarn.h"
#include "testing.hpp"
#include "thinplate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {
using namespace thinplate_test;
using tarn_test::image;

constexpr double sentinel = -1234.5625;
constexpr int32_t isentinel = -77;

// The work lengths as the header states them.
int64_t work_length(int64_t nobs, int64_t nu, int64_t nnull)
{
    const int64_t e =
        nu > nnull ? std::max<int64_t>(0, 2 * nnull - nu) : std::max<int64_t>(0, nnull - nobs);
    return nu * (nnull + nu + 2) + nobs + e;
}
int64_t iwork_length(int64_t nobs, int64_t nu, int64_t nnull, int64_t dim)
{
    return 2 * nobs + std::max(nu - nnull, dim);
}

int32_t null_dim(int32_t m, int32_t dim, int32_t ncov)
{
    return mkpoly_(&m, &dim) + ncov;
}

// One call of dtpss_ with every output filled with the sentinel first.
struct Call {
    int32_t m = 2, job = 0, ngrid = 12, ldcrit = 12;
    int32_t lwork = -1, liwork = -1; // -1: the lengths for nu = nobs
    double lgrange[2] = {sentinel, sentinel};
};

struct Result {
    Dvec des, s, y, hatd, lgrange, fitsum, coef, sv, crittab, srchsum, work;
    Ivec iout, iwork;
    int32_t info = isentinel;
};

Result run(const Problem& p, const Call& c, const Dvec* hatd_in = nullptr)
{
    Result r;
    const int32_t nobs = p.nobs, dim = p.dim, ncov = p.ncov;
    const int32_t nnull = null_dim(c.m, dim, ncov);
    const int32_t lwork = c.lwork >= 0 ? c.lwork : int32_t(work_length(nobs, nobs, nnull));
    const int32_t liwork = c.liwork >= 0 ? c.liwork : int32_t(iwork_length(nobs, nobs, nnull, dim));
    r.des = p.des;
    r.s = p.s;
    r.y = p.y;
    r.hatd = hatd_in ? *hatd_in : Dvec(std::size_t(nobs), sentinel);
    r.lgrange = {c.lgrange[0], c.lgrange[1]};
    r.fitsum.assign(5, sentinel);
    r.coef.assign(std::size_t(std::max(nnull + nobs, 1)), sentinel);
    r.sv.assign(std::size_t(std::max(nobs - nnull, 1)), sentinel);
    r.crittab.assign(std::size_t(c.ldcrit * 3), sentinel);
    r.srchsum.assign(9, sentinel);
    r.work.assign(std::size_t(std::max(lwork, 1)), sentinel);
    r.iout.assign(4, isentinel);
    r.iwork.assign(std::size_t(std::max(liwork, 1)), isentinel);
    const int32_t ld = std::max(nobs, 1);
    dtpss_(r.des.data(), &ld, &nobs, &dim, &c.m, r.s.data(), &ld, &ncov, r.y.data(), &c.ngrid,
           r.hatd.data(), r.lgrange.data(), r.fitsum.data(), r.iout.data(), r.coef.data(),
           r.sv.data(), r.crittab.data(), &c.ldcrit, r.srchsum.data(), r.work.data(), &lwork,
           r.iwork.data(), &liwork, &c.job, &r.info);
    return r;
}

// The dense fit of the problem on all observations at nlam: unpenalised
// columns T = [monomials, covariates] at the observations, the kernel at the
// distinct points (first appearances), T'c = 0 at the distinct points.
struct Oracle {
    DenseFit fit;
    std::vector<int> first, group;
    Matrix xu, su;
};

Oracle oracle(const Problem& p, int m, double nlam, bool with_hat)
{
    Oracle o;
    o.first = first_appearances(p, o.group);
    std::vector<int> all(std::size_t(p.nobs));
    for (int i = 0; i < p.nobs; ++i) all[std::size_t(i)] = i;
    const Matrix x = take_rows(p.des, p.nobs, p.dim, all);
    const Matrix s = take_rows(p.s, p.nobs, p.ncov, all);
    o.xu = take_rows(p.des, p.nobs, p.dim, o.first);
    o.su = take_rows(p.s, p.nobs, p.ncov, o.first);
    const Matrix tobs = tmat(m, p.dim, x, s), tu = tmat(m, p.dim, o.xu, o.su);
    o.fit = dense_fit(tobs, kmat(m, p.dim, x, o.xu), kmat(m, p.dim, o.xu, o.xu), tu, p.y, nlam,
                      with_hat);
    return o;
}

// For each distinct row j of the returned des (sorted or not), the index of
// the same point among the oracle's first appearances.
std::vector<int> match_points(const Result& r, const Problem& p, const Oracle& o, int nu)
{
    std::vector<int> idx(std::size_t(nu), -1);
    for (int j = 0; j < nu; ++j)
        for (int k = 0; k < nu; ++k) {
            bool same = true;
            for (int l = 0; l < p.dim; ++l)
                same = same && r.des[std::size_t(j + l * p.nobs)] == o.xu(k + 1, l + 1);
            if (same) idx[std::size_t(j)] = k;
        }
    return idx;
}

// The driver's double-precision path and the long double dense solve agree
// to within about a hundred ulps of the data on these small designs (the
// worst, at t = -4.2, about 3e-14).
constexpr double fit_tol = 1e-12;
// The kernel coefficients answer a less well conditioned question (the
// action of the inverse kernel, not of the smoother): allow more (worst
// about 7e-12).
constexpr double coef_tol = 1e-10;

struct FitCase {
    const char* name;
    int nu, nextra, dim, m, ncov;
    int32_t job;
    double fixed_t; // NaN: the search chooses lambda
};

// Checks one fit against the oracle: fitted values, hat diagonal, trace,
// coefficients in the order of the returned points, prediction there.
void check_fit(const FitCase& c, const Problem& p, const Result& r)
{
    const int32_t nnull = null_dim(c.m, c.dim, c.ncov);
    const int nu = r.iout[3];
    ASSERT_TRUE(r.info == 0 || r.info == -1 || r.info == -2) << r.info;
    EXPECT_EQ(nu, c.job % 10 != 0 ? c.nu : p.nobs);
    EXPECT_EQ(r.iout[0], nu - nnull);
    EXPECT_EQ(r.iout[1], nnull + nu);
    EXPECT_EQ(r.iout[2], nnull);
    const double nlam = r.fitsum[0] * p.nobs;
    const bool hat = c.job % 100 / 10 != 0;
    const Oracle o = oracle(p, c.m, nlam, hat);
    EXPECT_LT(rel_diff(r.y, o.fit.fitted), fit_tol);
    if (hat) {
        EXPECT_LT(reduction_test::max_diff(r.hatd, o.fit.hat), fit_tol);
        // The trace of I - A over all observations.
        double tr = 0.0;
        for (double h : o.fit.hat) tr += h;
        EXPECT_NEAR(r.fitsum[3], p.nobs - tr, fit_tol * p.nobs);
    }
    Dvec b(r.coef.begin(), r.coef.begin() + nnull);
    EXPECT_LT(rel_diff(b, o.fit.b), coef_tol);
    const auto idx = match_points(r, p, o, nu);
    Dvec cdense, cdriver(r.coef.begin() + nnull, r.coef.begin() + nnull + nu);
    for (int j = 0; j < nu; ++j) {
        ASSERT_GE(idx[std::size_t(j)], 0);
        cdense.push_back(o.fit.c[std::size_t(idx[std::size_t(j)])]);
    }
    EXPECT_LT(rel_diff(cdriver, cdense), coef_tol);

    // Prediction at the returned points reproduces the fit of their members.
    const Dvec ypred = predict(c.m, p.dim, r.des.data(), nu, r.des.data(), nu, r.s.data(), p.ncov,
                               0, r.coef.data(), p.nobs);
    Dvec at_points;
    for (int j = 0; j < nu; ++j) {
        const int first = o.first[std::size_t(idx[std::size_t(j)])];
        at_points.push_back(r.y[std::size_t(first)]);
    }
    EXPECT_LT(rel_diff(ypred, at_points), fit_tol);
}

TEST(Dtpss, MatchesTheDensePenalisedFit)
{
    const double searched = std::nan("");
    const FitCase cases[] = {
        {"natural cubic spline, 1-D m 2", 20, 0, 1, 2, 0, 0, searched},
        {"natural cubic spline with the hat diagonal", 20, 0, 1, 2, 0, 10, searched},
        {"distinct points through the replicate search", 20, 0, 1, 2, 0, 11, searched},
        {"1-D m 3", 15, 0, 1, 3, 0, 10, searched},
        {"2-D m 2 with a covariate", 24, 0, 2, 2, 1, 10, searched},
        {"3-D m 2 with two covariates", 22, 0, 3, 2, 2, 11, searched},
        {"replicates, 1-D m 2, searched", 14, 10, 1, 2, 0, 11, searched},
        {"replicates with a covariate, 2-D, searched", 15, 9, 2, 2, 1, 11, searched},
        {"replicates at a fixed lambda", 14, 10, 1, 2, 0, 111, -1.5},
        {"replicates, 2-D m 3, fixed lambda", 16, 12, 2, 3, 1, 111, -2.25},
        {"distinct points, fixed lambda", 18, 0, 1, 2, 0, 110, -0.75},
    };
    std::uint64_t seed = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem p = make_problem(c.nu, c.nextra, c.dim, c.ncov, c.ncov, seed += 10);
        Call call;
        call.m = c.m;
        call.job = c.job;
        if (!std::isnan(c.fixed_t)) call.lgrange[0] = call.lgrange[1] = c.fixed_t;
        const Result r = run(p, call);
        check_fit(c, p, r);
        if (!std::isnan(c.fixed_t)) {
            EXPECT_EQ(r.info, -1); // a one-point interval
            EXPECT_EQ(r.fitsum[0], std::pow(10.0, c.fixed_t) / p.nobs);
        }
    }
}

// With the replicate search every member of a group gets the same fitted
// value and hat value, and fitsum(5) is the pure error about the group means.
TEST(Dtpss, ReplicatesShareTheirFit)
{
    const Problem p = make_problem(9, 13, 2, 1, 1, 7);
    Call call;
    call.job = 11;
    const Result r = run(p, call);
    ASSERT_LE(r.info, 0);
    std::vector<int> group;
    first_appearances(p, group);
    double ssrep = 0.0;
    for (int g = 0; g < p.nu; ++g) {
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < p.nobs; ++i)
            if (group[std::size_t(i)] == g) sum += p.y[std::size_t(i)], ++count;
        for (int i = 0; i < p.nobs; ++i) {
            if (group[std::size_t(i)] != g) continue;
            ssrep += (p.y[std::size_t(i)] - sum / count) * (p.y[std::size_t(i)] - sum / count);
            for (int k = 0; k < p.nobs; ++k) {
                if (group[std::size_t(k)] != g) continue;
                EXPECT_SAME_BITS(r.y[std::size_t(i)], r.y[std::size_t(k)]);
                EXPECT_SAME_BITS(r.hatd[std::size_t(i)], r.hatd[std::size_t(k)]);
            }
        }
    }
    EXPECT_NEAR(r.fitsum[4], ssrep, 1e-14 * ssrep);
    EXPECT_EQ(r.iout[3], 9);
}

// job = 0 leaves des, s and hatd alone and returns the fit in the caller's
// order; the replicate search on distinct points sorts des but returns the
// same fit (the same problem, rows in another order).
TEST(Dtpss, CallersOrderWithoutTheReplicateSearch)
{
    const Problem p = make_problem(16, 0, 1, 1, 1, 21);
    Call call;
    call.lgrange[0] = call.lgrange[1] = -1.0;
    call.job = 100;
    const Result r0 = run(p, call);
    call.job = 101;
    const Result r1 = run(p, call);
    ASSERT_EQ(r0.info, -1);
    ASSERT_EQ(r1.info, -1);
    EXPECT_SAME_BITS(r0.des, p.des);
    EXPECT_SAME_BITS(r0.s, p.s);
    EXPECT_EQ(image(r0.hatd.data(), r0.hatd.size()),
              image(Dvec(r0.hatd.size(), sentinel).data(), r0.hatd.size()));
    EXPECT_SAME_BITS(r0.fitsum[4], 0.0);
    EXPECT_SAME_BITS(r1.fitsum[4], 0.0);
    EXPECT_TRUE(std::is_sorted(r1.des.begin(), r1.des.end()));
    EXPECT_LT(rel_diff(r1.y, r0.y), fit_tol);
}

// With replicates the true values are sorted and compacted like y, so the
// diagnostics measure the fit against them over all observations; asking
// for the hat diagonal as well changes neither the fit nor the diagnostics.
TEST(Dtpss, DiagnosticsCompareWithTheCompactedTrueValues)
{
    const Problem p = make_problem(12, 11, 1, 0, 0, 33);
    Dvec truth(std::size_t(p.nobs));
    for (int i = 0; i < p.nobs; ++i) truth[std::size_t(i)] = std::sin(1.7 * p.des[std::size_t(i)]);
    Call call;
    call.job = 1001;
    const Result r = run(p, call, &truth);
    call.job = 1011;
    const Result rh = run(p, call, &truth);
    ASSERT_LE(r.info, 0);
    ASSERT_LE(rh.info, 0);
    double mse = 0.0;
    for (int i = 0; i < p.nobs; ++i) {
        const double e = r.y[std::size_t(i)] - truth[std::size_t(i)];
        mse += e * e;
    }
    mse /= p.nobs;
    EXPECT_NEAR(r.srchsum[6], mse, 1e-12 * mse);
    EXPECT_SAME_BITS(r.y, rh.y);
    EXPECT_SAME_BITS_N(r.srchsum.data(), rh.srchsum.data(), 9);
    EXPECT_SAME_BITS(r.crittab, rh.crittab);
    // The true values are destroyed without the hat digit; with it hatd is
    // the hat diagonal of the plain fit.
    call.job = 11;
    const Result plain = run(p, call);
    EXPECT_SAME_BITS(rh.hatd, plain.hatd);
}

// The lengths the header states are exact: they are accepted and one less is
// refused, also where the criterion driver's scratch is the binding term (nu
// < 2 nnull) and where the layout needs more than nobs (nnull > nobs). The
// arrays are exactly as long as declared, so the sanitizer build sees any
// access past them.
struct LengthCase {
    const char* name;
    int nu, nextra, dim, m, ncov;
    int32_t job, want; // want: the code at the exact lengths
};

TEST(Dtpss, ExactLengthsAreAccepted)
{
    const LengthCase cases[] = {
        {"1-D, many points", 20, 0, 1, 2, 0, 0, 0},
        {"replicates", 10, 8, 1, 2, 0, 1, 0},
        {"nnull < nu < 2 nnull", 9, 0, 2, 3, 0, 10, 0},
        {"nnull < nu < 2 nnull with replicates", 8, 5, 2, 3, 1, 11, 0},
        {"nu = nnull", 2, 0, 1, 2, 0, 0, 201},
        {"nu < nnull < nobs, replicates", 4, 5, 2, 3, 0, 1, 201},
        {"nnull > nobs", 3, 0, 2, 3, 1, 0, 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem p = make_problem(c.nu, c.nextra, c.dim, c.ncov, c.ncov, 51);
        const int32_t nnull = null_dim(c.m, c.dim, c.ncov);
        const int nu = c.job % 10 != 0 ? c.nu : p.nobs;
        const auto lw = int32_t(work_length(p.nobs, nu, nnull));
        const auto liw = int32_t(iwork_length(p.nobs, nu, nnull, c.dim));
        Call call;
        call.m = c.m;
        call.job = c.job;
        call.lwork = lw;
        call.liwork = liw;
        const Result r = run(p, call);
        if (c.want == 0) {
            EXPECT_LE(r.info, 0);
        } else {
            EXPECT_EQ(r.info, c.want);
            // Nothing of the search or the coefficients is written.
            EXPECT_EQ(r.iout[0], nu - nnull);
            EXPECT_EQ(r.coef, Dvec(r.coef.size(), sentinel));
            EXPECT_EQ(r.sv, Dvec(r.sv.size(), sentinel));
            EXPECT_EQ(r.crittab, Dvec(r.crittab.size(), sentinel));
            EXPECT_EQ(r.srchsum, Dvec(9, sentinel));
        }
        call.lwork = lw - 1;
        EXPECT_EQ(run(p, call).info, 3);
        call.lwork = lw;
        call.liwork = liw - 1;
        EXPECT_EQ(run(p, call).info, 4);
    }
}

// Observations that share a point, without the replicate search, leave the
// penalised block singular: one null direction for each observation beyond
// the first at a point. The fit leaves out the directions whose eigenvalue
// is not above 2^-52 of the largest (info -10 plus the search's warning,
// iout(1) = the directions kept, the other singular values 0) and is the fit
// of the problem itself: the dense solution with the kernel at the distinct
// points, whose coefficient at a point is the sum of the driver's at the
// observations there. A null direction's computed eigenvalue is rounding,
// and can come out just above the tolerance: in the 3-D row one does (1.03 x
// 2^-52 of the largest) and is kept, which the fit at that lambda does not
// see.
TEST(Dtpss, FallbackLeavesTheNullDirectionsOut)
{
    struct Case {
        const char* name;
        int nu, nextra, dim, ncov;
        int32_t job;
        double fixed_t; // NaN: the search chooses lambda
        int kept;       // directions kept beyond nu - nnull
    };
    const double searched = std::nan("");
    const Case cases[] = {
        {"1-D m 2, searched", 14, 3, 1, 0, 0, searched, 0},
        {"1-D m 2, fixed lambda, hat diagonal", 14, 4, 1, 0, 110, -1.5, 0},
        {"2-D m 2 with a covariate, hat diagonal", 15, 5, 2, 1, 10, searched, 0},
        {"3-D m 2, fixed lambda", 16, 6, 3, 0, 100, -0.5, 1},
    };
    std::uint64_t seed = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem p = make_problem(c.nu, c.nextra, c.dim, c.ncov, c.ncov, seed += 10);
        Call call;
        call.job = c.job;
        if (!std::isnan(c.fixed_t)) call.lgrange[0] = call.lgrange[1] = c.fixed_t;
        const Result r = run(p, call);
        const int32_t nnull = null_dim(call.m, c.dim, c.ncov);
        const int32_t kept = c.nu - nnull + c.kept;
        if (std::isnan(c.fixed_t)) {
            EXPECT_TRUE(r.info == -10 || r.info == -11 || r.info == -12) << r.info;
        } else {
            EXPECT_EQ(r.info, -11); // a one-point interval
        }
        EXPECT_EQ(r.iout[0], kept);
        EXPECT_EQ(r.iout[1], nnull + p.nobs);
        EXPECT_EQ(r.iout[3], p.nobs);
        EXPECT_GT(r.sv[std::size_t(kept - 1)], 0.0);
        for (int j = kept; j < p.nobs - nnull; ++j) EXPECT_SAME_BITS(r.sv[std::size_t(j)], 0.0);

        const bool hat = c.job % 100 / 10 != 0;
        const Oracle o = oracle(p, call.m, r.fitsum[0] * p.nobs, hat);
        EXPECT_LT(rel_diff(r.y, o.fit.fitted), fit_tol);
        if (hat) {
            EXPECT_LT(reduction_test::max_diff(r.hatd, o.fit.hat), fit_tol);
        }
        const Dvec b(r.coef.begin(), r.coef.begin() + nnull);
        EXPECT_LT(rel_diff(b, o.fit.b), coef_tol);
        Dvec sums(o.fit.c.size(), 0.0);
        for (int i = 0; i < p.nobs; ++i)
            sums[std::size_t(o.group[std::size_t(i)])] += r.coef[std::size_t(nnull + i)];
        EXPECT_LT(rel_diff(sums, o.fit.c), coef_tol);
        const Dvec ypred = predict(call.m, p.dim, p.des.data(), p.nobs, r.des.data(), p.nobs,
                                   r.s.data(), p.ncov, 0, r.coef.data(), p.nobs);
        EXPECT_LT(rel_diff(ypred, r.y), fit_tol);
    }
}

// Two points so close that the block's rank falls short at the tolerance
// 2^-52, 1e-12 apart here (with a thousand points on an interval the
// closest pairs do it at about 1e-6): the fit is the limit of the fit as the
// two points meet, the dense fit with both observations at one point, as far
// as the distance moves it.
TEST(Dtpss, NearlyCoincidentPointsGiveTheLimitOfTheFit)
{
    Problem p = make_problem(30, 0, 1, 0, 0, 931);
    Problem meet = p;
    // Observation 5 moves to the point of observation 4; the last point
    // index takes the place of the one that is left.
    const int gone = meet.point[5];
    meet.point[5] = meet.point[4];
    for (int& q : meet.point) q = q == 29 ? gone : q;
    meet.des[5] = meet.des[4];
    meet.nu = 29;
    p.des[5] = p.des[4] + 1e-12;
    for (int32_t job : {100, 110}) {
        SCOPED_TRACE(job);
        Call call;
        call.job = job;
        call.lgrange[0] = call.lgrange[1] = -3.0;
        const Result r = run(p, call);
        EXPECT_EQ(r.info, -11);
        EXPECT_EQ(r.iout[0], 27);
        const Oracle o = oracle(meet, 2, r.fitsum[0] * p.nobs, job == 110);
        EXPECT_LT(rel_diff(r.y, o.fit.fitted), 1e-10);
        if (job == 110) {
            EXPECT_LT(reduction_test::max_diff(r.hatd, o.fit.hat), 1e-10);
        }
    }
}

// What the other stages report: observations that all share one point
// leave no numerically positive direction in the block (102); an inverted
// caller's interval is refused by the criterion driver (204).
TEST(Dtpss, FailuresOfLaterStages)
{
    Problem one = make_problem(1, 4, 1, 0, 0, 61);
    Call call;
    call.job = 0;
    EXPECT_EQ(run(one, call).info, 102);
    const Problem p = make_problem(10, 3, 1, 0, 0, 61);
    call.job = 101;
    call.lgrange[0] = 1.0;
    call.lgrange[1] = -1.0;
    const Result r = run(p, call);
    EXPECT_EQ(r.info, 204);
    EXPECT_EQ(r.coef, Dvec(r.coef.size(), sentinel));
}

// Refusals: every output starts as a sentinel, and only what the header
// allows may change (info, iout(3); iout(2) and iout(4) once nu is known;
// with the replicate search des and s, work(1..nobs) and iwork(1..2 nobs)
// once it has run).
struct Refusal {
    const char* name;
    int32_t nobs, dim, m, ncov, ngrid, ldcrit, job;
    int64_t lwork, liwork; // -1: the lengths for nu = nobs
    bool duplicate_covariate;
    int32_t want;
    bool knows_nu, searched;
};

TEST(Dtpss, RefusalsWriteOnlyWhatTheyMay)
{
    constexpr int32_t big = std::numeric_limits<int32_t>::max() - 1;
    const Refusal cases[] = {
        {"nobs zero", 0, 1, 2, 0, 5, 5, 0, 64, 64, false, 1, false, false},
        {"m zero", 8, 1, 0, 0, 5, 5, 0, -1, -1, false, 1, false, false},
        {"dim zero", 8, 0, 2, 0, 5, 5, 0, -1, -1, false, 1, false, false},
        {"2m = dim", 8, 2, 1, 0, 5, 5, 0, -1, -1, false, 1, false, false},
        {"ncov negative", 8, 1, 2, -1, 5, 5, 0, -1, -1, false, 1, false, false},
        {"ngrid negative", 8, 1, 2, 0, -1, 5, 0, -1, -1, false, 1, false, false},
        {"ngrid = ldcrit + 1", 8, 1, 2, 0, 6, 5, 1, -1, -1, false, 1, false, false},
        {"work shorter than the search writes", 8, 1, 2, 0, 5, 5, 1, 7, -1, false, 3, false, false},
        {"iwork shorter than the search writes", 8, 1, 2, 0, 5, 5, 1, -1, 15, false, 4, false,
         false},
        {"covariates differ at a shared point", 8, 1, 2, 1, 5, 5, 1, -1, -1, true, 2, false, true},
        {"work one short", 8, 1, 2, 0, 5, 5, 0, -2, -1, false, 3, true, false},
        {"iwork one short", 8, 1, 2, 0, 5, 5, 0, -1, -2, false, 4, true, false},
        {"work one short after the search", 8, 1, 2, 1, 5, 5, 11, -2, -1, false, 3, true, true},
        {"null space beyond 32 bits", 8, 1, 2, big, 5, 5, 0, 4096, 64, false, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = std::max(c.nobs, 1);
        const int ncov_data = c.ncov == big ? 0 : std::max(c.ncov, 0);
        Problem p = make_problem(n, 0, std::max(c.dim, 1), ncov_data, ncov_data, 71);
        p.nobs = c.nobs;
        p.dim = c.dim;
        p.ncov = c.ncov;
        // Two observations at one point: 0 and 1, the covariates differing
        // only when asked.
        if (n > 1) {
            for (int l = 0; l < std::max(c.dim, 1); ++l)
                p.des[std::size_t(1 + l * n)] = p.des[std::size_t(l * n)];
            if (ncov_data > 0 && !c.duplicate_covariate) p.s[1] = p.s[0];
        }
        const int32_t nnull =
            c.ncov == big ? std::numeric_limits<int32_t>::max() : null_dim(c.m, c.dim, c.ncov);
        const int nu = c.job % 10 != 0 ? n - 1 : n;
        auto length = [&](int64_t given, int64_t exact) {
            return given >= 0 ? given : given == -1 ? exact : exact - 1;
        };
        const int64_t exact_w = c.job % 10 != 0 && c.want == 3 && c.knows_nu
                                    ? work_length(n, nu, nnull)
                                    : work_length(n, n, std::max(nnull, 0));
        const int64_t exact_iw = iwork_length(n, nu, nnull, std::max(c.dim, 1));
        const int32_t lwork = int32_t(length(c.lwork, exact_w));
        const int32_t liwork = int32_t(length(c.liwork, exact_iw));

        Dvec des = p.des, s = p.s.empty() ? Dvec(1, 0.0) : p.s, y = p.y;
        Dvec hatd(std::size_t(n), sentinel), lgrange(2, sentinel), fitsum(5, sentinel);
        Dvec coef(64, sentinel), sv(64, sentinel), crittab(std::size_t(c.ldcrit * 3 + 3), sentinel);
        Dvec srchsum(9, sentinel), work(std::size_t(std::max(lwork, 1)), sentinel);
        Ivec iout(4, isentinel), iwork(std::size_t(std::max(liwork, 1)), isentinel);
        const Dvec des0 = des, s0 = s, y0 = y, work0 = work;
        const Ivec iwork0 = iwork;
        const int32_t ld = n;
        int32_t info = isentinel;
        dtpss_(des.data(), &ld, &c.nobs, &c.dim, &c.m, s.data(), &ld, &c.ncov, y.data(), &c.ngrid,
               hatd.data(), lgrange.data(), fitsum.data(), iout.data(), coef.data(), sv.data(),
               crittab.data(), &c.ldcrit, srchsum.data(), work.data(), &lwork, iwork.data(),
               &liwork, &c.job, &info);
        EXPECT_EQ(info, c.want);
        EXPECT_EQ(iout[2], nnull);
        EXPECT_EQ(iout[1], c.knows_nu ? int32_t(std::min<int64_t>(int64_t(nnull) + nu, big + 1))
                                      : isentinel);
        EXPECT_EQ(iout[3], c.knows_nu ? nu : isentinel);
        EXPECT_EQ(iout[0], isentinel);
        EXPECT_EQ(image(y.data(), y.size()), image(y0.data(), y0.size()));
        for (const Dvec* v : {&hatd, &lgrange, &fitsum, &coef, &sv, &crittab, &srchsum}) {
            EXPECT_EQ(*v, Dvec(v->size(), sentinel));
        }
        const std::size_t wfree = c.searched ? std::size_t(n) : 0;
        const std::size_t ifree = c.searched ? std::size_t(2 * n) : 0;
        if (!c.searched) {
            EXPECT_EQ(image(des.data(), des.size()), image(des0.data(), des0.size()));
            EXPECT_EQ(image(s.data(), s.size()), image(s0.data(), s0.size()));
        }
        EXPECT_EQ(image(work.data() + wfree, work.size() - wfree),
                  image(work0.data() + wfree, work0.size() - wfree));
        EXPECT_EQ(Ivec(iwork.begin() + std::ptrdiff_t(ifree), iwork.end()),
                  Ivec(iwork0.begin() + std::ptrdiff_t(ifree), iwork0.end()));
    }
}
} // namespace
