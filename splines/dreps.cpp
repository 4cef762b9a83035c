// splines/dreps.cpp: replicated design points (dreps_, duni_, dsuy_)
//
// dreps sorts the observations by their comparison rows (des(i,1..dim), then
// the compared covariates s(i,1..ncov)), ascending, lexicographic and stable,
// and flags each row that repeats the one before it. Two rows are compared
// coordinate by coordinate through the difference a - b: negative puts a
// first, positive puts b first, zero passes to the next coordinate. A
// difference that is not a number is decided by the values: a NaN goes after
// every number, and two NaNs, or two equal infinities (whose difference is
// NaN), pass to the next coordinate. Every coordinate is then totally
// preordered, so the stable order is unique and is the one that exchanging
// adjacent rows on a positive difference (a bubble sort) arrives at. A row
// equal to its predecessor in every coordinate is a replicate (rep = 1); a
// pair of sorted neighbours decided by a covariate sets info = 1: two
// observations share their design coordinates but differ in a covariate.
//
// The sort is a bottom-up merge sort of the index vector perm, with rep as
// its second buffer of nobs integers; a merge takes from the right run only
// when the left row goes strictly after it, which keeps it stable, and it
// indexes only within the runs, whatever the comparisons answer. The rows of
// des and s (ncov + nextra columns) are then gathered into sorted order
// column by column, along the cycles of perm (dprmut, no scratch). The
// flags come from one pass over the sorted neighbours: O(nobs log nobs)
// comparisons and no heap.
//
// Near replicates, on the sorted rows: with S = sum over l of
// (max des(.,l) - min des(.,l))^2 (the extremes start at row 1 and are
// replaced by strictly larger or smaller values) and d2 the squared distance
// of the design points j and j+1, both summed from zero in increasing l,
// rep(j+1) = 1 when 100 eps > |d2| / S, eps = 2^-52. S = 0 flags nothing.
// The weights are wt(p) = sqrt(size of group p).
//
// dsuy gathers y (and hatd) into sorted order and, group by group in sorted
// order, forms the sum of the members from zero; the pure-error sum of
// squares adds each group's sum of (y_i - sum/size)^2, itself summed from
// zero over the members, and y(p) = sum / wt(p) (hatd(p) likewise). The
// first observation always opens a group.

#include "kernels/kernels.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarn {
namespace {
constexpr double near_factor = 100.0; // near replicates: |d2| / S below 100 eps

enum class Decided { by_design, by_covariate };

// The order of one coordinate: -1 a first, 1 b first, 0 no decision.
int compare_coordinate(double a, double b)
{
    const double d = a - b;
    if (d < 0.0) return -1;
    if (d > 0.0) return 1;
    if (d == 0.0) return 0;
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na == nb) return 0; // two NaNs, or two equal infinities
    return na ? 1 : -1;     // a NaN goes after every number
}

// The comparison rows of the observations.
struct Rows {
    Mat<const double> des;
    fint dim;
    Mat<const double> s;
    fint ncov;

    // -1 row a first, 1 row b first, 0 equal rows; decided tells which part
    // of the row settled a non-zero answer.
    int compare(fint a, fint b, Decided& decided) const
    {
        for (fint l = 1; l <= dim; ++l) {
            const int c = compare_coordinate(des(a, l), des(b, l));
            if (c != 0) {
                decided = Decided::by_design;
                return c;
            }
        }
        for (fint l = 1; l <= ncov; ++l) {
            const int c = compare_coordinate(s(a, l), s(b, l));
            if (c != 0) {
                decided = Decided::by_covariate;
                return c;
            }
        }
        return 0;
    }
};

// Stable bottom-up merge sort of p[0..n) (indices of rows) with buf[0..n)
// as the other buffer; after(a, b) is true when row a goes strictly after
// row b. The result ends in p.
template <class After> void merge_sort(idx n, fint* p, fint* buf, After after)
{
    fint* src = p;
    fint* dst = buf;
    for (idx width = 1; width < n; width *= 2) {
        for (idx lo = 0; lo < n; lo += 2 * width) {
            const idx mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            idx i = lo, j = mid, k = lo;
            while (i < mid && j < hi) dst[k++] = after(src[i], src[j]) ? src[j++] : src[i++];
            while (i < mid) dst[k++] = src[i++];
            while (j < hi) dst[k++] = src[j++];
        }
        std::swap(src, dst);
    }
    if (src != p) std::copy(src, src + n, p);
}

// S: the sum over the design coordinates of their squared ranges.
double squared_spread(Mat<const double> des, fint nobs, fint dim)
{
    double spread = 0.0;
    for (fint l = 1; l <= dim; ++l) {
        double lo = des(1, l), hi = des(1, l);
        for (fint i = 2; i <= nobs; ++i) {
            if (des(i, l) > hi) hi = des(i, l);
            if (des(i, l) < lo) lo = des(i, l);
        }
        spread += (hi - lo) * (hi - lo);
    }
    return spread;
}
} // namespace

