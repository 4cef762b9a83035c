// kernels/planes.cpp: a recorded sequence of plane operations applied to the rows of a matrix
//
// The implicitly shifted QR steps of the singular value decomposition rotate
// pairs of columns of the singular vector matrices, one rotation at a time:
// each rotation reads and writes two whole columns, so a step streams the
// whole matrix through the cache. The steps never read those matrices, so
// their rotations (and the exchanges and changes of sign that order the
// converged values) can be recorded and applied later, many at a time: here
// a row block of the matrix, small enough to stay in the second-level cache,
// takes every recorded operation in order before the next block is read.
// Each element still sees exactly the operations of the direct application,
// in the same order, with the arithmetic of drot, dswap and dscal:
//   rotation:  x := c*x + s*y and y := c*y - s*x, both from the old values;
//   exchange:  x and y swap;
//   sign:      x := -1*x.
// The rotations of one QR step form a chain, (k, k+1), (k+1, k+2), ...: the
// column that one rotation writes second is the first of the next, so along
// a chain it stays in registers and each rotation reads and writes one
// column; consecutive chains go side by side as a wavefront (below). The
// rows of a block are independent, so they go two to a register, four on
// processors with AVX2, eight on those with AVX-512 (chosen at run time; no
// fused multiply-add is enabled or formed, so each lane does the
// IEEE arithmetic of its own element and every form gives the bits of the
// plain one, which the tests check). Where the columns lie a multiple of the
// register width apart, the blocks begin on a register boundary.

#include "kernels.hpp"
#include "vectors.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace tarn {
namespace {
using vec::load;
using vec::pair;
using vec::splat;
using vec::store;
#if defined(__x86_64__) && defined(__GNUC__)
using vec::oct;
using vec::quad;
#endif

// Operation q of the run on rows r0..r0+len-1 of its two columns, V-wide
// where the rows allow, then one row at a time.
template <class V>
inline __attribute__((always_inline)) void op_rows(const PlaneRun& run, fint q, Mat<double> x,
                                                   idx r0, idx len)
{
    constexpr idx w = idx(sizeof(V) / sizeof(double));
    double* xp = x.col(run.a + q * run.da) + r0;
    idx i = 0;
    if (run.kind == Plane::rotation) {
        double* yp = x.col(run.b + q * run.db) + r0;
        const double c = run.cs[2 * q], s = run.cs[2 * q + 1];
        V cv, sv;
        splat(cv, c);
        splat(sv, s);
        for (; i + w <= len; i += w) {
            V xv, yv;
            load(xv, xp + i);
            load(yv, yp + i);
            store(xp + i, V(cv * xv + sv * yv));
            store(yp + i, V(cv * yv - sv * xv));
        }
        for (; i < len; ++i) {
            const double xi = xp[i], yi = yp[i];
            xp[i] = c * xi + s * yi;
            yp[i] = c * yi - s * xi;
        }
    } else if (run.kind == Plane::exchange) {
        double* yp = x.col(run.b + q * run.db) + r0;
        for (; i < len; ++i) {
            const double t = xp[i];
            xp[i] = yp[i];
            yp[i] = t;
        }
    } else {
        for (; i < len; ++i) xp[i] = -1.0 * xp[i];
    }
}

// The columns of a row block lie a leading dimension apart, which the
// hardware does not foresee: along a chain, the rows of the column that the
// rotation this many places ahead reads are fetched in advance.
constexpr fint prefetch_ahead = 8;

// A run that is a chain: rotations (a+q, a+q+1), q = 0..n-1.
inline bool is_chain(const PlaneRun& run)
{
    return run.kind == Plane::rotation && run.n >= 2 && run.da == 1 && run.db == 1 &&
           run.b == run.a + 1;
}

// A chain on rows r0..r0+len-1: G vectors of rows at a time with the shared
// column in registers, then one vector, then one row at a time. The
// columns that rotations up to `fetch` read are fetched ahead.
template <class V, int G>
inline __attribute__((always_inline)) void chain(const PlaneRun& run, Mat<double> x, idx r0,
                                                 idx len, fint fetch)
{
    constexpr idx w = idx(sizeof(V) / sizeof(double));
    const fint n = run.n;
    const double* cs = run.cs;
    idx i = 0;
    for (; i + G * w <= len; i += G * w) {
        V t[G];
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) load(t[g], x.col(run.a) + r0 + i + g * w);
#pragma GCC unroll 2
        for (fint q = 0; q < n; ++q) {
            V cv, sv;
            splat(cv, cs[2 * q]);
            splat(sv, cs[2 * q + 1]);
            double* xa = x.col(run.a + q) + r0 + i;
            const double* yb = xa + x.ld();
            if (q + prefetch_ahead < fetch) {
                const double* ahead = yb + idx(prefetch_ahead) * x.ld();
#pragma GCC unroll 8
                for (int g = 0; g < G; g += int(8 / w)) __builtin_prefetch(ahead + g * w, 1);
            }
            V y[G];
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) load(y[g], yb + g * w);
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) store(xa + g * w, V(cv * t[g] + sv * y[g]));
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) t[g] = cv * y[g] - sv * t[g];
        }
        double* last = x.col(run.a + n) + r0 + i;
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) store(last + g * w, t[g]);
    }
    for (; i + w <= len; i += w) {
        V t;
        load(t, x.col(run.a) + r0 + i);
        for (fint q = 0; q < n; ++q) {
            V cv, sv, y;
            splat(cv, cs[2 * q]);
            splat(sv, cs[2 * q + 1]);
            load(y, x.col(run.a + q + 1) + r0 + i);
            store(x.col(run.a + q) + r0 + i, V(cv * t + sv * y));
            t = cv * y - sv * t;
        }
        store(x.col(run.a + n) + r0 + i, t);
    }
    for (; i < len; ++i) {
        double t = x.col(run.a)[r0 + i];
        for (fint q = 0; q < n; ++q) {
            const double c = cs[2 * q], sn = cs[2 * q + 1];
            const double y = x.col(run.a + q + 1)[r0 + i];
            x.col(run.a + q)[r0 + i] = c * t + sn * y;
            t = c * y - sn * t;
        }
        x.col(run.a + n)[r0 + i] = t;
    }
}

