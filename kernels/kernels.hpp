// kernels/kernels.hpp: the vector kernels as the rest of the library calls them
//
// Every routine of the library reaches the kernels through these functions,
// never through the exported names, so that another library's routine of the
// same name can never be called in their place. A plain pointer converts to a
// unit-stride view, which keeps the common calls short: ddot(m, p, q).

#ifndef TARN_KERNELS_KERNELS_HPP
#define TARN_KERNELS_KERNELS_HPP

#include "frame.hpp"

#include <cmath>

namespace tarn {

// Strided view with unit stride from a plain pointer.
template <class T> Strided<T> unit(T* x) { return Strided<T>(x, 1, 1); }

void daxpy(fint n, double alpha, Strided<const double> x, Strided<double> y);
void dcopy(fint n, Strided<const double> x, Strided<double> y);
double ddot(fint n, Strided<const double> x, Strided<const double> y);
void dscal(fint n, double alpha, Strided<double> x);
void dswap(fint n, Strided<double> x, Strided<double> y);
double dasum(fint n, Strided<const double> x);
double dnrm2(fint n, Strided<const double> x);
void drot(fint n, Strided<double> x, Strided<double> y, double c, double s);
void dset(fint n, double alpha, Strided<double> x);
void iset(fint n, fint ivalue, Strided<fint> x);
fint idamin(fint n, Strided<const double> x);
// x has length n and y length m when not transposed, the other way round
// when transposed; the views are formed inside, where that is known.
void dgemv(char trans, fint m, fint n, double alpha, Mat<const double> a, const double* x,
           fint incx, double beta, double* y, fint incy);

// The plane rotation with c*a + s*b = r and c*b - s*a = 0 (drotg_): r =
// scale*sqrt((a/scale)^2 + (b/scale)^2), scale = |a| + |b|, with the sign of
// the larger of a and b in magnitude; a receives r and b receives z (1/c
// when c != 0 and s >= |c|, s otherwise). Inline, so that a caller that
// never reads z does not compute it.
inline void drotg(double& a, double& b, double& c, double& s)
{
    const double dom = std::fabs(a) > std::fabs(b) ? a : b;
    const double scale = std::fabs(a) + std::fabs(b);
    double r;
    double z;
    if (scale == 0.0) {
        c = 1.0;
        s = 0.0;
        r = 0.0;
        z = 0.0;
    } else {
        const double as = a / scale;
        const double bs = b / scale;
        r = scale * std::sqrt(as * as + bs * bs);
        if (dom < 0.0) r = -r;
        c = a / r;
        s = b / r;
        z = (c != 0.0 && s >= std::fabs(c)) ? 1.0 / c : s;
    }
    a = r;
    b = z;
}

// Unit-stride forms of the kernels the other folders call most.
inline void daxpy(fint n, double alpha, const double* x, double* y)
{
    daxpy(n, alpha, unit(x), unit(y));
}
inline void dcopy(fint n, const double* x, double* y) { dcopy(n, unit(x), unit(y)); }
inline double ddot(fint n, const double* x, const double* y) { return ddot(n, unit(x), unit(y)); }
inline void dscal(fint n, double alpha, double* x) { dscal(n, alpha, unit(x)); }
inline void dswap(fint n, double* x, double* y) { dswap(n, unit(x), unit(y)); }
inline double dasum(fint n, const double* x) { return dasum(n, unit(x)); }
inline double dnrm2(fint n, const double* x) { return dnrm2(n, unit(x)); }
inline void drot(fint n, double* x, double* y, double c, double s)
{
    drot(n, unit(x), unit(y), c, s);
}
inline void dset(fint n, double alpha, double* x) { dset(n, alpha, unit(x)); }
inline void iset(fint n, fint ivalue, fint* x) { iset(n, ivalue, unit(x)); }
inline fint idamin(fint n, const double* x) { return idamin(n, unit(x)); }

// Whether x(1..n) are all finite, neither infinite nor NaN (true for n <= 0).
// The drivers refuse data that can only give NaN with it.
inline bool all_finite(idx n, const double* x)
{
    for (idx i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) return false;
    }
    return true;
}
// Whether rows 1..nrow of columns 1..ncol of a are all finite.
inline bool all_finite(Mat<const double> a, fint nrow, idx ncol)
{
    for (idx j = 0; j < ncol; ++j) {
        if (!all_finite(nrow, a.data() + j * idx(a.ld()))) return false;
    }
    return true;
}

// Panels: up to `panel` columns at once, each column receiving exactly the
// operations of the single-vector kernel, in the same order; only the
// columns are interleaved. The _plain forms do one column at a time through
// the kernels above and are the reference the fast forms are tested against.
constexpr fint panel = 8;

