// criteria/ddiag.cpp: diagonal of the influence matrix of a reduced problem
// (ddiag_)
//
// The influence matrix is Q1 Q1' + Q2 u diag(sv^2/(sv^2 + n lambda)) u' Q2',
// Q1 the first nnull columns of Q and Q2 the others. Its i-th diagonal element
// comes from q = Q'e(i), formed in work from the unit vector e(i):
//     hatd(i) = sum_{j<=nnull} q(j)^2 + sum_j (sv(j)*p(j) / sqrt(sv(j)^2 + n lambda))^2,
// p = u'q(nnull+1..nr), each sum from zero in order and the second added once
// to the first. Cost: nr applications of Q' and nr products with u'.
//
// Done one unit vector at a time, the products with u' read all of u for
// every i. Here they go sixteen unit vectors at a time: the products of a
// block of columns of u with the sixteen vectors q, held row by row, run
// side by side (each p(j) still summed over the rows in order from zero), so
// u is read once per block. The block's vectors are not stored whole: a
// chunk of their rows is formed again from e(i) and the multipliers t of the
// reflections (q := q + t·u_k row by row, in the order of Q'), which gives
// the bits of the full application, and the sums over the rows continue
// chunk after chunk. The last unit vector goes alone, as the formula reads,
// and leaves its q and p in work.

#include "criteria.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

#include "kernels/kernels.hpp"

#include <algorithm>
#include <cmath>

