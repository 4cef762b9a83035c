// tests/common/testing.hpp: helpers shared by the test executables
//
// Bit comparison that treats two NaNs with the same payload as equal,
// deterministic "high-entropy" data, and sentinel-filled buffers for the
// refusal tables (check byte for byte that only what may change has changed).

#ifndef TARN_TESTS_COMMON_TESTING_HPP
#define TARN_TESTS_COMMON_TESTING_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace tarn_test {

inline std::uint64_t bits(double x)
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

inline std::uint32_t bits(float x)
{
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

inline ::testing::AssertionResult same_bits(double a, double b)
{
    if (bits(a) == bits(b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hexfloat << a << " and " << b << " differ in their bits" << std::defaultfloat;
}

inline ::testing::AssertionResult same_bits(float a, float b)
{
    if (bits(a) == bits(b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hexfloat << a << " and " << b << " differ in their bits" << std::defaultfloat;
}

template <class T>
::testing::AssertionResult same_bits(const T* a, const T* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (bits(a[i]) != bits(b[i])) {
            return ::testing::AssertionFailure()
                   << "element " << i << " (0-based) differs: " << std::hexfloat << a[i]
                   << " and " << b[i] << std::defaultfloat;
        }
    }
    return ::testing::AssertionSuccess();
}

template <class T>
::testing::AssertionResult same_bits(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    return same_bits(a.data(), b.data(), a.size());
}

// Bit for bit, except that any two NaNs agree: which of two NaN operands an
// instruction passes on is the compiler's choice of operand order, not a
// result of the code, so kernels that reorder independent work are compared
// this way.
inline ::testing::AssertionResult same_bits_but_nans(const std::vector<double>& a,
                                                     const std::vector<double>& b)
{
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != a[i] && b[i] != b[i]) continue;
        if (bits(a[i]) != bits(b[i])) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << std::hexfloat << a[i] << " and " << b[i]
                   << std::defaultfloat;
        }
    }
    return ::testing::AssertionSuccess();
}

#define EXPECT_SAME_BITS(a, b) EXPECT_TRUE(::tarn_test::same_bits(a, b))
#define EXPECT_SAME_BITS_N(a, b, n) EXPECT_TRUE(::tarn_test::same_bits(a, b, n))

// Deterministic data with many significant bits, scaled to (-scale, scale).
inline std::vector<double> high_entropy(std::size_t n, std::uint64_t seed, double scale = 2.385)
{
    std::mt19937_64 gen(seed);
    std::vector<double> v(n);
    for (auto& x : v) {
        const double u = double(gen() >> 11) * 0x1.0p-53; // [0, 1)
        x = scale * (2.0 * u - 1.0);
    }
    return v;
}

// Byte image of a buffer, to check that a refused call wrote nothing.
template <class T> std::vector<unsigned char> image(const T* p, std::size_t n)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::vector<unsigned char>(b, b + n * sizeof(T));
}

} // namespace tarn_test

#endif
