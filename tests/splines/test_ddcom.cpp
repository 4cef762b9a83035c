// ddcom_, dzdc_: the penalised least-squares fit rebuilt from the canonical
// form alone (read as the criterion and coefficient routines read it) equals
// a dense solve of the normal equations in long double, for tall and wide
// problems, full and truncated decompositions, a raised nnull and a
// numerically zero penalty; the invariants of the form (orthonormal vectors,
// ordered singular values, sv = the stored copy); every code in its order,
// with nothing written on the refusals.

#include "reduction.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <string>

namespace {
using linalg_test::Matrix;
using reduction_test::Dvec;
using reduction_test::Ivec;
using reduction_test::sentinel;
using tarn_test::image;

// The lengths are handed to ddcom_ as they stand and also set the vectors run_ddcom allocates, so
// a size declared one short really is a vector one shorter.
struct Sizes {
    int32_t ldec, lwork, liwork;
};

// The smallest sizes ddcom_ accepts for the declared nnull.
Sizes minimal(int nobs, int npar, int nnull)
{
    const int w = npar - nnull;
    // ldec is npar + w + w·w: the reflection scalars, the singular values and a w x w block for V.
    // With nobs 8, npar 5, nnull 2, w is 3, so ldec = 5 + 3 + 9 = 17, lwork = 8 + 3·7 = 29 and
    // liwork = 3.
    return {2 * npar - nnull + w * w, nobs + w * (nobs - nnull + 1), w};
}

// Private copies of the inputs plus every output of one ddcom_ call. The matrices are overwritten
// in place, so callers keep their originals for the reference solve and for the comparisons after
// a refusal.
struct Reduced {
    Matrix x, sig;
    Dvec sv, dec, work;
    Ivec ipvt, iwork;
    // On entry nnull is the declared null-space dimension and on return the one actually used,
    // which may be larger. Code that reads the factors must take it from here and not from the
    // test case. The -99 values show whether a scalar was written.
    int32_t nnull = 0, nsv = -99, info = -99;
    double ssqtr = sentinel;
};

// An argument of -1 means "take it from the matrix"; zero is passed on, which lets the refusal
// tests declare nobs 0 or npar 0 over arrays that still have real storage.
Reduced run_ddcom(const Matrix& x, const Matrix& sigma, int32_t nnull, double trtol, int32_t trunc,
                  Sizes s, int32_t nobs_arg = -1, int32_t npar_arg = -1, int32_t ldx_arg = -1)
{
    // nnull = npar would give an empty sv, so its length is held at one or more and the sentinel
    // check has an element to look at.
    const int w = std::max(sigma.rows - nnull, 1);
    Reduced r{x,
              sigma,
              Dvec(std::size_t(w), sentinel),
              Dvec(std::size_t(std::max(s.ldec, 1)), sentinel),
              Dvec(std::size_t(std::max(s.lwork, 1)), sentinel),
              Ivec(std::size_t(std::max(sigma.rows, 1)), -7),
              Ivec(std::size_t(std::max(s.liwork, 1)), -7),
              nnull};
    const int32_t ldx = ldx_arg >= 0 ? ldx_arg : r.x.ld, ldsig = r.sig.ld;
    const int32_t nobs = nobs_arg >= 0 ? nobs_arg : x.rows;
    const int32_t npar = npar_arg >= 0 ? npar_arg : x.cols;
    ddcom_(r.x.data(), &ldx, r.sig.data(), &ldsig, &nobs, &npar, &r.nnull, &trtol, &r.nsv,
           r.sv.data(), r.ipvt.data(), r.dec.data(), &s.ldec, &r.ssqtr, r.work.data(), &s.lwork,
           r.iwork.data(), &s.liwork, &trunc, &r.info);
    return r;
}

// The fit for nlam from the canonical form, as the criterion and coefficient
// routines read it: z = Q_N'y; zr = U_B'z(nnull+1..n); gamma = sv zr / (sv^2
// + nlam); theta1 = V gamma; R_N theta2 = z(1..nnull) - A theta1; beta =
// P Q_S [U_S^-T theta1; theta2].
Dvec rebuild(const Reduced& r, int nobs, int npar, const Dvec& y, double nlam)
{
    // Everything is sized by the returned nnull. If 2 was declared for npar 7 and 3 came back,
    // nfree is 4, and offsets taken from the declared value would read the wrong parts of dec and
    // x.
    const int nnull = r.nnull, nfree = npar - nnull, nsv = r.nsv;
    // apply_reflections expects reflection l in column l, starting at row l, but in r.x these sit
    // behind the nfree penalised columns, so they are copied to the front first.
    Matrix tq(nobs, std::max(nnull, 1));
    for (int j = 1; j <= nnull; ++j)
        for (int i = 1; i <= nobs; ++i) tq(i, j) = r.x(i, nfree + j);
    Dvec z = y;
    // The first nfree entries of dec belong to the penalty's reflections; those of the null-space
    // block follow. A reflection needs a row below its pivot, hence the nobs - 1: with nnull =
    // nobs = 4 three are applied.
    reduction_test::apply_reflections(tq, nobs, r.dec.data() + nfree, std::min(nnull, nobs - 1),
                                      z.data(), true);
    // With nnull = nobs there is no residual row and nsv is 0; gamma stays empty, theta1 stays
    // zero and the fit comes from the null-space part alone.
    Dvec gamma(std::size_t(std::max(nsv, 0)));
    for (int j = 1; j <= nsv; ++j) {
        double zr = 0.0;
        // Rows 1..nnull of these columns hold A, not singular vectors, so the sum starts below
        // them.
        for (int i = nnull + 1; i <= nobs; ++i) zr += r.x(i, j) * z[std::size_t(i - 1)];
        const double sv = r.dec[std::size_t(npar + j - 1)];
        // Each component is shrunk separately: sv = 2, zr = 3 and nlam = 30 give 6 / 34. A zero
        // singular value gives zero and no division by zero, as long as nlam is positive.
        gamma[std::size_t(j - 1)] = sv * zr / (sv * sv + nlam);
    }
    Dvec theta(std::size_t(npar), 0.0);
    // V follows the npar reflection scalars and the nfree singular values. Its leading dimension
    // is nfree even when nsv is smaller, so column j starts (j - 1)·nfree further on.
    const double* v = r.dec.data() + npar + nfree;
    for (int i = 1; i <= nfree; ++i)
        for (int j = 1; j <= nsv; ++j)
            theta[std::size_t(i - 1)] +=
                v[std::size_t(i - 1 + (j - 1) * nfree)] * gamma[std::size_t(j - 1)];
    // theta1 must be complete here, because A·theta1 is taken off the first nnull entries of z.
    // The differences go into the tail of theta as the right-hand side that solve_upper then
    // overwrites with theta2.
    for (int i = 1; i <= nnull; ++i) {
        double t = z[std::size_t(i - 1)];
        for (int j = 1; j <= nfree; ++j) t -= r.x(i, j) * theta[std::size_t(j - 1)];
        theta[std::size_t(nfree + i - 1)] = t;
    }
    // R_N is the upper triangle at row 1, column nfree + 1 of x. The entries below its diagonal
    // are reflections, which solve_upper does not read.
    reduction_test::solve_upper(r.x, 1, nfree + 1, nnull, theta.data() + nfree, false);
    return reduction_test::coefficients_from_theta(r.sig, npar, nfree, r.dec.data(), r.ipvt, theta);
}

// The canonical form's own invariants: U_B (n' x nsv) and V (w x nsv)
// orthonormal, sv decreasing and non-negative, sv = dec(npar+1..npar+w).
void expect_invariants(const Reduced& r, int nobs, int npar)
{
    const int nnull = r.nnull, w = npar - nnull, np = nobs - nnull, nsv = r.nsv;
    // nsv bounds the loops and indexes below, so a value out of range leaves this helper at once.
    ASSERT_GE(nsv, 0);
    ASSERT_LE(nsv, std::min(np, w));
    // Sizes of at least one keep the matrices non-empty when nnull equals nobs or npar; the defect
    // is then asked for nsv = 0 columns.
    Matrix u(std::max(np, 1), std::max(nsv, 1)), v(std::max(w, 1), std::max(nsv, 1));
    for (int j = 1; j <= nsv; ++j) {
        for (int i = 1; i <= np; ++i) u(i, j) = r.x(nnull + i, j);
        for (int i = 1; i <= w; ++i) v(i, j) = r.dec[std::size_t(npar + w + i - 1 + (j - 1) * w)];
    }
    EXPECT_LE(linalg_test::orthonormality_defect(u, nsv), 1e-13);
    EXPECT_LE(linalg_test::orthonormality_defect(v, nsv), 1e-13);
    EXPECT_SAME_BITS_N(r.sv.data(), r.dec.data() + npar, std::size_t(w));
    for (int j = 1; j <= w; ++j) {
        EXPECT_GE(r.sv[std::size_t(j - 1)], 0.0);
        if (j > 1) {
            EXPECT_LE(r.sv[std::size_t(j - 1)], r.sv[std::size_t(j - 2)]);
        }
        // Singular values beyond nsv must be exact zeros, not leftovers. With nobs 6, npar 9 and
        // nnull 2, w is 7 but nsv is 4, so entries 5 to 7 are checked here.
        if (j > nsv) {
            EXPECT_EQ(r.sv[std::size_t(j - 1)], 0.0);
        }
    }
}

// rank_sigma is the true rank of the penalty, while npar - nnull_in is the rank declared to
// ddcom_. Where the true rank is lower, info -3 is expected with nnull_out = npar - rank_sigma:
// npar 7 and rank 4 turn a declared 2 into 3.
struct FitCase {
    const char* name;
    int nobs, npar, rank_sigma, nnull_in;
    int design_rank; // 0: random full rank
    int32_t trunc;
    double trtol;
    int32_t info, nnull_out, nsv; // expected
};

TEST(Ddcom, CanonicalFormRebuildsThePenalisedFit)
{
    // The rebuilt coefficients come from a double-precision reduction, the
    // reference from long double normal equations. On these small, well
    // conditioned problems the two differ by a few eps (1e-15 at most, relative
    // to the largest coefficient); fit_tol leaves a thousandfold margin.
    constexpr double fit_tol = 1e-12;
    const std::vector<FitCase> cases = {
        {"tall, nnull 2, full", 15, 7, 5, 2, 0, 0, 0.0, 0, 2, 5},
        {"tall, truncated with trtol 0", 15, 7, 5, 2, 0, 1, 0.0, 0, 2, 5},
        {"tall, truncated with trtol 1e3", 15, 7, 5, 2, 0, 1, 1e3, 0, 2, 5},
        {"nnull 0", 10, 5, 5, 0, 0, 0, 0.0, 0, 0, 5},
        {"n' = w", 6, 6, 4, 2, 0, 0, 0.0, 0, 2, 4},
        {"wide: n' < w, full", 6, 9, 7, 2, 0, 0, 0.0, 0, 2, 4},
        {"wide: n' < w, truncated", 6, 9, 7, 2, 0, 1, 0.0, 0, 2, 4},
        {"nnull raised", 12, 7, 4, 2, 0, 0, 0.0, -3, 3, 4},
        {"nnull raised, wide", 5, 8, 5, 1, 0, 0, 0.0, -3, 3, 2},
        {"zero penalty: plain least squares", 9, 4, 0, 1, 0, 0, 0.0, -3, 4, 0},
        {"zero penalty, truncated", 9, 4, 0, 1, 0, 1, 1.0, -3, 4, 0},
        {"rank-deficient design, full", 14, 7, 5, 2, 5, 0, 0.0, 0, 2, 5},
        {"rank-deficient design, truncation drops two", 14, 7, 5, 2, 5, 1, 1e6, 0, 2, 4},
        {"nnull = nobs", 4, 7, 3, 4, 0, 0, 0.0, 0, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // trunc is part of the seed, so a full case and its truncated sibling use different data,
        // while two truncated cases of the same shape share theirs. The offsets 2 and 3 below give
        // the penalty and y streams of their own.
        const std::uint64_t seed = 300 + std::uint64_t(c.nobs * 31 + c.npar + c.trunc);
        // The leading dimension is the smallest allowed for the truncated
        // cases, one more for the others.
        const int lead = std::max(c.nobs, c.npar) + (c.trunc != 0 ? 0 : 1);
        const Matrix x = c.design_rank > 0
                             ? linalg_test::low_rank(c.nobs, c.npar, c.design_rank, seed)
                             : linalg_test::random_matrix(c.nobs, c.npar, seed);
        // The design is copied into storage with at least npar rows, since ddcom_ refuses a
        // smaller leading dimension even when nobs is less. The compact x stays unchanged for the
        // reference solve.
        Matrix xl(c.nobs, c.npar, 0.0, lead);
        for (int j = 1; j <= c.npar; ++j)
            for (int i = 1; i <= c.nobs; ++i) xl(i, j) = x(i, j);
        const Matrix sigma = reduction_test::exact_penalty(c.npar, c.rank_sigma, seed + 2);
        const Dvec y = tarn_test::high_entropy(std::size_t(c.nobs), seed + 3);
        const Reduced r =
            run_ddcom(xl, sigma, c.nnull_in, c.trtol, c.trunc, minimal(c.nobs, c.npar, c.nnull_in));
        // The fit is not rebuilt after an unexpected code, since nnull, nsv and the factors would
        // then have no agreed meaning.
        ASSERT_EQ(r.info, c.info);
        EXPECT_EQ(r.nnull, c.nnull_out);
        EXPECT_EQ(r.nsv, c.nsv);
        // A full decomposition drops nothing and must report exactly zero. A truncated one may
        // report a rounding-sized amount, small enough for the rebuilt fit to still meet fit_tol.
        if (c.trunc == 0) {
            EXPECT_EQ(r.ssqtr, 0.0);
        } else {
            EXPECT_GE(r.ssqtr, 0.0);
            EXPECT_LE(r.ssqtr, 1e-20);
        }
        expect_invariants(r, c.nobs, c.npar);
        // One reduction serves both values because it does not depend on nlam. They must be
        // positive: with 6 observations and 9 coefficients X'X has rank 6 at most, and the penalty
        // is what makes the reference system solvable.
        for (double nlam : {0.3, 30.0}) {
            SCOPED_TRACE("n lambda " + std::to_string(nlam));
            const Dvec beta = rebuild(r, c.nobs, c.npar, y, nlam);
            const Dvec dense = reduction_test::penalised_fit(x, sigma, y, nlam);
            // The tolerance is relative to the largest coefficient but never drops below fit_tol
            // itself, so a fit with small coefficients is not held to an unreachable bound.
            EXPECT_LE(reduction_test::max_diff(beta, dense),
                      fit_tol * std::max(reduction_test::max_abs(dense), 1.0));
        }
    }
}

TEST(Ddcom, RefusalsWriteNothingButInfo)
{
    const int nobs = 8, npar = 5, nnull = 2;
    const Matrix x = linalg_test::random_matrix(nobs, npar, 400, 9);
    const Matrix sigma = reduction_test::exact_penalty(npar, 3, 401);
    // Sizes are computed once for the valid 8 x 5 problem and kept for the bad dimensions too, so
    // that those rows fail on the argument named and not on a length.
    const Sizes s = minimal(nobs, npar, nnull);
    struct Case {
        const char* name;
        int32_t nobs, npar, nnull, ldx;
        double trtol;
        Sizes sizes;
        int32_t info;
    };
    // Each bound on ldx is broken alone: 7 is below nobs 8 but not below npar 5, and 4 equals nobs
    // 4 but is below npar 5. The row with two short lengths fixes the order of the checks, code 2
    // before code 3.
    const std::vector<Case> cases = {
        {"nobs 0", 0, npar, nnull, 9, 0.0, s, 1},
        {"npar 0", nobs, 0, 0, 9, 0.0, s, 1},
        {"nnull negative", nobs, npar, -1, 9, 0.0, s, 1},
        {"nnull = npar", nobs, npar, npar, 9, 0.0, s, 1},
        {"nnull > nobs", 3, npar, 4, 9, 0.0, s, 1},
        {"ldx < nobs", nobs, npar, nnull, 7, 0.0, s, 1},
        {"ldx < npar", 4, npar, nnull, 4, 0.0, s, 1},
        {"trtol negative", nobs, npar, nnull, 9, -1e-3, s, 1},
        {"ldec one short", nobs, npar, nnull, 9, 0.0, {s.ldec - 1, s.lwork, s.liwork}, 2},
        {"ldec and lwork short: ldec first",
         nobs,
         npar,
         nnull,
         9,
         0.0,
         {s.ldec - 1, s.lwork - 1, s.liwork},
         2},
        {"lwork one short", nobs, npar, nnull, 9, 0.0, {s.ldec, s.lwork - 1, s.liwork}, 3},
        {"liwork one short", nobs, npar, nnull, 9, 0.0, {s.ldec, s.lwork, s.liwork - 1}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reduced r = run_ddcom(x, sigma, c.nnull, c.trtol, 1, c.sizes, c.nobs, c.npar, c.ldx);
        EXPECT_EQ(r.info, c.info);
        EXPECT_EQ(r.nnull, c.nnull);
        EXPECT_EQ(r.nsv, -99);
        EXPECT_TRUE(tarn_test::same_bits(r.ssqtr, sentinel));
        // The whole storage is compared, including the ninth row that lies beyond nobs in each
        // column.
        EXPECT_EQ(image(r.x.data(), r.x.v.size()), image(x.data(), x.v.size()));
        EXPECT_EQ(image(r.sig.data(), r.sig.v.size()), image(sigma.data(), sigma.v.size()));
        for (double t : r.sv) EXPECT_TRUE(tarn_test::same_bits(t, sentinel));
        for (double t : r.dec) EXPECT_TRUE(tarn_test::same_bits(t, sentinel));
        for (double t : r.work) EXPECT_TRUE(tarn_test::same_bits(t, sentinel));
        for (int32_t t : r.ipvt) EXPECT_EQ(t, -7);
        for (int32_t t : r.iwork) EXPECT_EQ(t, -7);
    }
}

TEST(Ddcom, StageCodes)
{
    struct Case {
        const char* name;
        int nobs, npar, rank_sigma, nnull_in;
        int32_t trunc;
        bool nan_in_design;
        int32_t info, nnull_out;
    };
    // Codes 34 to 37 follow from two choices: n' against w, then truncated or full. nobs 5, npar
    // 8, nnull 2 give n' = 3 and w = 6, hence 34 or 35. For 38 the declared nnull is acceptable
    // and the raised one is not: npar 6 with rank 2 needs 4 null-space columns but has 3
    // observations.
    const std::vector<Case> cases = {
        {"penalty rank above npar - nnull", 10, 7, 5, 3, 0, false, 11, 3},
        {"NaN, n' < w, truncated", 5, 8, 6, 2, 1, true, 34, 2},
        {"NaN, n' < w, full", 5, 8, 6, 2, 0, true, 35, 2},
        {"NaN, n' >= w, truncated", 12, 6, 4, 2, 1, true, 36, 2},
        {"NaN, n' >= w, full", 12, 6, 4, 2, 0, true, 37, 2},
        {"raised nnull above nobs", 3, 6, 2, 1, 0, false, 38, 4},
        {"zero penalty with npar > nobs", 3, 5, 0, 1, 0, false, 38, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int lead = std::max(c.nobs, c.npar);
        Matrix x = linalg_test::random_matrix(c.nobs, c.npar, 500 + std::uint64_t(c.npar), lead);
        // The NaN is put in the design alone; the penalty stays finite, so its factorisation
        // succeeds and the failure appears in the decomposition stage.
        if (c.nan_in_design) x(2, 1) = std::nan("");
        const Matrix sigma = reduction_test::exact_penalty(c.npar, c.rank_sigma, 510);
        const Reduced r =
            run_ddcom(x, sigma, c.nnull_in, 0.0, c.trunc, minimal(c.nobs, c.npar, c.nnull_in));
        EXPECT_EQ(r.info, c.info);
        EXPECT_EQ(r.nnull, c.nnull_out);
        if (c.info >= 34 && c.info <= 37) {
            EXPECT_GT(r.nsv, 0); // the code of the failed decomposition
            const int w = c.npar - r.nnull;
            // Even after a failed decomposition sv and its copy in dec must agree. Bits are
            // compared because a NaN is not equal to itself.
            EXPECT_SAME_BITS_N(r.sv.data(), r.dec.data() + c.npar, std::size_t(w));
        }
    }
}

// ---- dzdc_ on its own ----

struct Split {
    Matrix x, v;
    Dvec qrv, sv, work;
    Ivec iwork;
    int32_t nsv = -99, info = -99;
    double ssqtr = sentinel;
};

// nrank reaches dzdc_ unaltered, and just the allocations are clamped to one or more, so that -1
// and 0 can be tested with valid pointers. As in run_ddcom, -1 for ldx_arg selects the matrix's
// own leading dimension.
Split run_dzdc(const Matrix& x, int32_t nrank, double trtol, int32_t trunc, int32_t lwork,
               int32_t ldx_arg = -1)
{
    const int npar = x.cols, w = std::max(nrank, 1);
    Split s{x,
            Matrix(w, w, sentinel),
            Dvec(std::size_t(std::max(npar, 1)), sentinel),
            Dvec(std::size_t(w), sentinel),
            Dvec(std::size_t(std::max(lwork, 1)), sentinel),
            Ivec(std::size_t(w), -7)};
    const int32_t ldx = ldx_arg >= 0 ? ldx_arg : s.x.ld, nobs = x.rows, np = npar, ldv = s.v.ld,
                  liwork = w;
    dzdc_(s.x.data(), &ldx, &nobs, &np, &nrank, &trtol, s.qrv.data(), s.sv.data(), &s.nsv,
          s.v.data(), &ldv, &s.ssqtr, s.work.data(), &lwork, s.iwork.data(), &liwork, &trunc,
          &s.info);
    return s;
}

TEST(Dzdc, RefusalsWriteNothingButInfo)
{
    // The rows expecting code 8 pass lwork 100, ample for any of these shapes, so a short work
    // array cannot be reported in its place. The last of them has 7 - 3 = 4 unpenalised columns
    // for 3 observations.
    struct Case {
        const char* name;
        int nobs, npar, lead;
        int32_t nrank;
        double trtol;
        int32_t lwork, ldx, info;
    };
    // tall: w 4, n' 6, needs 4 + 8 + 16 = 28; wide: w 6, n' 3, needs 6 + 4 + 18 = 28.
    const std::vector<Case> cases = {
        {"tall, lwork one short", 8, 6, 8, 4, 0.0, 27, -1, 1},
        {"wide, lwork one short", 4, 7, 7, 6, 0.0, 27, -1, 1},
        {"lwork short before a negative trtol", 8, 6, 8, 4, -1.0, 27, -1, 1},
        {"trtol negative", 8, 6, 8, 4, -1.0, 28, -1, 2},
        {"wide and ldx < npar", 4, 7, 7, 6, 0.0, 28, 6, 3},
        {"nrank > npar", 8, 6, 8, 7, 0.0, 100, -1, 8},
        {"nrank negative", 8, 6, 8, -1, 0.0, 100, -1, 8},
        {"fewer observations than unpenalised columns", 3, 7, 7, 3, 0.0, 100, -1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix x = linalg_test::random_matrix(c.nobs, c.npar, 600, c.lead);
        const Split s = run_dzdc(x, c.nrank, c.trtol, 1, c.lwork, c.ldx);
        EXPECT_EQ(s.info, c.info);
        EXPECT_EQ(s.nsv, -99);
        EXPECT_TRUE(tarn_test::same_bits(s.ssqtr, sentinel));
        EXPECT_EQ(image(s.x.data(), s.x.v.size()), image(x.data(), x.v.size()));
        for (double t : s.v.v) EXPECT_TRUE(tarn_test::same_bits(t, sentinel));
        for (double t : s.qrv) EXPECT_TRUE(tarn_test::same_bits(t, sentinel));
        for (double t : s.sv) EXPECT_TRUE(tarn_test::same_bits(t, sentinel));
        for (double t : s.work) EXPECT_TRUE(tarn_test::same_bits(t, sentinel));
        for (int32_t t : s.iwork) EXPECT_EQ(t, -7);
    }
}

TEST(Dzdc, SmallestWorkAndEmptyBlocks)
{
    {
        // n' < w needs only w + nobs + w n': the size ddcom_ asks of its callers.
        SCOPED_TRACE("wide with lwork = w + nobs + w n'");
        const Matrix x = linalg_test::random_matrix(4, 7, 610, 7);
        for (int32_t trunc : {0, 1}) {
            const Split s = run_dzdc(x, 6, 0.0, trunc, 6 + 4 + 6 * 3);
            EXPECT_EQ(s.info, 0);
            EXPECT_EQ(s.nsv, 3);
            // Three rows can give three singular values at most; the other three of the six must
            // be cleared.
            for (int j = 4; j <= 6; ++j) EXPECT_EQ(s.sv[std::size_t(j - 1)], 0.0);
        }
    }
    {
        // nobs = npar - nrank: no row below the null-space block.
        SCOPED_TRACE("n' = 0");
        const Matrix x = linalg_test::random_matrix(3, 5, 611, 5);
        // With n' = 0 the term for the singular vectors vanishes and w + nobs = 5 is enough. sv is
        // still cleared in full, while V is left as it was.
        const Split s = run_dzdc(x, 2, 0.0, 0, 2 + 3);
        EXPECT_EQ(s.info, 0);
        EXPECT_EQ(s.nsv, 0);
        EXPECT_EQ(s.ssqtr, 0.0);
        EXPECT_EQ(s.sv, Dvec(2, 0.0));
        for (double t : s.v.v) EXPECT_TRUE(tarn_test::same_bits(t, sentinel));
    }
    {
        // No penalised column: only the QR of the whole design.
        SCOPED_TRACE("w = 0");
        const Matrix x = linalg_test::random_matrix(6, 3, 612);
        Matrix qr = x;
        Dvec aux(3);
        int32_t ld = qr.ld, nrow = 6, ncol = 3, job = 0;
        // With job 0 dqrdc_ does no pivoting and does not use the pivot and work arrays, so null
        // pointers are allowed. The result is the reference that dzdc_ must reproduce bit for bit.
        dqrdc_(qr.data(), &ld, &nrow, &ncol, aux.data(), nullptr, nullptr, &job);
        const Split s = run_dzdc(x, 0, 0.0, 1, 6);
        EXPECT_EQ(s.info, 0);
        EXPECT_EQ(s.nsv, 0);
        EXPECT_EQ(s.ssqtr, 0.0);
        EXPECT_SAME_BITS(s.x.v, qr.v);
        EXPECT_SAME_BITS_N(s.qrv.data(), aux.data(), 3);
    }
}

} // namespace
