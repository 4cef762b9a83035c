// linalg/dqrdc.cpp: QR decomposition with column pivoting (dqrdc_)
//
// A·P = Q·R with Q = H(1)···H(k), k = min(nrow, ncol), each H(l) = I - u·u'/u(l)
// a Householder reflection that zeroes a(l+1..nrow, l). The column is scaled
// by 1/s (s its norm with the sign of a(l,l), the reciprocal formed once) and
// 1 is added to its leading element, so a non-identity reflection has
// 1 <= u(l) <= 2; u(l) goes to aux(l), the rest of u stays below the diagonal.
// A norm below the normal range has no accurate reciprocal: such a column is
// scaled up exactly first (form_reflection).
//
// Pivoting brings forward, at each step, the first free column of largest
// reduced norm. The reduced norms are downdated, not recomputed:
//     aux(j) := aux(j)·sqrt(max(0, 1 - (|a(l,j)|/aux(j))²)),
// unless 1 + 0.05·q·(aux(j)/work(j))² rounds to exactly 1, in which case the
// running norm has lost its accuracy against the norm work(j) it started from
// and both are recomputed from the column. That test, with its constant,
// decides the pivot order and is kept as it stands.
//
// Without pivoting every column still receives H(1), H(2), ... one after
// another, each as t = -(u'z)/u(l) and z := z + t·u, but the reflections go
// to the later columns many at a time (below), which changes no bit.

#include "linalg.hpp"
#include "reflection.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>

