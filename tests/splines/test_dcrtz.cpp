// dcrtz_: X~·theta = X·beta for beta = P·Q_S·diag(U_S^-T, I)·theta on random
// theta, after the factorisation of dsgdc_; nrank = 0 is the plain column
// gather; a singular U_S is refused with the columns permuted and no row
// transformed; ipvt comes back unchanged.

#include "reduction.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <string>

namespace {
using linalg_test::Matrix;
using reduction_test::Dvec;
using reduction_test::Ivec;
using tarn_test::image;

struct Problem {
    Matrix x, sig;
    Dvec qrv;
    Ivec ipvt;
    int32_t w = 0;
};

// X random (nobs x npar, leading dimension lead), the penalty of exact rank w
// factored by dsgdc_.
Problem factored(int nobs, int npar, int w, std::uint64_t seed, int lead = 0)
{
    Problem p{linalg_test::random_matrix(nobs, npar, seed, lead),
              reduction_test::exact_penalty(npar, w, seed + 1), Dvec(std::size_t(npar)),
              Ivec(std::size_t(npar)), 0};
    int32_t ld = p.sig.ld, n = npar, nnull = npar - w, info = -99;
    dsgdc_(p.sig.data(), &ld, &n, &nnull, p.qrv.data(), p.ipvt.data(), &info);
    EXPECT_EQ(info, 0);
    p.w = npar - nnull;
    return p;
}

TEST(Dcrtz, ChangedDesignTimesThetaIsDesignTimesBeta)
{
    // X~·theta (from the changed design) against X·beta (beta built from the
    // factors by brute force): the two sum different products, so they
    // agree to a multiple of eps times the sizes involved.
    struct Case {
        const char* name;
        int nobs, npar, w, lead;
    };
    const std::vector<Case> cases = {
        {"tall, w 4 of 7", 12, 7, 4, 0},
        {"full rank penalty", 9, 5, 5, 0},
        {"w 1", 6, 4, 1, 0},
        {"wide, leading dimension beyond nobs", 4, 8, 5, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Problem p = factored(c.nobs, c.npar, c.w, 100 + std::uint64_t(c.npar), c.lead);
        ASSERT_EQ(p.w, c.w);
        const Matrix x0 = p.x;
        const Ivec ipvt0 = p.ipvt;
        Dvec work(std::size_t(c.npar));
        int32_t ldx = p.x.ld, nobs = c.nobs, npar = c.npar, nrank = p.w, ldsig = p.sig.ld,
                info = -99;
        const Matrix sig0 = p.sig;
        dcrtz_(p.x.data(), &ldx, &nobs, &npar, &nrank, p.sig.data(), &ldsig, p.qrv.data(),
               p.ipvt.data(), work.data(), &info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(p.ipvt, ipvt0);
        EXPECT_SAME_BITS(p.sig.v, sig0.v); // diagonal restored
        // Rows beyond nobs are not touched.
        for (int j = 1; j <= c.npar; ++j)
            for (int i = c.nobs + 1; i <= p.x.ld; ++i) EXPECT_EQ(p.x(i, j), x0(i, j));

        for (std::uint64_t trial = 0; trial < 3; ++trial) {
            const Dvec theta = tarn_test::high_entropy(std::size_t(c.npar), 900 + trial);
            const Dvec beta = reduction_test::coefficients_from_theta(p.sig, c.npar, p.w,
                                                                      p.qrv.data(), p.ipvt, theta);
            double worst = 0.0, scale = 0.0;
            for (int i = 1; i <= c.nobs; ++i) {
                double lhs = 0.0, rhs = 0.0;
                for (int j = 1; j <= c.npar; ++j) {
                    lhs += p.x(i, j) * theta[std::size_t(j - 1)];
                    rhs += x0(i, j) * beta[std::size_t(j - 1)];
                }
                worst = std::max(worst, std::fabs(lhs - rhs));
                scale = std::max(scale, std::fabs(rhs));
            }
            EXPECT_LE(worst, 256.0 * c.npar * linalg_test::eps * std::max(scale, 1.0));
        }
    }
}

TEST(Dcrtz, NoPenalisedCoefficientGathersTheColumns)
{
    const int nobs = 5, npar = 4;
    Matrix x = linalg_test::random_matrix(nobs, npar, 120);
    const Matrix x0 = x;
    Ivec ipvt = {3, 1, 4, 2};
    Matrix sig(npar, npar, std::nan(""));
    Dvec qrv(1, std::nan(""));
    Dvec work = Dvec(std::size_t(npar));
    int32_t ldx = x.ld, n = nobs, p = npar, nrank = 0, ldsig = sig.ld, info = -99;
    dcrtz_(x.data(), &ldx, &n, &p, &nrank, sig.data(), &ldsig, qrv.data(), ipvt.data(), work.data(),
           &info);
    EXPECT_EQ(info, 0);
    for (int j = 1; j <= npar; ++j)
        for (int i = 1; i <= nobs; ++i)
            EXPECT_TRUE(tarn_test::same_bits(x(i, j), x0(i, ipvt[std::size_t(j - 1)])));
}

TEST(Dcrtz, SingularTriangleIsRefusedAfterTheGather)
{
    // U_S = upper triangle with U(2,2) = 0 and no reflections (aux = 0): the
    // triangular solve refuses every row, so the columns are gathered by P
    // and no row is transformed.
    const int nobs = 4, npar = 3, w = 2;
    Matrix sig(npar, npar);
    sig(1, 1) = 2.0;
    sig(1, 2) = 0.5;
    sig(2, 2) = 0.0;
    Dvec qrv = {0.0, 0.0};
    Ivec ipvt = {2, 3, 1};
    Matrix x = linalg_test::random_matrix(nobs, npar, 130);
    const Matrix x0 = x;
    Dvec work = Dvec(std::size_t(npar));
    int32_t ldx = x.ld, n = nobs, p = npar, nrank = w, ldsig = sig.ld, info = -99;
    dcrtz_(x.data(), &ldx, &n, &p, &nrank, sig.data(), &ldsig, qrv.data(), ipvt.data(), work.data(),
           &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ipvt, (Ivec{2, 3, 1}));
    Matrix gathered(nobs, npar);
    for (int j = 1; j <= npar; ++j)
        for (int i = 1; i <= nobs; ++i) gathered(i, j) = x0(i, ipvt[std::size_t(j - 1)]);
    EXPECT_EQ(image(x.data(), x.v.size()), image(gathered.data(), gathered.v.size()));
}

} // namespace