// Registers of rows a chain carries at once: each carries its own chain of
// dependent operations, so more of them keep the multipliers busy; eight
// of 512 bits (64 rows) fit the 32 registers of AVX-512 with c and s, four
// the 16 of the narrower forms.
template <class V> constexpr int chain_groups()
{
    return sizeof(V) == 64 ? 8 : 4;
}

// Consecutive chains go side by side over a row block, as a wavefront: the
// front moves across the columns wave_step at a time, and each chain
// follows the one before it as closely as the order allows. A rotation (j,
// j+1) of a chain runs once every earlier chain has done with columns j and
// j+1, and before any later chain has touched them, so each element still
// sees the chains one after another in order. A chain taken alone would
// sweep every column of the block before the next one starts, and at a few
// thousand columns the block's columns no longer stay in cache between
// chains (the rate halved from n = 2000 to 4000); in a wavefront only the
// columns near the front are live, about wave_chains + wave_step of them.
//
// Columns a power of two apart (a leading dimension of 1024, 2048 or 4096;
// crowded_columns) all fall into the same few sets of the caches, which
// then hold a dozen of them instead of the wavefront's live columns: in
// place the rotations ran five times slower there. Such columns are copied
// into a window on the stack, pack_ld doubles apart (consecutive columns
// start nine cache lines apart), and copied back once every chain has done
// with them. The copies move the values and nothing else. A wavefront of
// few chains (a record of a few QR steps) does too little work on each
// column to pay for copying it twice: it stays in place, its front moving
// a few columns at a time so that few columns are live at once (measured
// at n = 1024 and 2048: the window took 1.1 to 3 times as long there, and
// a front of 4 or 16 columns longer than one of 8).
constexpr fint wave_chains = 32; // chains in one wavefront
constexpr fint wave_step = 32;   // columns the front moves at a time
constexpr fint narrow_chains = 16; // on crowded columns, wavefronts this small stay in place
constexpr fint narrow_step = 8;    // the front of such a wavefront
constexpr idx pack_rows = 64;    // rows of the window
constexpr idx pack_ld = pack_rows + 8;
constexpr fint pack_cols = 96; // columns of the window (54 KiB with the rows)

// Rotations q0..q1-1 of a chain, carried in registers as the whole chain is;
// column j of the chain is column j - shift of x.
template <class V>
inline __attribute__((always_inline)) void chain_part(const PlaneRun& run, fint q0, fint q1,
                                                      fint shift, Mat<double> x, idx r0, idx len,
                                                      fint fetch)
{
    PlaneRun part = run;
    part.n = q1 - q0;
    part.a += q0 - shift;
    part.b += q0 - shift;
    part.cs += 2 * idx(q0);
    chain<V, chain_groups<V>()>(part, x, r0, len, fetch);
}

