// linalg/dchdc.cpp: pivoted Cholesky decomposition (dchdc_)
//
// P'·A·P = R'·R for a symmetric positive semidefinite A held in its upper
// triangle, computed row by row in place: at step k the largest diagonal
// element of the trailing block (among the free positions; the first of equal
// ones) is exchanged into place k, R(k,k) = sqrt of it, and row k of R,
// R(k,j) = a(k,j)/R(k,k), is subtracted from the trailing block as
// a(k+1..j, j) := (-R(k,j))·R(k, k+1..j) + a(k+1..j, j) (one daxpy per column
// j, none when R(k,j) = 0). The first pivot that is not positive (NaN
// included) ends the factorisation; no tolerance is applied, so a pivot that
// rounding leaves tiny but positive is taken. Only the upper triangle is ever
// read or written.
//
// The same operations run in another order (each element still receives its
// updates in step order, each exactly as above): only the diagonal, which
// the pivot search reads, is updated at every step; the rest of the trailing
// block receives the updates of 24 steps at a time, and a row of R those of
// its block when it is formed, several columns or rows at once. The trailing
// block is then rewritten once every 24 steps instead of at every step. A
// zero element of R would mean a skipped update, so from the first one on
// the steps go in the plain order above.

#include "linalg.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>

namespace tarn {
namespace {
// Exchanges positions i < j of the symmetric matrix held in the upper
// triangle: rows and columns i and j trade places.
void exchange_positions(Mat<double> a, fint n, fint i, fint j)
{
    dswap(i - 1, a.col(i), a.col(j));
    std::swap(a(i, i), a(j, j));
    for (fint m = i + 1; m <= n; ++m) {
        if (m < j) {
            std::swap(a(i, m), a(m, j));
        } else if (m > j) {
            std::swap(a(i, m), a(j, m));
        }
    }
}

// Steps between the updates of the trailing block: the rows of R that one
// update reads stay in the second-level cache.
constexpr fint block = 24;

// a(i,j) := (a(i,j) - a(p,i)·a(p,j) for p = p0..p1 in turn) / div for j =
// j1..j2: the updates of steps p0..p1 that element (i,j) of row i receives,
// each the element-wise update a(i,j) + (-a(p,j))·a(p,i) of that step (the
// two forms are equal in floating point: negation is exact and x·y = y·x),
// then the division that makes it an element of R (div = 1 for none, which
// is exact). Several columns run at once, each summing in its own order.
// Returns whether a result is zero.
bool update_row(Mat<double> a, fint p0, fint p1, fint i, fint j1, fint j2, double div)
{
    bool zero = false;
    for (fint j0 = j1; j0 <= j2; j0 += panel) {
        const fint m = std::min(panel, j2 - j0 + 1);
        const double* cols[panel];
        double acc[panel];
        for (fint q = 0; q < m; ++q) {
            cols[q] = a.at(p0, j0 + q);
            acc[q] = a(i, j0 + q);
        }
        dsubdot_panel(p1 - p0 + 1, a.at(p0, i), m, cols, acc);
        for (fint q = 0; q < m; ++q) {
            const double r = acc[q] / div;
            a(i, j0 + q) = r;
            zero = zero || r == 0.0;
        }
    }
    return zero;
}

// The same updates of steps p0..p1 for every element above the diagonal of
// the trailing block from row r on (rows r..j-1 of each column j > r): for
// each panel of rows, the columns to its right, each column's rows side by
// side; the triangle at the panel's own columns a column at a time.
void update_trailing(Mat<double> a, fint n, fint p0, fint p1, fint r)
{
    const fint len = p1 - p0 + 1;
    if (len <= 0) return;
    for (fint i0 = r; i0 <= n - 1; i0 += panel) {
        const fint m = std::min(panel, n - 1 - i0 + 1);
        const double* rows[panel];
        for (fint q = 0; q < m; ++q) rows[q] = a.at(p0, i0 + q);
        // Columns i0+1..i0+m-1 hold rows i0..j-1 of the panel only.
        for (fint j = i0 + 1; j <= std::min(i0 + m - 1, n); ++j) {
            dsubdot_block(len, j - i0, rows, 1, a.at(p0, j), a.ld(), a.at(i0, j), a.ld());
        }
        if (i0 + m <= n) {
            dsubdot_block(len, m, rows, n - (i0 + m) + 1, a.at(p0, i0 + m), a.ld(),
                          a.at(i0, i0 + m), a.ld());
        }
    }
}
} // namespace

void dchdc(Mat<double> a, fint n, Vec<double> work, Vec<fint> piv, fint job, fint& info)
{
    info = n;
    fint jlo = 1;
    fint jhi = 0; // no free positions unless pivoting
    if (job != 0) {
        // Initial positions (piv > 0) to the front in their order, final ones
        // (piv < 0) to the back.
        for (fint m = 1; m <= n; ++m) {
            const bool initial = piv(m) > 0;
            piv(m) = piv(m) < 0 ? -m : m;
            if (!initial) continue;
            if (m != jlo) {
                exchange_positions(a, n, jlo, m);
                piv(m) = piv(jlo);
                piv(jlo) = m;
            }
            ++jlo;
        }
        jhi = n;
        for (fint m = n; m >= jlo; --m) {
            if (piv(m) >= 0) continue;
            piv(m) = -piv(m);
            if (m != jhi) {
                exchange_positions(a, n, m, jhi);
                std::swap(piv(m), piv(jhi));
            }
            --jhi;
        }
    }

    // The trailing block is brought up to date every `block` steps (k0 is
    // the first step it still owes); a row of R receives the updates of its
    // block when it is formed. So every element receives its updates in step
    // order, each exactly as above. The diagonal, which the pivot search
    // reads, is kept up to date at every step, in work while this order runs.
    // From the first zero element of R on (a skipped update, which no sum of
    // products reproduces), the steps run in the plain right-looking order.
    bool left = true;
    fint k0 = 1;
    for (fint l = 1; l <= n; ++l) work(l) = a(l, l);
    for (fint k = 1; k <= n; ++k) {
        auto d = [&](fint l) -> double& { return left ? work(l) : a(l, l); };
        double dmax = d(k);
        fint lmax = k;
        if (jlo <= k && k < jhi) {
            for (fint l = k + 1; l <= jhi; ++l) {
                if (d(l) > dmax) { // strict: on equal pivots the earlier stays
                    dmax = d(l);
                    lmax = l;
                }
            }
        }
        if (!(dmax > 0.0)) {
            // The trailing block as k-1 steps leave it.
            if (left) {
                for (fint l = k; l <= n; ++l) a(l, l) = work(l);
                update_trailing(a, n, k0, k - 1, k);
            }
            info = k - 1;
            return;
        }
        // The exchange of positions k and lmax: column k of R so far, the
        // diagonal, then row k and column lmax of the trailing block (no
        // update of step k has reached any of them yet).
        if (lmax != k) {
            dswap(k - 1, a.col(k), a.col(lmax));
            d(lmax) = d(k);
            d(k) = dmax;
            std::swap(piv(lmax), piv(k));
            for (fint j = k + 1; j <= n; ++j) {
                if (j < lmax) {
                    std::swap(a(k, j), a(j, lmax));
                } else if (j > lmax) {
                    std::swap(a(k, j), a(lmax, j));
                }
            }
        }
        const double rkk = std::sqrt(d(k));
        a(k, k) = rkk;
        if (!left) {
            work(k) = rkk;
            for (fint j = k + 1; j <= n; ++j) {
                a(k, j) = a(k, j) / work(k);
                work(j) = a(k, j);
                daxpy(j - k, -a(k, j), work.at(k + 1), a.at(k + 1, j));
            }
            continue;
        }
        // Row k of R, with the updates of steps k0..k-1 it still owes; then
        // the update of step k on each diagonal element that follows.
        const bool zero = update_row(a, k0, k - 1, k, k + 1, n, rkk);
        for (fint j = k + 1; j <= n; ++j) work(j) = -a(k, j) * a(k, j) + work(j);
        if (zero) {
            // The trailing block takes what steps k0..k owe it, step k by
            // daxpy (skipping zero multipliers); then the plain order.
            for (fint l = k + 1; l <= n; ++l) a(l, l) = work(l);
            update_trailing(a, n, k0, k - 1, k + 1);
            work(k) = rkk;
            for (fint j = k + 1; j <= n; ++j) work(j) = a(k, j);
            for (fint j = k + 2; j <= n; ++j) {
                daxpy(j - k - 1, -a(k, j), work.at(k + 1), a.at(k + 1, j));
            }
            left = false;
        } else if (k - k0 + 1 == block) {
            update_trailing(a, n, k0, k, k + 1);
            k0 = k + 1;
        }
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dchdc_(double* a, const int32_t* lda, const int32_t* n, double* work,
                                   int32_t* piv, const int32_t* job, int32_t* info) noexcept
{
    tarn::dchdc({a, *lda}, *n, work, piv, *job, *info);
}