// Whether the kernels take their 256-bit forms: the processor has AVX2 and
// the library was not built with TARN_PORTABLE (which keeps every kernel to
// its 128-bit form, so that a test run shows the results do not depend on
// the processor). Both forms give the same bits.
bool have_avx2();
// The widest registers the kernels may use, in bits: 512 where the
// processor has AVX-512 (the kernels that have such a form take it), 256
// where it has AVX2, else 128; always 128 in a TARN_PORTABLE build.
int widest_bits();

// dots[j] = ddot(len, u, cols[j]), j = 0..m-1.
void ddot_panel(fint len, const double* u, fint m, const double* const* cols, double* dots);
void ddot_panel_plain(fint len, const double* u, fint m, const double* const* cols, double* dots);

// acc[j] := acc[j] + u[i]*cols[j][i] for i = 0..len-1 in turn: the sums of
// ddot_panel continued from given partial sums (a dot product taken in
// pieces, in order, has the bits of the whole).
void ddot_panel_add(fint len, const double* u, fint m, const double* const* cols, double* acc);
// The same with the choice of path: wide = false keeps to the 128-bit code
// even where the processor has AVX2 (for the test that the two agree).
void ddot_panel_add_path(fint len, const double* u, fint m, const double* const* cols,
                         double* acc, bool wide);
void ddot_panel_add_plain(fint len, const double* u, fint m, const double* const* cols,
                          double* acc);

// ddot_panel_add on wide_panel (16) columns at once, twice the sums in
// flight.
constexpr fint wide_panel = 16;
void ddot_panel16_add(fint len, const double* u, const double* const* cols, double* acc);
// The same with registers of at most `bits` bits, for the test that every
// form agrees.
void ddot_panel16_add_path(fint len, const double* u, const double* const* cols, double* acc,
                           int bits);

// acc[j] := acc[j] + cols[j][i]*cols[j][i] for i = 0..len-1 in turn: the
// sums ddot(len, x, x) of several columns, continued from given partial sums.
void dsumsq_panel_add(fint len, fint m, const double* const* cols, double* acc);
void dsumsq_panel_add_plain(fint len, fint m, const double* const* cols, double* acc);

// acc[j] := acc[j] - cols[j][i]*u[i] for i = 0..len-1 in turn: a sum of
// products subtracted from a given start, one term at a time.
void dsubdot_panel(fint len, const double* u, fint m, const double* const* cols, double* acc);
void dsubdot_panel_plain(fint len, const double* u, fint m, const double* const* cols, double* acc);

// dsubdot_panel(len, u + j*ldu, m, rows, acc + j*ldacc) for j = 0..ncols-1:
// the same m rows against many vectors, the m accumulators of each vector
// contiguous. Sums longer than subblock_len go in pieces, in order.
constexpr fint subblock_len = 32;
void dsubdot_block(fint len, fint m, const double* const* rows, fint ncols, const double* u,
                   idx ldu, double* acc, idx ldacc);
// The same with the choice of path: wide = false keeps to the 128-bit code
// even where the processor has AVX2 (for the test that the two agree).
void dsubdot_block_path(fint len, fint m, const double* const* rows, fint ncols, const double* u,
                        idx ldu, double* acc, idx ldacc, bool wide);
void dsubdot_block_plain(fint len, fint m, const double* const* rows, fint ncols, const double* u,
                         idx ldu, double* acc, idx ldacc);

// acc[j*ldacc + q] := acc[j*ldacc + q] + u_j[i]*xt[i*lanes + q] for i =
// 0..len-1 in turn, q < lanes, u_j = u + j*ldu, j = 0..ncols-1: the products
// of many vectors with a block of `lanes` vectors held row by row (xt, row i
// of the block at xt + i*lanes), each sum continued in order from its start.
constexpr fint lanes = 16;
void ddot_lanes(fint len, const double* xt, fint ncols, const double* u, idx ldu, double* acc,
                idx ldacc);
// The same with registers of at most `bits` bits (128, 256 or 512; no wider
// than the processor has), for the test that every form agrees.
void ddot_lanes_path(fint len, const double* xt, fint ncols, const double* u, idx ldu, double* acc,
                     idx ldacc, int bits);
void ddot_lanes_plain(fint len, const double* xt, fint ncols, const double* u, idx ldu, double* acc,
                      idx ldacc);

// xt[i*lanes + q] := t[q]*u[i] + xt[i*lanes + q] for i = 0..len-1, for
// every q < lanes with t[q] != 0 (the others are not touched, as daxpy
// leaves y alone for a zero multiplier): daxpy(len, t[q], u, column q of
// the block held row by row) for all q at once.
void daxpy_lanes(fint len, const double* t, const double* u, double* xt);
void daxpy_lanes_plain(fint len, const double* t, const double* u, double* xt);

