// kernels/owed.cpp: the element-wise updates of the reduction to bidiagonal form, in wide registers
//
// Each step of the reduction passes twice over the trailing columns. The
// first pass brings a column up to date with the updates it still owes,
// z := t·p + z and then z := c·w + z (two daxpy in one pass over z); the
// second adds the columns, each as the first pass of the next step will
// form it, into the sum w := e_j·(t_j·p + z_j) + w, column after column in
// increasing order at every element. Both are element-wise: every element
// sees the same operations in the same order whatever the register width,
// and no fused multiply-add is enabled or formed, so each lane does the
// IEEE arithmetic of its own element. The rows go two to a register, four
// on processors with AVX2 and eight on those with AVX-512 (chosen at run
// time), and every form gives the bits of the plain loop, which the tests
// check.

#include "kernels.hpp"
#include "vectors.hpp"

#include <algorithm>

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

// z := t·p + z (when P), then z := c·w + z (when W), V-wide, then one element
// at a time.
template <class V, bool P, bool W>
inline __attribute__((always_inline)) void two_axpy(idx len, double t, const double* p, double c,
                                                    const double* w, double* z)
{
    constexpr idx n = idx(sizeof(V) / sizeof(double));
    V tv, cv;
    splat(tv, t);
    splat(cv, c);
    idx i = 0;
    for (; i + n <= len; i += n) {
        V x;
        load(x, z + i);
        if (P) {
            V y;
            load(y, p + i);
            x = tv * y + x;
        }
        if (W) {
            V y;
            load(y, w + i);
            x = cv * y + x;
        }
        store(z + i, x);
    }
    for (; i < len; ++i) {
        double x = z[i];
        if (P) x = t * p[i] + x;
        if (W) x = c * w[i] + x;
        z[i] = x;
    }
}

template <class V>
inline __attribute__((always_inline)) void two_axpy_any(idx len, double t, const double* p,
                                                        double c, const double* w, double* z)
{
    if (p != nullptr && w != nullptr) {
        two_axpy<V, true, true>(len, t, p, c, w, z);
    } else if (p != nullptr) {
        two_axpy<V, true, false>(len, t, p, c, w, z);
    } else if (w != nullptr) {
        two_axpy<V, false, true>(len, t, p, c, w, z);
    }
}

// Rows of the sum in flight at once: each row adds its columns one after
// another, so several rows hide the latency of the additions.
constexpr int sum_groups = 4;

// w := e_j·(t_j·p + z_j) + w (t_j·p + z_j only when P) for j = 0..M-1 in
// turn, G registers of rows at a time, then one register, then one element.
template <class V, int M, bool P>
inline __attribute__((always_inline)) void owed_sum(idx len, const double* e, const double* t,
                                                    const double* p, const double* const* z,
                                                    double* w)
{
    constexpr idx n = idx(sizeof(V) / sizeof(double));
    constexpr int G = sum_groups;
    V ev[M], tv[M];
    for (int j = 0; j < M; ++j) {
        splat(ev[j], e[j]);
        splat(tv[j], P ? t[j] : 0.0);
    }
    idx i = 0;
    for (; i + G * n <= len; i += G * n) {
        V s[G], pv[G];
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            load(s[g], w + i + g * n);
            if (P) load(pv[g], p + i + g * n);
        }
#pragma GCC unroll 8
        for (int j = 0; j < M; ++j) {
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g) {
                V x;
                load(x, z[j] + i + g * n);
                if (P) x = tv[j] * pv[g] + x;
                s[g] = ev[j] * x + s[g];
            }
        }
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) store(w + i + g * n, s[g]);
    }
    for (; i + n <= len; i += n) {
        V s, pv;
        load(s, w + i);
        if (P) load(pv, p + i);
        for (int j = 0; j < M; ++j) {
            V x;
            load(x, z[j] + i);
            if (P) x = tv[j] * pv + x;
            s = ev[j] * x + s;
        }
        store(w + i, s);
    }
    for (; i < len; ++i) {
        double s = w[i];
        for (int j = 0; j < M; ++j) {
            double x = z[j][i];
            if (P) x = t[j] * p[i] + x;
            s = e[j] * x + s;
        }
        w[i] = s;
    }
}

template <class V, bool P>
inline __attribute__((always_inline)) void owed_sum_m(idx len, fint m, const double* e,
                                                      const double* t, const double* p,
                                                      const double* const* z, double* w)
{
    switch (m) {
    case 8:
        owed_sum<V, 8, P>(len, e, t, p, z, w);
        break;
    case 4:
        owed_sum<V, 4, P>(len, e, t, p, z, w);
        break;
    case 2:
        owed_sum<V, 2, P>(len, e, t, p, z, w);
        break;
    default:
        // Other widths column by column: the same order at every element.
        for (fint j = 0; j < m; ++j) owed_sum<V, 1, P>(len, e + j, t + j, p, z + j, w);
        break;
    }
}

