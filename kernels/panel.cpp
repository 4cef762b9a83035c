// kernels/panel.cpp: the vector kernels over a panel of up to eight columns at once
//
// A single dot product adds one term at a time into one accumulator, so it
// runs at one addition latency per element. Several dot products of
// different columns are independent, though: here up to eight of them run
// interleaved, each still summed from zero in increasing index order with
// its own accumulator, so every result has the bits of ddot on that column.
// The updates (daxpy on each column, or a sequence of daxpy into one
// vector) are element-wise and keep the order of the operations on every
// element. Each fast form has its plain form beside it, one column at a
// time through the single-vector kernels; the tests compare the two bit for
// bit on lengths and panel widths around the unrolling.
//
// Zero multipliers keep the daxpy rule: a column whose multiplier is 0 is
// not touched (so a -0 or a NaN in it stays as it is).
//
// The block kernel (dsubdot_block, the heart of the pivoted Cholesky
// decomposition) has a second form for processors with AVX2, four elements
// to a register instead of two; it is chosen at run time, and since every
// lane does the IEEE arithmetic of its own element (no fused multiply-add is
// enabled), both forms give the same bits, which the tests check. So have
// the products of eight columns with one vector (the eight sums two
// registers wide, the columns transposed four rows at a time in registers)
// and the kernel of many dot products with a block of sixteen vectors held
// row by row (ddot_lanes, the products of the hat diagonal), where the
// sixteen sums of one vector are the lanes; each sum still runs in order.
// On processors with AVX-512 the lanes kernel takes eight lanes to a
// register, and the updates of a reflection on a panel eight elements. The
// products of sixteen columns with one vector keep twice the sums in flight
// (two registers of eight with AVX-512, four of four with AVX2): each sum is
// a chain of additions, one row after another, so more columns side by side
// is what makes them faster.

