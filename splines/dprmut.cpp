// splines/dprmut.cpp: permutations applied in place (dprmut_, prmut_, dcpmut_)
//
// A permutation is applied by following its cycles: a cycle of length L
// costs L-1 exchanges of elements (or of whole columns, by dswap), and no
// scratch is used. The only bookkeeping is the sign of perm: every entry is
// negated first, and an entry is given its value back when the walk reaches
// it, so a negative entry marks a position whose cycle is not yet done and
// every entry is restored exactly once.
//   gather  (job = 0):  new x(j) = old x(perm(j));
//   scatter (job != 0): new x(perm(j)) = old x(j), the inverse of the gather.
// The negation doubles as a check that perm is a permutation of 1..n: after
// every entry is known to lie in 1..n, entry k is negated once for each
// occurrence of the value k, and a second occurrence finds it negative
// already. A perm that fails the check is given back unchanged and nothing
// is moved, so a bad vector can neither send the walk outside 1..n nor trap
// it in a loop.

#include "kernels/kernels.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

namespace tarn {
namespace {
fint magnitude(fint v)
{
    return v < 0 ? -v : v;
}

// Negates every entry of perm(1..n) when it is a permutation of 1..n and
// returns true; otherwise leaves perm as it was and returns false.
bool negate_if_permutation(fint n, Vec<fint> perm)
{
    for (fint i = 1; i <= n; ++i) {
        if (perm(i) < 1 || perm(i) > n) return false;
    }
    for (fint i = 1; i <= n; ++i) {
        const fint k = magnitude(perm(i));
        if (perm(k) < 0) { // the value k occurs twice: undo the marks made so far
            for (fint r = 1; r <= n; ++r) perm(r) = magnitude(perm(r));
            return false;
        }
        perm(k) = -perm(k);
    }
    return true;
}

// The cycle walk shared by the three routines; exchange(p, q) swaps the
// elements (or columns) at positions p and q.
template <class Exchange> void permute(fint n, Vec<fint> perm, fint job, Exchange exchange)
{
    if (n < 2) return;
    if (!negate_if_permutation(n, perm)) return;
    if (job == 0) {
        // Gather: position j receives the element from perm(j); the walk
        // moves forward along the cycle and stops at its restored start.
        for (fint i = 1; i <= n; ++i) {
            if (perm(i) > 0) continue;
            fint a = -perm(i);
            perm(i) = a;
            fint j = i;
            while (perm(a) < 0) {
                exchange(j, a);
                const fint b = -perm(a);
                perm(a) = b;
                j = a;
                a = b;
            }
        }
    } else {
        // Scatter: the element at i is sent to perm(i), and what stood there
        // comes back to i, until the cycle closes at i.
        for (fint i = 1; i <= n; ++i) {
            if (perm(i) > 0) continue;
            fint a = -perm(i);
            perm(i) = a;
            while (a != i) {
                exchange(i, a);
                const fint b = -perm(a);
                perm(a) = b;
                a = b;
            }
        }
    }
}

template <class T> void permute_vector(Vec<T> x, fint n, Vec<fint> perm, fint job)
{
    permute(n, perm, job, [x](fint p, fint q) {
        const T t = x(p);
        x(p) = x(q);
        x(q) = t;
    });
}
} // namespace

void dprmut(Vec<double> x, fint n, Vec<fint> perm, fint job)
{
    permute_vector(x, n, perm, job);
}

void prmut(Vec<fint> ix, fint n, Vec<fint> perm, fint job)
{
    permute_vector(ix, n, perm, job);
}

void dcpmut(Mat<double> x, fint nrow, fint ncol, Vec<fint> perm, fint job)
{
    permute(ncol, perm, job, [x, nrow](fint p, fint q) { dswap(nrow, x.col(p), x.col(q)); });
}
} // namespace tarn

extern "C" TARN_EXPORT void dprmut_(double *x, const int32_t *n, int32_t *perm,
                                    const int32_t *job) noexcept
{
    tarn::dprmut(x, *n, perm, *job);
}

extern "C" TARN_EXPORT void prmut_(int32_t *ix, const int32_t *n, int32_t *perm,
                                   const int32_t *job) noexcept
{
    tarn::prmut(ix, *n, perm, *job);
}

extern "C" TARN_EXPORT void dcpmut_(double *x, const int32_t *ldx, const int32_t *nrow,
                                    const int32_t *ncol, int32_t *perm, const int32_t *job) noexcept
{
    tarn::dcpmut({x, *ldx}, *nrow, *ncol, perm, *job);
}