// Chains runs[0..nch-1] (nch <= wave_chains) on rows r0..r0+h-1, in place
// or (when Packed, h <= pack_rows) through the window, the front moving step
// columns at a time. A chain whose next rotation is q has done with the
// columns below a + q (and with all of them once it is through); the
// columns below the least of these over the earlier chains, and below the
// front, are those a chain may rotate. The columns below the least of them
// over all the chains are done with, and leave the window.
template <class V, bool Packed>
inline __attribute__((always_inline)) void wave_rows(const PlaneRun* runs, fint nch, Mat<double> x,
                                                     idx r0, idx h, fint step)
{
    constexpr fint through = INT32_MAX;
    alignas(64) double buf[Packed ? pack_ld * pack_cols : 1];
    const Mat<double> win = Packed ? Mat<double>(buf, fint(pack_ld)) : x;
    const idx wr0 = Packed ? 0 : r0;
    fint next[wave_chains];
    fint lo = runs[0].a, hi = runs[0].a;
    for (fint k = 0; k < nch; ++k) {
        next[k] = 0;
        lo = std::min(lo, runs[k].a);
        hi = std::max(hi, runs[k].a + runs[k].n); // the last column of the chain
    }
    // The window holds columns b..e-1, column j as its column j - b + 1.
    fint b = Packed ? lo : 1, e = lo;
    const std::size_t bytes = std::size_t(h) * sizeof(double);
    auto copy_out = [&](fint j0, fint j1) {
        for (fint j = j0; j < j1; ++j) std::memcpy(x.col(j) + r0, win.col(j - b + 1), bytes);
    };
    for (fint front = lo;;) {
        front = front > through - step ? through : front + step;
        fint live = through; // the lowest column a chain will still rotate
        for (fint k = 0; k < nch; ++k) {
            if (next[k] < runs[k].n) live = std::min(live, runs[k].a + next[k]);
        }
        if (live == through) break;
        fint top = std::min(front, hi + 1); // the columns below it may be rotated
        if (Packed) {
            if (top - b > pack_cols) {
                // Out with the columns done with; those still live move down.
                const fint keep = std::min(live, e);
                copy_out(b, keep);
                std::memmove(win.col(1), win.col(keep - b + 1),
                             std::size_t(e - keep) * std::size_t(pack_ld) * sizeof(double));
                b = keep;
                top = std::min(top, b + pack_cols);
            }
            for (; e < top; ++e) {
                // The columns come from memory a leading dimension apart,
                // which the hardware does not foresee: fetched ahead.
                if (e + prefetch_ahead <= hi) {
                    const double* ahead = x.col(e + prefetch_ahead) + r0;
                    for (idx i = 0; i < h; i += 8) __builtin_prefetch(ahead + i);
                }
                std::memcpy(win.col(e - b + 1), x.col(e) + r0, bytes);
            }
            front = std::min(front, top);
        }
        fint free = top;
        for (fint k = 0; k < nch; ++k) {
            const PlaneRun& run = runs[k];
            const fint q1 = fint(std::min<idx>(run.n, idx(free) - run.a - 1));
            if (q1 > next[k]) {
                // The first chain reads columns no chain has brought in
                // yet, also past its part: in place it fetches ahead into
                // the next part too (from the window, the copies fetch).
                const fint fetch = !Packed && k == 0 ? run.n - next[k] : q1 - next[k];
                chain_part<V>(run, next[k], q1, b - 1, win, wr0, h, fetch);
                next[k] = q1;
            }
            free = std::min(free, next[k] == run.n ? through : run.a + next[k]);
        }
    }
    if (Packed) copy_out(b, e);
}

template <class V>
inline __attribute__((always_inline)) void wavefront(const PlaneRun* runs, fint nch, Mat<double> x,
                                                     idx r0, idx len, bool packed)
{
    if (!packed || nch <= narrow_chains) {
        wave_rows<V, false>(runs, nch, x, r0, len, packed ? narrow_step : wave_step);
        return;
    }
    for (idx s0 = 0; s0 < len; s0 += pack_rows)
        wave_rows<V, true>(runs, nch, x, r0 + s0, std::min(pack_rows, len - s0), wave_step);
}

// Every run on one row block: the operations that are not chains one at a
// time, consecutive chains as wavefronts.
template <class V>
inline __attribute__((always_inline)) void block(const PlaneRun* runs, fint nruns, Mat<double> x,
                                                 idx r0, idx len, bool packed)
{
    for (fint k = 0; k < nruns;) {
        const PlaneRun& run = runs[k];
        if (!is_chain(run)) {
            for (fint q = 0; q < run.n; ++q) op_rows<V>(run, q, x, r0, len);
            ++k;
            continue;
        }
        fint k1 = k + 1;
        while (k1 < nruns && k1 - k < wave_chains && is_chain(runs[k1])) ++k1;
        if (k1 - k == 1) {
            chain<V, chain_groups<V>()>(run, x, r0, len, run.n);
        } else {
            wavefront<V>(runs + k, k1 - k, x, r0, len, packed);
        }
        k = k1;
    }
}

