// kernels/tiles.cpp: a sequence of reflections applied to a panel of columns held in
// transposed tiles
//
// Reflection k, a vector u_k over rows start_k.., is applied to a column z
// as z := z + t·u_k with t = -(u_k'z)/u_k(1): the dot product summed over
// the rows in order from zero, then one daxpy (none when t = 0). A column
// takes the reflections one after another, each dot product needing the
// whole column as the one before left it, so the sums of one column cannot
// be split; those of different columns can run side by side. Here a panel of
// sixteen columns takes a whole sequence of reflections, with the columns as
// the lanes of the vector registers: each 4 x 4 tile of the panel (four rows
// of four columns) is transposed in place first, so that one register holds
// one row of four columns, and back at the end; the last rows that make no
// whole tile are copied into a small block the same way. Each reflection
// then takes one pass over the panel, which first applies the update still
// owed to the reflection before (row by row, as daxpy does) and then adds
// the row's terms to the sixteen dot products, which stay in registers. Every
// element sees the operations of one reflection at a time, column by
// column, in the same order, with the same arithmetic; a lane whose
// multiplier is 0 is left alone. The panel stays in the second-level cache
// while the reflections stream past it.
//
// Columns a power of two apart (crowded_columns) take half panels of eight:
// the rows of a tile lie in as many columns, all in one set of the
// first-level cache, and sixteen of them are more than it holds (in full
// panels forming the vectors ran four times slower there). Columns beyond
// the last whole panel take the reflections one at a time (reflect_panel).
// A register holds two columns of a row, four on processors with AVX2,
// eight on those with AVX-512 (chosen at run time; the tiles are then 8 x 8,
// so that a row of eight columns lies together). No fused multiply-add is
// enabled or formed, so each lane does the IEEE arithmetic of its own
// element and every form gives the bits of the plain one, which the tests
// check.

