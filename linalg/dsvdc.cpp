// linalg/dsvdc.cpp: singular value decomposition (dsvdc_)
//
// A = U·S·V' in two stages. First, Householder reflections from the left
// (zeroing a column below the diagonal) and from the right (zeroing a row
// beyond the superdiagonal), alternately, reduce A to an upper bidiagonal
// matrix of order m = min(nrow+1, ncol), diagonal in sval, superdiagonal in
// esup; a reflection is formed as in the QR decomposition (scale by the
// reciprocal of the signed norm, add 1 to the leading element), a zero norm
// skips it. U and V are accumulated from the stored reflections.
//
// Second, implicitly shifted QR steps with plane rotations drive the
// superdiagonal to zero, working on the bottom unreduced block l..m:
//   - e(l) is negligible when |s(l)| + |s(l+1)| + |e(l)| equals
//     |s(l)| + |s(l+1)| exactly, s(ls) when |s(ls)| adds nothing to its
//     neighbouring superdiagonal elements; there is no other tolerance;
//   - a negligible s(m) is deflated by rotations from the right along column
//     m, a negligible s(ls) inside the block splits it by rotations from the
//     left along row ls;
//   - otherwise one QR step runs, shifted by the eigenvalue of the trailing
//     2x2 block of B'B nearer to its last diagonal element (formed from the
//     entries scaled by their largest), and chases the bulge down with
//     rotations from both sides;
//   - a converged value is made non-negative and moved down past the smaller
//     converged ones, so sval ends in decreasing order.
// At most 30 QR steps are allowed per singular value; the count restarts at
// each convergence. A deflation or split leaves an exactly zero entry that
// the next negligibility test finds, so at most m of them can follow one
// another without a QR step or a convergence; more than that only happens
// when a NaN makes every test fail, and is reported like the iteration limit,
// so the routine ends on every input.

#include "linalg.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>