namespace tarn {
namespace {
constexpr fint max_reflections = 64; // more reflections than this take the plain path
constexpr fint column_chunk = 128;   // columns of u per pass over the rows
constexpr fint row_chunk = 256;      // rows of the block's vectors formed at a time

// q := Q'q for the nr-vector q, H(1) first, as dqrsl applies it (the
// diagonal of tq holds the leading element u_k(k) = tqraux(k) for the
// product and the update, and is restored); t(k) receives the multiplier of
// reflection k, 0 for a reflection left out.
void apply_qt(Mat<double> tq, fint nr, fint kk, Vec<const double> tqraux, double* q, double* t)
{
    for (fint k = 1; k <= kk; ++k) {
        t[k - 1] = 0.0;
        if (tqraux(k) == 0.0) continue;
        const fint len = nr - k + 1;
        const double diag = tq(k, k);
        tq(k, k) = tqraux(k);
        t[k - 1] = -ddot(len, tq.at(k, k), q + (k - 1)) / tq(k, k);
        daxpy(len, t[k - 1], tq.at(k, k), q + (k - 1));
        tq(k, k) = diag;
    }
}
// hatd(i) for i = first..nr, one unit vector at a time as the formula reads:
// q = Q'e(i) through dqrsl in work(1..nr), p = u'q(nnull+1..nr) in
// work(nr+1..nr+nsv), shrunk in place. The last i leaves its q and p in work.
void diagonal_rows(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux,
                   Vec<const double> sv, fint nsv, Mat<const double> u, double nlam,
                   Vec<double> hatd, Vec<double> work, fint first)
{
    double* q = work.data();
    double* p = work.at(nr + 1);
    for (fint i = first; i <= nr; ++i) {
        for (fint j = 1; j <= nr; ++j) q[j - 1] = 0.0;
        q[i - 1] = 1.0;
        fint qinfo = 0;
        dqrsl(tq, nr, nnull, tqraux, work, nullptr, work, nullptr, nullptr, nullptr, 1000, qinfo);
        const double hnull = ddot(nnull, q, q);
        matvec('T', nr - nnull, nsv, u, q + nnull, p);
        for (fint j = 1; j <= nsv; ++j)
            p[j - 1] = sv(j) * p[j - 1] / std::sqrt(sv(j) * sv(j) + nlam);
        hatd(i) = hnull + ddot(nsv, p, p);
    }
}
} // namespace

void ddiag_plain(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux,
                 Vec<const double> sv, fint nsv, Mat<const double> u, double nlam, Vec<double> hatd,
                 Vec<double> work)
{
    diagonal_rows(tq, nr, nnull, tqraux, sv, nsv, u, nlam, hatd, work, 1);
}

void ddiag(Mat<double> tq, fint nr, fint nnull, Vec<const double> tqraux, Vec<const double> sv,
           fint nsv, Mat<const double> u, double nlam, Vec<double> hatd, Vec<double> work)
{
    if (nr <= 0) return;
    const fint m = nr - nnull;               // rows of u in the products
    const fint kk = std::min(nnull, nr - 1); // the reflections dqrsl applies
    if (m <= 0 || nsv <= 0 || kk > max_reflections) {
        ddiag_plain(tq, nr, nnull, tqraux, sv, nsv, u, nlam, hatd, work);
        return;
    }
    double* q = work.data();
    double* den = work.at(nr + 1); // sqrt(sv(j)^2 + n lambda), the same for every i
    for (fint j = 1; j <= nsv; ++j) den[j - 1] = std::sqrt(sv(j) * sv(j) + nlam);

    double mult[max_reflections][lanes]; // multipliers of the block's vectors, 0 beyond nb
    double hnull[lanes], ss[lanes];
    double xt[row_chunk * lanes];     // a chunk of the block's q(nnull+1..nr), row by row
    double acc[column_chunk * lanes]; // p(j) of the block, by column of u
    double t[max_reflections];
    for (fint i0 = 1; i0 < nr; i0 += lanes) {
        const fint nb = std::min(lanes, nr - i0);
        for (fint b = 0; b < lanes; ++b) {
            if (b < nb) {
                for (fint j = 1; j <= nr; ++j) q[j - 1] = 0.0;
                q[i0 + b - 1] = 1.0;
                apply_qt(tq, nr, kk, tqraux, q, t);
                hnull[b] = ddot(nnull, q, q);
            } else {
                for (fint k = 0; k < kk; ++k) t[k] = 0.0;
            }
            for (fint k = 0; k < kk; ++k) mult[k][b] = t[k];
            ss[b] = 0.0;
        }
        for (fint j0 = 1; j0 <= nsv; j0 += column_chunk) {
            const fint nc = std::min(column_chunk, nsv - j0 + 1);
            for (fint k = 0; k < nc * lanes; ++k) acc[k] = 0.0;
            for (fint r0 = 1; r0 <= m; r0 += row_chunk) {
                const fint len = std::min(row_chunk, m - r0 + 1);
                // Rows nnull+r0.. of the block's q from its unit vectors;
                // every such row lies below the reflections' leading
                // elements, in their stored part.
                for (fint r = 0; r < len; ++r) {
                    const fint ir = nnull + r0 + r;
                    double* x = xt + r * lanes;
                    for (fint b = 0; b < lanes; ++b) x[b] = 0.0;
                    if (ir - i0 >= 0 && ir - i0 < nb) x[ir - i0] = 1.0;
                }
                for (fint k = 1; k <= kk; ++k)
                    daxpy_lanes(len, mult[k - 1], tq.at(nnull + r0, k), xt);
                ddot_lanes(len, xt, nc, u.at(r0, j0), u.ld(), acc, lanes);
            }
            // The products as dgemv leaves them (1·p + 0), then the shrinkage
            // and the squares, in the order of j.
            for (fint c = 0; c < nc; ++c) {
                const fint j = j0 + c;
                for (fint b = 0; b < nb; ++b) {
                    double pj = 1.0 * acc[c * lanes + b] + 0.0;
                    pj = sv(j) * pj / den[j - 1];
                    ss[b] += pj * pj;
                }
            }
        }
        for (fint b = 0; b < nb; ++b) hatd(i0 + b) = hnull[b] + ss[b];
    }
    // The last unit vector as the formula reads, so that work ends holding
    // its q and p, as one vector at a time leaves it.
    diagonal_rows(tq, nr, nnull, tqraux, sv, nsv, u, nlam, hatd, work, nr);
}
} // namespace tarn

extern "C" TARN_EXPORT void ddiag_(double* tq, const int32_t* ldtq, const int32_t* nr,
                                   const int32_t* nnull, const double* tqraux, const double* sv,
                                   const int32_t* nsv, const double* u, const int32_t* ldu,
                                   const double* nlam, double* hatd, double* work) noexcept
{
    tarn::ddiag({tq, *ldtq}, *nr, *nnull, tqraux, sv, *nsv, {u, *ldu}, *nlam, hatd, work);
}
