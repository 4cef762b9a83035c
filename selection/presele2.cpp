// selection/presele2.cpp: greedy forward pre-selection by Householder reflections (presele2_)
//
// The nforce leading columns are taken first, in order. Each further step k
// scores every available candidate on rows k..n of its column after the
// reflections H_1..H_(k-1), applied lazily (each step applies only H_(k-1)):
//   step 1 (no forced columns): score = ||(a/b) x - y||^2, a = x'y, b = x'x,
//     the smallest wins and the later candidate wins ties;
//   step k >= 2: r = sum x(j)^2 over j = k..n; r < 1e-40 excludes the
//     candidate for the rest of the call; otherwise score = (sum x(j)y(j))^2 / r,
//     the largest wins, the earlier candidate wins ties, a score of 0 never
//     wins. While the residual sum of squares exceeds s ||y||^2, s = n (k-1)
//     (16 eps)^2, a candidate whose r is at most s times its squared norm
//     (rounding noise of the k-1 reflections: it lies in the span of the
//     selected columns) is passed over.
// The fitted values of size j are those of size j-1 plus (ycomp(j)/hdiag(j))
// times the part of the new column orthogonal to the first j-1 ones.
//
// Choices of this library: a candidate whose step-1 score is not a number (a
// zero column, 0/0, a column or a response with a value that is not finite)
// never wins the step; a column whose x'x leaves the normal range (its
// largest entry normal) is scored and fitted through its copy scaled by a
// power of two, so that its fit agrees with its residual sum of squares;
// and a step that finds no
// candidate ends the selection, with isel(k..nmax) = 0 marking the steps not
// made and nothing else written for them.

#include "selection.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tarn {
namespace {
constexpr double step1_best = 9e30; // step-1 scores above this never win
constexpr double dependent = 1e-40; // remaining squared norm below this: numerically dependent
constexpr double eps = 0x1p-52;     // the spacing of the doubles at 1

// (16 sqrt(n m) eps)^2: a squared norm at most this share of the one it came
// from is rounding noise of m reflections of n rows, whose errors are
// typically of the order of sqrt(n m) eps times the norm reflected (16 is
// the margin).
double noise_share(fint n, fint m)
{
    const double rel2 = double(n) * double(m) * (16.0 * eps) * (16.0 * eps);
    return rel2;
}

// Whether the remaining squared norm r of a candidate at step k (rows k..n,
// after the reflections of steps 1..k-1) is rounding noise: at most the
// noise share of k-1 reflections of the column's squared norm, which the
// reflections keep (rows 1..k-1 plus r). Such a column lies in the span of
// the selected ones, and a reflection formed from it would point along the
// rounding errors alone.
bool in_span(fint n, fint k, const double* z, double r)
{
    double head = 0.0;
    for (idx j = 0; j < k - 1; ++j) head += z[j] * z[j];
    const double norm2 = head + r;
    return norm2 <= DBL_MAX && r <= noise_share(n, k - 1) * norm2;
}

// H (the unit reflection vector h, all n rows) applied to each column of a
// panel, as applyhouseholder does it: the products h'z side by side, then
// z := (-2 h'z) h + z.
void reflect_candidates(fint n, const double* h, fint m, double* const* cols)
{
    double t[panel];
    ddot_panel(n, h, m, cols, t);
    for (fint q = 0; q < m; ++q) daxpy(n, -2.0 * t[q], h, cols[q]);
}
} // namespace

// fit := fitted values of size j, from the fit of size j-1 and the column c
// = isel(j). On entry w1(1..j-1) = ycomp(1..j-1) and w2(1..j-1) = rows 1..j-1
// of the transformed column c, both copied during step j.
void update_fit(fint n, fint j, fint c, Mat<const double> hvec, Vec<const double> hdiag,
                Vec<const double> ycomp, double* fit, Vec<double> w1, Vec<double> w2,
                Mat<const double> xcand)
{
    dset(n - j + 1, 0.0, w1.at(j));
    dset(n - j + 1, 0.0, w2.at(j));
    // H_i applied to w1 and to w2 side by side.
    double* const both[2] = {w1.data(), w2.data()};
    for (fint i = j - 1; i >= 1; --i) reflect_candidates(n, hvec.col(i), 2, both);
    daxpy(n, -1.0, xcand.col(c), w2.data());
    daxpy(n, -(ycomp(j) / hdiag(j)), w2.data(), w1.data());
    dcopy(n, w1.data(), fit);
}