namespace tarn {
namespace {
constexpr double downdate_weight = 0.05; // how much lost accuracy forces a recomputation

// Moves the initial columns (piv > 0) to the front in their order and the
// final ones (piv < 0) to the back, and records where each column went.
// Returns the range jlo..jhi of the free columns.
void arrange_columns(Mat<double> a, fint nrow, fint ncol, Vec<fint> piv, fint& jlo, fint& jhi)
{
    jlo = 1;
    for (fint j = 1; j <= ncol; ++j) {
        const bool initial = piv(j) > 0;
        piv(j) = piv(j) < 0 ? -j : j;
        if (!initial) continue;
        if (j != jlo) {
            dswap(nrow, a.col(jlo), a.col(j));
            piv(j) = piv(jlo);
            piv(jlo) = j;
        }
        ++jlo;
    }
    jhi = ncol;
    for (fint j = ncol; j >= 1; --j) {
        if (piv(j) >= 0) continue;
        piv(j) = -piv(j);
        if (j != jhi) {
            dswap(nrow, a.col(jhi), a.col(j));
            std::swap(piv(jhi), piv(j));
        }
        --jhi;
    }
}

// Norm downdate of free column j after step l: aux(j)·sqrt(q) unless the
// running norm has lost its accuracy, then recomputed from a(l+1..nrow, j).
void downdate(Mat<double> a, fint nrow, fint l, fint j, Vec<double> aux, Vec<double> work)
{
    const double ratio = std::fabs(a(l, j)) / aux(j);
    double q = 1.0 - ratio * ratio;
    q = std::max(q, 0.0);
    const double drift = aux(j) / work(j);
    const double r = 1.0 + downdate_weight * q * (drift * drift);
    if (r != 1.0) {
        aux(j) = aux(j) * std::sqrt(q);
    } else {
        aux(j) = dnrm2(nrow - l, a.at(l + 1, j));
        work(j) = aux(j);
    }
}

// Pivot: the first free column of largest positive reduced norm comes to
// position l.
void bring_forward(Mat<double> a, fint nrow, fint l, fint jlo, fint jhi, Vec<double> aux,
                   Vec<fint> piv, Vec<double> work)
{
    if (!(jlo <= l && l < jhi)) return;
    double maxnrm = 0.0;
    fint jmax = l;
    for (fint j = l; j <= jhi; ++j) {
        if (aux(j) > maxnrm) { // strict: on equal norms the earlier column stays
            maxnrm = aux(j);
            jmax = j;
        }
    }
    if (jmax != l) {
        dswap(nrow, a.col(l), a.col(jmax));
        aux(jmax) = aux(l);
        work(jmax) = work(l);
        std::swap(piv(jmax), piv(l));
    }
}

// The steps: at each step every remaining column is read for its product
// with the reflection and then updated, a panel of columns at a time (each
// column gets t = -(u'a_j)/u(l) and a_j += t*u as on its own, the products
// interleaved), and its norm downdated, which reads only that column.
void reduce(Mat<double> a, fint nrow, fint ncol, Vec<double> aux, Vec<fint> piv, Vec<double> work,
            fint jlo, fint jhi)
{
    const fint k = std::min(nrow, ncol);
    for (fint l = 1; l <= k; ++l) {
        bring_forward(a, nrow, l, jlo, jhi, aux, piv, work);
        aux(l) = 0.0;
        if (l == nrow) continue; // a single row is already triangular

        const fint len = nrow - l + 1;
        double* ul = a.at(l, l);
        const double s = form_reflection(len, ul);
        if (s == 0.0) continue;

        for (fint j0 = l + 1; j0 <= ncol; j0 += panel) {
            const fint m = std::min(panel, ncol - j0 + 1);
            double* cols[panel];
            for (fint q = 0; q < m; ++q) cols[q] = a.at(l, j0 + q);
            reflect_panel(len, ul, m, cols);
            for (fint j = j0; j < j0 + m; ++j) {
                if (j >= jlo && j <= jhi && aux(j) != 0.0) downdate(a, nrow, l, j, aux, work);
            }
        }
        aux(l) = a(l, l);
        a(l, l) = -s;
    }
}

// Without pivoting no step needs anything of the columns beyond its own but
// what the plain order gives them, so the steps go recursively: the first
// part of a range of columns is reduced, the second part (about half, whole
// panels) then takes the first part's reflections together, in order
// (reflect_tiles, the columns side by side while the reflections stream
// past), and is reduced in turn; ranges of up to `leaf` columns take their
// reflections one at a time.
// Columns beyond the last step (a wide matrix) take every reflection at the
// end. Each column receives reflections 1, 2, ... one after another, as in
// the plain order. Until then each leading element u(l) stays on the
// diagonal and aux(l) holds s (0 for an identity reflection); they take
// their places at the end.
constexpr fint leaf = 16;       // columns reduced one reflection at a time
constexpr fint max_batch = 256; // reflections applied in one call

// Reflections l0..l1 (those with aux(l) != 0) applied to columns c0..c1.
void apply_reflections(Mat<double> a, fint nrow, fint l0, fint l1, fint c0, fint c1,
                       Vec<const double> aux)
{
    const double* u[max_batch];
    idx start[max_batch];
    for (fint b0 = l0; b0 <= l1; b0 += max_batch) {
        const fint b1 = std::min(l1, b0 + max_batch - 1);
        fint nrefl = 0;
        for (fint l = b0; l <= b1; ++l) {
            if (aux(l) == 0.0) continue;
            u[nrefl] = a.at(l, l);
            start[nrefl] = idx(l) - b0;
            ++nrefl;
        }
        reflect_tiles(idx(nrow) - b0 + 1, nrefl, u, start, a.at(b0, c0), a.ld(), c1 - c0 + 1);
    }
}

// Steps l0..l1 on columns l0..l1, which have received reflections 1..l0-1.
void reduce_range(Mat<double> a, fint nrow, fint l0, fint l1, Vec<double> aux)
{
    const fint width = l1 - l0 + 1;
    if (width > leaf) {
        // The second part a whole number of panels, so that it takes the
        // first part's reflections with its columns side by side.
        const fint second = std::max(leaf, width / 2 / tile_panel * tile_panel);
        const fint mid = l1 - second;
        reduce_range(a, nrow, l0, mid, aux);
        apply_reflections(a, nrow, l0, mid, mid + 1, l1, aux);
        reduce_range(a, nrow, mid + 1, l1, aux);
        return;
    }
    for (fint l = l0; l <= l1; ++l) {
        aux(l) = 0.0;
        if (l == nrow) continue; // a single row is already triangular
        const fint len = nrow - l + 1;
        double* ul = a.at(l, l);
        aux(l) = form_reflection(len, ul);
        if (aux(l) == 0.0) continue;
        for (fint j0 = l + 1; j0 <= l1; j0 += panel) {
            const fint m = std::min(panel, l1 - j0 + 1);
            double* cols[panel];
            for (fint q = 0; q < m; ++q) cols[q] = a.at(l, j0 + q);
            reflect_panel(len, ul, m, cols);
        }
    }
}

void reduce_without_pivoting(Mat<double> a, fint nrow, fint ncol, Vec<double> aux)
{
    const fint k = std::min(nrow, ncol);
    if (k < 1) return;
    reduce_range(a, nrow, 1, k, aux);
    if (k < ncol) apply_reflections(a, nrow, 1, k, k + 1, ncol, aux);
    for (fint l = 1; l <= k; ++l) {
        if (aux(l) == 0.0) continue;
        const double s = aux(l);
        aux(l) = a(l, l);
        a(l, l) = -s;
    }
}
} // namespace

void dqrdc(Mat<double> a, fint nrow, fint ncol, Vec<double> aux, Vec<fint> piv, Vec<double> work,
           fint job)
{
    if (job == 0) {
        reduce_without_pivoting(a, nrow, ncol, aux);
        return;
    }
    fint jlo = 1;
    fint jhi = 0;
    arrange_columns(a, nrow, ncol, piv, jlo, jhi);
    for (fint j = jlo; j <= jhi; ++j) {
        aux(j) = dnrm2(nrow, a.col(j));
        work(j) = aux(j);
    }
    reduce(a, nrow, ncol, aux, piv, work, jlo, jhi);
}
} // namespace tarn

extern "C" TARN_EXPORT void dqrdc_(double* a, const int32_t* lda, const int32_t* nrow,
                                   const int32_t* ncol, double* aux, int32_t* piv, double* work,
                                   const int32_t* job) noexcept
{
    tarn::dqrdc({a, *lda}, *nrow, *ncol, aux, piv, work, *job);
}
