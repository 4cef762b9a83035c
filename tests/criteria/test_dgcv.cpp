// dgcv_, dgcvnew_, dgcv1_ on canonical forms built by hand: the fit, the
// coefficients, the hat diagonal, the fit summary and the error diagnostics
// against the direct solution at the returned n lambda; the GCV value there
// against a fine grid; dgcvnew_ with imeth = 1 bit for bit as dgcv_; every
// refusal writing nothing; the search and recovery failures and what they
// leave.

#include "canonical.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
using canon::dense_tol;
using tarn_test::image;

// A finite, nonzero value stored in each output before a call. Comparing it bit for bit afterwards
// shows whether an element was written, which a fill of zero could not, since zero is a plausible
// result.
constexpr double sentinel = 3.0625e-280;
// Selects the entry point inside the tests and is never passed to a driver. It must stay clear of
// every imeth value the tests do pass, the invalid codes -1 and 3 among them.
constexpr int32_t plain = -100; // dgcv_ rather than dgcvnew_

// A smooth response: the fit of a random response at n lambda = 10^0.5, plus
// noise, so that generalized cross-validation has its minimum inside.
std::vector<double> smooth_response(const canon::SemiNorm& p, std::uint64_t seed)
{
    // The fit is taken before the caller replaces p.y, so it smooths the random response that came
    // with the problem. Callers assign the result to p.y themselves; p is not changed here.
    const auto fit = p.fit(std::pow(10.0L, 0.5L), false).fitted;
    const auto noise = tarn_test::high_entropy(std::size_t(p.n), seed, 0.25);
    std::vector<double> y(fit.size());
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = fit[i] + noise[i];
    return y;
}

// One call of a semi-norm driver, every output filled with a sentinel first.
struct SemiRun {
    // A private copy, because the driver gets non-const pointers into it and a test may run the
    // same problem several times. Copying a whole SemiRun works too, since call() takes the
    // addresses afresh from the object it runs on.
    canon::SemiNorm p;
    std::vector<double> y, hatd, lgrange, fitsum, coef, crittab, srchsum, work;
    // The scalars are separate from the vectors so that a test can falsify a size after
    // construction while the storage keeps its true length. ldcrit exceeds ngrid by two, which
    // leaves padding rows in crittab that show a wrong stride. lwork is the exact minimum: with 4
    // penalised coefficients and n = 12 it is 16, and 15 is refused.
    int32_t n, npar, nnull, ldxd, ldsig, ldec, ngrid, ldcrit, lwork, job, info = -99;

    SemiRun(const canon::SemiNorm& prob, int32_t grid, int32_t jobcode)
        : p(prob), n(prob.n), npar(prob.npar), nnull(prob.nnull), ldxd(prob.xd.ld),
          ldsig(prob.sig.ld), ldec(int32_t(prob.dec.size())), ngrid(grid), ldcrit(grid + 2),
          lwork(prob.nfree + prob.n), job(jobcode)
    {
        // The driver works on this y and overwrites it with the fitted values, while p.y keeps the
        // original response. A second call on the same object would therefore start from a fit
        // rather than from data.
        y = p.y;
        hatd.assign(std::size_t(n), sentinel);
        lgrange.assign(2, sentinel);
        fitsum.assign(5, sentinel);
        coef.assign(std::size_t(npar), sentinel);
        crittab.assign(std::size_t(ldcrit) * 3, sentinel);
        srchsum.assign(9, sentinel);
        work.assign(std::size_t(lwork) + 1, sentinel); // one beyond lwork
    }

    void call(int32_t imeth)
    {
        // dgcv_ has no imeth argument; otherwise the two argument lists are the same, so both
        // branches run on identical storage.
        if (imeth == plain) {
            dgcv_(p.xd.data(), &ldxd, y.data(), p.sig.data(), &ldsig, &n, &npar, &nnull,
                  p.ipvt.data(), p.dec.data(), &ldec, hatd.data(), lgrange.data(), &ngrid,
                  fitsum.data(), coef.data(), crittab.data(), &ldcrit, srchsum.data(), work.data(),
                  &lwork, &job, &info);
        } else {
            dgcvnew_(p.xd.data(), &ldxd, y.data(), p.sig.data(), &ldsig, &n, &npar, &nnull,
                     p.ipvt.data(), p.dec.data(), &ldec, hatd.data(), lgrange.data(), &ngrid,
                     fitsum.data(), coef.data(), crittab.data(), &ldcrit, srchsum.data(),
                     work.data(), &lwork, &job, &info, &imeth);
        }
    }

    // Every array the driver may read or write, as bytes.
    std::vector<unsigned char> snapshot() const
    {
        // Comparing bytes catches changes that a comparison of doubles would miss, such as a
        // changed sign of zero. The scalars are left out, info among them, so tests compare info
        // separately.
        std::vector<unsigned char> all;
        auto add = [&](const std::vector<unsigned char>& b) {
            all.insert(all.end(), b.begin(), b.end());
        };
        add(image(p.xd.v.data(), p.xd.v.size()));
        add(image(p.sig.v.data(), p.sig.v.size()));
        add(image(p.ipvt.data(), p.ipvt.size()));
        add(image(p.dec.data(), p.dec.size()));
        for (const auto* v : {&y, &hatd, &lgrange, &fitsum, &coef, &crittab, &srchsum, &work}) {
            add(image(v->data(), v->size()));
        }
        // The block is global, so this records its state at the time of the snapshot, not at the
        // time of this run's call. Two snapshots taken one after the other hold the same block
        // whatever the runs did.
        add(image(&gcvcom_, 1));
        return all;
    }
};