namespace {

// Rows per chunk of the scoring pass: a chunk of a panel of candidates stays
// in the first-level cache between its update and its sums.
constexpr idx chunk = 256;

// The scores' sums of a panel of candidates at step k, after their update:
// r[q] = the sum of z(j)^2 and p[q] = the sum of z(j) y(j) over j = k..n,
// each from zero in order; the update is applied chunk by chunk and each
// chunk's terms added at once, so the panel is read from memory once.
void update_and_sums(fint n, fint k, const double* h, Vec<const double> y, fint m,
                     double* const* cols, double* r, double* p)
{
    double t[panel];
    ddot_panel(n, h, m, cols, t);
    double alpha[panel];
    for (fint q = 0; q < m; ++q) {
        alpha[q] = -2.0 * t[q];
        r[q] = 0.0;
        p[q] = 0.0;
    }
    for (idx r0 = 0; r0 < n; r0 += chunk) {
        const fint cl = fint(std::min(chunk, idx(n) - r0));
        const double* zc[panel];
        for (fint q = 0; q < m; ++q) daxpy(cl, alpha[q], h + r0, cols[q] + r0);
        // The rows of the sums, k..n, within this chunk.
        const idx s0 = std::max(r0, idx(k) - 1);
        const idx s1 = r0 + cl;
        if (s1 <= s0) continue;
        for (fint q = 0; q < m; ++q) zc[q] = cols[q] + s0;
        dsumsq_panel_add(fint(s1 - s0), m, zc, r);
        ddot_panel_add(fint(s1 - s0), y.data() + s0, m, zc, p);
    }
}

// fit := (a/b) x with a = x'y and b = x'x over all n rows, the least-squares
// fit of y on the column x. When x'x leaves the normal range (it overflows,
// or underflows with x finite and not zero), a/b would be 0 or infinite: the
// quotient is then formed from u = 2^-e x, 2^e the power of two just above
// the largest |x(i)|, and the fit is (u'y / u'u) u, the same vector in exact
// arithmetic (scaling by a power of two is exact). A zero column keeps its
// 0/0, a column with a value that is not finite its NaN, and a column of
// subnormal numbers (too few bits for its reflection to be accurate) its
// 0/0 or infinite quotient, so that it never wins a step.
void column_fit(fint n, const double* x, Vec<const double> ywork, double* fit)
{
    const double a = ddot(n, x, ywork.data());
    const double b = ddot(n, x, x);
    double big = 0.0;
    if (!(b >= DBL_MIN && b <= DBL_MAX)) {
        for (idx i = 0; i < n; ++i) big = std::max(big, std::fabs(x[i]));
    }
    if (!(big >= DBL_MIN && big <= DBL_MAX)) {
        const double f = a / b;
        for (idx i = 0; i < n; ++i) fit[i] = f * x[i];
        return;
    }
    int e = 0;
    std::frexp(big, &e);
    for (idx i = 0; i < n; ++i) fit[i] = std::ldexp(x[i], -e);
    const double g = ddot(n, fit, ywork.data()) / ddot(n, fit, fit);
    for (idx i = 0; i < n; ++i) fit[i] = g * fit[i];
}
} // namespace