#include "kernels.hpp"
#include "vectors.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tarn {
namespace {
using vec::load;
using vec::MaskOf;
using vec::pair;
using vec::splat;
using vec::store;
#if defined(__x86_64__) && defined(__GNUC__)
using vec::oct;
using vec::quad;
#endif

// Transposes the T x T tile whose rows start at p, columns ld apart, in place.
template <int T> void transpose_tile(double* p, idx ld)
{
    for (int r = 0; r < T; ++r)
        for (int c = r + 1; c < T; ++c) std::swap(p[r + c * ld], p[c + r * ld]);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The 8 x 8 tile in 512-bit registers, a column to a register, in three
// rounds of exchanges (pairs of elements, pairs of pairs, halves); only the
// 512-bit form uses 8 x 8 tiles.
__attribute__((target("avx512f"))) void transpose_tile8(double* p, idx ld)
{
    oct r[8], t[8], v[8];
    for (int c = 0; c < 8; ++c) load(r[c], p + c * ld);
    for (int c = 0; c < 8; c += 2) {
        t[c] = __builtin_shufflevector(r[c], r[c + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        t[c + 1] = __builtin_shufflevector(r[c], r[c + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (int c = 0; c < 8; c += 4) {
        v[c] = __builtin_shufflevector(t[c], t[c + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        v[c + 1] = __builtin_shufflevector(t[c], t[c + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        v[c + 2] = __builtin_shufflevector(t[c + 1], t[c + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        v[c + 3] = __builtin_shufflevector(t[c + 1], t[c + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    // v[0], v[2], v[1], v[3] hold rows 0..3 of columns (0, 4), (1, 5),
    // (2, 6), (3, 7); v[4..7] rows 4..7 likewise.
    const int col[4] = {0, 2, 1, 3};
    for (int k = 0; k < 4; ++k) {
        const oct lo = __builtin_shufflevector(v[col[k]], v[4 + col[k]], 0, 1, 2, 3, 8, 9, 10, 11);
        const oct hi =
            __builtin_shufflevector(v[col[k]], v[4 + col[k]], 4, 5, 6, 7, 12, 13, 14, 15);
        store(p + k * ld, lo);
        store(p + (k + 4) * ld, hi);
    }
}
#else
void transpose_tile8(double* p, idx ld)
{
    transpose_tile<8>(p, ld);
}
#endif

// The panel in its transposed form: rows top.. of sixteen columns ld apart
// from x, in groups of `tile` columns. The tiles begin at row `first`, at
// most a tile below top, chosen so that a row of a group starts on a
// boundary of the register width where the columns allow it; the rows above
// (head) and those after the last whole tile (rest), fewer than a tile each,
// are held row by row in small blocks.
template <int T, int W> struct Panel {
    static constexpr int tile = T;          // rows and columns of a tile
    static constexpr int width = W;         // columns of the panel
    static constexpr int groups = W / tile; // tiles side by side in a panel
    double* x;
    idx ld, top, first, ntiles, len;
    double head[tile - 1][W];
    double rest[tile - 1][W];

    // The layout for rows top..len-1 of the panel at x; false when they make
    // no whole tile. A row of a tile is aligned to `align` bytes when every
    // column starts at the same offset from such a boundary.
    bool arrange(double* px, idx pld, idx ptop, idx plen, std::size_t align)
    {
        x = px;
        ld = pld;
        top = ptop;
        len = plen;
        first = top;
        const std::size_t per = align / sizeof(double);
        const auto at = reinterpret_cast<std::uintptr_t>(x + top);
        if (at % sizeof(double) == 0 && idx(ld) % idx(per) == 0)
            first = top + idx((per - at / sizeof(double) % per) % per);
        if (first - top >= tile) first = top; // a head is shorter than a tile
        ntiles = (len - first) / tile;
        return ntiles > 0;
    }

    idx tiles_end() const { return first + tile * ntiles; }

    // Row i (top <= i < len): the columns of group g lie at
    // row_at(i) + g·tile·ld in a tile, at row_at(i) + g·tile in head or rest.
    double* row_at(idx i)
    {
        if (i < first) return head[i - top];
        const idx r = i - first;
        if (r < tile * ntiles) return x + (r % tile) * ld + first + (r - r % tile);
        return rest[r - tile * ntiles];
    }

    // Into the transposed form (in = true) or back.
    void exchange(bool in)
    {
        for (idx q = 0; q < ntiles; ++q)
            for (int g = 0; g < groups; ++g)
                if constexpr (tile == 8) {
                    transpose_tile8(x + first + tile * q + g * tile * ld, ld);
                } else {
                    transpose_tile<tile>(x + first + tile * q + g * tile * ld, ld);
                }
        auto loose = [&](idx i, double* r) {
            for (int c = 0; c < W; ++c) {
                if (in) {
                    r[c] = x[i + c * ld];
                } else {
                    x[i + c * ld] = r[c];
                }
            }
        };
        for (idx i = top; i < first; ++i) loose(i, head[i - top]);
        for (idx i = tiles_end(); i < len; ++i) loose(i, rest[i - tiles_end()]);
    }
};

// One row of the panel through every group (the tile columns of group g at
// row + g·step): when Owed, z := t·pv + z (a lane with t = 0 kept when
// Masked), the result stored; when Dot, acc := acc + uv·z.
template <class V, int tile, int W, bool Owed, bool Masked, bool Dot>
inline __attribute__((always_inline)) void one_row(double* row, idx step, const V& pv, const V* t,
                                                   const typename MaskOf<V>::type* keep,
                                                   const V& uv, V* acc)
{
    constexpr int width = int(sizeof(V) / sizeof(double));
    constexpr int per = tile / width; // registers per group row
    constexpr int groups = W / tile;
#pragma GCC unroll 8
    for (int g = 0; g < groups; ++g) {
#pragma GCC unroll 2
        for (int h = 0; h < per; ++h) {
            double* at = row + g * step + h * width;
            const int k = g * per + h;
            V z;
            load(z, at);
            if (Owed) {
                const V y = t[k] * pv + z;
                if (Masked) {
                    typedef typename MaskOf<V>::type M;
                    z = (V)(((M)y & keep[k]) | ((M)z & ~keep[k]));
                } else {
                    z = y;
                }
                store(at, z);
            }
            if (Dot) acc[k] = acc[k] + uv * z;
        }
    }
}

// Rows a..b-1 of the panel in one pass, in order: when Owed, the update by
// p (starting at row ps) with the multipliers t; when Dot, the products
// with u (starting at row us) added to acc.
template <class V, class P, bool Owed, bool Masked, bool Dot>
inline __attribute__((always_inline)) void
pass_rows(P& pn, idx a, idx b, const double* p, idx ps, const V* t,
          const typename MaskOf<V>::type* keep, const double* u, idx us, V* acc)
{
    V pv{}, uv{};
    auto row = [&](double* at, idx step, idx i) {
        if (Owed) splat(pv, p[i - ps]);
        if (Dot) splat(uv, u[i - us]);
        one_row<V, P::tile, P::width, Owed, Masked, Dot>(at, step, pv, t, keep, uv, acc);
    };
    constexpr int tile = P::tile;
    const idx step = tile * pn.ld;
    idx i = a;
    for (; i < std::min(b, pn.first); ++i) row(pn.row_at(i), tile, i);
    const idx tiled = std::min(b, pn.tiles_end());
    for (; i < tiled && (i - pn.first) % tile != 0; ++i) row(pn.row_at(i), step, i);
    for (; i + tile <= tiled; i += tile) {
        // A whole tile: its rows lie in the columns of each group.
        double* base = pn.x + i;
#pragma GCC unroll 8
        for (int r = 0; r < tile; ++r) row(base + r * pn.ld, step, i + r);
    }
    for (; i < tiled; ++i) row(pn.row_at(i), step, i);
    for (; i < b; ++i) row(pn.row_at(i), tile, i);
}

template <class V, class P, bool Masked>
inline __attribute__((always_inline)) void owed_rows(P& pn, idx a, idx b, const double* p, idx ps,
                                                     const V* t,
                                                     const typename MaskOf<V>::type* keep)
{
    pass_rows<V, P, true, Masked, false>(pn, a, b, p, ps, t, keep, nullptr, 0, nullptr);
}

// The whole sequence on one panel in its transposed form.
template <class V, class P>
inline __attribute__((always_inline)) void sequence(P& pn, fint nrefl, const double* const* u,
                                                    const idx* start)
{
    typedef typename MaskOf<V>::type M;
    constexpr int nv = P::width / int(sizeof(V) / sizeof(double)); // registers per row
    V t[nv], acc[nv];
    M keep[nv];
    const double* p = nullptr; // the reflection whose update is owed, from row ps
    idx ps = 0;
    bool masked = false;
    for (fint k = 0; k < nrefl; ++k) {
        const idx us = start[k];
        if (p != nullptr && ps < us) {
            // Rows of the owed update above the next reflection.
            if (masked) {
                owed_rows<V, P, true>(pn, ps, us, p, ps, t, keep);
            } else {
                owed_rows<V, P, false>(pn, ps, us, p, ps, t, keep);
            }
        }
        for (int q = 0; q < nv; ++q) splat(acc[q], 0.0);
        // Rows above the owed update take the products alone.
        const idx both = p != nullptr ? std::max(us, ps) : pn.len;
        pass_rows<V, P, false, false, true>(pn, us, both, nullptr, 0, t, keep, u[k], us, acc);
        if (p != nullptr) {
            if (masked) {
                pass_rows<V, P, true, true, true>(pn, both, pn.len, p, ps, t, keep, u[k], us, acc);
            } else {
                pass_rows<V, P, true, false, true>(pn, both, pn.len, p, ps, t, keep, u[k], us, acc);
            }
        }
        V lead;
        splat(lead, u[k][0]);
        bool any = false;
        masked = false;
        for (int q = 0; q < nv; ++q) {
            t[q] = -acc[q] / lead;
            keep[q] = t[q] != V{};
            for (unsigned c = 0; c < sizeof(V) / sizeof(double); ++c) {
                any = any || keep[q][c] != 0;
                masked = masked || keep[q][c] == 0;
            }
        }
        p = any ? u[k] : nullptr;
        ps = us;
    }
    if (p != nullptr) {
        if (masked) {
            owed_rows<V, P, true>(pn, ps, pn.len, p, ps, t, keep);
        } else {
            owed_rows<V, P, false>(pn, ps, pn.len, p, ps, t, keep);
        }
    }
}

template <int W>
void sequence_128(Panel<4, W>& pn, fint nrefl, const double* const* u, const idx* start)
{
    sequence<pair>(pn, nrefl, u, start);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <int W>
__attribute__((target("avx2"))) void sequence_avx2(Panel<4, W>& pn, fint nrefl,
                                                   const double* const* u, const idx* start)
{
    sequence<quad>(pn, nrefl, u, start);
}
template <int W>
__attribute__((target("avx512f"))) void sequence_avx512(Panel<8, W>& pn, fint nrefl,
                                                        const double* const* u, const idx* start)
{
    sequence<oct>(pn, nrefl, u, start);
}
#else
template <int W>
void sequence_avx2(Panel<4, W>& pn, fint nrefl, const double* const* u, const idx* start)
{
    sequence_128(pn, nrefl, u, start);
}
template <int W> void sequence_avx512(Panel<8, W>&, fint, const double* const*, const idx*) {}
#endif

// Whole panels of the ncols columns at x, rows top..len-1 in tiles of T,
// in registers of `bits` bits (8 x 8 tiles: 512); returns the number of
// columns done.
template <int T, int W>
fint whole_panels(idx len, idx top, fint nrefl, const double* const* u, const idx* start, double* x,
                  idx ld, fint ncols, int bits)
{
    const std::size_t align = std::size_t(bits / 8);
    Panel<T, W> pn;
    fint j = 0;
    for (; j + W <= ncols; j += W) {
        if (!pn.arrange(x + j * ld, ld, top, len, align)) break;
        pn.exchange(true);
        if constexpr (T == 8) {
            sequence_avx512(pn, nrefl, u, start);
        } else if (bits == 256) {
            sequence_avx2(pn, nrefl, u, start);
        } else {
            sequence_128(pn, nrefl, u, start);
        }
        pn.exchange(false);
    }
    return j;
}

// Reflection k applied to the m columns (m <= panel) at cols, the plain way.
void reflect_columns(idx len, const double* u, idx start, fint m, double* x, idx ld)
{
    double* cols[panel];
    for (fint q = 0; q < m; ++q) cols[q] = x + q * ld + start;
    reflect_panel(fint(len - start), u, m, cols);
}
} // namespace

void reflect_tiles_path(idx len, fint nrefl, const double* const* u, const idx* start, double* x,
                        idx ld, fint ncols, int bits)
{
    if (nrefl <= 0 || ncols <= 0) return;
    idx top = start[0];
    for (fint k = 1; k < nrefl; ++k) top = std::min(top, start[k]);
    bits = std::min(bits, widest_bits());
    fint j = 0;
    // Whole panels in the widest form the rows allow, then the narrower ones.
    if (crowded_columns(ld)) {
        // Half panels: the rows of a tile lie in as many columns, which such
        // columns crowd into one set of the first-level cache.
        if (bits >= 512)
            j = whole_panels<8, tile_panel / 2>(len, top, nrefl, u, start, x, ld, ncols, 512);
        if (bits >= 256)
            j += whole_panels<4, tile_panel / 2>(len, top, nrefl, u, start, x + j * ld, ld,
                                                 ncols - j, 256);
        j += whole_panels<4, tile_panel / 2>(len, top, nrefl, u, start, x + j * ld, ld, ncols - j,
                                             128);
    } else {
        if (bits >= 512)
            j = whole_panels<8, tile_panel>(len, top, nrefl, u, start, x, ld, ncols, 512);
        if (bits >= 256)
            j += whole_panels<4, tile_panel>(len, top, nrefl, u, start, x + j * ld, ld, ncols - j,
                                             256);
        j += whole_panels<4, tile_panel>(len, top, nrefl, u, start, x + j * ld, ld, ncols - j, 128);
    }
    // The columns left over, a panel of up to eight at a time.
    for (; j < ncols; j += panel) {
        const fint m = std::min(panel, ncols - j);
        for (fint k = 0; k < nrefl; ++k) reflect_columns(len, u[k], start[k], m, x + j * ld, ld);
    }
}

void reflect_tiles(idx len, fint nrefl, const double* const* u, const idx* start, double* x, idx ld,
                   fint ncols)
{
    reflect_tiles_path(len, nrefl, u, start, x, ld, ncols, 512);
}

void reflect_tiles_plain(idx len, fint nrefl, const double* const* u, const idx* start, double* x,
                         idx ld, fint ncols)
{
    for (fint k = 0; k < nrefl; ++k) {
        for (fint j = 0; j < ncols; ++j) {
            double* z = x + j * ld + start[k];
            const fint n = fint(len - start[k]);
            const double t = -ddot(n, u[k], z) / u[k][0];
            daxpy(n, t, u[k], z);
        }
    }
}
} // namespace tarn
