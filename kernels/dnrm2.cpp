// kernels/dnrm2.cpp: Euclidean norm with scaling (dnrm2_)
//
// One pass in up to four phases with two thresholds, tlow and thigh, so that
// neither a destructive underflow nor an overflow can occur:
//   phase 1  every element so far is zero;
//   phase 2  small elements, sum holds the squares scaled by 1/scl^2;
//   phase 3  mid-range elements, plain sum of squares, while |x(k)| < thigh/n;
//   phase 4  large elements, scaled as in phase 2.
// The result is sqrt(sum) after phase 3 and scl*sqrt(sum) otherwise. The order
// of the operations below fixes the bits: sqrt(9e400 + 16e400) computed this
// way is one unit in the last place below 5e200, and that is the result.
// Only positive increments are meaningful; an increment of 0 or below gives 0.

#include "kernels.hpp"
#include "tarn.h"

#include <cmath>

namespace tarn {
namespace {
constexpr double tlow = 8.232e-11; // below this a square can underflow
constexpr double thigh = 1.304e19; // n squares above thigh/n can overflow

// Scaled update of phases 2 and 4: sum stays the sum of squares over scl^2.
inline void scaled_update(double xk, double& sum, double& scl)
{
    const double a = std::fabs(xk);
    if (a <= scl) {
        const double q = xk / scl;
        sum += q * q;
    } else {
        const double q = scl / xk;
        sum = 1.0 + sum * (q * q);
        scl = a;
    }
}
} // namespace

double dnrm2(fint n, Strided<const double> x)
{
    if (n <= 0 || x.inc() <= 0) return 0.0;
    int phase = 1;
    double sum = 0.0;
    double scl = 0.0;
    double hlim = 0.0;
    for (fint k = 1; k <= n; ++k) {
        const double xk = x(k);
        const double a = std::fabs(xk);
        if (phase == 1) {
            if (xk == 0.0) continue;
            if (!(a > tlow)) {
                scl = a;
                const double q = xk / scl;
                sum += q * q;
                phase = 2;
                continue;
            }
        } else if (phase == 2) {
            if (!(a > tlow)) {
                scaled_update(xk, sum, scl);
                continue;
            }
            sum = (sum * scl) * scl; // undo the scaling on leaving the small range
        } else if (phase == 4) {
            scaled_update(xk, sum, scl);
            continue;
        }
        // Phase 3, entered at this element from phase 1 or 2, or continued.
        if (phase != 3) {
            hlim = thigh / double(n);
            phase = 3;
        }
        if (a >= hlim) {
            sum = (sum / xk) / xk;
            scl = a;
            const double q = xk / scl;
            sum += q * q;
            phase = 4;
        } else {
            sum += xk * xk;
        }
    }
    if (phase == 3) return std::sqrt(sum);
    return scl * std::sqrt(sum);
}
} // namespace tarn

extern "C" TARN_EXPORT double dnrm2_(const int32_t* n, const double* x,
                                     const int32_t* incx) noexcept
{
    return tarn::dnrm2(*n, {x, *n, *incx});
}
