// random/rnor.cpp: normal generator over 64 strips and its seeding (rnor_, rstart_)
//
// Uniforms come from a lagged subtractive generator over 17 singles with lags
// 17 and 5: d = utab(i) - utab(j), plus 1 when d < 0, stored in utab(i), and
// i, j step down cyclically. A normal draw takes one uniform u0 and a strip t
// from the entry the next step will overwrite, t = trunc(128 utab(i)) mod 64 + 1,
// and proposes y = (2 u0 - 1) edge(t+1); most draws end there, with
// |y| <= edge(t). The rest go through the wedge tests and, rarely, the tail
// beyond xtail = 2.776994 (edge(62..65) lie one unit above it, so strips 62 to
// 64 have no wedge).
//
// Every operation is in single precision: each constant is the single nearest
// to its decimal, exp(v) is the double exponential of the single v rounded to
// single, ln is the single logarithm logf, and an expression is evaluated left
// to right as written, so the bits depend on nothing but the table.
//
// rstart refills the table from the integer sequence x(n+3) = x(n+2) - x(n)
// mod 32707 started at |seed| mod 32707, 1111, 1947: every step gives one bit
// (1 when the difference needed the modulus), 64 bits make one entry, read as
// a binary fraction and rounded once to the nearest single. |seed| is taken
// in 64 bits, so -2^31 stands for 2^31 and gives the table of 2^31 mod 32707.

#include "random.hpp"
#include "tarn.h"

#include <math.h>

#include <cmath>
#include <cstdint>

