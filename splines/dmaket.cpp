// splines/dmaket.cpp: the polynomial part of a thin plate basis (dmaket_)
//
// T = [the monomials of total degree below m in the dim coordinates, the
// covariates]. Column 1 is the constant, columns 2..dim+1 the coordinates;
// each degree k = 2..m-1 is then built from degree k-1: for each variable i
// in turn, x_i times every monomial of degree k-1 whose lowest-numbered
// variable is i or higher, in the order those monomials stand in T. ptr(i)
// holds the first column of variable i's monomials of the current degree,
// and the last column of degree k-1 is one before the start of variable 1 at
// degree k. Every entry is one product des(r,i) * t(r,q) of a coordinate and
// an earlier column, so x1^2 x2 is x1 * (x1 x2) and x1 x2^2 is x1 * (x2 x2).
// For dim = 2, m = 4: 1, x1, x2, x1^2, x1x2, x2^2, x1^3, x1^2x2, x1x2^2, x2^3.
//
// The generated count must equal mkpoly(m, dim) = C(m-1+dim, dim); a count
// that would pass npoly stops the generation before a column beyond npoly is
// written. With no polynomial part (npoly = 0: m < 1 or dim < 0) no constant
// column is written and the covariates start in column 1.

#include "kernels/kernels.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

namespace tarn {
void dmaket(fint m, fint n, fint dim, Mat<const double> des, Mat<const double> s, fint ncov,
            fint& npoly, Mat<double> t, Vec<fint> ptr, fint& info)
{
    info = dmaket_ok;
    npoly = mkpoly(m, dim);
    if (npoly >= 1) dset(n, 1.0, t.col(1));
    if (npoly > 1) { // m >= 2 and dim >= 1, so npoly >= dim + 1
        for (fint j = 1; j <= dim; ++j) {
            ptr(j) = j + 1;
            dcopy(n, des.col(j), t.col(j + 1));
        }
        fint c = dim + 1; // columns generated so far
        for (fint k = 2; k <= m - 1; ++k) {
            for (fint i = 1; i <= dim; ++i) {
                // Every variable adds at least x_i^k: no room left means the
                // count cannot come out at npoly.
                if (c == npoly) {
                    info = dmaket_inconsistent;
                    return;
                }
                const fint first = ptr(i);
                ptr(i) = c + 1;
                const fint last = ptr(1) - 1; // for i = 1 this reads the value just stored
                for (fint q = first; q <= last; ++q) {
                    if (c == npoly) {
                        info = dmaket_inconsistent;
                        return;
                    }
                    ++c;
                    for (fint r = 1; r <= n; ++r) t(r, c) = des(r, i) * t(r, q);
                }
            }
        }
        if (c != npoly) {
            info = dmaket_inconsistent;
            return;
        }
    }
    // Covariates after the polynomial columns; the offset is formed in idx so
    // that npoly + j cannot overflow.
    const Mat<double> tcov(t.data() + idx(npoly) * t.ld(), t.ld());
    for (fint j = 1; j <= ncov; ++j) dcopy(n, s.col(j), tcov.col(j));
}
} // namespace tarn

extern "C" TARN_EXPORT void dmaket_(const int32_t* m, const int32_t* n, const int32_t* dim,
                                    const double* des, const int32_t* lddes, const double* s,
                                    const int32_t* lds, const int32_t* ncov, int32_t* npoly,
                                    double* t, const int32_t* ldt, int32_t* ptr,
                                    int32_t* info) noexcept
{
    tarn::dmaket(*m, *n, *dim, {des, *lddes}, {s, *lds}, *ncov, *npoly, {t, *ldt}, ptr, *info);
}
