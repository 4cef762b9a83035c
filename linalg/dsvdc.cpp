// linalg/dsvdc.cpp: singular value decomposition (dsvdc_)
//
// A = U·S·V' in two stages. First, Householder reflections from the left
// (zeroing a column below the diagonal) and from the right (zeroing a row
// beyond the superdiagonal), alternately, reduce A to an upper bidiagonal
// matrix of order m = min(nrow+1, ncol), diagonal in sval, superdiagonal in
// esup; a reflection is formed as in the QR decomposition (scale by the
// reciprocal of the signed norm, add 1 to the leading element, a norm below
// the normal range scaled up first), a zero norm skips it. U and V are
// accumulated from the stored reflections.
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
// The QR steps are counted against a budget of 30 per singular value, 30 m
// in all, which the values share: the first value of an ill-conditioned
// matrix can take some 50 steps and the later ones a step or two. A value
// that has taken 30 steps goes on only while the bidiagonal matrix is
// finite: a NaN or an infinity makes every negligibility test fail and no
// step converges, so such a matrix stops there. Either limit ends the
// iteration with info = the order of the part left. A deflation or split
// leaves an exactly zero entry that the next negligibility test finds, so at
// most m of them can follow one another without a QR step or a convergence;
// more than that only happens when a NaN makes every test fail, and is
// reported like the limits, so the routine ends on every input.

