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
// column. The rows of a block are independent, so they go two to a register,
// or four on processors with AVX2 (chosen at run time; no fused
// multiply-add is enabled or formed, so each lane does the IEEE arithmetic
// of its own element and both forms give the bits of the plain one, which
// the tests check).

#include "kernels.hpp"

#include <algorithm>
#include <cstring>

namespace tarn {
namespace {
typedef double pair __attribute__((vector_size(16)));

inline pair load2(const double* p)
{
    pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store2(double* p, pair v)
{
    std::memcpy(p, &v, sizeof v);
}

// The operation on rows 0..len-1 of the two columns.
void op_rows(const PlaneOp& op, idx len, double* x, double* y)
{
    idx i = 0;
    if (op.b > 0) {
        const double c = op.c, s = op.s;
        const pair cv = {c, c}, sv = {s, s};
        for (; i + 2 <= len; i += 2) {
            const pair xv = load2(x + i), yv = load2(y + i);
            store2(x + i, cv * xv + sv * yv);
            store2(y + i, cv * yv - sv * xv);
        }
        for (; i < len; ++i) {
            const double xi = x[i], yi = y[i];
            x[i] = c * xi + s * yi;
            y[i] = c * yi - s * xi;
        }
    } else if (op.b < 0) {
        for (; i < len; ++i) {
            const double t = x[i];
            x[i] = y[i];
            y[i] = t;
        }
    } else {
        for (; i < len; ++i) x[i] = -1.0 * x[i];
    }
}

// The columns of a row block lie a leading dimension apart, which the
// hardware does not foresee: along a chain, the rows of the column that the
// rotation this many places ahead reads are fetched in advance.
constexpr fint prefetch_ahead = 8;

// The end of the chain that starts at ops[k]: rotations each of whose first
// column is the second column of the one before, as the rotations of one QR
// step are (k, k+1), (k+1, k+2), ... Along a chain the shared column is kept
// in registers: each rotation reads one column and writes one.
inline fint chain_end(const PlaneOp* ops, fint k, fint nops)
{
    fint e = k + 1;
    if (ops[k].b <= 0) return e;
    while (e < nops && ops[e].b > 0 && ops[e].a == ops[e - 1].b) ++e;
    return e;
}

#if defined(__x86_64__) && defined(__GNUC__)
typedef double quad __attribute__((vector_size(32)));

__attribute__((target("avx2"))) inline quad load4(const double* p)
{
    quad v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
__attribute__((target("avx2"))) inline void store4(double* p, quad v)
{
    std::memcpy(p, &v, sizeof v);
}

__attribute__((target("avx2"))) void op_rows_avx2(const PlaneOp& op, idx len, double* x, double* y)
{
    idx i = 0;
    if (op.b > 0) {
        const double c = op.c, s = op.s;
        const quad cv = {c, c, c, c}, sv = {s, s, s, s};
        for (; i + 4 <= len; i += 4) {
            const quad xv = load4(x + i), yv = load4(y + i);
            store4(x + i, cv * xv + sv * yv);
            store4(y + i, cv * yv - sv * xv);
        }
        for (; i < len; ++i) {
            const double xi = x[i], yi = y[i];
            x[i] = c * xi + s * yi;
            y[i] = c * yi - s * xi;
        }
    } else if (op.b < 0) {
        for (; i < len; ++i) {
            const double t = x[i];
            x[i] = y[i];
            y[i] = t;
        }
    } else {
        for (; i < len; ++i) x[i] = -1.0 * x[i];
    }
}

// A chain ops[k..e) on rows r0..r0+len-1: G vectors of four rows at a time,
// with the shared column in registers, then four rows, then one.
template <int G>
__attribute__((target("avx2"))) void chain_avx2(const PlaneOp* ops, fint k, fint e, Mat<double> x,
                                                idx r0, idx len)
{
    idx i = 0;
    for (; i + 4 * G <= len; i += 4 * G) {
        const double* first = x.col(ops[k].a) + r0 + i;
        quad t[G];
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) t[g] = load4(first + 4 * g);
#pragma GCC unroll 2
        for (fint q = k; q < e; ++q) {
            const quad cv = {ops[q].c, ops[q].c, ops[q].c, ops[q].c};
            const quad sv = {ops[q].s, ops[q].s, ops[q].s, ops[q].s};
            double* xa = x.col(ops[q].a) + r0 + i;
            const double* yb = x.col(ops[q].b) + r0 + i;
            if (q + prefetch_ahead < e) {
                const double* ahead = x.col(ops[q + prefetch_ahead].b) + r0 + i;
#pragma GCC unroll 8
                for (int g = 0; g < G; g += 2) __builtin_prefetch(ahead + 4 * g, 1);
            }
            quad y[G];
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) y[g] = load4(yb + 4 * g);
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) store4(xa + 4 * g, cv * t[g] + sv * y[g]);
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) t[g] = cv * y[g] - sv * t[g];
        }
        double* last = x.col(ops[e - 1].b) + r0 + i;
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) store4(last + 4 * g, t[g]);
    }
    for (; i + 4 <= len; i += 4) {
        quad t = load4(x.col(ops[k].a) + r0 + i);
        for (fint q = k; q < e; ++q) {
            const quad cv = {ops[q].c, ops[q].c, ops[q].c, ops[q].c};
            const quad sv = {ops[q].s, ops[q].s, ops[q].s, ops[q].s};
            const quad y = load4(x.col(ops[q].b) + r0 + i);
            store4(x.col(ops[q].a) + r0 + i, cv * t + sv * y);
            t = cv * y - sv * t;
        }
        store4(x.col(ops[e - 1].b) + r0 + i, t);
    }
    for (; i < len; ++i) {
        double t = x.col(ops[k].a)[r0 + i];
        for (fint q = k; q < e; ++q) {
            const double c = ops[q].c, sn = ops[q].s;
            const double y = x.col(ops[q].b)[r0 + i];
            x.col(ops[q].a)[r0 + i] = c * t + sn * y;
            t = c * y - sn * t;
        }
        x.col(ops[e - 1].b)[r0 + i] = t;
    }
}

