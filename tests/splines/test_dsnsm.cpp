// dsnsm_, dsnsm1_: on random problems the fitted values, the coefficients
// and the hat diagonal are those of the direct solution of the penalised
// least-squares problem at the lambda returned in fitsum(1), solved from its
// normal equations in long double; every output is, bit for bit, what the
// reduction ddcom_ followed by the criterion driver leaves on the split work
// arrays; work and iwork of exactly the stated lengths are accepted and one
// element less is refused before anything is written; the refusals write
// nothing but iout(2); the stage codes; a raised null space hides a warning
// of the search; fitsum(5) where lambda has underflowed to 0.

#include "../criteria/canonical.hpp"
#include "reduction.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {
using canon::dense_tol;
using canon::Matrix;
using tarn_test::image;
using Dvec = std::vector<double>;
using Ivec = std::vector<int32_t>;

constexpr double sentinel = -1234.5625;
constexpr int32_t isentinel = -7;
constexpr int32_t plain = -1; // dsnsm_ rather than dsnsm1_

int32_t min_lwork(int nobs, int npar, int nnull)
{
    const int w = npar - nnull;
    return 2 * npar - nnull + w * w + nobs + w * (nobs - nnull + 1);
}
int32_t min_liwork(int npar, int nnull)
{
    return 2 * npar - nnull;
}

// A semi-norm problem: X random (nobs x npar), Sigma of exact rank (its
// pivoted Cholesky factorisation is exact, so the numerical rank is the
// rank), and a smooth response (the direct fit of a random one at n lambda =
// 10^0.5, plus noise), so that every criterion has its minimum inside the
// computed interval. near_dependent makes the last two columns of X
// combinations of the first three plus noise of size 1e-6: two small
// singular values, of which the truncated decomposition keeps the first
// (the row where the tail sum falls below the tolerance is kept).
struct Problem {
    Matrix x, sigma;
    Dvec y, ftrue;
    int nobs = 0, npar = 0, nnull = 0;
};

Problem problem(int nobs, int npar, int nnull, int rank, std::uint64_t seed,
                bool near_dependent = false)
{
    Problem p;
    p.nobs = nobs;
    p.npar = npar;
    p.nnull = nnull;
    p.x = canon::random_matrix(nobs, npar, seed);
    if (near_dependent) {
        const Dvec noise = tarn_test::high_entropy(std::size_t(2 * nobs), seed + 9, 1e-6);
        for (int i = 1; i <= nobs; ++i) {
            p.x(i, npar) = p.x(i, 1) - 0.5 * p.x(i, 2) + noise[std::size_t(i - 1)];
            p.x(i, npar - 1) = p.x(i, 2) + 0.25 * p.x(i, 3) + noise[std::size_t(nobs + i - 1)];
        }
    }
    p.sigma = reduction_test::exact_penalty(npar, rank, seed + 1);
    // Where X'X + Sigma is singular the response is smoothed with I instead.
    const Matrix smoother = nobs + rank < npar ? linalg_test::identity(npar) : p.sigma;
    p.ftrue =
        canon::direct_fit(p.x, smoother, tarn_test::high_entropy(std::size_t(nobs), seed + 2, 3.0),
                          std::pow(10.0L, 0.5L), false)
            .fitted;
    const Dvec noise = tarn_test::high_entropy(std::size_t(nobs), seed + 3, 0.25);
    p.y = p.ftrue;
    for (std::size_t i = 0; i < p.y.size(); ++i) p.y[i] += noise[i];
    return p;
}

// One call of a driver, every output filled with a sentinel first.
struct Call {
    Matrix x, sig;
    Dvec y, hatd, lgrange, fitsum, coef, sv, crittab, srchsum, work;
    Ivec iout, iwork;
    int32_t ldx, ldsig, nobs, npar, nnull, ngrid = 21, ldcrit = 23, liwork, lwork, job = 1,
                                           info = isentinel;
    double trtol = 0.0;
    int32_t imeth = plain;

