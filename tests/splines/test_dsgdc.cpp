// dsgdc_, dsgdc1_: the penalty factorisation rebuilt from its parts (P'SP =
// R1'R1 with R1' = Q_S [U_S; 0]), the same bits as the Cholesky, rank and QR
// steps done by hand, the rank threshold at exactly 2^-52, the codes 1 and -3
// with the raised nnull, and the eigen-decomposition S = G diag(sv^2) G' with
// its refusals and the same bits whatever work beyond the minimum it is given.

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

struct Factored {
    Matrix sig;
    Dvec qrv;
    Ivec ipvt;
    int32_t nnull = 0;
    int32_t info = -99;
};

Factored run_dsgdc(const Matrix& sigma, int32_t nnull, int lead = 0)
{
    const int n = sigma.rows;
    Factored f{Matrix(n, n, 0.0, lead), Dvec(std::size_t(n), sentinel), Ivec(std::size_t(n), -7),
               nnull};
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) f.sig(i, j) = sigma(i, j);
    const int32_t ld = f.sig.ld, npar = n;
    dsgdc_(f.sig.data(), &ld, &npar, &f.nnull, f.qrv.data(), f.ipvt.data(), &f.info);
    return f;
}

// R1' = Q_S [U_S; 0] (npar x r) rebuilt from the compact form in sig.
Matrix r1_transposed(const Factored& f, int r)
{
    const int n = f.sig.rows;
    Matrix m(n, r);
    for (int j = 1; j <= r; ++j) {
        Dvec col(std::size_t(n), 0.0);
        for (int i = 1; i <= j; ++i) col[std::size_t(i - 1)] = f.sig(i, j);
        reduction_test::apply_reflections(f.sig, n, f.qrv.data(), std::min(r, n - 1), col.data(),
                                          false);
        for (int i = 1; i <= n; ++i) m(i, j) = col[std::size_t(i - 1)];
    }
    return m;
}

// max |P'SP - R1'R1| with R1'R1 = M M', M = r1_transposed.
double factor_defect(const Matrix& sigma, const Factored& f, int r)
{
    const Matrix m = r1_transposed(f, r);
    double worst = 0.0;
    const int n = sigma.rows;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int k = 1; k <= r; ++k) s += m(i, k) * m(j, k);
            const double p = sigma(f.ipvt[std::size_t(i - 1)], f.ipvt[std::size_t(j - 1)]);
            worst = std::max(worst, std::fabs(p - s));
        }
    return worst;
}

Matrix gram(int n, int k, std::uint64_t seed)
{
    const Matrix b = linalg_test::random_matrix(k, n, seed);
    return linalg_test::product(linalg_test::transpose(b), b);
}

Matrix diagonal(const Dvec& d)
{
    Matrix m(int(d.size()), int(d.size()));
    for (std::size_t i = 0; i < d.size(); ++i) m(int(i) + 1, int(i) + 1) = d[i];
    return m;
}

struct RankCase {
    const char* name;
    Matrix sigma;
    int32_t nnull_in;
    int32_t info;      // expected
    int32_t nnull_out; // expected
};