void presele2(Mat<double> xwork, fint n, fint ncand, Vec<double> ywork, fint nforce, fint nmax,
              Vec<fint> isel, Vec<double> rss, Vec<fint> iused, Mat<double> hvec, Vec<double> hdiag,
              Vec<double> ycomp, Mat<double> fitv, Vec<double> w1, Vec<double> w2,
              Mat<const double> xcand)
{
    Scratch resid(n); // step-1 residual vector, taken before anything is written

    iset(ncand, 0, iused.data());
    dset(n, 0.0, hvec.col(1));
    const double ynorm2 = ddot(n, ywork.data(), ywork.data()); // kept by the reflections

    // Forced columns, in order, without scores or dependence tests.
    if (nforce != 0) {
        isel(1) = 1;
        iused(1) = 1;
        householder(n, 1, xwork.col(1), hvec.col(1), hdiag);
        column_fit(n, xwork.col(1), ywork, fitv.col(1));
        for (fint k = 2; k <= nforce; ++k) {
            applyhouseholder(n, hvec.col(k - 1), ywork.data());
            ycomp(k - 1) = ywork(k - 1);
            if (k >= 3)
                update_fit(n, k - 1, isel(k - 1), hvec, hdiag, ycomp, fitv.col(k - 1), w1, w2,
                           xcand);
            dcopy(k - 1, ywork.data(), w1.data());
            for (fint c0 = k; c0 <= ncand; c0 += panel) {
                const fint m = std::min(panel, ncand - c0 + 1);
                double* cols[panel];
                for (fint q = 0; q < m; ++q) cols[q] = xwork.col(c0 + q);
                reflect_candidates(n, hvec.col(k - 1), m, cols);
            }
            dcopy(k - 1, xwork.col(k), w2.data());
            isel(k) = k;
            iused(k) = 1;
            householder(n, k, xwork.col(k), hvec.col(k), hdiag);
        }
    }

    for (fint k = nforce + 1; k <= nmax + 1; ++k) {
        // Finish step k-1: its response coordinate, residual sum and fit.
        if (k >= 2) {
            applyhouseholder(n, hvec.col(k - 1), ywork.data());
            ycomp(k - 1) = ywork(k - 1);
            rss(k - 1) = ddot(n - k + 1, ywork.at(k), ywork.at(k));
            if (k >= 3)
                update_fit(n, k - 1, isel(k - 1), hvec, hdiag, ycomp, fitv.col(k - 1), w1, w2,
                           xcand);
        }
        if (k == nmax + 1) break;

        double best = k == 1 ? step1_best : 0.0;
        isel(k) = 0;
        dcopy(k - 1, ywork.data(), w1.data());
        if (k == 1) {
            for (fint i = nforce + 1; i <= ncand; ++i) {
                if (iused(i) == 1) continue;
                double* e = resid.data();
                column_fit(n, xwork.col(i), ywork, e);
                for (idx j = 0; j < n; ++j) e[j] = e[j] - ywork.data()[j];
                const double score = ddot(n, e, e);
                // '<=' rather than "not '>'": a score that is not a number never wins.
                if (score <= best) {
                    best = score;
                    isel(1) = i;
                }
            }
        } else {
            // The available candidates a panel at a time: H_(k-1), then the
            // sums on rows k..n, then the tests and scores in candidate order.
            // While the residual is more than rounding noise of y, a
            // candidate in the span of the selected columns is passed over
            // (it stays available): its score would be a real part of the
            // residual credited to a direction of rounding errors, and the
            // fitted values would not match the residual sum. Once the
            // residual is noise itself, every candidate is, and the fit is
            // exact to rounding whichever is taken.
            const bool residual_real = rss(k - 1) > noise_share(n, k - 1) * ynorm2;
            fint i = nforce + 1;
            while (i <= ncand) {
                fint ids[panel];
                double* cols[panel];
                fint m = 0;
                for (; i <= ncand && m < panel; ++i) {
                    if (iused(i) == 1) continue;
                    ids[m] = i;
                    cols[m] = xwork.col(i);
                    ++m;
                }
                if (m == 0) break;
                double r[panel], p[panel];
                update_and_sums(n, k, hvec.col(k - 1), ywork, m, cols, r, p);
                for (fint q = 0; q < m; ++q) {
                    if (r[q] < dependent) {
                        iused(ids[q]) = 1;
                        continue;
                    }
                    const double score = p[q] * p[q] / r[q];
                    // Strict '<': on equal scores the earlier candidate stays.
                    // The span is tested only for a candidate that would lead
                    // (a few per step): the others cannot be chosen anyway.
                    if (best < score && !(residual_real && in_span(n, k, cols[q], r[q]))) {
                        best = score;
                        isel(k) = ids[q];
                    }
                }
            }
        }

        const fint c = isel(k);
        if (c == 0) {
            // No candidate: the selection ends here; the later steps are marked not made.
            for (fint j = k + 1; j <= nmax; ++j) isel(j) = 0;
            break;
        }
        dcopy(k - 1, xwork.col(c), w2.data());
        iused(c) = 1;
        householder(n, k, xwork.col(c), hvec.col(k), hdiag);
        if (k == 1) column_fit(n, xwork.col(c), ywork, fitv.col(1));
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void presele2_(double* xwork, const int32_t* n, const int32_t* ncand,
                                      double* ywork, const int32_t* nforce, const int32_t* nmax,
                                      int32_t* isel, double* rss, int32_t* iused, double* hvec,
                                      double* hdiag, double* ycomp, double* fitv, double* w1,
                                      double* w2, const double* xcand) noexcept
{
    tarn::presele2({xwork, *n}, *n, *ncand, ywork, *nforce, *nmax, isel, rss, iused, {hvec, *n},
                   hdiag, ycomp, {fitv, *n}, w1, w2, {xcand, *n});
}