    Call(const Problem& p, int32_t jobcode, int32_t method = plain)
        : ldx(std::max(p.nobs, p.npar) + 2), ldsig(p.npar + 1), nobs(p.nobs), npar(p.npar),
          nnull(p.nnull), liwork(min_liwork(p.npar, p.nnull)),
          lwork(min_lwork(p.nobs, p.npar, p.nnull)), job(jobcode), imeth(method)
    {
        x = Matrix(p.nobs, p.npar, sentinel, ldx);
        for (int j = 1; j <= p.npar; ++j)
            for (int i = 1; i <= p.nobs; ++i) x(i, j) = p.x(i, j);
        sig = Matrix(p.npar, p.npar, sentinel, ldsig);
        for (int j = 1; j <= p.npar; ++j)
            for (int i = 1; i <= p.npar; ++i) sig(i, j) = p.sigma(i, j);
        y = p.y;
        // The hundreds digit reads the true values from hatd.
        hatd = job % 1000 / 100 != 0 ? p.ftrue : Dvec(std::size_t(p.nobs), sentinel);
        lgrange = {-3.25, 2.5};
        fitsum.assign(5, sentinel);
        coef.assign(std::size_t(p.npar), sentinel);
        sv.assign(std::size_t(p.npar), sentinel);
        crittab.assign(std::size_t(ldcrit) * 3, sentinel);
        srchsum.assign(9, sentinel);
        iout.assign(3, isentinel);
        sizes(lwork, liwork);
    }

    // Declared lengths; the arrays are one element longer, so an overrun shows.
    void sizes(int32_t lw, int32_t liw)
    {
        lwork = lw;
        liwork = liw;
        work.assign(std::size_t(std::max(lw, 0)) + 1, sentinel);
        iwork.assign(std::size_t(std::max(liw, 0)) + 1, isentinel);
    }

    void run()
    {
        if (imeth == plain) {
            dsnsm_(x.data(), &ldx, y.data(), sig.data(), &ldsig, &nobs, &npar, &nnull, hatd.data(),
                   &trtol, lgrange.data(), &ngrid, fitsum.data(), iout.data(), coef.data(),
                   sv.data(), crittab.data(), &ldcrit, srchsum.data(), iwork.data(), &liwork,
                   work.data(), &lwork, &job, &info);
        } else {
            dsnsm1_(x.data(), &ldx, y.data(), sig.data(), &ldsig, &nobs, &npar, &nnull, hatd.data(),
                    &trtol, lgrange.data(), &ngrid, fitsum.data(), iout.data(), coef.data(),
                    sv.data(), crittab.data(), &ldcrit, srchsum.data(), iwork.data(), &liwork,
                    work.data(), &lwork, &job, &info, &imeth);
        }
    }
};

// ---------------------------------------------------------------------------
struct FitCase {
    const char* name;
    int nobs, npar, nnull, rank;
    int32_t imeth;
    int32_t info, nnull_out, nsv; // expected
};