namespace tarn {
namespace {
constexpr fint table_size = 17;
constexpr fint lag_start = 5; // j after seeding; i starts at table_size

struct NormalState {
    float utab[table_size]; // utab(1..17), each in [0, 1]
    fint i;                 // position a uniform step overwrites
    fint j;                 // position a uniform step subtracts
};

// Constant-initialised when the library is loaded; changed only below.
NormalState state = {{0.8668673f, 0.36979863f, 0.8008968f, 0.41738898f, 0.82545614f, 0.96409655f,
                      0.45086673f, 0.64513093f, 0.1645456f, 0.27879018f, 0.067615315f, 0.96632266f,
                      0.01963344f, 0.029473983f, 0.16362315f, 0.39763433f, 0.26310086f},
                     table_size,
                     lag_start};

// Strip edges: edge(t) and edge(t+1) bound strip t, t = 1..64.
// clang-format off
constexpr float edge_table[65] = {
    0.340945f, 0.4573146f, 0.5397793f, 0.6062427f, 0.6631691f,   // edge(1..5)
    0.7136975f, 0.7596125f, 0.8020356f, 0.8417227f, 0.8792102f,  // edge(6..10)
    0.9148948f, 0.9490791f, 0.9820005f, 1.0138493f, 1.044781f,   // edge(11..15)
    1.0749254f, 1.1043917f, 1.1332738f, 1.161653f, 1.189601f,    // edge(16..20)
    1.2171814f, 1.2444516f, 1.2714635f, 1.298265f, 1.3249007f,   // edge(21..25)
    1.3514125f, 1.3778399f, 1.404221f, 1.4305929f, 1.4569916f,   // edge(26..30)
    1.4834526f, 1.5100121f, 1.5367061f, 1.5635712f, 1.5906454f,  // edge(31..35)
    1.617968f, 1.6455802f, 1.6735255f, 1.7018503f, 1.7306045f,   // edge(36..40)
    1.7598422f, 1.7896223f, 1.82001f, 1.851077f, 1.8829044f,     // edge(41..45)
    1.915583f, 1.9492166f, 1.9839239f, 2.019843f, 2.0571356f,    // edge(46..50)
    2.095993f, 2.136645f, 2.1793714f, 2.2245176f, 2.2725184f,    // edge(51..55)
    2.3239338f, 2.3795006f, 2.4402218f, 2.5075116f, 2.5834658f,  // edge(56..60)
    2.6713915f, 2.7769942f, 2.7769942f, 2.7769942f, 2.7769942f,  // edge(61..65)
};
// clang-format on

float edge(fint t)
{
    return edge_table[t - 1];
}

constexpr float gmax = 1.301198f;    // frac + w above this: the reflected wedge value
constexpr float gmin = 0.9689279f;   // frac + w at most this: y itself
constexpr float slope = 0.4878992f;  // of the reflected value slope - slope*frac
constexpr float amul = 12.37586f;    // acceptance of the reflected value:
constexpr float aoff = 12.67706f;    //   w > aoff - amul*exp(-z*z/2)
constexpr float pcoef = 0.01958303f; // density under the chord: w*pcoef/edge(t+1)
constexpr float rtail = 0.3601016f;  // 1/xtail
constexpr float xtail = 2.776994f;   // start of the tail
constexpr float strip_scale = 128.0f;
constexpr fint strips = 64;

constexpr fint seed_modulus = 32707;
constexpr fint seed_r2 = 1111; // second and third starting values of the bit sequence
constexpr fint seed_r3 = 1947;
constexpr int bits_per_entry = 64;

float& utab(fint k)
{
    return state.utab[k - 1];
}

void step_down()
{
    state.i = state.i - 1;
    if (state.i == 0) state.i = table_size;
    state.j = state.j - 1;
    if (state.j == 0) state.j = table_size;
}

// One lagged step, in [0, 1].
float uniform_step()
{
    float d = utab(state.i) - utab(state.j);
    if (d < 0.0f) d = d + 1.0f;
    utab(state.i) = d;
    step_down();
    return d;
}

// The same step kept away from zero, in (0, 1], for the logarithms of the tail.
float tail_step()
{
    float d = utab(state.i) - utab(state.j);
    if (d <= 0.0f) d = d + 1.0f;
    utab(state.i) = d;
    step_down();
    return d;
}

float fexp(float v)
{
    return static_cast<float>(std::exp(static_cast<double>(v)));
}

// Magnitude a with the sign of y: negated when y is negative.
float signed_like(float a, float y)
{
    return y < 0.0f ? -a : a;
}
} // namespace

float rnor()
{
    const float u0 = uniform_step();
    const fint t = fint(strip_scale * utab(state.i)) % strips + 1;
    const float y = (2.0f * u0 - 1.0f) * edge(t + 1);
    // Inside the rectangle of strip t: the common case.
    if (std::fabs(y) <= edge(t)) return y;

    // In the wedge of strip t, at fraction frac of its width.
    const float frac = (std::fabs(y) - edge(t)) / (edge(t + 1) - edge(t));
    const float w = uniform_step();
    if (frac + w > gmax) return signed_like(slope - slope * frac, y);
    if (frac + w <= gmin) return y;
    const float z = slope - slope * frac;
    if (w > aoff - amul * fexp(-z * z * 0.5f)) return signed_like(z, y);
    if (fexp(-y * y * 0.5f) >= fexp(-edge(t + 1) * edge(t + 1) * 0.5f) + w * pcoef / edge(t + 1))
        return y;

    // Tail beyond xtail: x = ln(u1)/xtail <= 0, accepted when x^2 < -2 ln(u2).
    float x;
    float u2;
    do {
        const float u1 = tail_step();
        x = rtail * logf(u1);
        u2 = tail_step();
    } while (!(x * x < -2.0f * logf(u2)));
    return signed_like(xtail - x, y);
}

float rstart(fint seed)
{
    if (seed != 0) {
        state.i = table_size;
        state.j = lag_start;
        const std::int64_t a = seed < 0 ? -std::int64_t(seed) : std::int64_t(seed);
        fint r1 = fint(a % seed_modulus);
        fint r2 = seed_r2;
        fint r3 = seed_r3;
        for (fint k = 1; k <= table_size; ++k) {
            // The 64 bits, first one most significant, as an integer numerator
            // over 2^64: its conversion to single is the one rounding of the sum.
            std::uint64_t num = 0;
            for (int b = 1; b <= bits_per_entry; ++b) {
                fint m = r3 - r1;
                std::uint64_t bit = 0;
                if (m < 0) {
                    m = m + seed_modulus;
                    bit = 1;
                }
                r1 = r2;
                r2 = r3;
                r3 = m;
                num = (num << 1) | bit;
            }
            utab(k) = static_cast<float>(num) * 0x1p-64f;
        }
    }
    return static_cast<float>(seed);
}
} // namespace tarn

extern "C" TARN_EXPORT float rnor_(void) noexcept
{
    return tarn::rnor();
}

extern "C" TARN_EXPORT float rstart_(const int32_t* seed) noexcept
{
    return tarn::rstart(*seed);
}
