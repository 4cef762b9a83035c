// kernels/vectors.hpp: the vector registers of the kernels that run columns or rows side by side
//
// Two doubles to a register (the baseline), four (AVX2) and eight (AVX-512),
// with the masks of their lanes, and the three moves every such kernel
// makes: a register from memory, a register to memory, and one value in
// every lane. The wider types are only operated on inside functions built
// for the processors that have them; the moves are always inlined, so no
// copy of them is built for a wider processor than its caller's.

#ifndef TARN_KERNELS_VECTORS_HPP
#define TARN_KERNELS_VECTORS_HPP

#include <cstring>

namespace tarn {
namespace vec {
typedef double pair __attribute__((vector_size(16)));
typedef long long pair_mask __attribute__((vector_size(16)));
#if defined(__x86_64__) && defined(__GNUC__)
typedef double quad __attribute__((vector_size(32)));
typedef long long quad_mask __attribute__((vector_size(32)));
typedef double oct __attribute__((vector_size(64)));
typedef long long oct_mask __attribute__((vector_size(64)));
#endif

template <class V> struct MaskOf;
template <> struct MaskOf<pair> {
    typedef pair_mask type;
};
#if defined(__x86_64__) && defined(__GNUC__)
template <> struct MaskOf<quad> {
    typedef quad_mask type;
};
template <> struct MaskOf<oct> {
    typedef oct_mask type;
};
#endif

template <class V> inline __attribute__((always_inline)) void load(V& v, const double* p)
{
    std::memcpy(&v, p, sizeof v);
}
template <class V> inline __attribute__((always_inline)) void store(double* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}
template <class V> inline __attribute__((always_inline)) void splat(V& v, double x)
{
    v = x - V{}; // every lane x (a -0 too: x - 0 is x)
}
#if defined(__x86_64__) && defined(__GNUC__)
template <> inline __attribute__((always_inline)) void splat<oct>(oct& v, double x)
{
    // Lane 0 copied to every lane: one broadcast, where the form above
    // fills the lanes one at a time.
    oct one{};
    one[0] = x;
    v = __builtin_shufflevector(one, one, 0, 0, 0, 0, 0, 0, 0, 0);
}
#endif
} // namespace vec
} // namespace tarn

#endif