// The response as drsap_ leaves it, and the ssfix it forms.
std::vector<double> rotated_response(canon::SemiNorm p, int nsv, double& ssfix)
{
    // p came by value, so the factors handed to drsap_ are a copy. The scratch array has one
    // element more than nsv, which keeps it nonempty when a caller asks for no components.
    std::vector<double> y = p.y, w(std::size_t(nsv) + 1);
    // The layout behind the addresses below: columns nfree+1 onward of xd hold the QR factor of
    // the null-space part, with its auxiliary values at dec + nfree. The vectors for the penalised
    // part start in column 1, below the first nnull rows, hence nu = n - nnull rows.
    const int32_t n = p.n, nnull = p.nnull, ns = nsv, nu = p.n - p.nnull, ld = p.xd.ld;
    double ssnull = 0.0;
    drsap_(p.xd.col(p.nfree + 1), &ld, &n, &nnull, p.dec.data() + p.nfree, p.xd.data() + nnull, &ld,
           &nu, &ns, y.data(), &ssnull, &ssfix, w.data());
    return y;
}

// What every successful semi-norm call returns, against the direct
// solution at the n lambda it chose.
void expect_direct_fit(const SemiRun& r, const std::vector<double>& y0)
{
    // srchsum(1) is log10(n lambda). The power is taken in double and divided by n just as the
    // exact comparison with fitsum(1) needs; long double here could change the last bit.
    const double nlam = std::pow(10.0, r.srchsum[0]);
    canon::SemiNorm q = r.p;
    // The direct solution needs the response from before the call, because r.y now holds the
    // fitted values.
    q.y = y0;
    const canon::SemiNorm::Fit f = q.fit(nlam);
    EXPECT_SAME_BITS(r.fitsum[0], nlam / double(r.n));
    EXPECT_LT(canon::rel_diff(r.y, f.fitted), dense_tol);
    EXPECT_LT(canon::rel_diff(r.coef, f.beta), dense_tol);
    EXPECT_NEAR(r.fitsum[1], f.pval, dense_tol * f.pval);
    EXPECT_NEAR(r.fitsum[2], f.rss, dense_tol * f.rss);
    // The trace of I - A lies between 0 and n, so its error is measured against n. A relative test
    // would be too strict when the fit nearly interpolates and the trace is close to 0.
    EXPECT_NEAR(r.fitsum[3], f.trace, dense_tol * r.n);
    // These two compare with the global block, so this function has to run straight after the call
    // under test, before anything else evaluates a criterion.
    EXPECT_SAME_BITS(r.fitsum[2], gcvcom_.rsscur);
    EXPECT_SAME_BITS(r.fitsum[3], gcvcom_.trcur);
    EXPECT_SAME_BITS(r.fitsum[4], sentinel);
    EXPECT_EQ(gcvcom_.nobs, r.n);
    EXPECT_EQ(gcvcom_.nnull, r.nnull);
    // The ones digit of job asks for the hat diagonal. Job 110 has a zero there, and its hatd
    // holds something else on return, so it must not be compared with the diagonal.
    if (r.job % 10 != 0) {
        EXPECT_LT(canon::rel_diff(r.hatd, f.hatd), dense_tol);
    }
    EXPECT_SAME_BITS(r.work.back(), sentinel);
}

// n RSS / T^2 from the direct solution.
double dense_gcv(const canon::SemiNorm& p, long double t)
{
    // t is log10(n lambda). The power is taken in long double so that rounding in the argument
    // adds little to the noise of the comparison.
    const canon::SemiNorm::Fit f = p.fit(std::pow(10.0L, t));
    return double(p.n) * f.rss / (f.trace * f.trace);
}

// The digits of job are independent: hundreds for diagnostics against true values, tens for an
// interval given by the caller, ones for the hat diagonal. Job 11, for example, means the caller's
// interval and the hat diagonal. A negative want_info still comes with a complete fit.
struct Case {
    const char* name;
    int n, npar, nnull, nsv;
    int32_t ngrid, job;
    double lg1, lg2; // the caller's interval, when the tens digit is set
    int32_t want_info;
};

// Between them the rows cover nnull = 0, nsv below npar - nnull (4 of 6 in the third) and both
// negative codes. The one-point interval gives -1, and an interval that ends at -2, below the
// minimum, gives -2.
const Case cases[] = {
    {"computed interval, hat diagonal", 20, 8, 3, 5, 30, 1, 0.0, 0.0, 0},
    {"no null space", 14, 6, 0, 6, 25, 1, 0.0, 0.0, 0},
    {"fewer components than penalised terms", 16, 8, 2, 4, 25, 1, 0.0, 0.0, 0},
    {"caller's interval, no hat diagonal", 18, 7, 2, 5, 9, 10, -1.0, 2.5, 0},
    {"one-point interval", 15, 6, 2, 4, 4, 11, 0.75, 0.75, -1},
    {"minimum above the interval", 15, 6, 2, 4, 6, 11, -4.0, -2.0, -2},
};

