// simulation/k00.cpp: test functions on the unit interval (k00_, f00_)
//
// k00: a normal bump of standard deviation h at 0 wrapped once around the
// unit circle, (exp(-0.5 t1^2) + exp(-0.5 t2^2)) / (h c) with t1 = x/h and
// t2 = (1 - x)/h.
// f00: the mixture one third N(p3, w1^2) plus two thirds N(p3 + t, w2^2),
// (exp(-0.5 z1^2)/w1 + 2 exp(-0.5 z2^2)/w2) / (3 c) with z1 = (x - p3)/w1
// and z2 = (x - p3 - t)/w2. Its constants are single-precision numbers
// widened to double (0.3f is 0.30000001192092896, not 0.3): those are the
// values that define the function, and they change its last bits.
// With c = sqrt(2 pi) both are densities. A square is z*z.

#include "simulation/simulation.hpp"
#include "tarn.h"

#include <cmath>
#include <limits>

namespace tarn {
namespace {
constexpr double p3 = double(0.3f);   // centre of the narrow component
constexpr double w1 = double(0.015f); // its standard deviation
constexpr double w2 = double(0.045f); // standard deviation of the wide component
// Separation of the wide component's centre, by kind 1..4.
constexpr double separation[4] = {double(0.2f), double(0.15f), double(0.1f), double(0.05f)};
static_assert(p3 == 0.30000001192092896 && w1 == 0.014999999664723873 && w2 == 0.04500000178813934,
              "the mixture constants are the single-precision values");
static_assert(separation[0] == 0.20000000298023224 && separation[1] == 0.15000000596046448 &&
                  separation[2] == 0.10000000149011612 && separation[3] == 0.05000000074505806,
              "the separations are the single-precision values");
} // namespace

double k00(double x, double h, double c)
{
    const double t1 = x / h;
    const double t2 = (1.0 - x) / h;
    return (std::exp(-0.5 * (t1 * t1)) + std::exp(-0.5 * (t2 * t2))) / (h * c);
}

double f00(double x, fint kind, double c)
{
    // There is no separation outside the table: the value is not a number
    // rather than a read past its end.
    if (kind < 1 || kind > 4) return std::numeric_limits<double>::quiet_NaN();
    const double t = separation[kind - 1];
    const double z1 = (x - p3) / w1;
    const double z2 = (x - p3 - t) / w2;
    return (std::exp(-0.5 * (z1 * z1)) / w1 + 2.0 * std::exp(-0.5 * (z2 * z2)) / w2) / (3.0 * c);
}
} // namespace tarn

extern "C" TARN_EXPORT double k00_(const double *x, const double *h, const double *c) noexcept
{
    return tarn::k00(*x, *h, *c);
}

extern "C" TARN_EXPORT double f00_(const double *x, const int32_t *kind, const double *c) noexcept
{
    return tarn::f00(*x, *kind, *c);
}
