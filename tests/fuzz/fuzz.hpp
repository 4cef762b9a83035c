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

#include <algorithm>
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

    // A length argument around what a call needs: usually need - 2 .. need +
    // 2 (the edge of the check), now and then a little more, zero, or a value
    // far outside (wide), clamped to the 32-bit range.
    std::int32_t length(std::int64_t need)
    {
        need = std::clamp<std::int64_t>(need, -(std::int64_t(1) << 40), std::int64_t(1) << 40);
        const std::uint8_t b = byte();
        std::int64_t v;
        if (b < 200) {
            v = need + std::int64_t(b % 5) - 2;
        } else if (b < 220) {
            v = need + in(3, 40);
        } else if (b < 230) {
            v = 0;
        } else {
            v = wide(-2, 2);
        }
        return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    }

    // A symmetric n x n matrix in storage of leading dimension ld, one of:
    // any entries (symmetric, not necessarily semidefinite), G'G for a
    // decoded G of r <= n rows (semidefinite of rank r at most, computed in
    // double), a diagonal, or zero.
    void symmetric(double* a, std::ptrdiff_t ld, std::int32_t n)
    {
        const std::uint8_t mode = byte() % 4;
        std::vector<double> g;
        std::int32_t r = 0;
        if (mode == 1) {
            r = in(0, n);
            g.resize(std::size_t(r) * std::size_t(n));
            matrix(g.data(), r, r, n);
        }
        for (std::int32_t j = 0; j < n; ++j) {
            for (std::int32_t i = 0; i <= j; ++i) {
                double v = 0.0;
                if (mode == 0) {
                    v = real();
                } else if (mode == 1) {
                    for (std::int32_t l = 0; l < r; ++l)
                        v += g[std::size_t(i) * std::size_t(r) + std::size_t(l)] *
                             g[std::size_t(j) * std::size_t(r) + std::size_t(l)];
                } else if (mode == 2 && i == j) {
                    v = real();
                }
                a[j * ld + i] = v;
                a[i * ld + j] = v;
            }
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

// Entries of a (ld, cols) matrix that are 0 or of magnitude in [1/big, big]:
// data on which a fit neither overflows nor loses every digit.
inline bool moderate(const double* a, std::ptrdiff_t ld, std::int64_t rows, std::int64_t cols,
                     double big)
{
    for (std::int64_t j = 0; j < cols; ++j) {
        for (std::int64_t i = 0; i < rows; ++i) {
            const double v = std::fabs(a[j * ld + i]);
            if (!(v <= big) || (v != 0.0 && v < 1.0 / big)) return false;
        }
    }
    return true;
}

// The trace identity of a fit: n - T (T = fitsum(4), the trace of I - A) is
// the sum of the hat diagonal, and every hat value lies in [0, 1], up to the
// rounding of orthonormal vectors (the tolerance is far above it).
inline bool trace_matches(double trace, const double* hatd, std::int64_t n)
{
    double sum = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        if (!(hatd[i] >= -1e-9 && hatd[i] <= 1.0 + 1e-9)) return false;
        sum += hatd[i];
    }
    return std::fabs(double(n) - trace - sum) <= 1e-8 * double(n > 1 ? n : 1);
}

// Whether x(0..n-1) are all finite (true for n <= 0).
inline bool finite(const double* x, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) return false;
    }
    return true;
}

// A caller's search interval the drivers accept: finite, ordered ends with a
// finite 10^t at the upper one.
inline bool usable_interval(double lo, double hi)
{
    return std::isfinite(lo) && std::isfinite(hi) && lo <= hi && std::isfinite(std::pow(10.0, hi));
}

// What a fitting driver's success (any info <= 0) promises: a finite fit
// summary (nsum slots), t = srchsum(1), ncoef coefficients, n fitted values
// and, when hatd is not null, n hat values.
inline bool fit_is_finite(const double* fitsum, int nsum, const double* srchsum, const double* coef,
                          std::int64_t ncoef, const double* y, std::int64_t n, const double* hatd)
{
    return finite(fitsum, nsum) && std::isfinite(srchsum[0]) && finite(coef, ncoef) &&
           finite(y, n) && (hatd == nullptr || finite(hatd, n));
}

inline std::size_t count(std::int64_t n)
{
    return n < 0 ? 0 : std::size_t(n);
}

// The elements to allocate for an array the arguments claim to have claim
// elements of: the claim itself when it is small enough to allocate;
// otherwise none for a call that must be refused before it touches any
// array, and for an accepted call what it documents that it uses (need).
constexpr std::int64_t largest = std::int64_t(1) << 16;
inline std::size_t claimed(std::int64_t claim, std::int64_t need, bool refused)
{
    if (claim <= largest) return count(claim);
    return refused ? 0 : count(std::min(need, claim));
}

// A size formed from decoded arguments in 128 bits (so that no product of
// two of them, nor a sum of such products, can overflow), clamped to 64.
using wide_int = __int128;
inline std::int64_t saturate(wide_int v)
{
    const wide_int hi = std::numeric_limits<std::int64_t>::max();
    return std::int64_t(v > hi ? hi : v < -hi ? -hi : v);
}

// a + b clamped to the 32-bit range, for leading dimensions decoded around
// a dimension that may itself be extreme.
inline std::int32_t plus(std::int64_t a, std::int64_t b)
{
    return std::int32_t(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// a * b for two counts, saturating at largest + 1 so that no product of
// decoded dimensions can overflow.
inline std::int64_t times(std::int64_t a, std::int64_t b)
{
    if (a <= 0 || b <= 0) return 0;
    if (a > largest || b > largest || a * b > largest) return largest + 1;
    return a * b;
}

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#endif
