// dcfcr_, dcfcr1_: coefficients in the caller's parametrisation against the
// direct solution of the penalised problem each canonical form stands for,
// the penalty value, the shrunken components bit for bit, and the refusal
// of an ill-conditioned null-space triangle exactly at 200 eps.

#include "canonical.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace {
using canon::dense_tol;

// An unlikely finite value put into outputs and into one spare element past an array; comparing
// its bits later shows whether a routine wrote there.
constexpr double sentinel = 6.125e-250;

// 200 eps, eps = 2^-53.
const double limit = 200.0 * 0x1.0p-53;

// A b with dtrco_ of diag(1, b) exactly at the limit, found by walking down
// from the limit; the next double above it is estimated above the limit.
double boundary_element()
{
    // The estimate for diag(1, b) is close to b itself, about 2.2e-14 here, but rounding can shift
    // it, so the walk compares the estimate and not b. It moves down one double at a time and
    // gives up once the estimate has dropped below the limit, since a smaller b cannot bring it
    // back; the caller must check for NaN.
    double b = limit;
    for (int k = 0; k < 100000; ++k) {
        double t[4] = {1.0, 0.0, 0.0, b}, z[2], rc = 0.0;
        const int32_t n = 2, ld = 2, job = 1;
        dtrco_(t, &ld, &n, &rc, z, &job);
        if (rc == limit) return b;
        if (rc < limit) break;
        b = std::nextafter(b, 0.0);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// ---------------------------------------------------------------------------
// The semi-norm form with its response rotated by drsap_.
struct SemiNormCall {
    // p keeps the factored problem and its original response; y is the rotated copy and zr the
    // part of it that dcfcr_ shrinks in place.
    canon::SemiNorm p;
    std::vector<double> y, zr, coef, work;
    double pval = sentinel;
    int32_t info = -99;

    SemiNormCall(int n, int npar, int nnull, int nsv, std::uint64_t seed)
        : p(canon::seminorm(n, npar, nnull, nsv, seed))
    {
        y = p.y;
        const int32_t nn = n, nnu = nnull, ns = nsv, nu = n - nnull, ld = p.xd.ld;
        std::vector<double> w(std::size_t(nsv) + 1);
        double ssnull = 0.0, ssfix = 0.0;
        // The null-space factor starts at column nfree + 1 of xd with its auxiliary values at dec
        // + nfree, while the rotation of the remaining nu rows starts at row nnull + 1 of the
        // first column. Swapping either offset would rotate y by the wrong factor.
        drsap_(p.xd.col(p.nfree + 1), &ld, &nn, &nnu, p.dec.data() + p.nfree, p.xd.data() + nnull,
               &ld, &nu, &ns, y.data(), &ssnull, &ssfix, w.data());
        // After the rotation y holds nnull null-space entries followed by the nsv components. The
        // components are copied out because dcfcr_ takes both arrays and overwrites zr.
        zr.assign(y.begin() + nnull, y.begin() + nnull + nsv);
    }

    // Call this once per object: zr comes back shrunken, so a second run would shrink it again.
    // coef and work are refilled with the sentinel, and work has one element more than the nnull
    // it is meant to need.
    void run(double nlam)
    {
        coef.assign(std::size_t(p.npar), sentinel);
        work.assign(std::size_t(p.nnull) + 1, sentinel);
        const int32_t nnull = p.nnull, npar = p.npar, nfree = p.nfree, nsv = p.nsv;
        const int32_t ld = p.xd.ld, ldsig = p.sig.ld, ldv = p.nfree;
        // dec is one array with several parts: singular values start at npar, and a matrix with
        // leading dimension nfree starts at npar + nfree.
        dcfcr_(p.xd.col(p.nfree + 1), &ld, &nnull, p.sig.data(), &ldsig, &npar, &nfree,
               p.dec.data(), p.ipvt.data(), p.xd.data(), &ld, p.dec.data() + npar, &nsv,
               p.dec.data() + npar + nfree, &ldv, &nlam, y.data(), zr.data(), coef.data(), &pval,
               work.data(), &info);
    }
};

struct SemiCase {
    const char* name;
    int n, npar, nnull, nsv;
    double nlam;
};

const SemiCase semi_cases[] = {
    {"general", 14, 8, 3, 5, 0.75},
    {"no null space", 10, 6, 0, 6, 2.5},
    {"fewer components than penalised terms", 12, 7, 2, 3, 0.4},
    {"least squares at n lambda = 0", 13, 6, 2, 4, 0.0},
};

TEST(Dcfcr, MatchesTheDirectSolution)
{
    for (const auto& c : semi_cases) {
        SCOPED_TRACE(c.name);
        SemiNormCall s(c.n, c.npar, c.nnull, c.nsv, 101);
        // Saved before the run, since the expected shrunken values must be computed from the
        // unshrunken ones.
        const std::vector<double> zr0 = s.zr;
        const auto sig_before = s.p.sig.v;
        const auto ipvt_before = s.p.ipvt;
        s.run(c.nlam);
        ASSERT_EQ(s.info, 0);
        EXPECT_SAME_BITS(s.p.sig.v, sig_before);
        EXPECT_EQ(s.p.ipvt, ipvt_before);
        EXPECT_SAME_BITS(s.work.back(), sentinel);

        const canon::SemiNorm::Fit f = s.p.fit(c.nlam, false);
        EXPECT_LT(canon::rel_diff(s.coef, f.beta), dense_tol);
        EXPECT_NEAR(s.pval, f.pval, dense_tol * f.pval);
        for (int j = 0; j < c.nsv; ++j) {
            const double sv = s.p.dec[std::size_t(c.npar + j)];
            // The product is formed before the division, and bit equality depends on that order.
            // With zr = 2, sv = 0.5 and nlam = 0.75 the result is 1 / (0.25 + 0.75) = 1.
            EXPECT_SAME_BITS(s.zr[std::size_t(j)], zr0[std::size_t(j)] * sv / (sv * sv + c.nlam));
        }
    }
}

// ---------------------------------------------------------------------------
// The thin plate form with its response rotated by drsap_.
struct ThinPlateCall {
    canon::ThinPlate p;
    std::vector<double> y, zr, coef, work;
    double pval = sentinel;
    int32_t info = -99;

    ThinPlateCall(int nuniq, int nnull, int nsv, std::uint64_t seed)
        : p(canon::thinplate(nuniq, nnull, nsv, seed))
    {
        y = p.y;
        const int32_t nr = nuniq, nn = nnull, ns = nsv, nu = p.nk, ldtq = p.tq.ld, ld = p.xd.ld;
        std::vector<double> w(std::size_t(nsv) + 1);
        double ssnull = 0.0, ssfix = 0.0;
        drsap_(p.tq.data(), &ldtq, &nr, &nn, p.tqraux.data(), &p.xd(nnull + 1, nnull + 1), &ld, &nu,
               &ns, y.data(), &ssnull, &ssfix, w.data());
        zr.assign(y.begin() + nnull, y.begin() + nnull + nsv);
    }

    void run(double nlam)
    {
        coef.assign(std::size_t(p.nnull + p.nuniq), sentinel);
        work.assign(std::size_t(std::max(p.nk, p.nnull)) + 1, sentinel);
        const int32_t nnull = p.nnull, nuniq = p.nuniq, nsv = p.nsv, ldtq = p.tq.ld, ld = p.xd.ld;
        // Two of the arguments point into the same columns of xd, one from row nnull + 1 and the
        // other from row 1, so both use the leading dimension ld.
        dcfcr1_(p.tq.data(), &ldtq, &nnull, p.tqraux.data(), &p.xd(nnull + 1, nnull + 1), &ld,
                p.xd.col(nnull + 1), &ld, &nuniq, p.sv.data(), &nsv, &nlam, y.data(), zr.data(),
                coef.data(), &pval, work.data(), &info);
    }
};

struct TpCase {
    const char* name;
    int nuniq, nnull, nsv;
    double nlam;
};

const TpCase tp_cases[] = {
    {"general", 11, 3, 8, 0.6},
    {"fewer components than directions", 10, 2, 5, 1.5},
    {"one null-space term", 7, 1, 6, 0.05},
};

TEST(Dcfcr1, MatchesTheThinPlateSystem)
{
    for (const auto& c : tp_cases) {
        SCOPED_TRACE(c.name);
        ThinPlateCall s(c.nuniq, c.nnull, c.nsv, 111);
        const std::vector<double> zr0 = s.zr;
        s.run(c.nlam);
        ASSERT_EQ(s.info, 0);
        EXPECT_SAME_BITS(s.work.back(), sentinel);

        // With fewer components than directions, a direction with a zero
        // eigenvalue changes neither the fit nor the penalty, and the
        // coefficients are the ones without it; the system of the dense side
        // picks another. The fitted values T d + K c agree either way.
        const canon::ThinPlate::Fit f = s.p.fit(c.nlam, false);
        // Holds for the first and third cases, 11 - 3 = 8 and 7 - 1 = 6; the second has 5
        // components for 8 directions, so there only the fitted values are compared.
        if (c.nsv == c.nuniq - c.nnull) {
            EXPECT_LT(canon::rel_diff(s.coef, f.coef), dense_tol);
        }
        // coef stores the nnull values of d first and then the nuniq values of c, hence the offset
        // in the second sum. Accumulating in long double keeps the rounding of this check small
        // beside dense_tol.
        std::vector<double> fitted(std::size_t(c.nuniq));
        for (int i = 1; i <= c.nuniq; ++i) {
            long double v = 0.0L;
            for (int j = 1; j <= c.nnull; ++j)
                v += (long double)s.p.t(i, j) * s.coef[std::size_t(j - 1)];
            for (int j = 1; j <= c.nuniq; ++j) {
                v += (long double)s.p.k(i, j) * s.coef[std::size_t(c.nnull + j - 1)];
            }
            fitted[std::size_t(i - 1)] = double(v);
        }
        EXPECT_LT(canon::rel_diff(fitted, f.fitted), dense_tol);
        EXPECT_NEAR(s.pval, f.pval, dense_tol * f.pval);
        // The per-point coefficients are orthogonal to the null space.
        for (int j = 1; j <= c.nnull; ++j) {
            // The dot product should cancel to nearly zero, so its error is judged against the sum
            // of the absolute terms, not against the result.
            double dot = 0.0, scale = 0.0;
            for (int i = 1; i <= c.nuniq; ++i) {
                dot += s.p.t(i, j) * s.coef[std::size_t(c.nnull + i - 1)];
                scale += std::fabs(s.p.t(i, j) * s.coef[std::size_t(c.nnull + i - 1)]);
            }
            EXPECT_LT(std::fabs(dot), 64.0 * linalg_test::eps * scale);
        }
        double g2 = 0.0;
        for (int j = 0; j < c.nsv; ++j) {
            const double sv = s.p.sv[std::size_t(j)];
            const double g = zr0[std::size_t(j)] * sv / (sv * sv + c.nlam);
            EXPECT_SAME_BITS(s.zr[std::size_t(j)], g);
            g2 += g * g;
        }
        // The penalty must be the plain sum of squares of the shrunken components, added from
        // index 0 upwards; another order could change the last bit.
        EXPECT_SAME_BITS(s.pval, g2);
    }
}

// ---------------------------------------------------------------------------
// The null-space triangle set to diag(1, b) (and one NaN), in both routines.
TEST(CoefficientRecovery, RefusesAnIllConditionedNullSpaceTriangle)
{
    const double b = boundary_element();
    ASSERT_FALSE(std::isnan(b)) << "no element with an estimate exactly at 200 eps";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        double b;
        int32_t want;
    } rows[] = {
        {"estimate exactly 200 eps", b, 1},
        {"estimate just above 200 eps", std::nextafter(b, 1.0), 0},
        {"NaN in the triangle", nan, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        {
            SemiNormCall s(9, 5, 2, 3, 121);
            // The triangle is replaced after the constructor has rotated y, so the rotation still
            // used the real factor. Storage is by columns: rt[ld] is element (1, 2) and rt[ld + 1]
            // is (2, 2).
            double* rt = s.p.xd.col(s.p.nfree + 1);
            const int ld = s.p.xd.ld;
            rt[0] = 1.0;
            rt[ld] = 0.0;
            rt[ld + 1] = r.b;
            const std::vector<double> zr0 = s.zr;
            s.run(0.5);
            EXPECT_EQ(s.info, r.want);
            for (int j = 0; j < 3; ++j) {
                const double sv = s.p.dec[std::size_t(5 + j)];
                // Shrinking happens even when the triangle is refused, so zr is already
                // overwritten on return with info = 1.
                EXPECT_SAME_BITS(s.zr[std::size_t(j)], zr0[std::size_t(j)] * sv / (sv * sv + 0.5));
            }
            // The penalty is likewise written on refusal; only its being set is checked, not its
            // value.
            EXPECT_NE(tarn_test::bits(s.pval), tarn_test::bits(sentinel));
        }
        {
            ThinPlateCall s(8, 2, 6, 122);
            const int ld = s.p.tq.ld;
            s.p.tq.v[0] = 1.0;
            s.p.tq.v[std::size_t(ld)] = 0.0;
            s.p.tq.v[std::size_t(ld) + 1] = r.b;
            s.run(0.5);
            EXPECT_EQ(s.info, r.want);
            EXPECT_NE(tarn_test::bits(s.pval), tarn_test::bits(sentinel));
        }
    }
}

TEST(Dcfcr, RefusesAPenaltyTriangleWithAZeroDiagonal)
{
    SemiNormCall s(10, 6, 2, 4, 131);
    // The third of the four diagonal elements is zeroed while the null-space triangle stays
    // usable, so info = 2 tells this failure apart from the null-space refusal, info = 1.
    s.p.sig(3, 3) = 0.0;
    s.run(1.25);
    EXPECT_EQ(s.info, 2);
}

// dcfcr1_ has no triangle to solve with when nnull = 0, and says so.
TEST(Dcfcr1, RefusesAnEmptyNullSpace)
{
    // Built with one null-space term so that the arrays exist; the call below then passes nnull =
    // 0 and starts at the second row and column of xd.
    ThinPlateCall s(6, 1, 5, 141);
    const int32_t nnull = 0, nuniq = 5, nsv = 5, ldtq = s.p.tq.ld, ld = s.p.xd.ld;
    const double nlam = 1.0;
    std::vector<double> coef(6, sentinel), work(6, sentinel);
    double pval = 0.0;
    int32_t info = -99;
    dcfcr1_(s.p.tq.data(), &ldtq, &nnull, s.p.tqraux.data(), &s.p.xd(2, 2), &ld, s.p.xd.col(2), &ld,
            &nuniq, s.p.sv.data(), &nsv, &nlam, s.y.data(), s.zr.data(), coef.data(), &pval,
            work.data(), &info);
    EXPECT_EQ(info, 1);
}

} // namespace
