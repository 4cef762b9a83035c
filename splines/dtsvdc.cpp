// splines/dtsvdc.cpp: truncated singular value decomposition (dtsvdc_)
//
// A (nrow x ncol, nrow >= ncol) is factored A·P = Q·R by QR with column
// pivoting. The tail sums of R, S_j = sum of the squares of R(i, i..ncol) over
// rows i = j..ncol, are accumulated from the last row up (one dot product per
// row, added to the running sum in double). The kept rank k is the smallest j
// with S_j < tol·||A||_F^2 (||A||_F^2 summed column by column, each column's
// square from one dot product), ncol when there is none; row k stays in, the
// rows k+1..ncol are dropped and ssqtr = S_k (0 when nothing is dropped).
// Then R1' = (rows 1..k of R)' = V1·D·W' by the full decomposition, and
//     A ≈ (Q1·W)·D·(P·V1)',   Q1 = the first k columns of Q.
// Work layout: work(1..ncol) the QR auxiliary vector, later the superdiagonal
// of the inner decomposition and one row of U; work(ncol+1..ncol+nrow) a
// vector of length nrow (QR scratch, inner decomposition scratch, the columns
// of Q as they are formed); with left vectors, work(ncol+nrow+1..) holds R1'
// (ncol x k, leading dimension ncol), overwritten by W.
// The columns of Q are formed from the last one down, each from the first c
// reflections only, so that u may be the matrix a itself: column c of Q is
// written over reflection c after the last use of that reflection.

#include "splines/splines.hpp"

#include "kernels/kernels.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

#include <algorithm>

namespace tarn {
namespace {
constexpr fint qr_pivoting = 1; // dqrdc job
constexpr fint apply_q = 10000; // dqrsl job: Q·y only
constexpr fint scatter = 1;     // dprmut job: undo the column pivot
constexpr fint svd_left = 20;   // dsvdc job: left vectors only
constexpr fint svd_none = 0;    // dsvdc job: singular values only
constexpr fint svd_right = 1;   // dsvdc job: right vectors only
constexpr fint svd_both = 21;   // dsvdc job: left and right vectors

// Column c of Q (nrow x nrow) into u, through the vector z: Q·e_c uses only
// the reflections 1..min(c, ncol).
void q_column(Mat<double> a, fint nrow, fint ncol, Vec<const double> aux, fint c, Vec<double> z,
              Mat<double> u)
{
    for (fint i = 1; i <= nrow; ++i) z(i) = 0.0;
    z(c) = 1.0;
    fint unused = 0; // Q·y reports nothing
    dqrsl(a, nrow, std::min(c, ncol), aux, z, z, Vec<double>(nullptr), Vec<double>(nullptr),
          Vec<double>(nullptr), Vec<double>(nullptr), apply_q, unused);
    dcopy(nrow, z.data(), u.col(c));
}

// The right vectors P·V1: the rows of each of the k columns of v go back to
// the order of the columns of A.
void unpivot_columns(Mat<double> v, fint ncol, fint k, Vec<fint> ipvt)
{
    for (fint j = 1; j <= k; ++j) dprmut(v.col(j), ncol, ipvt, scatter);
}
} // namespace

void dtsvdc(Mat<double> a, fint nrow, fint ncol, double tol, fint& rank, Vec<double> sv,
            Mat<double> u, Mat<double> v, double& ssqtr, Vec<double> work, Vec<fint> ipvt, fint job,
            fint& info)
{
    // A wide A has no rows of R beyond nrow to sum: refused, reported as a
    // decomposition in which none of the ncol values converged.
    if (nrow < ncol) {
        info = ncol;
        return;
    }
    info = 0;
    if (ncol <= 0) {
        rank = 0;
        ssqtr = 0.0;
        return;
    }
    const fint du = job % 100 / 10; // left vectors: 0 none, 1 all nrow, 2 or more the first k
    const fint dv = job % 10;       // right vectors when not 0
    for (fint j = 1; j <= ncol; ++j) sv(j) = 0.0;

    double ssq = 0.0;
    for (fint j = 1; j <= ncol; ++j) ssq += ddot(nrow, a.col(j), a.col(j));
    const double tolabs = tol * ssq;

    Vec<double> aux = work;
    Vec<double> z = work.at(ncol + 1);
    for (fint j = 1; j <= ncol; ++j) ipvt(j) = 0;
    dqrdc(a, nrow, ncol, aux, ipvt, z, qr_pivoting);

    // Tail sums from the last row up; every row that keeps the sum below
    // tolabs lowers k, and S_k is the sum that includes row k.
    fint k = ncol;
    ssqtr = 0.0;
    double tail = 0.0;
    for (fint j = ncol; j >= 1; --j) {
        const Strided<const double> row(a.at(j, j), ncol - j + 1, a.ld());
        tail = tail + ddot(ncol - j + 1, row, row);
        if (tolabs > tail) {
            k = j;
            ssqtr = tail;
        }
    }
    rank = k;

    if (du == 0) {
        // R1' in place in the first k columns, then its left vectors V1.
        rows_to_columns(a, a, ncol, k);
        dsvdc(a, ncol, k, sv, work, v, Mat<double>(nullptr, 1), z, dv != 0 ? svd_left : svd_none,
              info);
        if (info == 0 && dv != 0) unpivot_columns(v, ncol, k, ipvt);
        return;
    }

    const Mat<double> r1t(work.at(ncol + nrow + 1), ncol);
    rows_to_columns(a, r1t, ncol, k);
    if (du == 1) {
        for (fint c = nrow; c >= k + 1; --c) q_column(a, nrow, ncol, aux, c, z, u);
    }
    for (fint c = k; c >= 1; --c) q_column(a, nrow, ncol, aux, c, z, u);

    // R1' = V1·D·W': V1 into v, W over R1'.
    dsvdc(r1t, ncol, k, sv, work, v, r1t, z, dv != 0 ? svd_both : svd_right, info);
    if (info != 0) return;

    // U = Q1·W, one row at a time through work(1..k).
    for (fint i = 1; i <= nrow; ++i) {
        const Strided<double> row(u.at(i, 1), k, u.ld());
        dcopy(k, row, unit(work.data()));
        for (fint j = 1; j <= k; ++j) u(i, j) = ddot(k, work.data(), r1t.col(j));
    }
    if (dv != 0) unpivot_columns(v, ncol, k, ipvt);
}
} // namespace tarn

extern "C" TARN_EXPORT void
dtsvdc_(double* a, const int32_t* lda, const int32_t* nrow, const int32_t* ncol, const double* tol,
        int32_t* rank, double* sv, double* u, const int32_t* ldu, double* v, const int32_t* ldv,
        double* ssqtr, double* work, const int32_t* /*lwork*/, int32_t* ipvt,
        const int32_t* /*lipvt*/, const int32_t* job, int32_t* info) noexcept
{
    // The lengths of work and ipvt are the caller's to get right; they are not read.
    tarn::dtsvdc({a, *lda}, *nrow, *ncol, *tol, *rank, sv, {u, *ldu}, {v, *ldv}, *ssqtr, work, ipvt,
                 *job, *info);
}