TEST(Dsnsm, FitIsTheDirectPenalisedSolution)
{
    const FitCase cases[] = {
        {"dsnsm_, penalty of rank npar - nnull", 24, 9, 3, 6, plain, 0, 3, 6},
        {"dsnsm_, positive definite penalty", 16, 6, 0, 6, plain, 0, 0, 6},
        {"dsnsm_, fewer observations than penalised terms", 9, 10, 2, 8, plain, 0, 2, 7},
        {"dsnsm_, penalty with an extra zero direction", 20, 8, 2, 5, plain, -3, 3, 5},
        {"dsnsm1_, generalized maximum likelihood", 22, 8, 2, 6, 0, 0, 2, 6},
        {"dsnsm1_, generalized cross-validation", 22, 8, 2, 6, 1, 0, 2, 6},
        {"dsnsm1_, unbiased risk", 22, 8, 2, 6, 2, 0, 2, 6},
        {"dsnsm1_, extra zero direction", 18, 7, 1, 4, 0, -3, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem p = problem(c.nobs, c.npar, c.nnull, c.rank, 409);
        Call r(p, 1, c.imeth); // units digit: the hat diagonal
        r.run();
        ASSERT_EQ(r.info, c.info);
        EXPECT_EQ(r.nnull, c.nnull_out);
        EXPECT_EQ(r.iout, (Ivec{c.nsv, c.npar, c.nnull_out}));

        const double lambda = r.fitsum[0];
        EXPECT_SAME_BITS(lambda, std::pow(10.0, r.srchsum[0]) / double(c.nobs));
        const canon::PenalisedFit f =
            canon::direct_fit(p.x, p.sigma, p.y, (long double)lambda * c.nobs);
        EXPECT_LT(canon::rel_diff(r.y, f.fitted), dense_tol);
        EXPECT_LT(canon::rel_diff(r.coef, f.beta), dense_tol);
        EXPECT_LT(canon::rel_diff(r.hatd, f.hatd), dense_tol);
        EXPECT_NEAR(r.fitsum[1], f.pval, dense_tol * f.pval);
        EXPECT_NEAR(r.fitsum[2], f.rss, dense_tol * f.rss);
        EXPECT_NEAR(r.fitsum[3], f.trace, dense_tol * c.nobs);
        EXPECT_SAME_BITS(r.fitsum[4], 1.0); // no truncation
        // Nothing beyond the declared lengths.
        EXPECT_SAME_BITS(r.work.back(), sentinel);
        EXPECT_EQ(r.iwork.back(), isentinel);
    }
}

// ---------------------------------------------------------------------------
// The driver is the reduction followed by the criterion driver on the split
// work arrays, and fitsum(5) = 1 / (s / nobs / lambda + 1).
struct Composed {
    Call c;
    Dvec dec, scratch;
    Ivec ipvt, iscratch;
    int32_t nsv = isentinel;
    tarn_gcvcom block{};
};

Composed compose(const Call& in)
{
    Composed o{in, {}, {}, {}, {}};
    Call& c = o.c;
    const int32_t w = c.npar - c.nnull;
    int32_t ldec = 2 * c.npar - c.nnull + w * w;
    int32_t lscr = c.lwork - ldec;
    const int32_t trunc = c.job / 1000, cjob = c.job % 1000;
    o.dec.assign(std::size_t(ldec), sentinel);
    o.scratch.assign(std::size_t(lscr), sentinel);
    o.ipvt.assign(std::size_t(c.npar), isentinel);
    o.iscratch.assign(std::size_t(w), isentinel);
    double ssqtr = sentinel;
    int32_t rinfo = isentinel, cinfo = isentinel, liw = w;
    ddcom_(c.x.data(), &c.ldx, c.sig.data(), &c.ldsig, &c.nobs, &c.npar, &c.nnull, &c.trtol, &o.nsv,
           c.sv.data(), o.ipvt.data(), o.dec.data(), &ldec, &ssqtr, o.scratch.data(), &lscr,
           o.iscratch.data(), &liw, &trunc, &rinfo);
    EXPECT_LE(rinfo, 0);
    if (c.imeth == plain) {
        dgcv_(c.x.data(), &c.ldx, c.y.data(), c.sig.data(), &c.ldsig, &c.nobs, &c.npar, &c.nnull,
              o.ipvt.data(), o.dec.data(), &ldec, c.hatd.data(), c.lgrange.data(), &c.ngrid,
              c.fitsum.data(), c.coef.data(), c.crittab.data(), &c.ldcrit, c.srchsum.data(),
              o.scratch.data(), &lscr, &cjob, &cinfo);
    } else {
        dgcvnew_(c.x.data(), &c.ldx, c.y.data(), c.sig.data(), &c.ldsig, &c.nobs, &c.npar, &c.nnull,
                 o.ipvt.data(), o.dec.data(), &ldec, c.hatd.data(), c.lgrange.data(), &c.ngrid,
                 c.fitsum.data(), c.coef.data(), c.crittab.data(), &c.ldcrit, c.srchsum.data(),
                 o.scratch.data(), &lscr, &cjob, &cinfo, &c.imeth);
    }
    EXPECT_LE(cinfo, 0);
    c.fitsum[4] = 1.0 / (ssqtr / double(c.nobs) / c.fitsum[0] + 1.0);
    c.info = rinfo == -3 ? -3 : cinfo;
    c.iout = {o.nsv, c.npar, c.nnull};
    o.block = gcvcom_;
    return o;
}

struct ComposeCase {
    const char* name;
    int nobs, npar, nnull, rank;
    bool near_dependent;
    int32_t job, imeth;
    double trtol;
};

TEST(Dsnsm, IsTheReductionThenTheCriterionDriver)
{
    const ComposeCase cases[] = {
        {"job 0", 20, 7, 2, 5, false, 0, plain, 0.0},
        {"job 1: hat diagonal", 20, 7, 2, 5, false, 1, plain, 0.0},
        {"job 111: diagnostics, caller's interval, hat", 20, 7, 2, 5, false, 111, plain, 0.0},
        {"job 1001: truncated, one direction dropped", 20, 7, 2, 5, true, 1001, plain, 1e8},
        {"job 2011: thousands digit 2, caller's interval", 20, 7, 2, 5, true, 2011, plain, 1e8},
        {"job 1111, dsnsm1_ unbiased risk", 20, 7, 2, 5, true, 1111, 2, 1e8},
        {"job 1, dsnsm1_ generalized maximum likelihood", 20, 7, 2, 5, false, 1, 0, 0.0},
        {"job 1001 with trtol 0: nothing dropped", 20, 7, 2, 5, true, 1001, plain, 0.0},
        {"wide, raised null space", 8, 11, 1, 8, false, 1, plain, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Problem p = problem(k.nobs, k.npar, k.nnull, k.rank, 433, k.near_dependent);
        Call r(p, k.job, k.imeth);
        r.trtol = k.trtol;
        const Composed want = compose(r);
        r.run();
        const tarn_gcvcom block = gcvcom_;
        EXPECT_EQ(r.info, want.c.info);
        EXPECT_EQ(r.nnull, want.c.nnull);
        EXPECT_EQ(r.iout, want.c.iout);
        for (const auto& pair :
             {std::make_pair(&r.x.v, &want.c.x.v), std::make_pair(&r.sig.v, &want.c.sig.v),
              std::make_pair(&r.y, &want.c.y), std::make_pair(&r.hatd, &want.c.hatd),
              std::make_pair(&r.lgrange, &want.c.lgrange),
              std::make_pair(&r.fitsum, &want.c.fitsum), std::make_pair(&r.coef, &want.c.coef),
              std::make_pair(&r.sv, &want.c.sv), std::make_pair(&r.crittab, &want.c.crittab),
              std::make_pair(&r.srchsum, &want.c.srchsum)}) {
            EXPECT_SAME_BITS(*pair.first, *pair.second);
        }
        const std::size_t ldec = want.dec.size();
        EXPECT_SAME_BITS_N(r.work.data(), want.dec.data(), ldec);
        EXPECT_SAME_BITS_N(r.work.data() + ldec, want.scratch.data(), want.scratch.size());
        EXPECT_EQ(Ivec(r.iwork.begin(), r.iwork.begin() + r.npar), want.ipvt);
        EXPECT_EQ(Ivec(r.iwork.begin() + r.npar, r.iwork.end() - 1), want.iscratch);
        EXPECT_EQ(image(&block, 1), image(&want.block, 1));

        const int w = k.npar - k.nnull;
        if (k.job / 1000 != 0 && k.trtol > 0.0) {
            // The truncation dropped the near-dependent direction.
            EXPECT_EQ(r.iout[0], w - 1);
            EXPECT_LT(r.fitsum[4], 1.0);
        } else {
            EXPECT_SAME_BITS(r.fitsum[4], 1.0);
        }
    }
}

TEST(Dsnsm, Dsnsm1WithCrossValidationIsDsnsm)
{
    const Problem p = problem(21, 8, 2, 6, 457);
    for (const int32_t job : {0, 1, 111, 1001}) {
        SCOPED_TRACE(job);
        Call a(p, job), b(p, job, 1);
        a.trtol = b.trtol = 1e3;
        a.run();
        b.run();
        EXPECT_EQ(a.info, b.info);
        EXPECT_EQ(a.iout, b.iout);
        for (const auto& pair :
             {std::make_pair(&a.x.v, &b.x.v), std::make_pair(&a.y, &b.y),
              std::make_pair(&a.hatd, &b.hatd), std::make_pair(&a.fitsum, &b.fitsum),
              std::make_pair(&a.coef, &b.coef), std::make_pair(&a.crittab, &b.crittab),
              std::make_pair(&a.srchsum, &b.srchsum), std::make_pair(&a.work, &b.work)}) {
            EXPECT_SAME_BITS(*pair.first, *pair.second);
        }
    }
}

// ---------------------------------------------------------------------------
// Work arrays of exactly the stated lengths give the results of longer ones.
TEST(Dsnsm, ExactWorkLengthsAreAccepted)
{
    struct Shape {
        const char* name;
        int nobs, npar, nnull, rank;
    };
    const Shape shapes[] = {
        {"tall", 15, 6, 2, 4},
        {"wide", 7, 10, 3, 7},
        {"raised null space", 14, 6, 1, 3},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        const Problem p = problem(s.nobs, s.npar, s.nnull, s.rank, 479);
        Call exact(p, 1001), roomy(p, 1001);
        roomy.sizes(exact.lwork + 40, exact.liwork + 9);
        exact.run();
        roomy.run();
        ASSERT_LE(exact.info, 0);
        EXPECT_EQ(exact.info, roomy.info);
        EXPECT_EQ(exact.iout, roomy.iout);
        for (const auto& pair :
             {std::make_pair(&exact.y, &roomy.y), std::make_pair(&exact.hatd, &roomy.hatd),
              std::make_pair(&exact.fitsum, &roomy.fitsum),
              std::make_pair(&exact.coef, &roomy.coef), std::make_pair(&exact.sv, &roomy.sv)}) {
            EXPECT_SAME_BITS(*pair.first, *pair.second);
        }
        EXPECT_SAME_BITS(exact.work.back(), sentinel);
        EXPECT_EQ(exact.iwork.back(), isentinel);
    }
}

// ---------------------------------------------------------------------------
// Codes 1 to 4: nothing written but info and iout(2) = npar.
struct Refusal {
    const char* name;
    std::function<void(Call&)> spoil;
    int32_t info;
};

TEST(Dsnsm, RefusalsWriteNothingButIout2)
{
    const Refusal cases[] = {
        {"nobs = 0", [](Call& c) { c.nobs = 0; }, 1},
        {"npar = 0", [](Call& c) { c.npar = 0; }, 1},
        {"nnull < 0", [](Call& c) { c.nnull = -1; }, 1},
        {"nnull = npar", [](Call& c) { c.nnull = c.npar; }, 1},
        {"lwork one short", [](Call& c) { c.sizes(c.lwork - 1, c.liwork); }, 2},
        {"lwork one short, wide",
         [](Call& c) {
             c.nobs = 4; // npar 6, nnull 2: n' = 2 < w = 4
             c.sizes(min_lwork(4, 6, 2) - 1, c.liwork);
         },
         2},
        {"w (nobs - nnull + 1) beyond 2^31",
         [](Call& c) {
             c.nobs = 100000; // w = 30000: the product is 3.0e9
             c.npar = 30000;
             c.nnull = 0;
             c.sizes(0, 0);
             c.lwork = INT_MAX;
             c.liwork = INT_MAX;
         },
         2},
        {"liwork one short", [](Call& c) { c.sizes(c.lwork, c.liwork - 1); }, 3},
        {"ngrid < 0", [](Call& c) { c.ngrid = -1; }, 4},
        {"ngrid = ldcrit + 1", [](Call& c) { c.ngrid = c.ldcrit + 1; }, 4},
        {"trtol < 0", [](Call& c) { c.trtol = -0.5; }, 4},
        {"work short before a bad grid",
         [](Call& c) {
             c.sizes(c.lwork - 1, c.liwork - 1);
             c.ngrid = -1;
         },
         2},
    };
    const Problem p = problem(12, 6, 2, 4, 503);
    for (const int32_t imeth : {plain, 0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (imeth == plain ? ", dsnsm_" : ", dsnsm1_"));
            Call r(p, 111, imeth);
            c.spoil(r);
            const Call before = r;
            const tarn_gcvcom block = gcvcom_;
            r.run();
            EXPECT_EQ(r.info, c.info);
            EXPECT_EQ(r.iout, (Ivec{isentinel, r.npar, isentinel}));
            EXPECT_EQ(r.nnull, before.nnull);
            for (const auto& pair :
                 {std::make_pair(&r.x.v, &before.x.v), std::make_pair(&r.sig.v, &before.sig.v),
                  std::make_pair(&r.y, &before.y), std::make_pair(&r.hatd, &before.hatd),
                  std::make_pair(&r.lgrange, &before.lgrange),
                  std::make_pair(&r.fitsum, &before.fitsum), std::make_pair(&r.coef, &before.coef),
                  std::make_pair(&r.sv, &before.sv), std::make_pair(&r.crittab, &before.crittab),
                  std::make_pair(&r.srchsum, &before.srchsum),
                  std::make_pair(&r.work, &before.work)}) {
                EXPECT_EQ(image(pair.first->data(), pair.first->size()),
                          image(pair.second->data(), pair.second->size()));
            }
            EXPECT_EQ(r.iwork, before.iwork);
            EXPECT_EQ(image(&gcvcom_, 1), image(&block, 1));
        }
    }
}

// ---------------------------------------------------------------------------
// Failures of the two stages: 100 + the reduction's code, 200 + the
// criterion driver's, with iout(1) and iout(3) written once the reduction ran.
struct StageCase {
    const char* name;
    int nobs, npar, nnull, rank;
    std::function<void(Call&)> spoil;
    int32_t imeth, info, iout1, iout3;
};

TEST(Dsnsm, StageCodes)
{
    auto none = [](Call&) {};
    const StageCase cases[] = {
        {"ldx < npar: 101", 6, 8, 2, 6, [](Call& c) { c.ldx = 6; }, plain, 101, 0, 2},
        {"nnull > nobs: 101", 3, 6, 4, 2, none, plain, 101, 0, 4},
        {"penalty rank above npar - nnull: 111", 12, 6, 2, 6, none, plain, 111, 0, 2},
        {"zero penalty: nnull raised to npar, 201", 12, 5, 1, 0, none, plain, 201, 0, 5},
        {"zero penalty, npar > nobs: 138", 4, 6, 1, 0, none, plain, 138, 0, 6},
        {"caller's interval inverted: 205", 12, 6, 2, 4,
         [](Call& c) {
             c.job = 10;
             c.lgrange = {1.0, -1.0};
         },
         plain, 205, 4, 2},
        {"imeth 3: 206", 12, 6, 2, 4, none, 3, 206, 4, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Problem p = problem(k.nobs, k.npar, k.nnull, k.rank, 521);
        Call r(p, 0, k.imeth);
        k.spoil(r);
        r.run();
        EXPECT_EQ(r.info, k.info);
        EXPECT_EQ(r.iout, (Ivec{k.iout1, k.npar, k.iout3}));
        EXPECT_EQ(r.nnull, k.iout3);
    }
}

// A raised null space (-3) is reported instead of the search's warning.
TEST(Dsnsm, RaisedNullSpaceHidesTheSearchWarning)
{
    struct Case {
        const char* name;
        int rank;
        int32_t imeth, info;
    };
    const Case cases[] = {
        {"full-rank penalty: the one-point interval's -1", 6, plain, -1},
        {"penalty with a zero direction: -3", 5, plain, -3},
        {"the same through dsnsm1_", 5, 2, -3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Problem p = problem(16, 8, 2, k.rank, 547);
        Call r(p, 11, k.imeth); // the caller's interval, a single point
        r.lgrange = {0.75, 0.75};
        r.run();
        EXPECT_EQ(r.info, k.info);
        EXPECT_SAME_BITS(r.srchsum[0], 0.75);
        const canon::PenalisedFit f = canon::direct_fit(p.x, p.sigma, p.y, std::pow(10.0L, 0.75L));
        EXPECT_LT(canon::rel_diff(r.y, f.fitted), dense_tol);
        EXPECT_LT(canon::rel_diff(r.hatd, f.hatd), dense_tol);
    }
}

// The penalty is not scanned for values that are not finite: the pivoted
// Cholesky step passes over a pivot that is not a number, so a penalty whose
// unpenalised coordinate holds a NaN on the diagonal fits exactly as the same
// penalty with 0 there.
TEST(Dsnsm, NanPivotOfAnUnpenalisedCoordinateIsPassedOver)
{
    Problem p = problem(16, 8, 2, 6, 613);
    for (int i = 1; i <= p.npar; ++i) {
        p.sigma(i, p.npar) = 0.0;
        p.sigma(p.npar, i) = 0.0;
    }
    Call zero(p, 1), nan_pivot(p, 1);
    nan_pivot.sig(p.npar, p.npar) = std::numeric_limits<double>::quiet_NaN();
    zero.run();
    nan_pivot.run();
    EXPECT_LE(zero.info, 0);
    EXPECT_EQ(nan_pivot.info, zero.info);
    EXPECT_SAME_BITS(nan_pivot.y, zero.y);
    EXPECT_SAME_BITS(nan_pivot.coef, zero.coef);
    EXPECT_SAME_BITS(nan_pivot.fitsum, zero.fitsum);
}

// A caller's interval so low that n lambda underflows to 0: the
// interpolating fit, and fitsum(5) = 1 rather than 0/0 when nothing was
// truncated; with a tail sum the formula's limit, 0.
TEST(Dsnsm, LambdaUnderflowedToZero)
{
    struct Case {
        const char* name;
        bool near_dependent;
        int32_t job;
        double trtol, fitsum5;
    };
    const Case cases[] = {
        {"no truncation", false, 11, 0.0, 1.0},
        {"a truncation that dropped a direction", true, 1011, 1e8, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Problem p = problem(20, 7, 2, 5, 563, k.near_dependent);
        Call r(p, k.job);
        r.trtol = k.trtol;
        r.lgrange = {-400.0, -400.0};
        r.run();
        EXPECT_EQ(r.info, -1);
        EXPECT_SAME_BITS(r.fitsum[0], 0.0);
        EXPECT_SAME_BITS(r.fitsum[4], k.fitsum5);
    }
}
} // namespace
