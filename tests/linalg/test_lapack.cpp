// The decompositions against LAPACK on the same matrices: singular values
// (and vectors up to sign) against dgesvd, the pivot order and |R| of the
// pivoted QR against dgeqp3, the pivoted Cholesky against dpstrf and the
// triangular solves against dtrtrs.
//
// This executable links the system's LAPACK and BLAS and reaches libtarn only
// through dlopen(RTLD_NOW | RTLD_LOCAL) and dlsym: libtarn exports kernels
// under the BLAS names, and neither library may reach the other's routines.

#include "matrices.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

extern "C" {
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, std::size_t, std::size_t);
void dgeqp3_(const int* m, const int* n, double* a, const int* lda, int* jpvt, double* tau,
             double* work, const int* lwork, int* info);
void dpstrf_(const char* uplo, const int* n, double* a, const int* lda, int* piv, int* rank,
             const double* tol, double* work, int* info, std::size_t);
void dtrtrs_(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs,
             const double* a, const int* lda, double* b, const int* ldb, int* info, std::size_t,
             std::size_t, std::size_t);
}

namespace {
using linalg_test::Matrix;

// The library's routines, looked up in a private copy of it.
struct Tarn {
    decltype(&dqrdc_) dqrdc;
    decltype(&dsvdc_) dsvdc;
    decltype(&dchdc_) dchdc;
    decltype(&dtrsl_) dtrsl;
};

template <class F> F symbol(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    if (p == nullptr) {
        ADD_FAILURE() << "libtarn has no " << name;
        std::abort();
    }
    return reinterpret_cast<F>(p);
}

const Tarn& tarn()
{
    static const Tarn t = [] {
        void* lib = dlopen(TARN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            ADD_FAILURE() << "dlopen: " << dlerror();
            std::abort();
        }
        return Tarn{
            symbol<decltype(&dqrdc_)>(lib, "dqrdc_"), symbol<decltype(&dsvdc_)>(lib, "dsvdc_"),
            symbol<decltype(&dchdc_)>(lib, "dchdc_"), symbol<decltype(&dtrsl_)>(lib, "dtrsl_")};
    }();
    return t;
}

struct ShapeCase {
    const char* name;
    int rows, cols, rank; // rank 0: full
    std::uint64_t seed;
};

const ShapeCase svd_shapes[] = {
    {"tall", 12, 7, 0, 1},           {"square", 9, 9, 0, 2},          {"wide", 6, 11, 0, 3},
    {"rank deficient", 10, 8, 4, 4}, {"wide deficient", 7, 12, 3, 5}, {"larger tall", 60, 35, 0, 6},
    {"larger wide", 35, 60, 0, 7},   {"one row", 1, 6, 0, 8},         {"one column", 6, 1, 0, 9},
};

Matrix shape_matrix(const ShapeCase& c)
{
    return c.rank == 0 ? linalg_test::random_matrix(c.rows, c.cols, c.seed)
                       : linalg_test::low_rank(c.rows, c.cols, c.rank, c.seed);
}

// Singular values to a relative 1e-13 of the largest; on full-rank matrices,
// whose values are distinct, each singular vector pair equals LAPACK's up to
// one common sign.
TEST(Lapack, SingularValuesAndVectorsMatchDgesvd)
{
    for (const auto& c : svd_shapes) {
        SCOPED_TRACE(c.name);
        const Matrix a = shape_matrix(c);
        const int m = c.rows, n = c.cols, p = std::min(m, n);

        Matrix work_a = a, u(m, m), v(n, n);
        std::vector<double> sval(std::size_t(std::min(m + 1, n)), 0.0), esup(std::size_t(n), 0.0),
            work(std::size_t(m), 0.0);
        const int32_t job = 21;
        int32_t info = -1;
        tarn().dsvdc(work_a.data(), &work_a.ld, &m, &n, sval.data(), esup.data(), u.data(), &u.ld,
                     v.data(), &v.ld, work.data(), &job, &info);
        ASSERT_EQ(info, 0);

        Matrix lap_a = a, lu(m, p), lvt(p, n);
        std::vector<double> ls(std::size_t(p), 0.0);
        int lwork = -1, linfo = 0;
        double query = 0.0;
        dgesvd_("S", "S", &m, &n, lap_a.data(), &lap_a.ld, ls.data(), lu.data(), &lu.ld, lvt.data(),
                &lvt.ld, &query, &lwork, &linfo, 1, 1);
        lwork = int(query);
        std::vector<double> lw(std::size_t(lwork), 0.0);
        dgesvd_("S", "S", &m, &n, lap_a.data(), &lap_a.ld, ls.data(), lu.data(), &lu.ld, lvt.data(),
                &lvt.ld, lw.data(), &lwork, &linfo, 1, 1);
        ASSERT_EQ(linfo, 0);

        constexpr double rel = 1e-13; // of the largest singular value
        for (int k = 0; k < p; ++k)
            EXPECT_NEAR(sval[std::size_t(k)], ls[std::size_t(k)], rel * ls[0])
                << "sval(" << k + 1 << ")";

        if (c.rank != 0) continue;
        for (int k = 1; k <= p; ++k) {
            double du = 0.0, dv = 0.0;
            for (int i = 1; i <= m; ++i) du += u(i, k) * lu(i, k);
            for (int j = 1; j <= n; ++j) dv += v(j, k) * lvt(k, j);
            // Vectors are as sensitive as the gap to the neighbouring values.
            EXPECT_NEAR(std::fabs(du), 1.0, 1e-10) << "u(" << k << ")";
            EXPECT_NEAR(du * dv, std::fabs(du), 1e-10) << "sign of the pair " << k;
        }
    }
}

// Columns scaled by distinct powers of 4 in a scrambled order: the reduced
// norms stay far apart, so both routines must choose the same pivots, and
// the triangles agree in absolute value (the reflections may differ in sign
// row by row). On a rank-deficient matrix only the first rank pivots are
// decided by the data; beyond them the norms are rounding noise.
TEST(Lapack, PivotOrderAndRMatchDgeqp3)
{
    const ShapeCase shapes[] = {
        {"tall", 14, 8, 0, 21},           {"square", 9, 9, 0, 22},   {"wide", 6, 10, 0, 23},
        {"rank deficient", 12, 9, 5, 24}, {"larger", 40, 25, 0, 25},
    };
    for (const auto& c : shapes) {
        SCOPED_TRACE(c.name);
        const int m = c.rows, n = c.cols, k = std::min(m, n);
        std::vector<double> scales(std::size_t(n), 0.0);
        for (int j = 0; j < n; ++j) scales[std::size_t(j)] = std::ldexp(1.0, 2 * ((j * 7 + 3) % n));
        const Matrix a = linalg_test::scale_columns(shape_matrix(c), scales);

        Matrix qr = a;
        std::vector<double> aux(std::size_t(n), 0.0), work(std::size_t(n), 0.0);
        std::vector<int32_t> piv(std::size_t(n), 0);
        const int32_t job = 1;
        tarn().dqrdc(qr.data(), &qr.ld, &m, &n, aux.data(), piv.data(), work.data(), &job);

        Matrix lqr = a;
        std::vector<int> jpvt(std::size_t(n), 0);
        std::vector<double> tau(std::size_t(k), 0.0);
        int lwork = -1, linfo = 0;
        double query = 0.0;
        dgeqp3_(&m, &n, lqr.data(), &lqr.ld, jpvt.data(), tau.data(), &query, &lwork, &linfo);
        lwork = int(query);
        std::vector<double> lw(std::size_t(lwork), 0.0);
        dgeqp3_(&m, &n, lqr.data(), &lqr.ld, jpvt.data(), tau.data(), lw.data(), &lwork, &linfo);
        ASSERT_EQ(linfo, 0);

        const int decided = c.rank == 0 ? n : c.rank;
        for (int j = 0; j < decided; ++j)
            EXPECT_EQ(piv[std::size_t(j)], jpvt[std::size_t(j)]) << "pivot " << j + 1;
        for (int j = 1; j <= decided; ++j) {
            // Rounding of a backward stable factorisation, relative to the column.
            const double scale = scales[std::size_t(piv[std::size_t(j - 1)] - 1)];
            const double tol = 64.0 * m * linalg_test::eps * 2.385 * std::sqrt(double(m)) * scale;
            for (int i = 1; i <= std::min(j, k); ++i)
                EXPECT_NEAR(std::fabs(qr(i, j)), std::fabs(lqr(i, j)), tol)
                    << "R(" << i << "," << j << ")";
        }
    }
}

// A = D·G·D with a Gram matrix G and a spread diagonal D: both routines take
// the same pivots and give the same R to rounding.
TEST(Lapack, CholeskyPivotsMatchDpstrf)
{
    for (int n : {3, 8, 15}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const Matrix b = linalg_test::random_matrix(n, n + 3, 40 + std::uint64_t(n));
        Matrix g = linalg_test::product(b, linalg_test::transpose(b));
        std::vector<double> d(std::size_t(n), 0.0);
        for (int j = 0; j < n; ++j) d[std::size_t(j)] = std::ldexp(1.0, (j * 5 + 2) % n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) g(i, j) *= d[std::size_t(i - 1)] * d[std::size_t(j - 1)];

        Matrix r = g;
        std::vector<double> work(std::size_t(n), 0.0);
        std::vector<int32_t> piv(std::size_t(n), 0);
        const int32_t job = 1;
        int32_t info = -1;
        tarn().dchdc(r.data(), &r.ld, &n, work.data(), piv.data(), &job, &info);
        ASSERT_EQ(info, n);

        Matrix lr = g;
        std::vector<int> lpiv(std::size_t(n), 0);
        std::vector<double> lw(std::size_t(2 * n), 0.0);
        int rank = 0, linfo = 0;
        const double tol = -1.0; // LAPACK's default tolerance
        dpstrf_("U", &n, lr.data(), &lr.ld, lpiv.data(), &rank, &tol, lw.data(), &linfo, 1);
        ASSERT_EQ(rank, n);

        for (int j = 0; j < n; ++j) EXPECT_EQ(piv[std::size_t(j)], lpiv[std::size_t(j)]);
        const double big = linalg_test::max_abs(g);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= j; ++i)
                EXPECT_NEAR(r(i, j), lr(i, j), 64.0 * n * linalg_test::eps * std::sqrt(big))
                    << "R(" << i << "," << j << ")";
    }
}

// The four triangular systems against dtrtrs, which sums in another order.
TEST(Lapack, TriangularSolvesMatchDtrtrs)
{
    const int n = 12;
    for (int32_t job : {0, 1, 10, 11}) {
        SCOPED_TRACE("job " + std::to_string(job));
        const bool upper = job % 10 != 0, transposed = job / 10 != 0;
        Matrix t = linalg_test::random_matrix(n, n, 60 + std::uint64_t(job));
        for (int i = 1; i <= n; ++i) t(i, i) += t(i, i) < 0 ? -4.0 : 4.0;
        const auto b = tarn_test::high_entropy(std::size_t(n), 70);
        auto x = b, lx = b;
        int32_t info = -1;
        tarn().dtrsl(t.data(), &t.ld, &n, x.data(), &job, &info);
        ASSERT_EQ(info, 0);
        const int one = 1;
        int linfo = 0;
        dtrtrs_(upper ? "U" : "L", transposed ? "T" : "N", "N", &n, &one, t.data(), &t.ld,
                lx.data(), &n, &linfo, 1, 1, 1);
        ASSERT_EQ(linfo, 0);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[std::size_t(i)], lx[std::size_t(i)], 64 * n * linalg_test::eps);
    }
}
} // namespace
