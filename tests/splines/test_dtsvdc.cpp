// dtsvdc_: with tol = 0 the full decomposition (U·S·V' = A, orthonormal
// vectors, the singular values of dsvdc_); on a matrix of exact rank r the
// kept rank r + 1 with a tail sum of essentially 0; the rank and tail sum as
// worked by hand from the pivoted QR; every job variant writing only what it
// asks for, with the same bits for what two variants share; left vectors
// written over A; the refusal of a wide A and the failure code of the inner
// decomposition.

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

struct Result {
    Matrix a, u, v;
    Dvec sv, work;
    Ivec ipvt;
    int32_t rank = -99;
    double ssqtr = sentinel;
    int32_t info = -99;
};

// Runs dtsvdc_ on a copy of a, every output sentinel-filled; u has nrow
// columns and v ncol, whatever job asks for. With alias, u is the copy of a.
Result run(const Matrix& a, double tol, int32_t job, bool alias = false)
{
    const int m = a.rows, n = a.cols;
    Result r{a,
             Matrix(m, std::max(m, 1), sentinel),
             Matrix(std::max(n, 1), std::max(n, 1), sentinel),
             Dvec(std::size_t(std::max(n, 1)), sentinel),
             Dvec(std::size_t(n + m + n * n + 1), sentinel),
             Ivec(std::size_t(std::max(n, 1)), -7)};
    Dvec& work = r.work;
    int32_t lda = r.a.ld, nrow = m, ncol = n, ldu = alias ? r.a.ld : r.u.ld, ldv = r.v.ld,
            lwork = int32_t(work.size()), lipvt = n;
    dtsvdc_(r.a.data(), &lda, &nrow, &ncol, &tol, &r.rank, r.sv.data(),
            alias ? r.a.data() : r.u.data(), &ldu, r.v.data(), &ldv, &r.ssqtr, work.data(), &lwork,
            r.ipvt.data(), &lipvt, &job, &r.info);
    return r;
}

Dvec full_singular_values(Matrix a)
{
    const int m = a.rows, n = a.cols;
    Dvec s = Dvec(std::size_t(std::min(m + 1, n)));
    Dvec e = Dvec(std::size_t(n));
    Dvec work = Dvec(std::size_t(m));
    int32_t lda = a.ld, nrow = m, ncol = n, one = 1, job = 0, info = -99;
    dsvdc_(a.data(), &lda, &nrow, &ncol, s.data(), e.data(), nullptr, &one, nullptr, &one,
           work.data(), &job, &info);
    EXPECT_EQ(info, 0);
    return s;
}

double frobenius_squared(const Matrix& a)
{
    double s = 0.0;
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) s += a(i, j) * a(i, j);
    return s;
}

// max |U(:,1..k)·diag(sv)·V(:,1..k)' - A|.
double reconstruction_defect(const Result& r, const Matrix& a)
{
    double worst = 0.0;
    for (int j = 1; j <= a.cols; ++j)
        for (int i = 1; i <= a.rows; ++i) {
            double s = 0.0;
            for (int k = 1; k <= r.rank; ++k) s += r.u(i, k) * r.sv[std::size_t(k - 1)] * r.v(j, k);
            worst = std::max(worst, std::fabs(s - a(i, j)));
        }
    return worst;
}

// work beyond its stated length (2 ncol without left vectors, ncol + nrow +
// ncol k with them) is never touched.
bool work_within_layout(const Result& r, int nrow, int ncol, int32_t job)
{
    const std::size_t used = std::size_t(job / 10 == 0 ? 2 * ncol : ncol + nrow + ncol * r.rank);
    for (std::size_t i = used; i < r.work.size(); ++i)
        if (!tarn_test::same_bits(r.work[i], sentinel)) return false;
    return true;
}

bool columns_untouched(const Matrix& m, int from)
{
    for (int j = from; j <= m.cols; ++j)
        for (int i = 1; i <= m.rows; ++i)
            if (!tarn_test::same_bits(m(i, j), sentinel)) return false;
    return true;
}

const std::vector<int32_t> all_jobs = {0, 1, 10, 11, 20, 21};