// daxpy(len, alpha[j], cols[j], y) for j = 0..m-1 in turn, into one vector y.
void daxpy_panel(fint len, fint m, const double* alpha, const double* const* cols, double* y);
void daxpy_panel_plain(fint len, fint m, const double* alpha, const double* const* cols, double* y);

// daxpy(len, t, p, z) and then daxpy(len, c, w, z) in one pass over z: the
// updates a column owes in the reduction to bidiagonal form. A null vector
// or a zero multiplier skips its update, as daxpy does.
void daxpy2(fint len, double t, const double* p, double c, const double* w, double* z);
// The same with registers of at most `bits` bits (128, 256 or 512; no wider
// than the processor has), for the test that every form agrees.
void daxpy2_path(fint len, double t, const double* p, double c, const double* w, double* z,
                 int bits);
void daxpy2_plain(fint len, double t, const double* p, double c, const double* w, double* z);

// w[i] := e[j]*(t[j]*p[i] + cols[j][i]) + w[i] for j = 0..m-1 in turn, at
// every i: the sum of columns as an update by p will leave them, formed and
// not stored. Without p (null), w[i] := e[j]*cols[j][i] + w[i]. Every
// column adds, whatever its e[j] and t[j].
void daxpy_panel_owed(fint len, fint m, const double* e, const double* t, const double* p,
                      const double* const* cols, double* w);
// The same with registers of at most `bits` bits, for the test that every
// form agrees.
void daxpy_panel_owed_path(fint len, fint m, const double* e, const double* t, const double* p,
                           const double* const* cols, double* w, int bits);
void daxpy_panel_owed_plain(fint len, fint m, const double* e, const double* t, const double* p,
                            const double* const* cols, double* w);

// The stored reflection u (with u[0] its leading element) applied to each
// column z: t = -ddot(len, u, z)/u[0], then daxpy(len, t, u, z).
void reflect_panel(fint len, const double* u, fint m, double* const* cols);
void reflect_panel_plain(fint len, const double* u, fint m, double* const* cols);

// Whether columns ld doubles apart start at fewer than 16 places of a 4 KiB
// stretch of memory (a leading dimension of 512, 1024, 1536, 2048, ...):
// the sets of the first-level cache repeat every 4 KiB, so such columns
// crowd into a few of them, and the kernels that hold many columns side by
// side in cache take them in a form that needs fewer at a time.
bool crowded_columns(idx ld);

// Reflections k = 0..nrefl-1 applied in turn to the ncols columns x + j*ld
// (rows 0..len-1 of each): reflection k, the vector u[k] over rows
// start[k]..len-1 with u[k][0] its leading element, maps z to z + t*u[k]
// with t = -(u[k]'z)/u[k][0], as reflect_panel_plain does (no update when t
// = 0); rows above every start are not touched. Whole panels of tile_panel
// columns take the sequence with the columns side by side (kernels/tiles.cpp).
constexpr fint tile_panel = 16;
void reflect_tiles(idx len, fint nrefl, const double* const* u, const idx* start, double* x,
                   idx ld, fint ncols);
// The same with registers of at most `bits` bits (128, 256 or 512; no wider
// than the processor has), for the test that every form agrees.
void reflect_tiles_path(idx len, fint nrefl, const double* const* u, const idx* start, double* x,
                        idx ld, fint ncols, int bits);
void reflect_tiles_plain(idx len, fint nrefl, const double* const* u, const idx* start, double* x,
                         idx ld, fint ncols);

// A run of plane operations on columns of a matrix, as a sequence of them is
// recorded for later application: operation q (q = 0..n-1) acts on columns
// a + q*da and b + q*db (counting from 1), as the rotation drot(col, col',
// c, s) with c = cs[2q] and s = cs[2q+1], as the exchange of the two columns
// (dswap), or as the change of sign of the first (dscal by -1; b unused).
// A QR step makes one run of rotations along a chain (da = db = 1, b = a +
// 1), 16 bytes an operation.
enum class Plane : fint { rotation, exchange, sign };
struct PlaneRun {
    Plane kind;
    fint n;
    fint a, da, b, db;
    const double* cs;
};

// runs[0..nruns-1] applied in order to rows 1..nrow of x: every element sees
// the operations of apply_planes_plain (one at a time, each on whole
// columns, through drot, dswap and dscal) in the same order and with the
// same arithmetic. Row blocks that stay in cache take all of them in turn.
void apply_planes(const PlaneRun* runs, fint nruns, Mat<double> x, fint nrow);
// The same with registers of at most `bits` bits (128, 256 or 512; no wider
// than the processor has), for the test that every form agrees.
void apply_planes_path(const PlaneRun* runs, fint nruns, Mat<double> x, fint nrow, int bits);
void apply_planes_plain(const PlaneRun* runs, fint nruns, Mat<double> x, fint nrow);

} // namespace tarn

#endif
