// linalg/dchdc.cpp: pivoted Cholesky decomposition (dchdc_)
//
// P'·A·P = R'·R for a symmetric positive semidefinite A held in its upper
// triangle, computed row by row in place: at step k the largest diagonal
// element of the trailing block (among the free positions; the first of equal
// ones) is exchanged into place k, R(k,k) = sqrt of it, and row k of R,
// R(k,j) = a(k,j)/R(k,k), is subtracted from the trailing block as
// a(k+1..j, j) -= R(k,j)·R(k, k+1..j) (one daxpy per column j). The first
// pivot that is not positive (NaN included) ends the factorisation; no
// tolerance is applied, so a pivot that rounding leaves tiny but positive is
// taken. Only the upper triangle is ever read or written.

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

    for (fint k = 1; k <= n; ++k) {
        double dmax = a(k, k);
        fint lmax = k;
        if (jlo <= k && k < jhi) {
            for (fint l = k + 1; l <= jhi; ++l) {
                if (a(l, l) > dmax) { // strict: on equal pivots the earlier stays
                    dmax = a(l, l);
                    lmax = l;
                }
            }
        }
        if (!(dmax > 0.0)) {
            info = k - 1;
            return;
        }
        // The exchange of positions k and lmax; the part of row k and column
        // lmax beyond the diagonal follows column by column below.
        if (lmax != k) {
            dswap(k - 1, a.col(k), a.col(lmax));
            a(lmax, lmax) = a(k, k);
            a(k, k) = dmax;
            std::swap(piv(lmax), piv(k));
        }
        work(k) = std::sqrt(a(k, k));
        a(k, k) = work(k);
        for (fint j = k + 1; j <= n; ++j) {
            if (lmax != k) {
                if (j < lmax) {
                    std::swap(a(k, j), a(j, lmax));
                } else if (j > lmax) {
                    std::swap(a(k, j), a(lmax, j));
                }
            }
            a(k, j) = a(k, j) / work(k);
            work(j) = a(k, j);
            daxpy(j - k, -a(k, j), work.at(k + 1), a.at(k + 1, j));
        }
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dchdc_(double* a, const int32_t* lda, const int32_t* n, double* work,
                                   int32_t* piv, const int32_t* job, int32_t* info) noexcept
{
    tarn::dchdc({a, *lda}, *n, work, piv, *job, *info);
}