#include "kernels.hpp"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tarn {
namespace {
// dots[j] := dots[j] + u[i]*c[j][i] for i in increasing order, M columns
// interleaved.
template <int M> void dots_fixed(idx len, const double* u, const double* const* c, double* dots)
{
    double s[M];
    const double* p[M];
    for (int j = 0; j < M; ++j) {
        s[j] = dots[j];
        p[j] = c[j];
    }
    for (idx i = 0; i < len; ++i) {
        const double ui = u[i];
        for (int j = 0; j < M; ++j) s[j] += ui * p[j][i];
    }
    for (int j = 0; j < M; ++j) dots[j] = s[j];
}

// acc[j] := acc[j] + c[j][i]*c[j][i] for i in increasing order, M interleaved.
template <int M> void sumsq_fixed(idx len, const double* const* c, double* acc)
{
    double s[M];
    const double* p[M];
    for (int j = 0; j < M; ++j) {
        s[j] = acc[j];
        p[j] = c[j];
    }
    for (idx i = 0; i < len; ++i) {
        for (int j = 0; j < M; ++j) s[j] += p[j][i] * p[j][i];
    }
    for (int j = 0; j < M; ++j) acc[j] = s[j];
}

// acc[j] = acc[j] - u[i]*c[j][i] for i in increasing order, M interleaved.
template <int M> void subdots_fixed(idx len, const double* u, const double* const* c, double* acc)
{
    double s[M];
    const double* p[M];
    for (int j = 0; j < M; ++j) {
        s[j] = acc[j];
        p[j] = c[j];
    }
    for (idx i = 0; i < len; ++i) {
        const double ui = u[i];
        for (int j = 0; j < M; ++j) s[j] -= p[j][i] * ui;
    }
    for (int j = 0; j < M; ++j) acc[j] = s[j];
}

// y[i] := alpha[j]*c[j][i] + y[i] for j = 0..M-1 in turn, at every i.
template <int M> void axpys_fixed(idx len, const double* alpha, const double* const* c, double* y)
{
    double a[M];
    const double* p[M];
    for (int j = 0; j < M; ++j) {
        a[j] = alpha[j];
        p[j] = c[j];
    }
    for (idx i = 0; i < len; ++i) {
        double yi = y[i];
        for (int j = 0; j < M; ++j) yi = a[j] * p[j][i] + yi;
        y[i] = yi;
    }
}

// Two doubles side by side: element-wise arithmetic on them is the IEEE
// arithmetic of each element (no contraction, no reassociation).
typedef double pair __attribute__((vector_size(16)));

// For each of ncols right-hand vectors u_j = u + j*ldu: acc_j[q] :=
// acc_j[q] - rows[q][i]*u_j[i] for i in increasing order, q < M, with
// acc_j = acc + j*ldacc. The rows are copied once into a transposed block,
// so that the M sums of one vector run side by side, two to a register.
template <int M>
void subblock_fixed(idx len, const double* const* rows, fint ncols, const double* u, idx ldu,
                    double* acc, idx ldacc)
{
    constexpr int P = (M + 1) / 2; // pairs, the last one half used when M is odd
    pair t[subblock_len][P];
    for (idx i = 0; i < len; ++i) {
        for (int q = 0; q < P; ++q) {
            t[i][q] = pair{rows[2 * q][i], 2 * q + 1 < M ? rows[2 * q + 1][i] : 0.0};
        }
    }
    // Two vectors at a time: twice the independent sums in flight.
    fint j = 0;
    for (; j + 1 < ncols; j += 2) {
        const double* u0 = u + j * ldu;
        const double* u1 = u0 + ldu;
        double* a0 = acc + j * ldacc;
        double* a1 = a0 + ldacc;
        pair s0[P], s1[P];
        for (int q = 0; q < P; ++q) {
            s0[q] = pair{a0[2 * q], 2 * q + 1 < M ? a0[2 * q + 1] : 0.0};
            s1[q] = pair{a1[2 * q], 2 * q + 1 < M ? a1[2 * q + 1] : 0.0};
        }
        for (idx i = 0; i < len; ++i) {
            const pair v0 = {u0[i], u0[i]};
            const pair v1 = {u1[i], u1[i]};
            for (int q = 0; q < P; ++q) {
                s0[q] = s0[q] - t[i][q] * v0;
                s1[q] = s1[q] - t[i][q] * v1;
            }
        }
        for (int q = 0; q < P; ++q) {
            a0[2 * q] = s0[q][0];
            a1[2 * q] = s1[q][0];
            if (2 * q + 1 < M) {
                a0[2 * q + 1] = s0[q][1];
                a1[2 * q + 1] = s1[q][1];
            }
        }
    }
    for (; j < ncols; ++j) {
        const double* uj = u + j * ldu;
        double* aj = acc + j * ldacc;
        pair s[P];
        for (int q = 0; q < P; ++q) s[q] = pair{aj[2 * q], 2 * q + 1 < M ? aj[2 * q + 1] : 0.0};
        for (idx i = 0; i < len; ++i) {
            const pair ui = {uj[i], uj[i]};
            for (int q = 0; q < P; ++q) s[q] = s[q] - t[i][q] * ui;
        }
        for (int q = 0; q < P; ++q) {
            aj[2 * q] = s[q][0];
            if (2 * q + 1 < M) aj[2 * q + 1] = s[q][1];
        }
    }
}

inline pair load2(const double* p)
{
    pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// ddot_lanes two lanes to a register, one vector u_j at a time: the 16 sums
// of a vector run side by side in eight registers.
void lanes_128(idx len, const double* xt, fint ncols, const double* u, idx ldu, double* acc,
               idx ldacc)
{
    constexpr int P = lanes / 2;
    for (fint j = 0; j < ncols; ++j) {
        const double* uj = u + j * ldu;
        double* aj = acc + j * ldacc;
        pair s[P];
        for (int q = 0; q < P; ++q) s[q] = load2(aj + 2 * q);
        for (idx i = 0; i < len; ++i) {
            const pair v = {uj[i], uj[i]};
            const double* row = xt + i * lanes;
#pragma GCC unroll 8
            for (int q = 0; q < P; ++q) s[q] = s[q] + v * load2(row + 2 * q);
        }
        for (int q = 0; q < P; ++q) std::memcpy(aj + 2 * q, &s[q], sizeof s[q]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same block of eight rows in 256-bit vectors, for processors with AVX2:
// four doubles side by side, each with the IEEE arithmetic of its own
// element (no fused multiply-add is enabled, none is formed), so the results
// are those of subblock_fixed<8> to the bit.
typedef double quad __attribute__((vector_size(32)));

__attribute__((target("avx2"))) void subblock8_avx2(idx len, const double* const* rows, fint ncols,
                                                    const double* u, idx ldu, double* acc,
                                                    idx ldacc)
{
    quad t[subblock_len][2];
    for (idx i = 0; i < len; ++i) {
        t[i][0] = quad{rows[0][i], rows[1][i], rows[2][i], rows[3][i]};
        t[i][1] = quad{rows[4][i], rows[5][i], rows[6][i], rows[7][i]};
    }
    fint j = 0;
    for (; j + 1 < ncols; j += 2) {
        const double* u0 = u + j * ldu;
        const double* u1 = u0 + ldu;
        double* a0 = acc + j * ldacc;
        double* a1 = a0 + ldacc;
        quad s00 = {a0[0], a0[1], a0[2], a0[3]}, s01 = {a0[4], a0[5], a0[6], a0[7]};
        quad s10 = {a1[0], a1[1], a1[2], a1[3]}, s11 = {a1[4], a1[5], a1[6], a1[7]};
        for (idx i = 0; i < len; ++i) {
            const quad v0 = {u0[i], u0[i], u0[i], u0[i]};
            const quad v1 = {u1[i], u1[i], u1[i], u1[i]};
            s00 = s00 - t[i][0] * v0;
            s01 = s01 - t[i][1] * v0;
            s10 = s10 - t[i][0] * v1;
            s11 = s11 - t[i][1] * v1;
        }
        for (int q = 0; q < 4; ++q) {
            a0[q] = s00[q];
            a0[q + 4] = s01[q];
            a1[q] = s10[q];
            a1[q + 4] = s11[q];
        }
    }
    for (; j < ncols; ++j) {
        const double* uj = u + j * ldu;
        double* aj = acc + j * ldacc;
        quad s0 = {aj[0], aj[1], aj[2], aj[3]}, s1 = {aj[4], aj[5], aj[6], aj[7]};
        for (idx i = 0; i < len; ++i) {
            const quad v = {uj[i], uj[i], uj[i], uj[i]};
            s0 = s0 - t[i][0] * v;
            s1 = s1 - t[i][1] * v;
        }
        for (int q = 0; q < 4; ++q) {
            aj[q] = s0[q];
            aj[q + 4] = s1[q];
        }
    }
}

__attribute__((target("avx2"))) inline quad load4(const double* p)
{
    quad v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// ddot_lanes four lanes to a register, two vectors u_j at a time: the rows of
// the block are loaded once for both, and eight sums are in flight.
__attribute__((target("avx2"))) void lanes_avx2(idx len, const double* xt, fint ncols,
                                                const double* u, idx ldu, double* acc, idx ldacc)
{
    constexpr int Q = lanes / 4;
    fint j = 0;
    for (; j + 1 < ncols; j += 2) {
        const double* u0 = u + j * ldu;
        const double* u1 = u0 + ldu;
        double* a0 = acc + j * ldacc;
        double* a1 = a0 + ldacc;
        quad s0[Q], s1[Q];
        for (int q = 0; q < Q; ++q) {
            s0[q] = load4(a0 + 4 * q);
            s1[q] = load4(a1 + 4 * q);
        }
        for (idx i = 0; i < len; ++i) {
            const quad v0 = {u0[i], u0[i], u0[i], u0[i]};
            const quad v1 = {u1[i], u1[i], u1[i], u1[i]};
            const double* row = xt + i * lanes;
#pragma GCC unroll 4
            for (int q = 0; q < Q; ++q) {
                const quad x = load4(row + 4 * q);
                s0[q] = s0[q] + v0 * x;
                s1[q] = s1[q] + v1 * x;
            }
        }
        for (int q = 0; q < Q; ++q) {
            std::memcpy(a0 + 4 * q, &s0[q], sizeof s0[q]);
            std::memcpy(a1 + 4 * q, &s1[q], sizeof s1[q]);
        }
    }
    if (j < ncols) lanes_128(len, xt, 1, u + j * ldu, ldu, acc + j * ldacc, ldacc);
}

typedef double oct __attribute__((vector_size(64)));

__attribute__((target("avx512f"))) inline oct load8(const double* p)
{
    oct v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Every lane x, one broadcast.
__attribute__((target("avx512f"))) inline oct splat8(double x)
{
    return oct(_mm512_set1_pd(x));
}

// ddot_lanes eight lanes to a register, four vectors u_j at a time: the rows
// of the block are loaded once for the four, and eight sums are in flight.
__attribute__((target("avx512f"))) void lanes_avx512(idx len, const double* xt, fint ncols,
                                                     const double* u, idx ldu, double* acc,
                                                     idx ldacc)
{
    constexpr int Q = lanes / 8;
    constexpr int J = 4;
    fint j = 0;
    for (; j + J <= ncols; j += J) {
        const double* uj[J];
        double* aj[J];
        oct s[J][Q];
#pragma GCC unroll 4
        for (int b = 0; b < J; ++b) {
            uj[b] = u + (j + b) * ldu;
            aj[b] = acc + (j + b) * ldacc;
            for (int q = 0; q < Q; ++q) s[b][q] = load8(aj[b] + 8 * q);
        }
        for (idx i = 0; i < len; ++i) {
            const double* row = xt + i * lanes;
            oct x[Q];
#pragma GCC unroll 2
            for (int q = 0; q < Q; ++q) x[q] = load8(row + 8 * q);
#pragma GCC unroll 4
            for (int b = 0; b < J; ++b) {
                const oct v = splat8(uj[b][i]);
                for (int q = 0; q < Q; ++q) s[b][q] = s[b][q] + v * x[q];
            }
        }
#pragma GCC unroll 4
        for (int b = 0; b < J; ++b)
            for (int q = 0; q < Q; ++q) std::memcpy(aj[b] + 8 * q, &s[b][q], sizeof s[b][q]);
    }
    if (j < ncols) lanes_avx2(len, xt, ncols - j, u + j * ldu, ldu, acc + j * ldacc, ldacc);
}

// daxpy's update y := a*x + y, eight elements to a register; the elements are
// independent, so each gets the bits of the plain loop.
__attribute__((target("avx512f"))) void axpy_avx512(idx n, double a, const double* x, double* y)
{
    const oct av = splat8(a);
    idx k = 0;
    for (; k + 16 <= n; k += 16) {
        const oct y0 = av * load8(x + k) + load8(y + k);
        const oct y1 = av * load8(x + k + 8) + load8(y + k + 8);
        std::memcpy(y + k, &y0, sizeof y0);
        std::memcpy(y + k + 8, &y1, sizeof y1);
    }
    for (; k + 8 <= n; k += 8) {
        const oct y0 = av * load8(x + k) + load8(y + k);
        std::memcpy(y + k, &y0, sizeof y0);
    }
    for (; k < n; ++k) y[k] = a * x[k] + y[k];
}

// dots_fixed<8> with the eight sums in two registers: four rows of the eight
// columns are loaded and transposed in registers (two 4 x 4 blocks), so that
// each register holds one row of four columns, and each row's products are
// then added to the sums in order, one row after another. The rows that make
// no group of four go one at a time.
__attribute__((target("avx2"))) void dots8_avx2(idx len, const double* u, const double* const* c,
                                                double* dots)
{
    const double* p[8];
    for (int j = 0; j < 8; ++j) p[j] = c[j];
    quad lo = load4(dots), hi = load4(dots + 4);
    idx i = 0;
    for (; i + 4 <= len; i += 4) {
        quad r[8];
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            const quad a0 = load4(p[4 * h] + i), a1 = load4(p[4 * h + 1] + i);
            const quad a2 = load4(p[4 * h + 2] + i), a3 = load4(p[4 * h + 3] + i);
            const quad t0 = __builtin_shufflevector(a0, a1, 0, 4, 2, 6);
            const quad t1 = __builtin_shufflevector(a0, a1, 1, 5, 3, 7);
            const quad t2 = __builtin_shufflevector(a2, a3, 0, 4, 2, 6);
            const quad t3 = __builtin_shufflevector(a2, a3, 1, 5, 3, 7);
            r[h] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);     // row i
            r[2 + h] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5); // row i+1
            r[4 + h] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7); // row i+2
            r[6 + h] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7); // row i+3
        }
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const quad v = {u[i + k], u[i + k], u[i + k], u[i + k]};
            lo = lo + v * r[2 * k];
            hi = hi + v * r[2 * k + 1];
        }
    }
    double s[8];
    std::memcpy(s, &lo, sizeof lo);
    std::memcpy(s + 4, &hi, sizeof hi);
    for (; i < len; ++i) {
        const double ui = u[i];
        for (int j = 0; j < 8; ++j) s[j] += ui * p[j][i];
    }
    std::memcpy(dots, s, sizeof s);
}

// Rows i..i+3 of four columns (a register each) as four registers, one row
// of the four columns in each.
__attribute__((target("avx2"))) inline void rows_of4(const double* const* p, idx i, quad* r)
{
    const quad a0 = load4(p[0] + i), a1 = load4(p[1] + i);
    const quad a2 = load4(p[2] + i), a3 = load4(p[3] + i);
    const quad t0 = __builtin_shufflevector(a0, a1, 0, 4, 2, 6);
    const quad t1 = __builtin_shufflevector(a0, a1, 1, 5, 3, 7);
    const quad t2 = __builtin_shufflevector(a2, a3, 0, 4, 2, 6);
    const quad t3 = __builtin_shufflevector(a2, a3, 1, 5, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// dots_fixed on sixteen columns, the sums in four registers (four chains of
// additions in flight, one row after another in each), four rows of each
// group of four columns transposed in registers.
__attribute__((target("avx2"))) void dots16_avx2(idx len, const double* u, const double* const* c,
                                                 double* dots)
{
    quad s[4];
    for (int g = 0; g < 4; ++g) s[g] = load4(dots + 4 * g);
    idx i = 0;
    for (; i + 4 <= len; i += 4) {
        quad r[4][4];
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g) rows_of4(c + 4 * g, i, r[g]);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const quad v = {u[i + k], u[i + k], u[i + k], u[i + k]};
#pragma GCC unroll 4
            for (int g = 0; g < 4; ++g) s[g] = s[g] + v * r[g][k];
        }
    }
    double t[16];
    std::memcpy(t, s, sizeof t);
    for (; i < len; ++i) {
        const double ui = u[i];
        for (int j = 0; j < 16; ++j) t[j] += ui * c[j][i];
    }
    std::memcpy(dots, t, sizeof t);
}

// Rows i..i+7 of eight columns as eight registers, one row of the eight
// columns in each: three rounds of exchanges (elements, pairs, halves).
__attribute__((target("avx512f"))) inline void rows_of8(const double* const* p, idx i, oct* r)
{
    oct a[8], t[8], h[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) a[j] = load8(p[j] + i);
#pragma GCC unroll 4
    for (int j = 0; j < 8; j += 2) {
        t[j] = __builtin_shufflevector(a[j], a[j + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        t[j + 1] = __builtin_shufflevector(a[j], a[j + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    // h[0], h[4]: rows 0 and 4 (columns 0-3, then 4-7); h[1], h[5]: rows 2
    // and 6; h[2], h[6]: rows 1 and 5; h[3], h[7]: rows 3 and 7.
#pragma GCC unroll 2
    for (int q = 0; q < 8; q += 4) {
        h[q] = __builtin_shufflevector(t[q], t[q + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        h[q + 1] = __builtin_shufflevector(t[q], t[q + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        h[q + 2] = __builtin_shufflevector(t[q + 1], t[q + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        h[q + 3] = __builtin_shufflevector(t[q + 1], t[q + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    const int row_of[4][2] = {{0, 4}, {2, 6}, {1, 5}, {3, 7}};
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
        r[row_of[q][0]] = __builtin_shufflevector(h[q], h[q + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[row_of[q][1]] = __builtin_shufflevector(h[q], h[q + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// dots_fixed on sixteen columns, the sums in two registers (two chains of
// additions in flight), eight rows of each group of eight columns
// transposed in registers.
__attribute__((target("avx512f"))) void dots16_avx512(idx len, const double* u,
                                                      const double* const* c, double* dots)
{
    oct s0 = load8(dots), s1 = load8(dots + 8);
    idx i = 0;
    for (; i + 8 <= len; i += 8) {
        oct r0[8], r1[8];
        rows_of8(c, i, r0);
        rows_of8(c + 8, i, r1);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            const oct v = splat8(u[i + k]);
            s0 = s0 + v * r0[k];
            s1 = s1 + v * r1[k];
        }
    }
    double t[16];
    std::memcpy(t, &s0, sizeof s0);
    std::memcpy(t + 8, &s1, sizeof s1);
    for (; i < len; ++i) {
        const double ui = u[i];
        for (int j = 0; j < 16; ++j) t[j] += ui * c[j][i];
    }
    std::memcpy(dots, t, sizeof t);
}
#else
void subblock8_avx2(idx, const double* const*, fint, const double*, idx, double*, idx) {}
void lanes_avx2(idx, const double*, fint, const double*, idx, double*, idx) {}
void lanes_avx512(idx, const double*, fint, const double*, idx, double*, idx) {}
void axpy_avx512(idx, double, const double*, double*) {}
void dots8_avx2(idx, const double*, const double* const*, double*) {}
void dots16_avx2(idx, const double*, const double* const*, double*) {}
void dots16_avx512(idx, const double*, const double* const*, double*) {}
#endif

template <template <int> class F, class... Args> void dispatch(fint m, Args... args)
{
    switch (m) {
    case 1:
        F<1>::run(args...);
        break;
    case 2:
        F<2>::run(args...);
        break;
    case 3:
        F<3>::run(args...);
        break;
    case 4:
        F<4>::run(args...);
        break;
    case 5:
        F<5>::run(args...);
        break;
    case 6:
        F<6>::run(args...);
        break;
    case 7:
        F<7>::run(args...);
        break;
    case 8:
        F<8>::run(args...);
        break;
    default:
        break;
    }
}

template <int M> struct Dots {
    static void run(idx len, const double* u, const double* const* c, double* d)
    {
        dots_fixed<M>(len, u, c, d);
    }
};
template <int M> struct Sumsq {
    static void run(idx len, const double* const* c, double* d) { sumsq_fixed<M>(len, c, d); }
};
template <int M> struct Subdots {
    static void run(idx len, const double* u, const double* const* c, double* d)
    {
        subdots_fixed<M>(len, u, c, d);
    }
};
template <int M> struct Subblock {
    static void run(idx len, const double* const* rows, fint ncols, const double* u, idx ldu,
                    double* acc, idx ldacc)
    {
        subblock_fixed<M>(len, rows, ncols, u, ldu, acc, ldacc);
    }
};
template <int M> struct Axpys {
    static void run(idx len, const double* a, const double* const* c, double* y)
    {
        axpys_fixed<M>(len, a, c, y);
    }
};
} // namespace

bool have_avx2()
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TARN_PORTABLE)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

int widest_bits()
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TARN_PORTABLE)
    static const int bits = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f")) ? 512
                            : __builtin_cpu_supports("avx2")                          ? 256
                                                                                      : 128;
    return bits;
#else
    return 128;
#endif
}

void ddot_panel_add_path(fint len, const double* u, fint m, const double* const* cols, double* acc,
                         bool wide)
{
    if (len <= 0) return;
    if (m == panel && wide && have_avx2()) {
        dots8_avx2(idx(len), u, cols, acc);
    } else {
        dispatch<Dots>(m, idx(len), u, cols, acc);
    }
}

void ddot_panel16_add_path(fint len, const double* u, const double* const* cols, double* acc,
                           int bits)
{
    if (len <= 0) return;
    bits = std::min(bits, widest_bits());
    if (bits >= 512) {
        dots16_avx512(idx(len), u, cols, acc);
    } else if (bits >= 256) {
        dots16_avx2(idx(len), u, cols, acc);
    } else {
        dispatch<Dots>(panel, idx(len), u, cols, acc);
        dispatch<Dots>(panel, idx(len), u, cols + panel, acc + panel);
    }
}

void ddot_panel16_add(fint len, const double* u, const double* const* cols, double* acc)
{
    ddot_panel16_add_path(len, u, cols, acc, 512);
}

void ddot_panel(fint len, const double* u, fint m, const double* const* cols, double* dots)
{
    for (fint j = 0; j < m; ++j) dots[j] = 0.0;
    ddot_panel_add_path(len, u, m, cols, dots, true);
}

void ddot_panel_add(fint len, const double* u, fint m, const double* const* cols, double* acc)
{
    ddot_panel_add_path(len, u, m, cols, acc, true);
}

void ddot_panel_add_plain(fint len, const double* u, fint m, const double* const* cols, double* acc)
{
    for (fint j = 0; j < m; ++j) {
        for (idx i = 0; i < len; ++i) acc[j] += u[i] * cols[j][i];
    }
}

void ddot_panel_plain(fint len, const double* u, fint m, const double* const* cols, double* dots)
{
    for (fint j = 0; j < m; ++j) dots[j] = ddot(len, u, cols[j]);
}

void dsumsq_panel_add(fint len, fint m, const double* const* cols, double* acc)
{
    if (len <= 0) return;
    dispatch<Sumsq>(m, idx(len), cols, acc);
}

void dsumsq_panel_add_plain(fint len, fint m, const double* const* cols, double* acc)
{
    for (fint j = 0; j < m; ++j) {
        for (idx i = 0; i < len; ++i) acc[j] += cols[j][i] * cols[j][i];
    }
}

void dsubdot_panel(fint len, const double* u, fint m, const double* const* cols, double* acc)
{
    if (len <= 0) return;
    dispatch<Subdots>(m, idx(len), u, cols, acc);
}

void dsubdot_panel_plain(fint len, const double* u, fint m, const double* const* cols, double* acc)
{
    for (fint j = 0; j < m; ++j) {
        for (idx i = 0; i < len; ++i) acc[j] = acc[j] - cols[j][i] * u[i];
    }
}

void dsubdot_block_path(fint len, fint m, const double* const* rows, fint ncols, const double* u,
                        idx ldu, double* acc, idx ldacc, bool wide)
{
    if (len <= 0 || ncols <= 0) return;
    wide = wide && have_avx2();
    for (fint i0 = 0; i0 < len; i0 += subblock_len) {
        // Longer sums go in pieces of subblock_len terms, in order.
        const fint l = std::min(subblock_len, len - i0);
        const double* r[panel];
        for (fint q = 0; q < m; ++q) r[q] = rows[q] + i0;
        if (m == 8 && wide) {
            subblock8_avx2(idx(l), r, ncols, u + i0, ldu, acc, ldacc);
        } else {
            dispatch<Subblock>(m, idx(l), static_cast<const double* const*>(r), ncols, u + i0, ldu,
                               acc, ldacc);
        }
    }
}

void dsubdot_block(fint len, fint m, const double* const* rows, fint ncols, const double* u,
                   idx ldu, double* acc, idx ldacc)
{
    dsubdot_block_path(len, m, rows, ncols, u, ldu, acc, ldacc, true);
}

void dsubdot_block_plain(fint len, fint m, const double* const* rows, fint ncols, const double* u,
                         idx ldu, double* acc, idx ldacc)
{
    for (fint j = 0; j < ncols; ++j)
        dsubdot_panel_plain(len, u + j * ldu, m, rows, acc + j * ldacc);
}

void ddot_lanes_path(fint len, const double* xt, fint ncols, const double* u, idx ldu, double* acc,
                     idx ldacc, int bits)
{
    if (len <= 0 || ncols <= 0) return;
    bits = std::min(bits, widest_bits());
    if (bits >= 512) {
        lanes_avx512(idx(len), xt, ncols, u, ldu, acc, ldacc);
    } else if (bits >= 256) {
        lanes_avx2(idx(len), xt, ncols, u, ldu, acc, ldacc);
    } else {
        lanes_128(idx(len), xt, ncols, u, ldu, acc, ldacc);
    }
}

void ddot_lanes(fint len, const double* xt, fint ncols, const double* u, idx ldu, double* acc,
                idx ldacc)
{
    ddot_lanes_path(len, xt, ncols, u, ldu, acc, ldacc, 512);
}

void ddot_lanes_plain(fint len, const double* xt, fint ncols, const double* u, idx ldu, double* acc,
                      idx ldacc)
{
    for (fint j = 0; j < ncols; ++j) {
        for (fint q = 0; q < lanes; ++q) {
            double s = acc[j * ldacc + q];
            for (idx i = 0; i < len; ++i) s += u[j * ldu + i] * xt[i * lanes + q];
            acc[j * ldacc + q] = s;
        }
    }
}

void daxpy_lanes(fint len, const double* t, const double* u, double* xt)
{
    // Lane by lane: all bits set where t is nonzero, so that the update
    // replaces the old value there and only there.
    typedef long long mask __attribute__((vector_size(16)));
    constexpr int P = lanes / 2;
    pair tv[P];
    mask keep[P];
    for (int q = 0; q < P; ++q) {
        tv[q] = load2(t + 2 * q);
        keep[q] = tv[q] != pair{0.0, 0.0};
    }
    for (idx i = 0; i < len; ++i) {
        const pair v = {u[i], u[i]};
        double* row = xt + i * lanes;
#pragma GCC unroll 8
        for (int q = 0; q < P; ++q) {
            const pair x = load2(row + 2 * q);
            const pair y = tv[q] * v + x;
            const mask r = ((mask)y & keep[q]) | ((mask)x & ~keep[q]);
            std::memcpy(row + 2 * q, &r, sizeof r);
        }
    }
}

void daxpy_lanes_plain(fint len, const double* t, const double* u, double* xt)
{
    for (fint q = 0; q < lanes; ++q) daxpy(len, t[q], unit(u), Strided<double>(xt + q, len, lanes));
}

void daxpy_panel(fint len, fint m, const double* alpha, const double* const* cols, double* y)
{
    if (len <= 0) return;
    // The columns with a multiplier of 0 drop out, the others keep their order.
    double a[panel];
    const double* c[panel];
    fint k = 0;
    for (fint j = 0; j < m; ++j) {
        if (alpha[j] == 0.0) continue;
        a[k] = alpha[j];
        c[k] = cols[j];
        ++k;
    }
    dispatch<Axpys>(k, idx(len), static_cast<const double*>(a),
                    static_cast<const double* const*>(c), y);
}

void daxpy_panel_plain(fint len, fint m, const double* alpha, const double* const* cols, double* y)
{
    for (fint j = 0; j < m; ++j) daxpy(len, alpha[j], cols[j], y);
}

void reflect_panel(fint len, const double* u, fint m, double* const* cols)
{
    double d[panel];
    ddot_panel(len, u, m, cols, d);
    const bool wide = widest_bits() >= 512;
    for (fint j = 0; j < m; ++j) {
        const double t = -d[j] / u[0];
        if (t == 0.0 || len <= 0) continue; // as daxpy: nothing written
        if (wide) {
            axpy_avx512(idx(len), t, u, cols[j]);
        } else {
            daxpy(len, t, u, cols[j]);
        }
    }
}

void reflect_panel_plain(fint len, const double* u, fint m, double* const* cols)
{
    for (fint j = 0; j < m; ++j) {
        const double t = -ddot(len, u, cols[j]) / u[0];
        daxpy(len, t, u, cols[j]);
    }
}
} // namespace tarn
