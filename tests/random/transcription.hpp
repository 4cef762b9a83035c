// tests/random/transcription.hpp: the two generators written out again, as
// lagged sequences rather than cyclic tables, to compare the library with.
//
// A table of 17 values whose positions are overwritten 17, 16, ..., 1 is read
// here as the start of a sequence x(1..17) = tab(17), tab(16), ..., tab(1)
// (oldest first); each new value is appended, and the values 5 and 17 places
// back are the ones a cyclic table would read. Seeding is computed directly:
// j*9069^i mod 2^31 by 64-bit products, and each normal table entry as the
// exact fraction of its 64 bits rounded once through long double.

#ifndef TARN_TESTS_RANDOM_TRANSCRIPTION_HPP
#define TARN_TESTS_RANDOM_TRANSCRIPTION_HPP

#include <math.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarn_test {

// ---------------------------------------------------------------- uniform

constexpr std::int64_t uni_load_modulus = 32767;
constexpr std::int64_t uni_seed_modulus = 2147483647;

inline std::array<std::int64_t, 17> uni_load_table()
{
    return {30788, 23052, 2053,  19346, 10646, 19427, 23975, 19049, 10949,
            19693, 29746, 26748, 2796,  23890, 29168, 31924, 16499};
}

// tab(i) = j*9069^i mod 2^31, i = 1..17 (index i-1), with j from the seed.
inline std::array<std::int64_t, 17> uni_seed_table(std::int32_t seed)
{
    std::int64_t j = std::llabs(std::int64_t(seed));
    if (j > uni_seed_modulus) j = uni_seed_modulus;
    if (j % 2 == 0) j -= 1;
    std::array<std::int64_t, 17> tab{};
    std::uint64_t v = std::uint64_t(j);
    for (auto& t : tab) {
        v = (v * 9069u) % (std::uint64_t(1) << 31);
        t = std::int64_t(v);
    }
    return tab;
}

class UniSequence {
    std::vector<std::int64_t> x_;
    std::int64_t mod_;

public:
    UniSequence(const std::array<std::int64_t, 17>& tab, std::int64_t mod) : mod_(mod)
    {
        for (int i = 17; i >= 1; --i) x_.push_back(tab[std::size_t(i - 1)]);
    }
    double next()
    {
        const std::size_t n = x_.size();
        const std::int64_t v = ((x_[n - 5] - x_[n - 17]) % mod_ + mod_) % mod_;
        x_.push_back(v);
        return double(v) / double(mod_);
    }
};

// ----------------------------------------------------------------- normal

inline std::array<float, 17> rnor_load_table()
{
    return {0.8668673f,  0.36979863f,  0.8008968f,  0.41738898f, 0.82545614f,  0.96409655f,
            0.45086673f, 0.64513093f,  0.1645456f,  0.27879018f, 0.067615315f, 0.96632266f,
            0.01963344f, 0.029473983f, 0.16362315f, 0.39763433f, 0.26310086f};
}

// Entries 1..17 (index k-1) from the bit sequence of the seed.
inline std::array<float, 17> rnor_seed_table(std::int32_t seed)
{
    std::vector<std::int64_t> s = {std::llabs(std::int64_t(seed)) % 32707, 1111, 1947};
    std::array<float, 17> tab{};
    for (auto& entry : tab) {
        std::uint64_t num = 0;
        for (int b = 0; b < 64; ++b) {
            const std::size_t n = s.size();
            std::int64_t d = s[n - 1] - s[n - 3];
            const bool borrow = d < 0;
            if (borrow) d += 32707;
            s.push_back(d);
            num = num * 2 + (borrow ? 1 : 0);
        }
        entry = float(std::ldexp((long double)num, -64));
    }
    return tab;
}

constexpr float rnor_edges[65] = {
    0.340945f,  0.4573146f, 0.5397793f, 0.6062427f, 0.6631691f, 0.7136975f, 0.7596125f, 0.8020356f,
    0.8417227f, 0.8792102f, 0.9148948f, 0.9490791f, 0.9820005f, 1.0138493f, 1.044781f,  1.0749254f,
    1.1043917f, 1.1332738f, 1.161653f,  1.189601f,  1.2171814f, 1.2444516f, 1.2714635f, 1.298265f,
    1.3249007f, 1.3514125f, 1.3778399f, 1.404221f,  1.4305929f, 1.4569916f, 1.4834526f, 1.5100121f,
    1.5367061f, 1.5635712f, 1.5906454f, 1.617968f,  1.6455802f, 1.6735255f, 1.7018503f, 1.7306045f,
    1.7598422f, 1.7896223f, 1.82001f,   1.851077f,  1.8829044f, 1.915583f,  1.9492166f, 1.9839239f,
    2.019843f,  2.0571356f, 2.095993f,  2.136645f,  2.1793714f, 2.2245176f, 2.2725184f, 2.3239338f,
    2.3795006f, 2.4402218f, 2.5075116f, 2.5834658f, 2.6713915f, 2.7769942f, 2.7769942f, 2.7769942f,
    2.7769942f};

// The way a normal draw ended: at the rectangle test, one of the wedge tests
// (by the order in which they are made), or in the tail.
enum class Exit { rectangle, reflected, below_chord, reflected_accepted, under_density, tail };

struct NormalDraw {
    float value;
    Exit exit;
};

class RnorSequence {
    std::vector<float> x_;

    float step(bool keep_from_zero)
    {
        const std::size_t n = x_.size();
        float d = x_[n - 17] - x_[n - 5];
        if (d < 0.0f || (keep_from_zero && d == 0.0f)) d += 1.0f;
        x_.push_back(d);
        return d;
    }
    static float ex(float v) { return float(std::exp(double(v))); }

public:
    explicit RnorSequence(const std::array<float, 17>& tab)
    {
        for (int k = 17; k >= 1; --k) x_.push_back(tab[std::size_t(k - 1)]);
    }

    NormalDraw next()
    {
        auto e = [](int t) { return rnor_edges[t - 1]; };
        auto with_sign = [](float a, float y) { return y < 0.0f ? -a : a; };
        const float u0 = step(false);
        const float upcoming = x_[x_.size() - 17]; // the entry the next step replaces
        const int t = int(128.0f * upcoming) % 64 + 1;
        const float y = (2.0f * u0 - 1.0f) * e(t + 1);
        const float ay = std::fabs(y);
        if (ay <= e(t)) return {y, Exit::rectangle};
        const float frac = (ay - e(t)) / (e(t + 1) - e(t));
        const float w = step(false);
        const float z = 0.4878992f - 0.4878992f * frac;
        if (frac + w > 1.301198f) return {with_sign(z, y), Exit::reflected};
        if (frac + w <= 0.9689279f) return {y, Exit::below_chord};
        if (w > 12.67706f - 12.37586f * ex(-z * z * 0.5f))
            return {with_sign(z, y), Exit::reflected_accepted};
        const float top = e(t + 1);
        if (ex(-y * y * 0.5f) >= ex(-top * top * 0.5f) + w * 0.01958303f / top)
            return {y, Exit::under_density};
        for (;;) {
            const float xt = 0.3601016f * logf(step(true));
            const float u2 = step(true);
            if (xt * xt < -2.0f * logf(u2)) return {with_sign(2.776994f - xt, y), Exit::tail};
        }
    }
};

} // namespace tarn_test

#endif