void dreps(Mat<double> des, fint nobs, fint dim, Mat<double> s, fint ncov, fint nextra,
           Vec<double> wt, Vec<fint> perm, fint& nuobs, Vec<fint> rep, fint iwt, fint& info)
{
    info = dreps_ok;
    for (fint i = 1; i <= nobs; ++i) perm(i) = i;
    if (iwt != 0) dset(nobs, 0.0, wt.data());

    // Sort the indices, then move the rows along.
    const Rows rows{des, dim, s, ncov};
    Decided decided;
    merge_sort(idx(std::max<fint>(nobs, 0)), perm.data(), rep.data(),
               [&](fint a, fint b) { return rows.compare(a, b, decided) > 0; });
    for (fint l = 1; l <= dim; ++l) dprmut(des.col(l), nobs, perm, 0);
    const idx ncols = idx(ncov) + nextra; // in idx, so that the sum cannot overflow
    for (idx l = 1; l <= ncols; ++l) dprmut(s.data() + (l - 1) * s.ld(), nobs, perm, 0);

    // Exact replicates and differing covariates, from the sorted neighbours.
    if (nobs >= 1) rep(1) = 0;
    for (fint j = 1; j <= nobs - 1; ++j) {
        const int c = rows.compare(j, j + 1, decided);
        rep(j + 1) = c == 0 ? 1 : 0;
        if (c != 0 && decided == Decided::by_covariate) info = dreps_covariates_differ;
    }

    // Near replicates: design points closer than the rounding of the spread.
    if (nobs >= 2) {
        const double spread = squared_spread(des, nobs, dim);
        const double tol = near_factor * unit_roundoff();
        for (fint j = 1; j <= nobs - 1; ++j) {
            if (rep(j + 1) != 0) continue;
            double d2 = 0.0;
            for (fint l = 1; l <= dim; ++l) {
                const double d = des(j, l) - des(j + 1, l);
                d2 += d * d;
            }
            if (tol > std::fabs(d2) / spread) rep(j + 1) = 1;
        }
    }

    fint nrep = 0;
    for (fint i = 1; i <= nobs; ++i) nrep += rep(i);
    nuobs = std::max<fint>(nobs, 0) - nrep;

    // Group weights: the square root of each group's size.
    if (iwt != 0) {
        fint p = 0;
        for (fint i = 1; i <= nobs; ++i) {
            if (rep(i) == 0) {
                ++p;
                wt(p) = 1.0;
            } else {
                wt(p) = wt(p) + 1.0;
            }
        }
        for (fint q = 1; q <= nuobs; ++q) wt(q) = std::sqrt(wt(q));
    }
}

void duni(Mat<const double> x, fint nobs, fint ncol, Vec<const fint> rep, Mat<double> xu)
{
    // Column by column, each column front to back: a row is read before any
    // row at or above it is written, so xu may be x (with ldxu <= ldx).
    for (fint c = 1; c <= ncol; ++c) {
        fint p = 0;
        for (fint i = 1; i <= nobs; ++i) {
            if (rep(i) == 0) xu(++p, c) = x(i, c);
        }
    }
}

void dsuy(Vec<double> y, fint nobs, fint nuobs, Vec<double> hatd, Vec<const double> wt,
          Vec<fint> perm, Vec<const fint> rep, double& ssrep, fint iflag)
{
    (void)nuobs; // the groups come from rep
    ssrep = 0.0;
    if (nobs <= 0) return;
    dprmut(y, nobs, perm, 0);
    if (iflag != 0) dprmut(hatd, nobs, perm, 0);

    // Group p holds the sorted positions first..last; it is compacted into
    // position p <= first once all its members have been read.
    fint p = 0;
    for (fint first = 1; first <= nobs;) {
        fint last = first;
        while (last < nobs && rep(last + 1) != 0) ++last;
        ++p;
        double sum = 0.0;
        for (fint i = first; i <= last; ++i) sum += y(i);
        if (last > first) {
            const double mean = sum / double(last - first + 1);
            double ss = 0.0;
            for (fint i = first; i <= last; ++i) ss += (y(i) - mean) * (y(i) - mean);
            ssrep = ssrep + ss;
        }
        y(p) = sum / wt(p);
        if (iflag != 0) {
            double hsum = 0.0;
            for (fint i = first; i <= last; ++i) hsum += hatd(i);
            hatd(p) = hsum / wt(p);
        }
        first = last + 1;
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dreps_(double* des, const int32_t* lddes, const int32_t* nobs,
                                   const int32_t* dim, double* s, const int32_t* lds,
                                   const int32_t* ncov, const int32_t* nextra, double* wt,
                                   int32_t* perm, int32_t* nuobs, int32_t* rep, const int32_t* iwt,
                                   int32_t* info) noexcept
{
    tarn::dreps({des, *lddes}, *nobs, *dim, {s, *lds}, *ncov, *nextra, wt, perm, *nuobs, rep, *iwt,
                *info);
}

extern "C" TARN_EXPORT void duni_(const double* x, const int32_t* ldx, const int32_t* nobs,
                                  const int32_t* ncol, const int32_t* rep, double* xu,
                                  const int32_t* ldxu) noexcept
{
    tarn::duni({x, *ldx}, *nobs, *ncol, rep, {xu, *ldxu});
}

extern "C" TARN_EXPORT void dsuy_(double* y, const int32_t* nobs, const int32_t* nuobs,
                                  double* hatd, const double* wt, int32_t* perm, const int32_t* rep,
                                  double* ssrep, const int32_t* iflag) noexcept
{
    tarn::dsuy(y, *nobs, *nuobs, hatd, wt, perm, rep, *ssrep, *iflag);
}