TEST(Dgcv, MatchesTheDirectSolution)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canon::SemiNorm p = canon::seminorm(c.n, c.npar, c.nnull, c.nsv, 201);
        p.y = smooth_response(p, 202);
        SemiRun r(p, c.ngrid, c.job);
        // Picks the tens digit: 10 and 11 give 1, while 1 gives 0. Without it lgrange stays at the
        // sentinel and is an output, which the checks below rely on.
        if (c.job % 100 / 10 != 0) r.lgrange = {c.lg1, c.lg2};
        r.call(plain);
        ASSERT_EQ(r.info, c.want_info);
        // Runs for the negative codes too: a search stopped at an end of the interval must still
        // return the exact fit at the point it chose.
        expect_direct_fit(r, p.y);

        const double* sv = p.dec.data() + c.npar;
        if (c.job % 100 / 10 == 0) {
            // The interval reaches two decades beyond the squared singular values on each side,
            // since n lambda is weighed against their squares. With a largest value of 10, the
            // upper end is 2*1 + 2 = 4. The expression is written in this form so that the bits
            // agree.
            EXPECT_SAME_BITS(r.lgrange[0], 2.0 * std::log10(sv[c.nsv - 1]) - 2.0);
            EXPECT_SAME_BITS(r.lgrange[1], 2.0 * std::log10(sv[0]) + 2.0);
        } else {
            EXPECT_SAME_BITS(r.lgrange[0], c.lg1);
            EXPECT_SAME_BITS(r.lgrange[1], c.lg2);
        }
        if (c.job % 10 == 0) {
            for (double v : r.hatd) EXPECT_SAME_BITS(v, sentinel);
        }
        // Column 3 of crittab belongs to the hundreds digit, which no row here sets. The loop runs
        // to ldcrit, so the two padding rows are covered as well.
        for (int i = 0; i < r.ldcrit; ++i) {
            EXPECT_SAME_BITS(r.crittab[std::size_t(2 * r.ldcrit + i)], sentinel);
        }
        for (int s = 6; s < 9; ++s) EXPECT_SAME_BITS(r.srchsum[std::size_t(s)], sentinel);
        // With both ends equal there is nothing to search, so the chosen point must be that end
        // exactly, with no rounding from interval arithmetic.
        if (c.want_info == -1 && c.lg1 == c.lg2) {
            EXPECT_SAME_BITS(r.srchsum[0], c.lg1);
        }
    }
}

// The GCV value at the returned t is the smallest over a fine grid of the
// interval: the search's final bracket is about 1e-10 wide, so the value can
// exceed the grid minimum only by rounding in the dense evaluation.
TEST(Dgcv, ChoosesTheSmallestGcvOverAFineGrid)
{
    canon::SemiNorm p = canon::seminorm(20, 8, 3, 5, 211);
    p.y = smooth_response(p, 212);
    SemiRun r(p, 20, 0);
    r.call(plain);
    ASSERT_EQ(r.info, 0);
    const double at = dense_gcv(p, r.srchsum[0]);
    const int points = 600;
    // Starting from the value at the returned point means best can never exceed it, so the test
    // below measures just how far some grid point undercuts the search.
    double best = at;
    for (int k = 0; k <= points; ++k) {
        const long double t =
            r.lgrange[0] + (r.lgrange[1] - r.lgrange[0]) * k / (long double)points;
        best = std::min(best, dense_gcv(p, t));
    }
    EXPECT_LE(at, best * (1.0 + 1e-9));
    EXPECT_NEAR(r.srchsum[3], at, dense_tol * at); // the criterion value it reports
}

// The hundreds digit: the error against true values on the grid, at the
// chosen lambda and in the two limits; hatd holds Q'ftrue (job 110) or the
// hat diagonal (job 111) on return.
TEST(Dgcv, ErrorDiagnosticsAgainstTrueValues)
{
    for (int32_t job : {110, 111}) {
        SCOPED_TRACE(job);
        canon::SemiNorm p = canon::seminorm(16, 7, 2, 5, 221);
        const std::vector<double> ftrue = p.fit(std::pow(10.0L, 0.5L), false).fitted;
        p.y = smooth_response(p, 222);
        SemiRun r(p, 7, job);
        r.lgrange = {-1.5, 2.5};
        // With the hundreds digit set, hatd is an input as well as an output: it brings in the
        // true values and is overwritten during the call.
        r.hatd = ftrue;
        r.call(plain);
        // Zero and negative codes are both accepted, because they come with a fit; a positive code
        // means there is none.
        ASSERT_GE(0, r.info);
        expect_direct_fit(r, p.y);

        auto mse_of = [&](const std::vector<double>& fit) {
            long double s = 0.0L;
            for (std::size_t i = 0; i < fit.size(); ++i) {
                s += ((long double)fit[i] - ftrue[i]) * ((long double)fit[i] - ftrue[i]);
            }
            return double(s / p.n);
        };
        auto mse = [&](long double nlam) { return mse_of(p.fit(nlam, false).fitted); };
        // Column 1 of crittab holds log10(n lambda) for each grid point and column 3 the error
        // there. The loop stops at ngrid because the two rows beyond it are padding.
        for (int i = 0; i < r.ngrid; ++i) {
            const double want = mse(std::pow(10.0L, (long double)r.crittab[std::size_t(i)]));
            EXPECT_NEAR(r.crittab[std::size_t(2 * r.ldcrit + i)], want, dense_tol * 10.0);
        }
        EXPECT_NEAR(r.srchsum[6], mse(std::pow(10.0L, (long double)r.srchsum[0])), dense_tol);
        EXPECT_NEAR(r.srchsum[7], mse_of(p.limit_fit(p.y, true)), dense_tol);
        EXPECT_NEAR(r.srchsum[8], mse_of(p.limit_fit(p.y, false)), dense_tol);
        if (job == 110) {
            std::vector<double> qf = ftrue;
            // In dqrsl_ the job 1000 asks for Q'y alone, so the addresses of the other results may
            // be null. The input and Q'y may share storage, which lets qf be transformed in place.
            const int32_t n = p.n, nnull = p.nnull, ld = p.xd.ld, qjob = 1000;
            int32_t qinfo = 0;
            dqrsl_(p.xd.col(p.nfree + 1), &ld, &n, &nnull, p.dec.data() + p.nfree, qf.data(),
                   nullptr, qf.data(), nullptr, nullptr, nullptr, &qjob, &qinfo);
            EXPECT_SAME_BITS(r.hatd, qf);
        }
    }
}

