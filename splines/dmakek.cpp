// splines/dmakek.cpp: the thin plate kernel between two point sets (dmakek_)
//
// K(i,j) = E(r), r the distance between xa(i,.) and xb(j,.), with
// rho = r^2 = sum over l = 1..dim of (xa(i,l) - xb(j,l))^2 added from zero in
// increasing l, and g = m - 0.5 dim:
//   odd dim:  E = theta * rho^g,                    theta = G / P
//   even dim: E = log(rho) * ((rho^g * theta) * 0.5), theta = +-1 / ((P * 0.5) * (m - dim/2)!)
// with P = (2^(2m) * pi^(dim*0.5)) * (m-1)!, the sign of the even constant
// negative when dim + 2m is divisible by 4, and G = Gamma(dim/2 - m) from
// w = sqrt(pi) by w := -w / (A - 0.5) for A = 1..(2m - dim + 1)/2 (integer
// division; sqrt(pi) itself when that is below 1). E = 0 where rho is
// exactly 0. The powers of rho and pi are the library pow; theta is formed
// once per call. Examples: dim 1, m 2: r^3/12; dim 2, m 2: r^2 log r/(8 pi);
// dim 3, m 2: -r/(8 pi).
//
// 2^(2m) is the exact power of two and the factorials are the 32-bit fact
// where it is exact (n <= 12); from 13! on, where the 32-bit product wraps,
// the factorial is the product 12! * 13 * ... * n in double (exact up to
// 22!), so that high orders keep their true constant instead of a wrapped
// integer. The formulas are evaluated as they stand outside 2m > dim.

#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarn {
namespace {
constexpr double pi = 3.141592653589793;
constexpr double sqrtpi = 1.7724538509055159; // Gamma(1/2)
constexpr fint exact_fact = 12;               // the largest n whose n! fits 32 bits

// n! as a double; 0 for n < 0 as fact gives it.
double factorial(fint n)
{
    if (n <= exact_fact) return double(fact(n));
    double p = double(fact(exact_fact));
    for (fint i = exact_fact + 1; i <= n && p <= std::numeric_limits<double>::max(); ++i) {
        p *= double(i);
    }
    return p;
}

// 2^e for an integer e, exact while it is a double; 0 or infinity beyond.
double power_of_two(std::int64_t e)
{
    return std::ldexp(1.0, int(std::clamp<std::int64_t>(e, -2200, 2200)));
}

// Gamma(dim/2 - m) for odd dim, by the downward recurrence from Gamma(1/2).
double gamma_half(fint m, fint dim)
{
    const std::int64_t v = (2 * std::int64_t(m) - dim + 1) / 2;
    double w = sqrtpi;
    for (std::int64_t a = 1; a <= v; ++a) {
        if (w == 0.0) { // underflowed: the remaining steps only flip the sign
            if ((v - a + 1) % 2 != 0) w = -w;
            break;
        }
        w = -w / (double(a) - 0.5);
    }
    return w;
}

// The constant theta of the kernel of order m in dim variables.
double kernel_constant(fint m, fint dim)
{
    const double p =
        (power_of_two(2 * std::int64_t(m)) * std::pow(pi, double(dim) * 0.5)) * factorial(m - 1);
    if (dim % 2 != 0) return gamma_half(m, dim) / p;
    const double theta = 1.0 / ((p * 0.5) * factorial(m - dim / 2));
    const bool negative = (std::int64_t(dim) + 2 * std::int64_t(m)) % 4 == 0;
    return negative ? -theta : theta;
}
} // namespace

void dmakek(fint m, fint na, fint dim, Mat<const double> xa, fint nb, Mat<const double> xb,
            Mat<double> kmat)
{
    const double theta = kernel_constant(m, dim);
    const double g = double(m) - 0.5 * double(dim);
    const bool odd = dim % 2 != 0;
    for (fint j = 1; j <= nb; ++j) {
        for (fint i = 1; i <= na; ++i) {
            double rho = 0.0;
            for (fint l = 1; l <= dim; ++l) {
                const double d = xa(i, l) - xb(j, l);
                rho += d * d;
            }
            double e = 0.0;
            if (rho != 0.0) {
                e = odd ? theta * std::pow(rho, g)
                        : std::log(rho) * ((std::pow(rho, g) * theta) * 0.5);
            }
            kmat(i, j) = e;
        }
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dmakek_(const int32_t* m, const int32_t* na, const int32_t* dim,
                                    const double* xa, const int32_t* ldxa, const int32_t* nb,
                                    const double* xb, const int32_t* ldxb, double* kmat,
                                    const int32_t* ldk) noexcept
{
    tarn::dmakek(*m, *na, *dim, {xa, *ldxa}, *nb, {xb, *ldxb}, {kmat, *ldk});
}