TEST(Dsgdc, RanksCodesAndTheRebuiltFactor)
{
    constexpr double eps = 0x1.0p-52;
    const std::vector<RankCase> cases = {
        {"positive definite, nnull 0", gram(6, 9, 31), 0, 0, 0},
        {"exact rank 4 of 7, declared", reduction_test::exact_penalty(7, 4, 32), 3, 0, 3},
        {"exact rank 4 of 7, declared 2: raised", reduction_test::exact_penalty(7, 4, 33), 2, -3,
         3},
        {"exact rank 4 of 7, declared 4: too large", reduction_test::exact_penalty(7, 4, 34), 4, 1,
         4},
        {"zero penalty", Matrix(5, 5), 1, -3, 5},
        {"pivot ratio squared exactly eps: dropped", diagonal({4.0, 4.0 * eps}), 0, -3, 1},
        {"pivot ratio squared 4 eps: kept", diagonal({4.0, 16.0 * eps}), 0, 0, 0},
        {"pivot ratio squared eps, reversed order", diagonal({4.0 * eps, 4.0}), 0, -3, 1},
        {"order 1", diagonal({2.385}), 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Factored f = run_dsgdc(c.sigma, c.nnull_in);
        EXPECT_EQ(f.info, c.info);
        EXPECT_EQ(f.nnull, c.nnull_out);
        if (f.info > 0) continue;
        const int n = c.sigma.rows, r = n - f.nnull;
        Ivec sorted = f.ipvt;
        std::sort(sorted.begin(), sorted.end());
        for (int j = 1; j <= n; ++j) EXPECT_EQ(sorted[std::size_t(j - 1)], j);
        // The kept part of the factor carries the penalty: what is dropped
        // is below eps relative to the largest pivot.
        EXPECT_LE(factor_defect(c.sigma, f, r),
                  64.0 * n * eps * std::max(linalg_test::max_abs(c.sigma), 1e-300));
    }
}

TEST(Dsgdc, ExactPenaltyFindsItsFactorAndPivot)
{
    // Every Cholesky step on these penalties is exact: the pivot is the
    // permutation they were built with, and P'SP = R1'R1 holds to rounding
    // of the QR step only.
    for (int w : {1, 3, 5}) {
        SCOPED_TRACE("w = " + std::to_string(w));
        const int n = 8;
        const Matrix sigma = reduction_test::exact_penalty(n, w, 40 + std::uint64_t(w));
        const Factored f = run_dsgdc(sigma, n - w);
        EXPECT_EQ(f.info, 0);
        // The first w positions follow the construction; the rest are in
        // whatever order the exchanges left them when the factorisation stopped.
        const Ivec built = reduction_test::shuffled(n, 40 + std::uint64_t(w) + 7);
        for (int j = 1; j <= w; ++j) EXPECT_EQ(f.ipvt[std::size_t(j - 1)], built[std::size_t(j - 1)]);
        EXPECT_LE(factor_defect(sigma, f, w), 1e-12 * linalg_test::max_abs(sigma));
    }
}

TEST(Dsgdc, SameBitsAsTheStepsByHand)
{
    // Cholesky with pivoting, the rank by the stated formula, the first r
    // rows transposed into columns, QR without pivoting: the same calls made
    // from here give the same bits, the transposed columns zero above the
    // diagonal, and columns beyond r as the Cholesky step left them.
    for (int lead : {0, 11}) {
        SCOPED_TRACE("ld " + std::to_string(lead));
        const int n = 9, w = 6;
        const Matrix sigma = reduction_test::exact_penalty(n, w, 51);
        const Factored f = run_dsgdc(sigma, n - w, lead);

        Matrix a(n, n, 0.0, lead);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) a(i, j) = sigma(i, j);
        Ivec piv(std::size_t(n), 0);
        Dvec work(static_cast<std::size_t>(n));
        int32_t ld = a.ld, order = n, job = 1, npos = 0;
        dchdc_(a.data(), &ld, &order, work.data(), piv.data(), &job, &npos);
        ASSERT_EQ(npos, w);
        const double eps = std::ldexp(1.0, -52);
        int r = 0;
        for (int j = npos; j >= 1; --j) {
            const double q = a(j, j) / a(1, 1);
            if (q * q > eps) {
                r = j;
                break;
            }
        }
        ASSERT_EQ(r, w);
        Matrix t = a;
        for (int j = 1; j <= r; ++j) {
            for (int m = 1; m <= n; ++m) t(m, j) = m < j ? 0.0 : a(j, m);
        }
        Dvec aux(std::size_t(n), sentinel);
        int32_t rows = n, cols = r, nopiv = 0;
        dqrdc_(t.data(), &ld, &rows, &cols, aux.data(), nullptr, nullptr, &nopiv);

        EXPECT_EQ(f.ipvt, piv);
        EXPECT_SAME_BITS(f.sig.v, t.v);
        EXPECT_SAME_BITS_N(f.qrv.data(), aux.data(), std::size_t(r));
    }
}

// ---- dsgdc1_ ----

struct Eigen {
    Matrix g;
    Dvec sv;
    Ivec ipvt;
    int32_t npar = 0;
    int32_t info = -99;
};

Eigen run_dsgdc1(const Matrix& sigma, int32_t lwork)
{
    const int n = sigma.rows;
    Eigen e{sigma, Dvec(std::size_t(std::max(n, 1)), sentinel),
            Ivec(std::size_t(std::max(n, 1)), -7), n};
    Dvec work(std::size_t(std::max(lwork, 1)), sentinel);
    const int32_t ld = e.g.ld;
    dsgdc1_(e.g.data(), &ld, &e.npar, e.sv.data(), e.ipvt.data(), work.data(), &lwork, &e.info);
    return e;
}