__attribute__((target("avx2"))) void block_avx2(const PlaneOp* ops, fint nops, Mat<double> x,
                                                idx r0, idx len)
{
    for (fint k = 0; k < nops;) {
        const fint e = chain_end(ops, k, nops);
        if (e - k >= 2) {
            chain_avx2<4>(ops, k, e, x, r0, len);
        } else {
            const PlaneOp& op = ops[k];
            const fint other = op.b > 0 ? op.b : (op.b < 0 ? -op.b : op.a);
            op_rows_avx2(op, len, x.col(op.a) + r0, x.col(other) + r0);
        }
        k = e;
    }
}

bool have_avx2()
{
    return __builtin_cpu_supports("avx2");
}
#else
void block_avx2(const PlaneOp*, fint, Mat<double>, idx, idx) {}
bool have_avx2()
{
    return false;
}
#endif

// The same two rows to a register: G vectors of two rows at a time, then
// two rows, then one.
template <int G> void chain_128(const PlaneOp* ops, fint k, fint e, Mat<double> x, idx r0, idx len)
{
    idx i = 0;
    for (; i + 2 * G <= len; i += 2 * G) {
        const double* first = x.col(ops[k].a) + r0 + i;
        pair t[G];
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) t[g] = load2(first + 2 * g);
#pragma GCC unroll 2
        for (fint q = k; q < e; ++q) {
            const pair cv = {ops[q].c, ops[q].c};
            const pair sv = {ops[q].s, ops[q].s};
            double* xa = x.col(ops[q].a) + r0 + i;
            const double* yb = x.col(ops[q].b) + r0 + i;
            if (q + prefetch_ahead < e) {
                const double* ahead = x.col(ops[q + prefetch_ahead].b) + r0 + i;
#pragma GCC unroll 8
                for (int g = 0; g < G; g += 4) __builtin_prefetch(ahead + 2 * g, 1);
            }
            pair y[G];
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) y[g] = load2(yb + 2 * g);
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) store2(xa + 2 * g, cv * t[g] + sv * y[g]);
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) t[g] = cv * y[g] - sv * t[g];
        }
        double* last = x.col(ops[e - 1].b) + r0 + i;
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) store2(last + 2 * g, t[g]);
    }
    for (; i + 2 <= len; i += 2) {
        pair t = load2(x.col(ops[k].a) + r0 + i);
        for (fint q = k; q < e; ++q) {
            const pair cv = {ops[q].c, ops[q].c};
            const pair sv = {ops[q].s, ops[q].s};
            const pair y = load2(x.col(ops[q].b) + r0 + i);
            store2(x.col(ops[q].a) + r0 + i, cv * t + sv * y);
            t = cv * y - sv * t;
        }
        store2(x.col(ops[e - 1].b) + r0 + i, t);
    }
    for (; i < len; ++i) {
        double t = x.col(ops[k].a)[r0 + i];
        for (fint q = k; q < e; ++q) {
            const double c = ops[q].c, sn = ops[q].s;
            const double y = x.col(ops[q].b)[r0 + i];
            x.col(ops[q].a)[r0 + i] = c * t + sn * y;
            t = c * y - sn * t;
        }
        x.col(ops[e - 1].b)[r0 + i] = t;
    }
}