#include "linalg.hpp"
#include "reflection.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarn {
namespace {
// QR steps per singular value: the average that the budget allows, and the
// limit for one value of a bidiagonal matrix that is not finite.
constexpr fint maxit = 30;

// Whether s(1..m) and e(1..m) are all finite numbers.
bool finite_bidiagonal(Vec<const double> s, Vec<const double> e, fint m)
{
    for (fint k = 1; k <= m; ++k) {
        if (!std::isfinite(s(k)) || !std::isfinite(e(k))) return false;
    }
    return true;
}

// The stored reflection u = rows 1..len of column l of the view x (u(1) its
// leading element) applied to rows 1..len of columns j1..j2: z := z + t·u
// with t = -(u'z)/u(1) on each column, a panel of columns at a time. The
// callers pass a view that starts at the reflection's first row.
void reflect_columns(Mat<double> x, fint len, fint l, fint j1, fint j2)
{
    for (fint j0 = j1; j0 <= j2; j0 += panel) {
        const fint m = std::min(panel, j2 - j0 + 1);
        double* cols[panel];
        for (fint q = 0; q < m; ++q) cols[q] = x.col(j0 + q);
        reflect_panel(len, x.col(l), m, cols);
    }
}

// Column j of the n x n (or n x nu) matrix x becomes the unit vector e_j.
void unit_column(Mat<double> x, fint n, fint j)
{
    for (fint i = 1; i <= n; ++i) x(i, j) = 0.0;
    x(j, j) = 1.0;
}

// ---- the reduction to bidiagonal form, in two passes a step ----------------
//
// Step l reflects the trailing columns from the left (z += t_j·u_l with
// t_j = -(u_l'z)/u_l(1)) and then their rows l+1..nrow from the right
// (z += c_j·w, w = the sum over j of e_j·z, c_j = -e_j/e_(l+1)). Done column
// by column, that is four passes over the trailing matrix: the products
// u_l'z, the update by u_l, the sum w and the update by w. The same
// operations, on every element in the same order, take two passes here:
//   pass 1 of step l: the updates of step l-1 still pending (by u_(l-1), then
//     by w), each element stored, and the product u_l'z accumulated from it;
//   pass 2 of step l: the sum w accumulated from z + t_j·u_l, formed on the
//     fly and not stored: pass 1 of step l+1 forms it again, in the same way,
//     before its update by w.
// Row l of each column, z(l) + t_j·u_l(1), is final after step l and is
// stored at once: it is the row that the reflection from the right reduces.
// Every sum keeps its order: u_l'z over rows l..nrow from zero, w over the
// columns in increasing order. A multiplier of 0 leaves its column alone,
// as daxpy does. The updates and the sum are element-wise and take the
// widest registers the processor has (daxpy2, daxpy_panel_owed).

// The updates a column still owes, from the pass's first row on: z += t_j·p
// (p the reflection vector of the previous step, t_j kept per column), then
// z += c_j·w with c_j = -e(j)/e(lead), formed from the reflection vector in
// esup as the column comes up.
struct Pending {
    const double* p = nullptr; // null: no update by a column reflection
    const double* w = nullptr; // null: no update by a row reflection
    fint lead = 0;             // e(lead) divides the c_j
};

// Rows per chunk of pass 1: the chunk of a panel (16 columns) stays in the
// first-level cache between its update and its products.
constexpr idx chunk = 128;

// The widest panel of 8, 4, 2 or 1 columns that fits in m.
fint panel_width(fint m)
{
    return m >= 8 ? 8 : (m >= 4 ? 4 : (m >= 2 ? 2 : 1));
}

// Pass 1 over columns j1..j2 of x, rows r..nrow. t(j) holds the pending
// multiplier of column j and receives its product u'z when u is given. Each
// column takes the updates its own multipliers call for (none for a zero
// multiplier, as daxpy); the rows go in chunks, each chunk updated column by
// column and then its terms of the products added in order, so every
// element and every sum sees the operations of the plain passes in the same
// order.
void pass1(Mat<double> x, fint r, fint nrow, fint j1, fint j2, const Pending& pend,
           Vec<const double> e, double* t, const double* u)
{
    const idx len = idx(nrow) - r + 1;
    if (len <= 0) return;
    // From the last column down: pass 2 has just left the last columns in
    // the cache, and the order of the columns changes no result here.
    // Columns a power of two apart (crowded_columns) take eight at a time:
    // a chunk of sixteen of them falls into the same sets of the
    // first-level cache, which hold fewer than that between the update and
    // the products (at n = 1024 the reduction took 6% longer).
    const fint widest = crowded_columns(x.ld()) ? panel : wide_panel;
    for (fint jh = j2; jh >= j1;) {
        const fint left = jh - j1 + 1;
        const fint m = left >= widest ? widest : panel_width(std::min(panel, left));
        const fint j0 = jh - m + 1;
        double* cols[wide_panel];
        double c[wide_panel], acc[wide_panel];
        for (fint q = 0; q < m; ++q) {
            cols[q] = x.at(r, j0 + q);
            c[q] = pend.w != nullptr ? -e(j0 + q) / e(pend.lead) : 0.0;
            acc[q] = 0.0;
        }
        double* tp = t + (j0 - 1);
        for (idx r0 = 0; r0 < len; r0 += chunk) {
            const fint cl = fint(std::min(chunk, len - r0));
            const double* zc[wide_panel];
            for (fint q = 0; q < m; ++q) {
                const double* pr = pend.p != nullptr ? pend.p + r0 : nullptr;
                const double* wr = pend.w != nullptr ? pend.w + r0 : nullptr;
                daxpy2(cl, pr != nullptr ? tp[q] : 0.0, pr, c[q], wr, cols[q] + r0);
                zc[q] = cols[q] + r0;
            }
            if (u == nullptr) continue;
            if (m == wide_panel) {
                ddot_panel16_add(cl, u + r0, zc, acc);
            } else {
                ddot_panel_add(cl, u + r0, m, zc, acc);
            }
        }
        if (u != nullptr) {
            for (fint q = 0; q < m; ++q) tp[q] = acc[q];
        }
        jh = j0 - 1;
    }
}

// Pass 2 over columns j1..j2 of x, rows r..nrow, into w(r..nrow): a column
// whose e(j) is 0 adds nothing (daxpy skips it), the others keep their
// order; a column whose t(j) is 0 adds e(j)·z.
void pass2(Mat<double> x, fint r, fint nrow, fint j1, fint j2, const double* p, const double* t,
           Vec<const double> e, double* w)
{
    const idx len = idx(nrow) - r + 1;
    if (len <= 0) return;
    fint k = 0;
    const double* cols[panel];
    double tk[panel], ek[panel];
    auto flush = [&]() {
        fint q = 0;
        while (q < k) {
            fint m = panel_width(k - q);
            bool anyp = false, nop = false;
            for (fint i = q; i < q + m; ++i) {
                anyp = anyp || tk[i] != 0.0;
                nop = nop || tk[i] == 0.0;
            }
            if (anyp && nop) m = 1;
            const bool bp = p != nullptr && tk[q] != 0.0;
            daxpy_panel_owed(fint(len), m, ek + q, tk + q, bp ? p : nullptr, cols + q, w);
            q += m;
        }
        k = 0;
    };
    for (fint j = j1; j <= j2; ++j) {
        if (e(j) == 0.0) continue;
        cols[k] = x.at(r, j);
        tk[k] = p != nullptr ? t[j - 1] : 0.0;
        ek[k] = e(j);
        ++k;
        if (k == panel) flush();
    }
    flush();
}

// The two-pass reduction keeps a multiplier t_j for every column. They live
// in sval when it has an entry for every column (ncol <= nrow + 1, every
// matrix but a wide one): t_j is needed until column j takes its own
// reflection, which is when s(j) is written, and every entry of sval is
// written after the reduction. A wide matrix keeps them on the stack (16
// KiB) up to this many columns; wider ones take four passes a step, a panel
// of columns at a time, which needs no storage per column.
constexpr fint fused_cols = 2048;

// Reduction to upper bidiagonal form in two passes a step (above); the
// reflections stay in a (columns), in esup (the current row) and, when
// wanted, in uvec and vvec. work holds the row-reflection sum w, t the
// multipliers (ncol of them).
void bidiagonalise_fused(Mat<double> a, fint nrow, fint ncol, Vec<double> s, Vec<double> e,
                         Mat<double> u, Mat<double> v, Vec<double> work, bool wantu, bool wantv,
                         double* t)
{
    const fint ncr = std::min(nrow - 1, ncol);
    const fint nrr = std::max(0, std::min(ncol - 2, nrow));
    const fint last = std::max(ncr, nrr);
    Pending pend; // owed by the columns after l-1, from row l on
    // A row reflection goes into vvec one step late, after the column
    // reflection stored below it in a has served the pass that owed it:
    // callers may pass a itself as vvec (when they want no left vectors), as
    // the plain order allows.
    fint vowed = 0;
    auto copy_to_v = [&]() {
        if (vowed == 0) return;
        for (fint i = vowed + 1; i <= ncol; ++i) v(i, vowed) = e(i);
        vowed = 0;
    };
    for (fint l = 1; l <= last; ++l) {
        const fint len = nrow - l + 1;
        // Column l receives what it owes; then its reflection.
        pass1(a, l, nrow, l, l, pend, e, t, nullptr);
        const bool colrefl = l <= ncr;
        if (colrefl) {
            s(l) = -form_reflection(len, a.at(l, l));
        }
        const bool reflect = colrefl && s(l) != 0.0;
        // Pass 1: the columns after l, rows l..nrow, with u_l'z when reflecting.
        pass1(a, l, nrow, l + 1, ncol, pend, e, t, reflect ? a.at(l, l) : nullptr);
        copy_to_v();
        // Row l after the reflection from the left, stored now.
        for (fint j = l + 1; j <= ncol; ++j) {
            if (reflect) {
                t[j - 1] = -t[j - 1] / a(l, l);
                if (t[j - 1] != 0.0) a(l, j) = t[j - 1] * a(l, l) + a(l, j);
            }
            e(j) = a(l, j);
        }
        pend = Pending{};
        if (reflect) pend.p = a.at(l + 1, l); // owed by rows l+1..nrow
        if (wantu && colrefl) {
            for (fint i = l; i <= nrow; ++i) u(i, l) = a(i, l);
        }
        if (l <= nrr) {
            // Reflection from the right for row l, formed in e(l+1..ncol).
            const fint lenr = ncol - l;
            const double h = form_reflection(lenr, e.at(l + 1));
            e(l) = -h;
            if (l + 1 <= nrow && h != 0.0) {
                // Pass 2: w = the sum of e(j) times the reflected columns.
                for (fint i = l + 1; i <= nrow; ++i) work(i) = 0.0;
                pass2(a, l + 1, nrow, l + 1, ncol, pend.p, t, e, work.at(l + 1));
                pend.w = work.at(l + 1);
                pend.lead = l + 1;
            }
            if (wantv) vowed = l;
        }
    }
    // What the last step still owes.
    if (last >= 1) pass1(a, last + 1, nrow, last + 1, ncol, pend, e, t, nullptr);
    copy_to_v();
}

// The same reduction in four passes a step, a panel of columns at a time.
void bidiagonalise_panels(Mat<double> a, fint nrow, fint ncol, Vec<double> s, Vec<double> e,
                          Mat<double> u, Mat<double> v, Vec<double> work, bool wantu, bool wantv)
{
    const fint ncr = std::min(nrow - 1, ncol);
    const fint nrr = std::max(0, std::min(ncol - 2, nrow));
    for (fint l = 1; l <= std::max(ncr, nrr); ++l) {
        const fint len = nrow - l + 1;
        if (l <= ncr) {
            // Reflection from the left for column l.
            s(l) = -form_reflection(len, a.at(l, l));
        }
        if (l <= ncr && s(l) != 0.0) {
            reflect_columns(Mat<double>(a.at(l, 1), a.ld()), len, l, l + 1, ncol);
        }
        for (fint j = l + 1; j <= ncol; ++j)
            e(j) = a(l, j); // row l, for the reflection from the right
        if (wantu && l <= ncr) {
            for (fint i = l; i <= nrow; ++i) u(i, l) = a(i, l);
        }
        if (l <= nrr) {
            // Reflection from the right for row l, formed in e(l+1..ncol).
            const fint lenr = ncol - l;
            const double h = form_reflection(lenr, e.at(l + 1));
            e(l) = -h;
            if (l + 1 <= nrow && h != 0.0) {
                // a(l+1..nrow, l+1..ncol) := a - (a·u)·u'/u(1), by columns.
                const fint lenc = nrow - l;
                for (fint i = l + 1; i <= nrow; ++i) work(i) = 0.0;
                for (fint j0 = l + 1; j0 <= ncol; j0 += panel) {
                    const fint m = std::min(panel, ncol - j0 + 1);
                    const double* cols[panel];
                    for (fint q = 0; q < m; ++q) cols[q] = a.at(l + 1, j0 + q);
                    daxpy_panel(lenc, m, e.at(j0), cols, work.at(l + 1));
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

// ---- the singular vectors from the stored reflections -----------------------
//
// The nu left vectors are the product of the column reflections applied to
// the first nu columns of the identity, built from the last reflection up:
// reflection l (stored in column l, rows l..nrow) is applied to columns
// l+1..nu (z += t*u with t = -(u'z)/u(1), as reflect_panel does), and then
// column l becomes the reflection's own column e_l - u/u(1). The ncol right
// vectors likewise from the row reflections (reflection l stored in column
// l, rows l+1..ncol; column l then becomes e_l). Column j thus receives
// reflections j-1, j-2, ... one after another (and nothing else in between)
// after it is formed, and a reflection is needed only until its own column
// is formed. So the reflections go to many columns at a time, recursively:
// the columns beyond the reflections take them all first; of a range of
// reflections, the upper part forms its columns, these columns then take the
// lower part's reflections together, in order (reflect_tiles, the columns
// side by side), and the lower part forms its columns in turn. Ranges of up
// to `leaf` reflections go one reflection at a time. Every column sees the
// operations of the plain order (accumulate_plain), in the same order, and a
// multiplier of 0 leaves its column alone, as daxpy does.
struct Accumulation {
    Mat<double> x;       // the vectors, over the stored reflections
    fint nrow;           // rows of the vectors
    fint shift;          // reflection l starts at row l + shift
    Vec<const double> d; // reflection l is stored when l <= nref and d(l) != 0
    fint nref;
    bool own_column; // column l becomes e_l - u/u(1) (else e_l)

    bool stored(fint l) const { return l <= nref && d(l) != 0.0; }

    // Column l of the identity, or of reflection l.
    void form(fint l) const
    {
        if (!own_column || !stored(l)) {
            unit_column(x, nrow, l);
            return;
        }
        const fint len = nrow - l + 1;
        dscal(len, -1.0, x.at(l, l));
        x(l, l) = 1.0 + x(l, l);
        for (fint i = 1; i < l; ++i) x(i, l) = 0.0;
    }
};

constexpr fint leaf = 16;       // reflections applied one at a time
constexpr fint max_batch = 256; // reflections applied in one call

// Reflections hi, hi-1, ..., lo (those stored) applied to columns c0..c1.
void apply_down(const Accumulation& w, fint hi, fint lo, fint c0, fint c1)
{
    const double* u[max_batch];
    idx start[max_batch];
    for (fint b1 = hi; b1 >= lo; b1 -= max_batch) {
        const fint b0 = std::max(lo, b1 - max_batch + 1);
        const fint top = b0 + w.shift; // the highest row of the batch
        fint nrefl = 0;
        for (fint l = b1; l >= b0; --l) {
            if (!w.stored(l)) continue;
            u[nrefl] = w.x.at(l + w.shift, l);
            start[nrefl] = idx(l) + w.shift - top;
            ++nrefl;
        }
        if (top > w.nrow) continue;
        reflect_tiles(idx(w.nrow) - top + 1, nrefl, u, start, w.x.at(top, c0), w.x.ld(),
                      c1 - c0 + 1);
    }
}

// Columns lo..hi formed, each with the reflections of this range below it.
void form_range(const Accumulation& w, fint lo, fint hi)
{
    const fint width = hi - lo + 1;
    if (width > leaf) {
        // The upper part a whole number of panels, so that its columns take
        // the lower part's reflections side by side.
        const fint upper = std::max(leaf, width / 2 / tile_panel * tile_panel);
        const fint mid = hi - upper;
        form_range(w, mid + 1, hi);
        apply_down(w, mid, lo, mid + 1, hi);
        form_range(w, lo, mid);
        return;
    }
    for (fint l = hi; l >= lo; --l) {
        if (w.stored(l) && l < hi) {
            reflect_columns(Mat<double>(w.x.at(l + w.shift, 1), w.x.ld()), w.nrow - l - w.shift + 1,
                            l, l + 1, hi);
        }
        w.form(l);
    }
}

// The vectors: columns nref+1..ncols start as unit vectors and take every
// reflection, columns 1..nref are formed from the reflections; blocked =
// false takes the plain order, reflection l applied to every later column
// one at a time (the reference the blocked order is tested against).
void accumulate(const Accumulation& w, fint ncols, bool blocked)
{
    const fint k = std::max(0, std::min(w.nref, ncols));
    for (fint j = k + 1; j <= ncols; ++j) w.form(j);
    if (!blocked) {
        for (fint l = k; l >= 1; --l) {
            if (w.stored(l) && l < ncols) {
                reflect_columns(Mat<double>(w.x.at(l + w.shift, 1), w.x.ld()),
                                w.nrow - l - w.shift + 1, l, l + 1, ncols);
            }
            w.form(l);
        }
        return;
    }
    if (k < ncols) apply_down(w, k, 1, k + 1, ncols);
    form_range(w, 1, k);
}

// ---- the rotations of the QR steps, recorded ---------------------------------
//
// The QR steps never read the singular vectors, so the rotations, exchanges
// and changes of sign that they owe to U and V are recorded in order and
// applied many at a time (apply_planes: a row block at a time, every element
// receiving the same operations in the same order as column by column), so
// that a row block takes several QR steps while it stays in cache. The
// record keeps runs of operations whose columns advance evenly (a QR step's
// rotations (k, k+1), (k+1, k+2), ... are one run) and the rotations' c and
// s, 16 bytes an operation. It is applied when it is full and when the
// iteration ends, converged or not. A record of one operation applies each
// at once to whole columns (apply_planes_plain), in the plain order.
class PlaneRecord {
    double* cs_; // c and s of the rotations recorded
    fint cap_;   // rotations that cs_ holds
    PlaneRun* runs_;
    fint maxruns_;
    fint nrot_ = 0, nruns_ = 0;
    Mat<double> x_;
    fint nrow_;

    void add(Plane kind, fint a, fint b, double c, double s)
    {
        const bool rot = kind == Plane::rotation;
        if (nruns_ > 0) {
            PlaneRun& r = runs_[nruns_ - 1];
            if (r.kind == kind) {
                if (r.n == 1) {
                    r.da = a - r.a;
                    r.db = b - r.b;
                }
                if (a == r.a + r.n * r.da && b == r.b + r.n * r.db) {
                    ++r.n;
                    add_values(rot, c, s);
                    return;
                }
            }
        }
        runs_[nruns_++] = PlaneRun{kind, 1, a, 0, b, 0, cs_ + 2 * nrot_};
        add_values(rot, c, s);
    }
    void add_values(bool rot, double c, double s)
    {
        if (rot) {
            cs_[2 * nrot_] = c;
            cs_[2 * nrot_ + 1] = s;
            ++nrot_;
        }
        if (nrot_ == cap_ || nruns_ == maxruns_) flush();
    }

public:
    PlaneRecord(double* cs, fint cap, PlaneRun* runs, fint maxruns, Mat<double> x, fint nrow)
        : cs_(cs), cap_(cap), runs_(runs), maxruns_(maxruns), x_(x), nrow_(nrow)
    {
    }
    void rotate(fint a, fint b, double c, double s) { add(Plane::rotation, a, b, c, s); }
    void exchange(fint a, fint b) { add(Plane::exchange, a, b, 0.0, 0.0); }
    void negate(fint a) { add(Plane::sign, a, 0, 0.0, 0.0); }
    void flush()
    {
        if (cap_ == 1) {
            apply_planes_plain(runs_, nruns_, x_, nrow_);
        } else {
            apply_planes(runs_, nruns_, x_, nrow_);
        }
        nrot_ = 0;
        nruns_ = 0;
    }
};

// Rotations recorded at most (16 bytes each, on the stack), shared by U and
// V when both are wanted: several QR steps' worth at the sizes where it
// pays; and runs at most (a QR step makes one for U and one for V, a
// convergence up to three).
constexpr fint planes_recorded = 14336;
constexpr fint runs_recorded = 1024;
// The QR steps on the bidiagonal s(1..m), e(1..m) of a matrix with nrow rows
// and ncol columns, the operations owed to U recorded in ur and those owed
// to V in vr (when not null). Returns info: 0, or the order of the part
// that did not converge.
fint iterate(Vec<double> s, Vec<double> e, fint m, fint nrow, fint ncol, PlaneRecord* ur,
             PlaneRecord* vr)
{
    auto flush = [&]() {
        if (ur != nullptr) ur->flush();
        if (vr != nullptr) vr->flush();
    };
    const fint mtop = m;
    const std::int64_t budget = std::int64_t(maxit) * std::max(mtop, 0);
    std::int64_t steps = 0; // QR steps in all
    fint iter = 0;          // QR steps for the current value
    fint splits = 0;        // deflations and splits since the last QR step or convergence
    while (m > 0) {
        if (steps >= budget || (iter >= maxit && !finite_bidiagonal(s, e, m)) || splits > m) {
            flush();
            return m;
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
                if (vr != nullptr) vr->rotate(k, m, co, si);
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
                if (ur != nullptr && k <= nrow) ur->rotate(k, l - 1, co, si);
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
                if (vr != nullptr) vr->rotate(k, k + 1, co, si);
                drotg(f, g, co, si);
                s(k) = f;
                f = co * e(k) + si * s(k + 1);
                s(k + 1) = -si * e(k) + co * s(k + 1);
                g = si * e(k + 1);
                e(k + 1) = co * e(k + 1);
                if (ur != nullptr && k < nrow) ur->rotate(k, k + 1, co, si);
            }
            e(m - 1) = f;
            ++iter;
            ++steps;
            splits = 0;
            break;
        }
        case Step::converged: {
            // Make s(l) non-negative (a NaN too), then move it past the
            // smaller converged values below it.
            if (!(s(l) >= 0.0)) {
                s(l) = -s(l);
                if (vr != nullptr) vr->negate(l);
            }
            while (l < mtop && s(l) < s(l + 1)) {
                std::swap(s(l), s(l + 1));
                if (vr != nullptr && l < ncol) vr->exchange(l, l + 1);
                if (ur != nullptr && l < nrow) ur->exchange(l, l + 1);
                ++l;
            }
            iter = 0;
            splits = 0;
            --m;
            break;
        }
        }
    }
    flush();
    return 0;
}
} // namespace

void dsvdc(Mat<double> a, fint nrow, fint ncol, Vec<double> sval, Vec<double> esup,
           Mat<double> uvec, Mat<double> vvec, Vec<double> work, fint job, fint& info, bool blocked,
           Vec<double> spare, idx nspare)
{
    info = 0;
    // A negative dimension describes no matrix: nothing is read or written
    // (nrow - 1 and ncol - 2 below could not even be formed at INT32_MIN).
    if (nrow < 0 || ncol < 0) return;
    const fint du = job % 100 / 10;
    const fint dv = job % 10;
    const bool wantu = du != 0;
    const bool wantv = dv != 0;
    const fint nu = du == 1 ? nrow : std::min(nrow, ncol);
    const fint ncr = std::min(nrow - 1, ncol);
    const fint nrr = std::max(0, std::min(ncol - 2, nrow));
    Vec<double> s = sval;
    Vec<double> e = esup;

    if (!blocked) {
        bidiagonalise_panels(a, nrow, ncol, s, e, uvec, vvec, work, wantu, wantv);
    } else if (idx(ncol) <= idx(nrow) + 1) {
        bidiagonalise_fused(a, nrow, ncol, s, e, uvec, vvec, work, wantu, wantv, s.data());
    } else if (ncol <= fused_cols) {
        double t[fused_cols];
        bidiagonalise_fused(a, nrow, ncol, s, e, uvec, vvec, work, wantu, wantv, t);
    } else {
        bidiagonalise_panels(a, nrow, ncol, s, e, uvec, vvec, work, wantu, wantv);
    }

    // The bidiagonal matrix of order m; for a wide A its last row is zero.
    fint m = fint(std::min(std::int64_t(nrow) + 1, std::int64_t(ncol))); // nrow + 1 may not fit
    if (ncr < ncol && nrow >= 1) s(ncr + 1) = a(ncr + 1, ncr + 1);
    if (nrow < m) s(m) = 0.0;
    if (nrr + 1 < m) e(nrr + 1) = a(nrr + 1, m);
    if (m >= 1) e(m) = 0.0;
    // A wide A leaves part of its last row reflection beyond e(m): clear it,
    // so that the superdiagonal reads zero wherever the iteration is done.
    for (fint j = std::max(m, 0) + 1; j <= ncol; ++j) e(j) = 0.0;

    if (wantu) accumulate(Accumulation{uvec, nrow, 0, s, ncr, true}, nu, blocked);
    if (wantv) accumulate(Accumulation{vvec, ncol, 1, e, nrr, false}, ncol, blocked);

    double stack_cs[2 * planes_recorded];
    PlaneRun runs[runs_recorded];
    // The record's rotations: the caller's spare space when it holds more.
    double* cs = stack_cs;
    fint recorded = planes_recorded;
    if (blocked && spare.data() != nullptr && nspare / 2 > idx(planes_recorded)) {
        cs = spare.data();
        recorded = fint(std::min<idx>(nspare / 2, idx(INT32_MAX) / 2));
    }

    if (blocked && wantu && wantv && 2 * idx(m) <= idx(recorded)) {
        // Both sets of vectors: the steps twice, from the same bidiagonal
        // (kept at the end of the record), the first time for U and the
        // second for V, so that each takes the whole record. The steps read
        // nothing but s and e, so they repeat to the bit.
        double* keep = cs + 2 * (idx(recorded) - m);
        for (fint k = 1; k <= m; ++k) {
            keep[k - 1] = s(k);
            keep[m + k - 1] = e(k);
        }
        const fint cap = recorded - m;
        PlaneRecord urec(cs, cap, runs, runs_recorded, uvec, nrow);
        iterate(s, e, m, nrow, ncol, &urec, nullptr);
        for (fint k = 1; k <= m; ++k) {
            s(k) = keep[k - 1];
            e(k) = keep[m + k - 1];
        }
        PlaneRecord vrec(cs, cap, runs, runs_recorded, vvec, ncol);
        info = iterate(s, e, m, nrow, ncol, nullptr, &vrec);
        return;
    }
    const fint ushare = wantu && wantv ? recorded / 2 : recorded;
    const fint rshare = wantu && wantv ? runs_recorded / 2 : runs_recorded;
    const fint vfrom = wantu ? ushare : 0, vruns = wantu ? rshare : 0;
    PlaneRecord urec(cs, blocked ? ushare : 1, runs, rshare, uvec, nrow);
    PlaneRecord vrec(cs + 2 * vfrom, blocked ? recorded - vfrom : 1, runs + vruns,
                     runs_recorded - vruns, vvec, ncol);
    info = iterate(s, e, m, nrow, ncol, wantu ? &urec : nullptr, wantv ? &vrec : nullptr);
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
