// tests/fuzz/fuzz.hpp: what every fuzz target shares
//
// A target is one file fuzz_<name>.cpp defining LLVMFuzzerTestOneInput. It
// decodes dimensions, job digits, work lengths and data from the fuzzer's
// bytes with an Input, allocates every array with an Array of exactly the
// length the arguments claim (so that AddressSanitizer sees an access one
// element past it), calls the routine and checks its contract with
// FUZZ_CHECK, which reports the broken condition and aborts: libFuzzer then
// keeps the input as a finding. The same file, linked with replay.cpp instead
// of libFuzzer, replays the seed corpus as an ordinary test.

#ifndef TARN_TESTS_FUZZ_FUZZ_HPP
#define TARN_TESTS_FUZZ_FUZZ_HPP

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: contract broken: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) ::fuzz::fail(#cond, __FILE__, __LINE__);                                      \
    } while (0)

// The fuzzer's bytes read as a stream of decisions; past the end every byte
// reads as 0, so a short input still decodes to a complete call.
class Input {
    const std::uint8_t* p_;
    const std::uint8_t* end_;

public:
    Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }

    std::uint32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
        return w;
    }

    // An integer in [lo, hi], hi - lo < 65536.
    std::int32_t in(std::int32_t lo, std::int32_t hi)
    {
        const std::uint32_t span = std::uint32_t(std::int64_t(hi) - lo) + 1;
        std::uint32_t v = byte();
        if (span > 256) v = (v << 8) | byte();
        return std::int32_t(std::int64_t(lo) + v % span);
    }

    // Usually an integer in [lo, hi]; now and then a value far outside it:
    // an extreme of the 32-bit range, a small negative, or any 32 bits.
    std::int32_t wide(std::int32_t lo, std::int32_t hi)
    {
        const std::uint8_t b = byte();
        if (b < 240) return in(lo, hi);
        switch (b) {
        case 240:
            return std::numeric_limits<std::int32_t>::max();
        case 241:
            return std::numeric_limits<std::int32_t>::min();
        case 242:
            return std::numeric_limits<std::int32_t>::max() - 1;
        case 243:
            return std::numeric_limits<std::int32_t>::min() + 1;
        case 244:
            return -1;
        case 245:
            return -2;
        case 246:
            return 1 << 30;
        default:
            return std::int32_t(word());
        }
    }

    // A double: one of the values that break careless arithmetic (NaN, the
    // infinities, signed zeros, the extremes, subnormals), a short decimal
    // with few significant bits, or any 64 bits. Every NaN comes out as the
    // quiet NaN of either sign, so no input can imitate an Array's sentinel.
    double real()
    {
        static const double special[] = {
            0.0,
            -0.0,
            1.0,
            -1.0,
            std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            DBL_MAX,
            -DBL_MAX,
            DBL_MIN,
            std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min(),
            1e300,
            -1e-300,
            1e-160,
            1e160,
        };
        const std::uint8_t b = byte();
        if (b < 16) return special[b];
        if (b < 160) return double(int(b) - 88) / 8.0;
        std::uint64_t u = (std::uint64_t(word()) << 32) | word();
        double x;
        std::memcpy(&x, &u, sizeof x);
        if (std::isnan(x)) x = std::signbit(x) ? -special[4] : special[4];
        return x;
    }

    // n doubles with structure: fresh values, one value repeated, a copy of
    // an earlier run, or zeros, chosen by a leading byte.
    void fill(double* x, std::size_t n)
    {
        const std::uint8_t mode = byte() % 8;
        if (mode == 5) {
            const double v = real();
            for (std::size_t i = 0; i < n; ++i) x[i] = v;
        } else if (mode == 6) {
            for (std::size_t i = 0; i < n; ++i) x[i] = 0.0;
        } else {
            for (std::size_t i = 0; i < n; ++i) x[i] = real();
        }
    }

    // A column-major rows x cols matrix in storage of leading dimension ld:
    // each column is fresh, constant, zero, or a copy or multiple of an
    // earlier column (duplicate and dependent columns).
    void matrix(double* a, std::ptrdiff_t ld, std::int32_t rows, std::int32_t cols)
    {
        for (std::int32_t j = 0; j < cols; ++j) {
            double* col = a + j * ld;
            const std::uint8_t mode = byte() % 8;
            if (j > 0 && mode >= 6) {
                const double* src = a + std::ptrdiff_t(in(0, j - 1)) * ld;
                const double f = mode == 6 ? 1.0 : real();
                for (std::int32_t i = 0; i < rows; ++i) col[i] = f * src[i];
            } else {
                fill(col, std::size_t(rows < 0 ? 0 : rows));
            }
        }
    }
};

// A heap array of exactly n elements (n = 0 included: any access is then
// out of bounds), filled with a sentinel. snapshot() records the contents so
// that unchanged() can later tell, byte for byte, what a call wrote.
template <class T> class Array {
    T* p_;
    std::size_t n_;
    std::vector<unsigned char> image_;

public:
    Array(std::size_t n, T fill) : p_(new T[n]), n_(n)
    {
        for (std::size_t i = 0; i < n; ++i) p_[i] = fill;
    }
    ~Array() { delete[] p_; }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    T* data() { return p_; }
    const T* data() const { return p_; }
    std::size_t size() const { return n_; }
    T& operator[](std::size_t i) { return p_[i]; } // 0-based
    const T& operator[](std::size_t i) const { return p_[i]; }

    void snapshot()
    {
        const auto* b = reinterpret_cast<const unsigned char*>(p_);
        image_.assign(b, b + n_ * sizeof(T));
    }
    // Elements first..first+count-1 (0-based) hold what snapshot() saw.
    bool unchanged(std::size_t first, std::size_t count) const
    {
        if (count == 0) return true;
        return std::memcmp(p_ + first, image_.data() + first * sizeof(T), count * sizeof(T)) == 0;
    }
    bool unchanged() const { return unchanged(0, n_); }
};

// Sentinels for the outputs: a NaN payload that no arithmetic produces and
// that Input::real never yields, and an integer no routine returns.
inline double sentinel()
{
    const std::uint64_t u = 0x7ff4a5a5deadbeefULL;
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}
constexpr std::int32_t isentinel = -0x5a5a5a5b;

inline bool is_sentinel(double x)
{
    const double s = sentinel();
    return std::memcmp(&x, &s, sizeof x) == 0;
}

inline std::size_t count(std::int64_t n)
{
    return n < 0 ? 0 : std::size_t(n);
}

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#endif