namespace tarn {
namespace {
constexpr fint maxit = 30; // QR steps allowed for one singular value

// z := z + t·u with t = -(u'z)/u(1): the stored reflection u applied to z.
void reflect(fint len, const double* u, double* z)
{
    const double t = -ddot(len, u, z) / u[0];
    daxpy(len, t, u, z);
}

// Column j of the n x n (or n x nu) matrix x becomes the unit vector e_j.
void unit_column(Mat<double> x, fint n, fint j)
{
    for (fint i = 1; i <= n; ++i) x(i, j) = 0.0;
    x(j, j) = 1.0;
}

// Reduction to upper bidiagonal form; the reflections stay in a (columns),
// in esup (the current row) and, when wanted, in uvec and vvec.
void bidiagonalise(Mat<double> a, fint nrow, fint ncol, Vec<double> s, Vec<double> e, Mat<double> u,
                   Mat<double> v, Vec<double> work, bool wantu, bool wantv)
{
    const fint ncr = std::min(nrow - 1, ncol);
    const fint nrr = std::max(0, std::min(ncol - 2, nrow));
    for (fint l = 1; l <= std::max(ncr, nrr); ++l) {
        const fint len = nrow - l + 1;
        if (l <= ncr) {
            // Reflection from the left for column l.
            double nrm = dnrm2(len, a.at(l, l));
            if (nrm != 0.0) {
                if (a(l, l) != 0.0) nrm = std::copysign(nrm, a(l, l));
                dscal(len, 1.0 / nrm, a.at(l, l));
                a(l, l) = 1.0 + a(l, l);
            }
            s(l) = -nrm;
        }
        for (fint j = l + 1; j <= ncol; ++j) {
            if (l <= ncr && s(l) != 0.0) reflect(len, a.at(l, l), a.at(l, j));
            e(j) = a(l, j); // row l, for the reflection from the right
        }
        if (wantu && l <= ncr) {
            for (fint i = l; i <= nrow; ++i) u(i, l) = a(i, l);
        }
        if (l <= nrr) {
            // Reflection from the right for row l, formed in e(l+1..ncol).
            const fint lenr = ncol - l;
            double h = dnrm2(lenr, e.at(l + 1));
            if (h != 0.0) {
                if (e(l + 1) != 0.0) h = std::copysign(h, e(l + 1));
                dscal(lenr, 1.0 / h, e.at(l + 1));
                e(l + 1) = 1.0 + e(l + 1);
            }
            e(l) = -h;
            if (l + 1 <= nrow && h != 0.0) {
                // a(l+1..nrow, l+1..ncol) := a - (a·u)·u'/u(1), by columns.
                const fint lenc = nrow - l;
                for (fint i = l + 1; i <= nrow; ++i) work(i) = 0.0;
                for (fint j = l + 1; j <= ncol; ++j) {
                    daxpy(lenc, e(j), a.at(l + 1, j), work.at(l + 1));
                }
                for (fint j = l + 1; j <= ncol; ++j) {
                    daxpy(lenc, -e(j) / e(l + 1), work.at(l + 1), a.at(l + 1, j));
                }
            }
            if (wantv) {
                for (fint i = l + 1; i <= ncol; ++i) v(i, l) = e(i);
            }
        }
    }
}

// The nu left vectors: the product of the stored column reflections applied
// to the first nu columns of the identity, built from the last reflection up.
void accumulate_left(Mat<double> u, fint nrow, fint nu, fint ncr, Vec<const double> s)
{
    for (fint j = std::max(ncr, 0) + 1; j <= nu; ++j) unit_column(u, nrow, j);
    for (fint l = ncr; l >= 1; --l) {
        if (s(l) == 0.0) {
            unit_column(u, nrow, l);
            continue;
        }
        const fint len = nrow - l + 1;
        for (fint j = l + 1; j <= nu; ++j) reflect(len, u.at(l, l), u.at(l, j));
        // Column l of the reflection itself: e_l - u/u(1).
        dscal(len, -1.0, u.at(l, l));
        u(l, l) = 1.0 + u(l, l);
        for (fint i = 1; i < l; ++i) u(i, l) = 0.0;
    }
}

// The ncol right vectors, likewise from the stored row reflections.
void accumulate_right(Mat<double> v, fint ncol, fint nrr, Vec<const double> e)
{
    for (fint l = ncol; l >= 1; --l) {
        if (l <= nrr && e(l) != 0.0) {
            for (fint j = l + 1; j <= ncol; ++j) reflect(ncol - l, v.at(l + 1, l), v.at(l + 1, j));
        }
        unit_column(v, ncol, l);
    }
}
} // namespace

void dsvdc(Mat<double> a, fint nrow, fint ncol, Vec<double> sval, Vec<double> esup,
           Mat<double> uvec, Mat<double> vvec, Vec<double> work, fint job, fint& info)
{
    const fint du = job % 100 / 10;
    const fint dv = job % 10;
    const bool wantu = du != 0;
    const bool wantv = dv != 0;
    const fint nu = du == 1 ? nrow : std::min(nrow, ncol);
    const fint ncr = std::min(nrow - 1, ncol);
    const fint nrr = std::max(0, std::min(ncol - 2, nrow));
    Vec<double> s = sval;
    Vec<double> e = esup;

    info = 0;
    bidiagonalise(a, nrow, ncol, s, e, uvec, vvec, work, wantu, wantv);

    // The bidiagonal matrix of order m; for a wide A its last row is zero.
    fint m = std::min(nrow + 1, ncol);
    if (ncr < ncol && nrow >= 1) s(ncr + 1) = a(ncr + 1, ncr + 1);
    if (nrow < m) s(m) = 0.0;
    if (nrr + 1 < m) e(nrr + 1) = a(nrr + 1, m);
    if (m >= 1) e(m) = 0.0;
    // A wide A leaves part of its last row reflection beyond e(m): clear it,
    // so that the superdiagonal reads zero wherever the iteration is done.
    for (fint j = std::max(m, 0) + 1; j <= ncol; ++j) e(j) = 0.0;

    if (wantu) accumulate_left(uvec, nrow, nu, ncr, s);
    if (wantv) accumulate_right(vvec, ncol, nrr, e);

    const fint mtop = m;
    fint iter = 0;
    fint splits = 0; // deflations and splits since the last QR step or convergence
    while (m > 0) {
        if (iter >= maxit || splits > m) {
            info = m;
            return;
        }

        // l: the largest index below m with a negligible e(l), 0 if none.
        fint l = 0;
        for (fint ll = m - 1; ll >= 1; --ll) {
            const double test = std::fabs(s(ll)) + std::fabs(s(ll + 1));
            if (test + std::fabs(e(ll)) == test) {
                e(ll) = 0.0;
                l = ll;
                break;
            }
        }

        enum class Step { deflate, split, qr, converged } step;
        if (l == m - 1) {
            step = Step::converged;
        } else {
            // ls: the largest index of the block l+1..m with a negligible s(ls).
            fint ls = 0;
            for (fint ll = m; ll >= l + 1; --ll) {
                double test = 0.0;
                if (ll != m) test = test + std::fabs(e(ll));
                if (ll != l + 1) test = test + std::fabs(e(ll - 1));
                if (test + std::fabs(s(ll)) == test) {
                    s(ll) = 0.0;
                    ls = ll;
                    break;
                }
            }
            if (ls == 0) {
                step = Step::qr;
            } else if (ls == m) {
                step = Step::deflate;
            } else {
                step = Step::split;
                l = ls;
            }
        }
        l = l + 1;

        switch (step) {
        case Step::deflate: {
            // s(m) = 0: rotations from the right chase e(m-1) up column m.
            double f = e(m - 1);
            e(m - 1) = 0.0;
            for (fint k = m - 1; k >= l; --k) {
                double r = s(k);
                double co, si;
                drotg(r, f, co, si);
                s(k) = r;
                if (k != l) {
                    f = -si * e(k - 1);
                    e(k - 1) = co * e(k - 1);
                }
                if (wantv) drot(ncol, vvec.col(k), vvec.col(m), co, si);
            }
            ++splits;
            break;
        }
        case Step::split: {
            // s(l-1) = 0: rotations from the left chase e(l-1) along row l-1.
            double f = e(l - 1);
            e(l - 1) = 0.0;
            for (fint k = l; k <= m; ++k) {
                double r = s(k);
                double co, si;
                drotg(r, f, co, si);
                s(k) = r;
                f = -si * e(k);
                e(k) = co * e(k);
                // Row nrow+1 of a wide A's bidiagonal form has no left vector.
                if (wantu && k <= nrow) drot(nrow, uvec.col(k), uvec.col(l - 1), co, si);
            }
            ++splits;
            break;
        }
        case Step::qr: {
            // The shift from the trailing 2x2 block of B'B, scaled by the
            // largest element involved.
            double scale = std::fabs(s(m));
            scale = std::max(scale, std::fabs(s(m - 1)));
            scale = std::max(scale, std::fabs(e(m - 1)));
            scale = std::max(scale, std::fabs(s(l)));
            scale = std::max(scale, std::fabs(e(l)));
            const double p1 = s(m) / scale;
            const double p2 = s(m - 1) / scale;
            const double q2 = e(m - 1) / scale;
            const double p0 = s(l) / scale;
            const double q0 = e(l) / scale;
            const double hb = ((p2 + p1) * (p2 - p1) + q2 * q2) * 0.5;
            const double pq = p1 * q2;
            const double hc = pq * pq;
            double shift = 0.0;
            if (hb != 0.0 || hc != 0.0) {
                double d = std::sqrt(hb * hb + hc);
                if (hb < 0.0) d = -d;
                shift = hc / (hb + d);
            }
            double f = (p0 + p1) * (p0 - p1) + shift;
            double g = p0 * q0;
            for (fint k = l; k <= m - 1; ++k) {
                double co, si;
                drotg(f, g, co, si);
                if (k != l) e(k - 1) = f;
                f = co * s(k) + si * e(k);
                e(k) = co * e(k) - si * s(k);
                g = si * s(k + 1);
                s(k + 1) = co * s(k + 1);
                if (wantv) drot(ncol, vvec.col(k), vvec.col(k + 1), co, si);
                drotg(f, g, co, si);
                s(k) = f;
                f = co * e(k) + si * s(k + 1);
                s(k + 1) = -si * e(k) + co * s(k + 1);
                g = si * e(k + 1);
                e(k + 1) = co * e(k + 1);
                if (wantu && k < nrow) drot(nrow, uvec.col(k), uvec.col(k + 1), co, si);
            }
            e(m - 1) = f;
            ++iter;
            splits = 0;
            break;
        }
        case Step::converged: {
            // Make s(l) non-negative (a NaN too), then move it past the
            // smaller converged values below it.
            if (!(s(l) >= 0.0)) {
                s(l) = -s(l);
                if (wantv) dscal(ncol, -1.0, vvec.col(l));
            }
            while (l < mtop && s(l) < s(l + 1)) {
                std::swap(s(l), s(l + 1));
                if (wantv && l < ncol) dswap(ncol, vvec.col(l), vvec.col(l + 1));
                if (wantu && l < nrow) dswap(nrow, uvec.col(l), uvec.col(l + 1));
                ++l;
            }
            iter = 0;
            splits = 0;
            --m;
            break;
        }
        }
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dsvdc_(double* a, const int32_t* lda, const int32_t* nrow,
                                   const int32_t* ncol, double* sval, double* esup, double* uvec,
                                   const int32_t* lduvec, double* vvec, const int32_t* ldvvec,
                                   double* work, const int32_t* job, int32_t* info) noexcept
{
    tarn::dsvdc({a, *lda}, *nrow, *ncol, sval, esup, {uvec, *lduvec}, {vvec, *ldvvec}, work, *job,
                *info);
}