TEST(Dgcvnew, GeneralizedCrossValidationIsDgcv)
{
    canon::SemiNorm p = canon::seminorm(18, 7, 2, 5, 231);
    p.y = smooth_response(p, 232);
    const std::vector<double> ftrue = tarn_test::high_entropy(18, 233, 2.0);
    SemiRun a(p, 12, 111), b(p, 12, 111);
    a.hatd = b.hatd = ftrue;
    a.call(plain);
    // The second call overwrites the global block, so the first one's state is saved here. The
    // snapshots compared below both read the block as the second call left it and cannot reveal a
    // difference in it.
    const tarn_gcvcom after_a = gcvcom_;
    b.call(1);
    EXPECT_EQ(a.info, b.info);
    EXPECT_EQ(image(&after_a, 1), image(&gcvcom_, 1));
    EXPECT_EQ(a.snapshot(), b.snapshot());
}

// The other criteria choose their own lambda; the fit at it is still the
// direct solution, and the reported value is the criterion there.
TEST(Dgcvnew, OtherCriteriaFitAtTheirLambda)
{
    canon::SemiNorm p = canon::seminorm(18, 7, 2, 5, 241);
    p.y = smooth_response(p, 242);
    for (int32_t imeth : {0, 2}) {
        SCOPED_TRACE(imeth);
        SemiRun r(p, 15, 1);
        r.call(imeth);
        ASSERT_GE(0, r.info);
        // Comes before the criterion is evaluated by hand below, since it compares fitsum with
        // what the driver left in the block.
        expect_direct_fit(r, p.y);
        double ssfix = 0.0;
        const std::vector<double> yr = rotated_response(p, 5, ssfix);
        const int32_t nsv = 5;
        const double t = r.srchsum[0];
        // Restores the fixed part of the residual sum of squares for this response; nobs and nnull
        // are still those of the driver's call. The evaluation gets the rotated response from
        // element nnull + 1 on, hence the offset of 2.
        gcvcom_.rssfix = ssfix;
        const double v = imeth == 0 ? dvl21_(&t, p.dec.data() + p.npar, yr.data() + 2, &nsv)
                                    : dvl31_(&t, p.dec.data() + p.npar, yr.data() + 2, &nsv);
        EXPECT_SAME_BITS(r.srchsum[3], v);
    }
}

// ---------------------------------------------------------------------------
// Refusals: nothing but info is written, the block included.
struct Refusal {
    // spoil changes a run that was valid when built, so the expected code can be traced to the
    // change it makes.
    const char* name;
    int32_t imeth; // plain for dgcv_
    std::function<void(SemiRun&)> spoil;
    int32_t want;
};