void block_128(const PlaneOp* ops, fint nops, Mat<double> x, idx r0, idx len)
{
    for (fint k = 0; k < nops;) {
        const fint e = chain_end(ops, k, nops);
        if (e - k >= 2) {
            chain_128<4>(ops, k, e, x, r0, len);
        } else {
            const PlaneOp& op = ops[k];
            const fint other = op.b > 0 ? op.b : (op.b < 0 ? -op.b : op.a);
            op_rows(op, len, x.col(op.a) + r0, x.col(other) + r0);
        }
        k = e;
    }
}

// Bytes of a row block: a block of the columns the operations touch stays
// within about half of a second-level cache of 512 KiB.
constexpr idx block_bytes = idx(1) << 18;
} // namespace

void apply_planes_path(const PlaneOp* ops, fint nops, Mat<double> x, fint nrow, bool wide)
{
    if (nops <= 0 || nrow <= 0) return;
    fint lo = ops[0].a, hi = ops[0].a;
    for (fint k = 0; k < nops; ++k) {
        const fint other = ops[k].b > 0 ? ops[k].b : (ops[k].b < 0 ? -ops[k].b : ops[k].a);
        lo = std::min({lo, ops[k].a, other});
        hi = std::max({hi, ops[k].a, other});
    }
    const idx span = idx(hi) - lo + 1;
    // Rows per block: a multiple of 16, from 16 to 256.
    const idx rows = std::clamp<idx>(block_bytes / (8 * span) / 16 * 16, 16, 256);
    wide = wide && have_avx2();
    for (idx r0 = 0; r0 < nrow; r0 += rows) {
        const idx len = std::min<idx>(rows, nrow - r0);
        if (wide) {
            block_avx2(ops, nops, x, r0, len);
        } else {
            block_128(ops, nops, x, r0, len);
        }
    }
}

void apply_planes(const PlaneOp* ops, fint nops, Mat<double> x, fint nrow)
{
    apply_planes_path(ops, nops, x, nrow, true);
}

void apply_planes_plain(const PlaneOp* ops, fint nops, Mat<double> x, fint nrow)
{
    for (fint k = 0; k < nops; ++k) {
        const PlaneOp& op = ops[k];
        if (op.b > 0) {
            drot(nrow, x.col(op.a), x.col(op.b), op.c, op.s);
        } else if (op.b < 0) {
            dswap(nrow, x.col(op.a), x.col(-op.b));
        } else {
            dscal(nrow, -1.0, x.col(op.a));
        }
    }
}
} // namespace tarn