TEST(Dsgdc1, EigenDecompositionRebuildsThePenalty)
{
    constexpr double eps = 0x1.0p-52;
    struct Case {
        const char* name;
        Matrix sigma;
    };
    const std::vector<Case> cases = {
        {"identity", linalg_test::identity(5)},
        {"random Gram 6", gram(6, 8, 61)},
        {"spread diagonal", diagonal({1e-3, 2.385, 7.5, 1e3})},
        {"order 1", diagonal({2.25})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.sigma.rows;
        const Eigen e = run_dsgdc1(c.sigma, 2 * n);
        ASSERT_EQ(e.info, 0);
        EXPECT_EQ(e.npar, n);
        EXPECT_LE(linalg_test::orthonormality_defect(e.g, n), 64.0 * n * eps);
        for (int k = 2; k <= n; ++k) EXPECT_GE(e.sv[std::size_t(k - 2)], e.sv[std::size_t(k - 1)]);
        double worst = 0.0;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                double s = 0.0;
                for (int k = 1; k <= n; ++k) {
                    const double d = e.sv[std::size_t(k - 1)];
                    s += e.g(i, k) * (d * d) * e.g(j, k);
                }
                worst = std::max(worst, std::fabs(s - c.sigma(i, j)));
            }
        EXPECT_LE(worst, 64.0 * n * eps * linalg_test::max_abs(c.sigma));
        if (std::string(c.name) == "identity") {
            for (int k = 1; k <= n; ++k) EXPECT_EQ(e.sv[std::size_t(k - 1)], 1.0);
        }
    }
}

TEST(Dsgdc1, WorkBeyondTheMinimumChangesNoBit)
{
    // At order 300 the QR steps make some 70000 rotations, several records'
    // worth on the stack; work beyond 2·npar takes them all at once (and,
    // a little beyond, a few records' worth), with the same results.
    const Matrix sigma = gram(300, 320, 67);
    const int32_t n = 300;
    const Eigen least = run_dsgdc1(sigma, 2 * n);
    ASSERT_EQ(least.info, 0);
    for (int32_t extra : {2 * 20000, 2 * 200000}) {
        SCOPED_TRACE("extra " + std::to_string(extra));
        const Eigen more = run_dsgdc1(sigma, 2 * n + extra);
        EXPECT_EQ(more.info, 0);
        EXPECT_EQ(more.npar, least.npar);
        EXPECT_SAME_BITS(more.sv, least.sv);
        EXPECT_SAME_BITS(more.g.v, least.g.v);
        EXPECT_EQ(more.ipvt, least.ipvt);
    }
}

TEST(Dsgdc1, Refusals)
{
    // lwork short: nothing but info is written.
    {
        SCOPED_TRACE("lwork = 2 npar - 1");
        const Matrix sigma = gram(4, 6, 71);
        Matrix g = sigma;
        Dvec sv(4, sentinel), work(7, sentinel);
        Ivec ipvt(4, -7);
        int32_t ld = g.ld, npar = 4, lwork = 7, info = -99;
        dsgdc1_(g.data(), &ld, &npar, sv.data(), ipvt.data(), work.data(), &lwork, &info);
        EXPECT_EQ(info, 1);
        EXPECT_EQ(npar, 4);
        EXPECT_EQ(image(g.data(), g.v.size()), image(sigma.data(), sigma.v.size()));
        EXPECT_EQ(image(sv.data(), 4), image(Dvec(4, sentinel).data(), 4));
        EXPECT_EQ(image(work.data(), 7), image(Dvec(7, sentinel).data(), 7));
        EXPECT_EQ(ipvt, Ivec(4, -7));
    }
    // Singular penalties: numerical rank below npar.
    for (const auto& sigma :
         {reduction_test::exact_penalty(5, 3, 72), Matrix(3, 3), diagonal({1.0, 0x1.0p-53})}) {
        SCOPED_TRACE("singular of order " + std::to_string(sigma.rows));
        const Eigen e = run_dsgdc1(sigma, 2 * sigma.rows);
        EXPECT_EQ(e.info, 2);
        EXPECT_EQ(e.npar, sigma.rows);
        for (int k = 1; k <= sigma.rows; ++k) EXPECT_EQ(e.sv[std::size_t(k - 1)], 0.0);
    }
    // npar = 0: info 0 and nothing written.
    {
        SCOPED_TRACE("npar = 0");
        double g = sentinel, sv = sentinel, work = sentinel;
        int32_t ipvt = -7, ld = 1, npar = 0, lwork = 0, info = -99;
        dsgdc1_(&g, &ld, &npar, &sv, &ipvt, &work, &lwork, &info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(npar, 0);
        EXPECT_TRUE(tarn_test::same_bits(g, sentinel) && tarn_test::same_bits(sv, sentinel) &&
                    tarn_test::same_bits(work, sentinel));
        EXPECT_EQ(ipvt, -7);
    }
}

} // namespace