TEST(Dgcv, RefusalsWriteNothing)
{
    const canon::SemiNorm p = canon::seminorm(12, 6, 2, 4, 251);
    // Sizes for this problem: dec needs 2*6 - 2 + 4*4 = 26 elements and gets 25, work needs 4 + 12
    // = 16 and gets 15. The bad criterion codes can be given through dgcvnew_ alone, as dgcv_
    // takes no imeth.
    const std::vector<Refusal> rows = {
        {"n = 0", plain, [](SemiRun& r) { r.n = 0; }, 1},
        {"npar = 0", plain, [](SemiRun& r) { r.npar = 0; }, 1},
        {"nnull < 0", plain, [](SemiRun& r) { r.nnull = -1; }, 1},
        {"no penalised coefficient", plain, [](SemiRun& r) { r.nnull = 6; }, 1},
        {"fewer observations than null-space terms", plain,
         [](SemiRun& r) {
             // npar stays 6, so nnull = 3 is still below it, and having fewer observations than
             // null-space terms is the sole fault.
             r.n = 2;
             r.nnull = 3;
         },
         1},
        {"ngrid < 0", plain, [](SemiRun& r) { r.ngrid = -1; }, 2},
        {"ldcrit < ngrid", 1, [](SemiRun& r) { r.ldcrit = r.ngrid - 1; }, 2},
        {"dec one short", plain, [](SemiRun& r) { r.ldec = 2 * 6 - 2 + 16 - 1; }, 3},
        {"work one short", 0, [](SemiRun& r) { r.lwork = 4 + 12 - 1; }, 4},
        {"inverted interval", plain,
         [](SemiRun& r) {
             r.job = 10;
             r.lgrange = {1.0, 0.5};
         },
         5},
        {"criterion code 3", 3, [](SemiRun&) {}, 6},
        {"criterion code -1", -1, [](SemiRun&) {}, 6},
        {"checks in order", plain,
         [](SemiRun& r) {
             // Three faults at once, whose own codes are 1, 2 and 4. Getting 1 shows that the
             // checks on the dimensions come first.
             r.n = 0;
             r.ngrid = -1;
             r.lwork = 0;
         },
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SemiRun r(p, 5, 111);
        // Before the snapshot, because a row may change lgrange, which is part of the snapshot.
        // The block is also filled first, with distinct values, so that a write to any of its
        // fields shows.
        row.spoil(r);
        gcvcom_ = tarn_gcvcom{-1.0, -2.0, -3.0, -4, -5};
        const auto before = r.snapshot();
        r.call(row.imeth);
        EXPECT_EQ(r.info, row.want);
        EXPECT_EQ(r.snapshot(), before);
    }
}

// The search refuses: y is rotated, the block's input fields are loaded,
// nothing else is written (fitsum included).
TEST(Dgcv, SearchFailuresLeaveTheRotatedResponse)
{
    struct Row {
        const char* name;
        std::vector<double> sv; // the first values of sv; the rest are 0
        int32_t nsv;            // components the driver takes
        // In the second row the trailing zero is dropped but the negative value still counts, so 3
        // components reach the search. In the third, 1e-200 squared is 1e-400, which underflows to
        // zero in double, so no component is left although the value itself is nonzero.
        int32_t want;
    } rows[] = {
        {"every singular value zero", {0.0}, 0, 11},
        {"last used singular value negative", {3.0, 2.0, -1.0, 0.0}, 3, 12},
        {"singular values too small to square", {1e-200}, 0, 14},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        canon::SemiNorm p = canon::seminorm(12, 6, 2, 4, 261);
        // The singular values start at dec(npar + 1), index 6 here, and there are npar - nnull = 4
        // of them.
        for (int j = 0; j < 4; ++j) {
            p.dec[std::size_t(6 + j)] = j < int(row.sv.size()) ? row.sv[std::size_t(j)] : 0.0;
        }
        double ssfix = 0.0;
        const std::vector<double> yr = rotated_response(p, row.nsv, ssfix);
        SemiRun r(p, 5, 1);
        gcvcom_ = tarn_gcvcom{-1.0, -2.0, -3.0, -4, -5};
        // Copied before the call, to serve as the expected state; y and work are then taken over
        // from the run because the rotation is allowed to change them.
        SemiRun untouched = r;
        r.call(plain);
        EXPECT_EQ(r.info, row.want);
        EXPECT_SAME_BITS(r.y, yr);
        untouched.y = r.y;       // rotated
        untouched.work = r.work; // scratch of the rotation
        // The first, fourth and fifth fields are loaded with the fixed residual sum, n = 12 and
        // nnull = 2. The -2 and -3 must survive, which shows that no criterion value was stored.
        const tarn_gcvcom loaded{ssfix, -2.0, -3.0, 12, 2};
        EXPECT_EQ(image(&gcvcom_, 1), image(&loaded, 1));
        gcvcom_ = tarn_gcvcom{-1.0, -2.0, -3.0, -4, -5};
        EXPECT_EQ(r.snapshot(), untouched.snapshot());
    }
}

// The recovery refuses: the search results and fitsum(1), (3), (4) stand.
TEST(Dgcv, RecoveryFailures)
{
    struct Row {
        const char* name;
        std::function<void(canon::SemiNorm&)> spoil;
        int32_t want;
    } rows[] = {
        {"ill-conditioned null-space triangle",
         [](canon::SemiNorm& p) {
             // The null-space triangle is 2 by 2, in rows 1 and 2 of columns 5 and 6. Clearing the
             // off-diagonal element and scaling the last diagonal one makes its condition number
             // 1e20, beyond double precision, yet without an exact zero on the diagonal.
             p.xd(1, p.nfree + 2) = 0.0;
             p.xd(2, p.nfree + 2) = 1e-20 * p.xd(1, p.nfree + 1);
         },
         21},
        {"penalty triangle with a zero diagonal", [](canon::SemiNorm& p) { p.sig(2, 2) = 0.0; },
         22},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        canon::SemiNorm p = canon::seminorm(12, 6, 2, 4, 271);
        // The response is made from the intact problem; spoiling comes after it, so the damage
        // reaches the driver and not the data.
        p.y = smooth_response(p, 272);
        row.spoil(p);
        SemiRun r(p, 5, 1);
        r.call(plain);
        EXPECT_EQ(r.info, row.want);
        // lambda, the residual sum and the trace come from the search, so they are valid even
        // though no coefficients could be recovered. The hat diagonal was asked for but stays
        // unwritten.
        EXPECT_SAME_BITS(r.fitsum[0], std::pow(10.0, r.srchsum[0]) / 12.0);
        EXPECT_SAME_BITS(r.fitsum[2], gcvcom_.rsscur);
        EXPECT_SAME_BITS(r.fitsum[3], gcvcom_.trcur);
        for (double v : r.hatd) EXPECT_SAME_BITS(v, sentinel);
    }
}

// ---------------------------------------------------------------------------
// dgcv1_ on the thin plate form.
struct TpRun {
    // The counterpart of SemiRun for data with replicates: the arrays are sized by nuniq, the
    // number of distinct points, while n counts all observations and enters lambda and the trace.
    canon::ThinPlate p;
    std::vector<double> y, hatd, lgrange, fitsum, coef, crittab, srchsum, work;
    // lwork is the larger of two needs. With nuniq = 12, nnull = 3 and n = 17 they are 20 and 21,
    // so the second decides; many replicates make the first decide.
    int32_t nuniq, n, ldxd, ldtq, nnull, ngrid, ldcrit, lwork, job, info = -99;
    // The replicates' own sum of squares about their means. It is passed in because y, with one
    // value per distinct point, no longer carries it.
    double ssrep;

    TpRun(const canon::ThinPlate& prob, int32_t nobs, double rep, int32_t grid, int32_t jobcode)
        : p(prob), nuniq(prob.nuniq), n(nobs), ldxd(prob.xd.ld), ldtq(prob.tq.ld),
          nnull(prob.nnull), ngrid(grid), ldcrit(grid + 1),
          lwork(std::max(nobs + prob.nnull, 2 * prob.nuniq - prob.nnull)), job(jobcode), ssrep(rep)
    {
        y = p.y;
        hatd.assign(std::size_t(nuniq), sentinel);
        lgrange.assign(2, sentinel);
        fitsum.assign(5, sentinel);
        coef.assign(std::size_t(nnull + nuniq), sentinel);
        crittab.assign(std::size_t(ldcrit) * 3, sentinel);
        srchsum.assign(9, sentinel);
        work.assign(std::size_t(lwork) + 1, sentinel);
    }

    void call()
    {
        dgcv1_(p.xd.data(), &ldxd, y.data(), &nuniq, &n, p.tq.data(), &ldtq, &nnull,
               p.tqraux.data(), p.sv.data(), hatd.data(), lgrange.data(), &ssrep, &ngrid,
               fitsum.data(), coef.data(), crittab.data(), &ldcrit, srchsum.data(), work.data(),
               &lwork, &job, &info);
    }

    std::vector<unsigned char> snapshot() const
    {
        std::vector<unsigned char> all;
        auto add = [&](const std::vector<unsigned char>& b) {
            all.insert(all.end(), b.begin(), b.end());
        };
        add(image(p.xd.v.data(), p.xd.v.size()));
        add(image(p.tq.v.data(), p.tq.v.size()));
        for (const auto* v : {&y, &hatd, &lgrange, &fitsum, &coef, &crittab, &srchsum, &work}) {
            add(image(v->data(), v->size()));
        }
        add(image(&gcvcom_, 1));
        return all;
    }
};

TEST(Dgcv1, MatchesTheThinPlateSystem)
{
    struct Row {
        const char* name;
        int nuniq, nnull, nsv, n;
        double ssrep;
        int32_t job;
    } rows[] = {
        {"replicates", 12, 3, 9, 17, 1.875, 1},
        {"no replicates", 10, 2, 8, 10, 0.0, 111},
        {"fewer components than directions", 11, 3, 6, 11, 0.0, 1},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        canon::ThinPlate p = canon::thinplate(c.nuniq, c.nnull, c.nsv, 281);
        // The noise-free fit at n lambda = 3 serves as the truth. It is computed before p.y is
        // overwritten with the noisy version.
        const std::vector<double> ftrue = p.fit(3.0L, false).fitted;
        {
            const auto noise = tarn_test::high_entropy(std::size_t(c.nuniq), 282, 0.25);
            for (int i = 0; i < c.nuniq; ++i)
                p.y[std::size_t(i)] = ftrue[std::size_t(i)] + noise[std::size_t(i)];
        }
        TpRun r(p, c.n, c.ssrep, 20, c.job);
        if (c.job >= 100) r.hatd = ftrue;
        r.call();
        ASSERT_GE(0, r.info);
        const double nlam = std::pow(10.0, r.srchsum[0]);
        const canon::ThinPlate::Fit f = p.fit(nlam);
        EXPECT_SAME_BITS(r.fitsum[0], nlam / double(c.n));
        EXPECT_LT(canon::rel_diff(r.y, f.fitted), dense_tol);
        // In the last row 6 components are used out of 11 - 3 = 8 directions, and there the
        // coefficients are not compared; the fitted values and the hat diagonal are checked in
        // every row.
        if (c.nsv == c.nuniq - c.nnull) {
            EXPECT_LT(canon::rel_diff(r.coef, f.coef), dense_tol);
        }
        EXPECT_LT(canon::rel_diff(r.hatd, f.hatd), dense_tol);
        EXPECT_NEAR(r.fitsum[1], f.pval, dense_tol * f.pval);
        // The replicates' pure error is in RSS; each replicate direction
        // adds 1 to the trace of I - A.
        EXPECT_NEAR(r.fitsum[2], f.rss + c.ssrep, dense_tol * (f.rss + c.ssrep));
        // In the first row the 12 distinct points give 12 - h, where h is the trace of the hat
        // matrix, and the 17 - 12 = 5 replicate directions add 5, so the total is 17 - h.
        EXPECT_NEAR(r.fitsum[3], c.n - f.hat_trace, dense_tol * c.n);
        EXPECT_EQ(gcvcom_.nobs, c.n);
        EXPECT_SAME_BITS(r.fitsum[4], sentinel);
        EXPECT_SAME_BITS(r.work.back(), sentinel);
        if (c.job >= 100) {
            auto mse = [&](long double nl) {
                const auto fit = p.fit(nl, false).fitted;
                long double s = 0.0L;
                for (std::size_t i = 0; i < fit.size(); ++i) {
                    s += ((long double)fit[i] - ftrue[i]) * ((long double)fit[i] - ftrue[i]);
                }
                return double(s / c.n);
            };
            EXPECT_NEAR(r.srchsum[6], mse(nlam), dense_tol);
        }
    }
}

TEST(Dgcv1, RefusalsWriteNothing)
{
    const canon::ThinPlate p = canon::thinplate(9, 3, 6, 291);
    struct Row {
        const char* name;
        std::function<void(TpRun&)> spoil;
        int32_t want;
    };
    // The codes differ from those of dgcv_: there is no dec to check, so a short work array gives
    // 3 and an inverted interval 4. Unlike dgcv_, nnull = 0 is refused.
    const std::vector<Row> rows = {
        {"nuniq = 0", [](TpRun& r) { r.nuniq = 0; }, 1},
        {"nnull = 0", [](TpRun& r) { r.nnull = 0; }, 1},
        {"no direction outside the null space", [](TpRun& r) { r.nnull = 9; }, 1},
        {"ngrid < 0", [](TpRun& r) { r.ngrid = -1; }, 2},
        {"ldcrit < ngrid", [](TpRun& r) { r.ldcrit = r.ngrid - 1; }, 2},
        {"work below n + nnull", [](TpRun& r) { r.lwork = r.n + 3 - 1; }, 3},
        // n + nnull = 12 passes that test, but the fitted values and the hat
        // diagonal use up to 2*nuniq - nnull = 15 elements.
        {"work below what the fit uses", [](TpRun& r) { r.lwork = 14; }, 3},
        {"inverted interval",
         [](TpRun& r) {
             // The interval is read from the caller just when the tens digit is set, so job has to
             // change along with lgrange.
             r.job = 11;
             r.lgrange = {2.0, -2.0};
         },
         4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TpRun r(p, 9, 0.0, 6, 1);
        row.spoil(r);
        gcvcom_ = tarn_gcvcom{-1.0, -2.0, -3.0, -4, -5};
        const auto before = r.snapshot();
        r.call();
        EXPECT_EQ(r.info, row.want);
        EXPECT_EQ(r.snapshot(), before);
    }
}

// ---------------------------------------------------------------------------
// Problems reduced by ddcom_ from a design X and a penalty Sigma of rank w:
// dgcv_ returns the direct solution at its n lambda, in the caller's
// parameter order, and the smallest GCV value over a fine grid.
struct Raw {
    const char* name;
    int n, npar, nnull, rank; // Sigma = B B', B npar x rank
    int want_nnull;           // after ddcom_
    int32_t want_ddcom;       // 0, or -3 when nnull is raised
};

// x and sigma stay as generated for the direct solution, while xd and sig are the copies that
// ddcom_ factors in place. nnull is both input and output: ddcom_ may raise it, and later code
// must use the new value.
struct Reduced {
    canon::Matrix x, sigma, xd, sig;
    std::vector<double> y, sv, dec;
    std::vector<int32_t> ipvt;
    int32_t n, npar, nnull, nsv = 0, ldec, info = -99;
};

Reduced reduce(const Raw& c, std::uint64_t seed)
{
    Reduced r;
    r.n = c.n;
    r.npar = c.npar;
    r.nnull = c.nnull;
    r.x = canon::random_matrix(c.n, c.npar, seed);
    const canon::Matrix b = canon::random_matrix(c.npar, c.rank, seed + 1);
    // A product B B' is symmetric and positive semidefinite, and its rank is the number of columns
    // of B, which is how each row sets the true null space.
    r.sigma = linalg_test::product(b, linalg_test::transpose(b));
    const int ld = std::max(c.n, c.npar) + 1;
    r.xd = canon::Matrix(c.n, c.npar, 0.0, ld);
    for (int j = 1; j <= c.npar; ++j)
        for (int i = 1; i <= c.n; ++i) r.xd(i, j) = r.x(i, j);
    r.sig = canon::Matrix(c.npar, c.npar, 0.0, c.npar + 2);
    for (int j = 1; j <= c.npar; ++j)
        for (int i = 1; i <= c.npar; ++i) r.sig(i, j) = r.sigma(i, j);
    // The sizes follow the declared nnull and still suffice if it is raised. With npar = 8 and
    // nnull = 2, dec has 14 + 36 = 50 elements; after a rise to 3, dgcv_ needs 13 + 25 = 38.
    const int w = c.npar - c.nnull;
    r.ldec = 2 * c.npar - c.nnull + w * w;
    r.dec.assign(std::size_t(r.ldec), 0.0);
    r.sv.assign(std::size_t(w), 0.0);
    r.ipvt.assign(std::size_t(c.npar), 0);
    const int32_t ldx = ld, ldsig = r.sig.ld, lwork = c.n + w * (c.n - c.nnull + 1), liwork = w,
                  trunc = 0;
    std::vector<double> work(std::size_t(lwork), 0.0);
    std::vector<int32_t> iwork(std::size_t(liwork), 0);
    const double trtol = 0.0;
    double ssqtr = 0.0;
    ddcom_(r.xd.data(), &ldx, r.sig.data(), &ldsig, &r.n, &r.npar, &r.nnull, &trtol, &r.nsv,
           r.sv.data(), r.ipvt.data(), r.dec.data(), &r.ldec, &ssqtr, work.data(), &lwork,
           iwork.data(), &liwork, &trunc, &r.info);
    // A smooth response: the direct fit of a random one at n lambda = 10^0.5,
    // plus noise.
    const auto fit =
        canon::direct_fit(r.x, r.sigma, tarn_test::high_entropy(std::size_t(c.n), seed + 2, 3.0),
                          std::pow(10.0L, 0.5L), false);
    const auto noise = tarn_test::high_entropy(std::size_t(c.n), seed + 3, 0.25);
    r.y = fit.fitted;
    for (std::size_t i = 0; i < r.y.size(); ++i) r.y[i] += noise[i];
    return r;
}

struct ReducedOut {
    std::vector<double> y, hatd, lgrange, fitsum, coef, crittab, srchsum;
    int32_t info = -99;
    tarn_gcvcom block{};
};

// The problem comes by value, so each run starts from the same factors even though the driver gets
// writable addresses. Two runs can then be compared bit for bit.
ReducedOut run_reduced(Reduced r, int32_t imeth)
{
    ReducedOut o;
    const int32_t nfree = r.npar - r.nnull, ngrid = 25, ldcrit = 25, lwork = nfree + r.n, job = 1,
                  ldxd = r.xd.ld, ldsig = r.sig.ld;
    o.y = r.y;
    o.hatd.assign(std::size_t(r.n), sentinel);
    o.lgrange.assign(2, sentinel);
    o.fitsum.assign(5, sentinel);
    o.coef.assign(std::size_t(r.npar), sentinel);
    o.crittab.assign(std::size_t(ldcrit) * 3, sentinel);
    o.srchsum.assign(9, sentinel);
    std::vector<double> work(std::size_t(lwork), sentinel);
    if (imeth == plain) {
        dgcv_(r.xd.data(), &ldxd, o.y.data(), r.sig.data(), &ldsig, &r.n, &r.npar, &r.nnull,
              r.ipvt.data(), r.dec.data(), &r.ldec, o.hatd.data(), o.lgrange.data(), &ngrid,
              o.fitsum.data(), o.coef.data(), o.crittab.data(), &ldcrit, o.srchsum.data(),
              work.data(), &lwork, &job, &o.info);
    } else {
        dgcvnew_(r.xd.data(), &ldxd, o.y.data(), r.sig.data(), &ldsig, &r.n, &r.npar, &r.nnull,
                 r.ipvt.data(), r.dec.data(), &r.ldec, o.hatd.data(), o.lgrange.data(), &ngrid,
                 o.fitsum.data(), o.coef.data(), o.crittab.data(), &ldcrit, o.srchsum.data(),
                 work.data(), &lwork, &job, &o.info, &imeth);
    }
    // Saved at once, because the next run overwrites the global block.
    o.block = gcvcom_;
    return o;
}

TEST(DgcvReduced, MatchesTheDirectSolution)
{
    // In the third row 8 penalised terms face 9 - 2 = 7 directions outside the null space. In the
    // last, a penalty of rank 5 on 8 parameters leaves a null space of 3, one more than declared,
    // and ddcom_ reports that with -3.
    const Raw raws[] = {
        {"penalty of rank npar - nnull", 24, 9, 3, 6, 3, 0},
        {"positive definite penalty", 16, 6, 0, 6, 0, 0},
        {"fewer observations than penalised terms", 9, 10, 2, 8, 2, 0},
        {"null space larger than declared", 20, 8, 2, 5, 3, -3},
    };
    for (const auto& c : raws) {
        SCOPED_TRACE(c.name);
        const Reduced r = reduce(c, 301);
        ASSERT_EQ(r.info, c.want_ddcom);
        ASSERT_EQ(r.nnull, c.want_nnull);
        const ReducedOut o = run_reduced(r, plain);
        ASSERT_EQ(o.info, 0);

        const double nlam = std::pow(10.0, o.srchsum[0]);
        // Uses the unreduced x and sigma, so agreement of the coefficients also shows that the
        // pivoting done in the reduction has been undone.
        const canon::PenalisedFit f = canon::direct_fit(r.x, r.sigma, r.y, nlam);
        EXPECT_SAME_BITS(o.fitsum[0], nlam / double(c.n));
        EXPECT_LT(canon::rel_diff(o.y, f.fitted), dense_tol);
        EXPECT_LT(canon::rel_diff(o.coef, f.beta), dense_tol);
        EXPECT_LT(canon::rel_diff(o.hatd, f.hatd), dense_tol);
        EXPECT_NEAR(o.fitsum[1], f.pval, dense_tol * f.pval);
        EXPECT_NEAR(o.fitsum[2], f.rss, dense_tol * f.rss);
        EXPECT_NEAR(o.fitsum[3], f.trace, dense_tol * c.n);

        // GCV at the returned t against a fine grid of the interval.
        auto gcv = [&](long double t) {
            const canon::PenalisedFit g = canon::direct_fit(r.x, r.sigma, r.y, std::pow(10.0L, t));
            return double(c.n) * g.rss / (g.trace * g.trace);
        };
        // Evaluated through the same direct solution as the grid points, so both sides of the
        // comparison carry the same kind of rounding error.
        const double at = gcv(o.srchsum[0]);
        double best = at;
        const int points = 400;
        for (int k = 0; k <= points; ++k) {
            best = std::min(
                best, gcv(o.lgrange[0] + (o.lgrange[1] - o.lgrange[0]) * k / (long double)points));
        }
        EXPECT_LE(at, best * (1.0 + 1e-9));

        // dgcvnew_ with imeth = 1 is dgcv_, bit for bit.
        const ReducedOut o1 = run_reduced(r, 1);
        EXPECT_EQ(o1.info, o.info);
        for (const auto& pair :
             {std::make_pair(&o.y, &o1.y), std::make_pair(&o.hatd, &o1.hatd),
              std::make_pair(&o.lgrange, &o1.lgrange), std::make_pair(&o.fitsum, &o1.fitsum),
              std::make_pair(&o.coef, &o1.coef), std::make_pair(&o.crittab, &o1.crittab),
              std::make_pair(&o.srchsum, &o1.srchsum)}) {
            EXPECT_SAME_BITS(*pair.first, *pair.second);
        }
        EXPECT_EQ(image(&o.block, 1), image(&o1.block, 1));
    }
}

} // namespace
