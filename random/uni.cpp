// random/uni.cpp: lagged subtractive uniform generator (uni_)
//
// A table of 17 integers with lags 17 and 5: each draw forms
// k = tab(p) - tab(q), adds umod when k < 0, stores k in tab(q), steps p and q
// down cyclically (17 after 1) and returns k/umod, the quotient of the two
// integers in double. Every table value lies in [0, 2^31 - 1], so the
// difference and the correction both fit a 32-bit integer.
//
// The table loaded with the library holds values below 32767 and umod = 32767.
// Seeding sets umod = 2^31 - 1 for good and fills tab(i) = j*9069^i mod 2^31
// for i = 1..17, where j is |seed| capped at 2^31 - 1 and made odd by
// subtracting 1 when even. The product is formed in 16-bit halves so that
// every intermediate fits 32 bits. |seed| is taken in 64 bits: -2^31 has the
// absolute value 2^31, which the cap brings to 2^31 - 1, the value a 32-bit
// wrap-around followed by the odd step would also give.

#include "random.hpp"
#include "tarn.h"

namespace tarn {
namespace {
constexpr fint table_size = 17;
constexpr fint lag_start = 5;             // p after seeding; q starts at table_size
constexpr fint load_modulus = 32767;      // umod until the first seeding
constexpr fint seed_modulus = 2147483647; // 2^31 - 1, umod from the first seeding on
constexpr fint multiplier = 9069;         // of the congruential fill, modulo 2^31
constexpr fint half_base = 65536;         // the fill works in halves of 16 bits

struct UniformState {
    fint tab[table_size]; // tab(1..17)
    fint umod;
    fint p; // position of the value subtracted from
    fint q; // position of the value subtracted, and overwritten
};

// Constant-initialised when the library is loaded; changed only below.
UniformState state = {{30788, 23052, 2053, 19346, 10646, 19427, 23975, 19049, 10949, 19693, 29746,
                       26748, 2796, 23890, 29168, 31924, 16499},
                      load_modulus,
                      lag_start,
                      table_size};

fint& tab(fint i)
{
    return state.tab[i - 1];
}

void reseed(fint seed)
{
    state.umod = seed_modulus;
    const std::int64_t a = seed < 0 ? -std::int64_t(seed) : std::int64_t(seed);
    fint j = fint(a < seed_modulus ? a : seed_modulus);
    if (j % 2 == 0) j = j - 1;

    // j*9069^i mod 2^31 with j = lo + 65536*hi: the low half of the product is
    // (lo*mlo) mod 65536, the high half collects the carry and the cross terms
    // modulo 2^15.
    const fint mlo = multiplier % half_base;
    const fint mhi = multiplier / half_base;
    fint lo = j % half_base;
    fint hi = j / half_base;
    for (fint i = 1; i <= table_size; ++i) {
        const fint t = lo * mlo;
        hi = (t / half_base + lo * mhi + hi * mlo) % (half_base / 2);
        lo = t % half_base;
        tab(i) = lo + half_base * hi;
    }
    state.p = lag_start;
    state.q = table_size;
}
} // namespace

double uni(fint seed)
{
    if (seed != 0) reseed(seed);
    fint k = tab(state.p) - tab(state.q);
    if (k < 0) k = k + state.umod;
    tab(state.q) = k;
    state.p = state.p - 1;
    if (state.p == 0) state.p = table_size;
    state.q = state.q - 1;
    if (state.q == 0) state.q = table_size;
    return double(k) / double(state.umod);
}
} // namespace tarn

extern "C" TARN_EXPORT double uni_(const int32_t* seed) noexcept
{
    return tarn::uni(*seed);
}