void block_128(const PlaneRun* runs, fint nruns, Mat<double> x, idx r0, idx len, bool packed)
{
    block<pair>(runs, nruns, x, r0, len, packed);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void block_avx2(const PlaneRun* runs, fint nruns, Mat<double> x,
                                                idx r0, idx len, bool packed)
{
    block<quad>(runs, nruns, x, r0, len, packed);
}
__attribute__((target("avx512f"))) void block_avx512(const PlaneRun* runs, fint nruns,
                                                     Mat<double> x, idx r0, idx len, bool packed)
{
    block<oct>(runs, nruns, x, r0, len, packed);
}
#else
void block_avx2(const PlaneRun* runs, fint nruns, Mat<double> x, idx r0, idx len, bool packed)
{
    block_128(runs, nruns, x, r0, len, packed);
}
void block_avx512(const PlaneRun* runs, fint nruns, Mat<double> x, idx r0, idx len, bool packed)
{
    block_128(runs, nruns, x, r0, len, packed);
}
#endif

// Bytes of a row block: a block of the columns the operations touch stays
// within about half of a second-level cache of 512 KiB (1 MiB with the
// 512-bit form, whose chains take 64 rows).
constexpr idx block_bytes = idx(1) << 18;

// The lowest and highest column a run touches.
void span_of(const PlaneRun& run, fint& lo, fint& hi)
{
    const fint last = run.n - 1;
    lo = std::min(run.a, run.a + last * run.da);
    hi = std::max(run.a, run.a + last * run.da);
    if (run.kind != Plane::sign) {
        lo = std::min({lo, run.b, run.b + last * run.db});
        hi = std::max({hi, run.b, run.b + last * run.db});
    }
}
} // namespace

bool crowded_columns(idx ld)
{
    const idx page = 4096;
    const idx s = idx(sizeof(double)) * ld % page;
    return page / std::gcd(s == 0 ? page : s, page) < 16;
}

void apply_planes_path(const PlaneRun* runs, fint nruns, Mat<double> x, fint nrow, int bits)
{
    if (nruns <= 0 || nrow <= 0) return;
    fint lo = runs[0].a, hi = runs[0].a;
    for (fint k = 0; k < nruns; ++k) {
        fint l, h;
        span_of(runs[k], l, h);
        lo = std::min(lo, l);
        hi = std::max(hi, h);
    }
    const idx span = idx(hi) - lo + 1;
    bits = std::min(bits, widest_bits());
    // Rows per block: a multiple of 16 from 16 to 256, of 64 from 64 with
    // the 512-bit form.
    const idx unit = bits >= 512 ? 64 : 16;
    const idx bytes = bits >= 512 ? 2 * block_bytes : block_bytes;
    const idx rows = std::clamp<idx>(bytes / (8 * span) / unit * unit, unit, 256);
    const bool packed = crowded_columns(x.ld());
    auto run_block = [&](idx r0, idx len) {
        if (bits >= 512) {
            block_avx512(runs, nruns, x, r0, len, packed);
        } else if (bits >= 256) {
            block_avx2(runs, nruns, x, r0, len, packed);
        } else {
            block_128(runs, nruns, x, r0, len, packed);
        }
    };
    // The rows above the first register boundary first, when the columns
    // lie a multiple of the register width apart.
    idx r0 = 0;
    const idx per = bits / 64;
    const auto at = reinterpret_cast<std::uintptr_t>(x.data());
    if (per > 1 && at % sizeof(double) == 0 && idx(x.ld()) % per == 0) {
        r0 = std::min<idx>(nrow, idx((per - at / sizeof(double) % per) % per));
        if (r0 > 0) run_block(0, r0);
    }
    for (; r0 < nrow; r0 += rows) run_block(r0, std::min<idx>(rows, nrow - r0));
}

void apply_planes(const PlaneRun* runs, fint nruns, Mat<double> x, fint nrow)
{
    apply_planes_path(runs, nruns, x, nrow, 512);
}

void apply_planes_plain(const PlaneRun* runs, fint nruns, Mat<double> x, fint nrow)
{
    for (fint k = 0; k < nruns; ++k) {
        const PlaneRun& run = runs[k];
        for (fint q = 0; q < run.n; ++q) {
            double* xa = x.col(run.a + q * run.da);
            if (run.kind == Plane::rotation) {
                drot(nrow, xa, x.col(run.b + q * run.db), run.cs[2 * q], run.cs[2 * q + 1]);
            } else if (run.kind == Plane::exchange) {
                dswap(nrow, xa, x.col(run.b + q * run.db));
            } else {
                dscal(nrow, -1.0, xa);
            }
        }
    }
}
} // namespace tarn