template <class V>
inline __attribute__((always_inline)) void owed_sum_any(idx len, fint m, const double* e,
                                                        const double* t, const double* p,
                                                        const double* const* z, double* w)
{
    if (p != nullptr) {
        owed_sum_m<V, true>(len, m, e, t, p, z, w);
    } else {
        owed_sum_m<V, false>(len, m, e, t, p, z, w);
    }
}

void two_axpy_128(idx len, double t, const double* p, double c, const double* w, double* z)
{
    two_axpy_any<pair>(len, t, p, c, w, z);
}
void owed_sum_128(idx len, fint m, const double* e, const double* t, const double* p,
                  const double* const* z, double* w)
{
    owed_sum_any<pair>(len, m, e, t, p, z, w);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void two_axpy_avx2(idx len, double t, const double* p, double c,
                                                   const double* w, double* z)
{
    two_axpy_any<quad>(len, t, p, c, w, z);
}
__attribute__((target("avx512f"))) void two_axpy_avx512(idx len, double t, const double* p,
                                                        double c, const double* w, double* z)
{
    two_axpy_any<oct>(len, t, p, c, w, z);
}
__attribute__((target("avx2"))) void owed_sum_avx2(idx len, fint m, const double* e,
                                                   const double* t, const double* p,
                                                   const double* const* z, double* w)
{
    owed_sum_any<quad>(len, m, e, t, p, z, w);
}
__attribute__((target("avx512f"))) void owed_sum_avx512(idx len, fint m, const double* e,
                                                        const double* t, const double* p,
                                                        const double* const* z, double* w)
{
    owed_sum_any<oct>(len, m, e, t, p, z, w);
}
#else
void two_axpy_avx2(idx len, double t, const double* p, double c, const double* w, double* z)
{
    two_axpy_128(len, t, p, c, w, z);
}
void two_axpy_avx512(idx len, double t, const double* p, double c, const double* w, double* z)
{
    two_axpy_128(len, t, p, c, w, z);
}
void owed_sum_avx2(idx len, fint m, const double* e, const double* t, const double* p,
                   const double* const* z, double* w)
{
    owed_sum_128(len, m, e, t, p, z, w);
}
void owed_sum_avx512(idx len, fint m, const double* e, const double* t, const double* p,
                     const double* const* z, double* w)
{
    owed_sum_128(len, m, e, t, p, z, w);
}
#endif
} // namespace

void daxpy2_path(fint len, double t, const double* p, double c, const double* w, double* z,
                 int bits)
{
    if (len <= 0) return;
    if (t == 0.0) p = nullptr; // as daxpy: a zero multiplier writes nothing
    if (c == 0.0) w = nullptr;
    bits = std::min(bits, widest_bits());
    if (bits >= 512) {
        two_axpy_avx512(idx(len), t, p, c, w, z);
    } else if (bits >= 256) {
        two_axpy_avx2(idx(len), t, p, c, w, z);
    } else {
        two_axpy_128(idx(len), t, p, c, w, z);
    }
}

void daxpy2(fint len, double t, const double* p, double c, const double* w, double* z)
{
    daxpy2_path(len, t, p, c, w, z, 512);
}

void daxpy2_plain(fint len, double t, const double* p, double c, const double* w, double* z)
{
    for (fint i = 0; i < len; ++i) {
        double x = z[i];
        if (p != nullptr && t != 0.0) x = t * p[i] + x;
        if (w != nullptr && c != 0.0) x = c * w[i] + x;
        z[i] = x;
    }
}

void daxpy_panel_owed_path(fint len, fint m, const double* e, const double* t, const double* p,
                           const double* const* cols, double* w, int bits)
{
    if (len <= 0 || m <= 0) return;
    bits = std::min(bits, widest_bits());
    if (bits >= 512) {
        owed_sum_avx512(idx(len), m, e, t, p, cols, w);
    } else if (bits >= 256) {
        owed_sum_avx2(idx(len), m, e, t, p, cols, w);
    } else {
        owed_sum_128(idx(len), m, e, t, p, cols, w);
    }
}

void daxpy_panel_owed(fint len, fint m, const double* e, const double* t, const double* p,
                      const double* const* cols, double* w)
{
    daxpy_panel_owed_path(len, m, e, t, p, cols, w, 512);
}

void daxpy_panel_owed_plain(fint len, fint m, const double* e, const double* t, const double* p,
                            const double* const* cols, double* w)
{
    for (fint j = 0; j < m; ++j) {
        for (fint i = 0; i < len; ++i) {
            double x = cols[j][i];
            if (p != nullptr) x = t[j] * p[i] + x;
            w[i] = e[j] * x + w[i];
        }
    }
}
} // namespace tarn