TEST(Dtsvdc, ZeroToleranceIsTheFullDecomposition)
{
    struct Case {
        const char* name;
        Matrix a;
    };
    const std::vector<Case> cases = {
        {"8 x 5", linalg_test::random_matrix(8, 5, 201)},
        {"square 6", linalg_test::random_matrix(6, 6, 202)},
        {"column scales 1e-6 .. 1e3",
         linalg_test::scale_columns(linalg_test::random_matrix(9, 4, 203), {1e-6, 1e3, 1.0, 0.1})},
        {"one column", linalg_test::random_matrix(5, 1, 204)},
        {"1 x 1", linalg_test::random_matrix(1, 1, 205)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int m = c.a.rows, n = c.a.cols;
        const Dvec full = full_singular_values(c.a);
        const double tol_id = linalg_test::identity_tol(c.a);
        std::vector<Result> res;
        for (int32_t job : all_jobs) {
            SCOPED_TRACE("job " + std::to_string(job));
            res.push_back(run(c.a, 0.0, job));
            const Result& r = res.back();
            EXPECT_EQ(r.info, 0);
            EXPECT_EQ(r.rank, n);
            EXPECT_EQ(r.ssqtr, 0.0);
            EXPECT_TRUE(work_within_layout(r, m, n, job));
            // A peer that rotates in another order: agreement to rounding.
            for (int k = 1; k <= n; ++k)
                EXPECT_NEAR(r.sv[std::size_t(k - 1)], full[std::size_t(k - 1)],
                            64.0 * n * linalg_test::eps * full[0]);
            const int du = job / 10, dv = job % 10;
            if (du == 0) {
                EXPECT_TRUE(columns_untouched(r.u, 1));
            }
            if (du == 1) {
                EXPECT_LE(linalg_test::orthonormality_defect(r.u, m), tol_id);
            }
            if (du == 2) {
                EXPECT_LE(linalg_test::orthonormality_defect(r.u, n), tol_id);
                EXPECT_TRUE(columns_untouched(r.u, n + 1));
            }
            if (dv == 0) {
                EXPECT_TRUE(columns_untouched(r.v, 1));
            }
            if (dv != 0) {
                EXPECT_LE(linalg_test::orthonormality_defect(r.v, n), tol_id);
            }
            if (du != 0 && dv != 0) {
                EXPECT_LE(reconstruction_defect(r, c.a), tol_id);
            }
        }
        // What two variants share comes out with the same bits: the singular
        // values everywhere, V with and without U, U with and without V.
        for (std::size_t i = 1; i < res.size(); ++i) EXPECT_SAME_BITS(res[i].sv, res[0].sv);
        EXPECT_SAME_BITS(res[3].v.v, res[1].v.v); // 11 and 1
        EXPECT_SAME_BITS(res[5].v.v, res[1].v.v); // 21 and 1
        EXPECT_SAME_BITS(res[3].u.v, res[2].u.v); // 11 and 10
        EXPECT_SAME_BITS_N(res[4].u.data(), res[2].u.data(),
                           std::size_t(res[2].u.ld * n)); // 20, 10
        EXPECT_SAME_BITS_N(res[5].u.data(), res[2].u.data(),
                           std::size_t(res[2].u.ld * n)); // 21, 10
    }
}

TEST(Dtsvdc, ExactRankKeepsTheFirstZeroRow)
{
    // Rank 3 of 6 by a product of random factors: the rows of R beyond 3 are
    // rounding noise, so S_4 is of order eps^2 |A|^2, far below 1e-12 |A|^2,
    // and S_3 is not.
    const Matrix a = linalg_test::low_rank(10, 6, 3, 211);
    const double fro = frobenius_squared(a);
    for (int32_t job : all_jobs) {
        SCOPED_TRACE("job " + std::to_string(job));
        const Result r = run(a, 1e-12, job);
        EXPECT_EQ(r.info, 0);
        EXPECT_EQ(r.rank, 4);
        EXPECT_TRUE(work_within_layout(r, 10, 6, job));
        EXPECT_GE(r.ssqtr, 0.0);
        EXPECT_LE(r.ssqtr, 1e-24 * fro);
        EXPECT_EQ(r.sv[4], 0.0);
        EXPECT_EQ(r.sv[5], 0.0);
        EXPECT_LE(r.sv[3], 1e-12 * r.sv[0]);
        if (job == 21) {
            EXPECT_LE(reconstruction_defect(r, a), linalg_test::identity_tol(a));
        }
        if (job / 10 == 2) {
            EXPECT_TRUE(columns_untouched(r.u, 5));
        }
        if (job % 10 != 0) {
            EXPECT_TRUE(columns_untouched(r.v, 5));
        }
    }
}

TEST(Dtsvdc, RankAndTailSumAsWorkedFromTheFactor)
{
    // The pivoted QR done here with dqrdc_, the tail sums accumulated from
    // the last row up in the same order: the kept rank and S_k to the bit.
    const Matrix a = linalg_test::scale_columns(linalg_test::random_matrix(9, 6, 221),
                                                {1.0, 1e-3, 2.0, 1e-6, 0.5, 1e-2});
    Matrix qr = a;
    Dvec aux(6), work(6);
    Ivec piv(6, 0);
    int32_t lda = qr.ld, nrow = 9, ncol = 6, job = 1;
    dqrdc_(qr.data(), &lda, &nrow, &ncol, aux.data(), piv.data(), work.data(), &job);
    Dvec tail(8, 0.0); // tail[j] = S_j
    double t = 0.0;
    for (int j = 6; j >= 1; --j) {
        double d = 0.0;
        for (int m = j; m <= 6; ++m) d += qr(j, m) * qr(j, m);
        t = t + d;
        tail[std::size_t(j)] = t;
    }
    double ssq = 0.0;
    for (int j = 1; j <= 6; ++j) {
        double d = 0.0;
        for (int i = 1; i <= 9; ++i) d += a(i, j) * a(i, j);
        ssq += d;
    }
    for (double tol : {0.0, 1e-14, 1e-11, 1e-6, 0.3, 2.0}) {
        SCOPED_TRACE("tol " + std::to_string(tol));
        const double tolabs = tol * ssq;
        int k = 6;
        double expect = 0.0;
        for (int j = 6; j >= 1; --j)
            if (tolabs > tail[std::size_t(j)]) {
                k = j;
                expect = tail[std::size_t(j)];
            }
        for (int32_t jb : {0, 21}) {
            const Result r = run(a, tol, jb);
            EXPECT_EQ(r.info, 0);
            EXPECT_EQ(r.rank, k);
            EXPECT_TRUE(tarn_test::same_bits(r.ssqtr, expect));
            EXPECT_EQ(r.ipvt, piv);
        }
        if (tol > 1.0) {
            EXPECT_EQ(k, 1);
            EXPECT_NEAR(expect, ssq, 1e-13 * ssq); // S_1 = |R|_F^2 = |A|_F^2 to rounding
        }
    }
}

TEST(Dtsvdc, LeftVectorsWrittenOverTheMatrix)
{
    const Matrix a = linalg_test::random_matrix(7, 5, 231);
    for (double tol : {0.0, 0.05}) {
        SCOPED_TRACE("tol " + std::to_string(tol));
        const Result apart = run(a, tol, 21);
        const Result over = run(a, tol, 21, true);
        ASSERT_EQ(over.info, 0);
        EXPECT_EQ(over.rank, apart.rank);
        EXPECT_SAME_BITS(over.sv, apart.sv);
        EXPECT_SAME_BITS(over.v.v, apart.v.v);
        for (int j = 1; j <= apart.rank; ++j)
            for (int i = 1; i <= 7; ++i)
                EXPECT_TRUE(tarn_test::same_bits(over.a(i, j), apart.u(i, j)));
    }
}

TEST(Dtsvdc, WideAndEmptyAndFailing)
{
    {
        SCOPED_TRACE("nrow < ncol: refused, nothing written but info");
        const Matrix a = linalg_test::random_matrix(3, 5, 241);
        const Result r = run(a, 0.0, 21);
        EXPECT_EQ(r.info, 5);
        EXPECT_EQ(r.rank, -99);
        EXPECT_TRUE(tarn_test::same_bits(r.ssqtr, sentinel));
        EXPECT_EQ(image(r.a.data(), r.a.v.size()), image(a.data(), a.v.size()));
        EXPECT_TRUE(columns_untouched(r.u, 1));
        EXPECT_TRUE(columns_untouched(r.v, 1));
        EXPECT_EQ(image(r.sv.data(), r.sv.size()),
                  image(Dvec(r.sv.size(), sentinel).data(), r.sv.size()));
        EXPECT_EQ(r.ipvt, Ivec(5, -7));
    }
    {
        SCOPED_TRACE("ncol = 0");
        const Matrix a(4, 0);
        const Result r = run(a, 0.5, 21);
        EXPECT_EQ(r.info, 0);
        EXPECT_EQ(r.rank, 0);
        EXPECT_EQ(r.ssqtr, 0.0);
        EXPECT_TRUE(tarn_test::same_bits(r.sv[0], sentinel));
        EXPECT_EQ(r.ipvt[0], -7);
    }
    for (int32_t job : {0, 21}) {
        SCOPED_TRACE("a NaN makes the inner decomposition fail, job " + std::to_string(job));
        Matrix a = linalg_test::random_matrix(6, 4, 242);
        a(3, 2) = std::nan("");
        const Result r = run(a, 0.0, job);
        EXPECT_GT(r.info, 0);
        EXPECT_LE(r.info, 4);
    }
}

} // namespace
