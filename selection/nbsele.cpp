// selection/nbsele.cpp: choice of the model size (nbsele_)
//
// With lo = nforce (1 when nforce = 0), crit(i) for i = lo..hi is
//   1, other: (rss(i)/n) / (f*f), f = 1 - (lo + cost*(i - lo))/n
//   2:        n*log(rss(i)/n) + 2*i
//   3:        n*log(rss(i)/n) + i*log(n)
//   4:        rss(i) + 2*i*rss(nmax)/(n - nmax), the difference in double
// and nsel = lo - 1 + the position of the smallest value (signed, first on
// ties, so the smaller size wins; 0 for an empty range). Code 1 bounds the
// range by hi = min(nmax, lo + trunc((n - lo)/cost)), so that df <= n.
// The truncated quotient is clamped to the integer range (cost = 0 gives no
// bound) and a quotient that is not a number counts as 0.

#include "selection.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <cmath>
#include <cstdint>

namespace tarn {
namespace {
enum Method : fint { gcv_bounded = 1, akaike = 2, bayes = 3, mallows = 4 };

// trunc(v) as a 32-bit integer, clamped to the range; NaN gives 0.
std::int64_t truncate_clamped(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return std::int64_t(v);
}
} // namespace

void nbsele(fint n, fint nforce, Vec<const double> rss, fint nmax, fint method, double cost,
            fint& nsel, Vec<double> crit)
{
    const fint lo = nforce == 0 ? 1 : nforce;
    std::int64_t hi = nmax;
    if (method == gcv_bounded) {
        const std::int64_t b =
            truncate_clamped(double(std::int64_t(n) - std::int64_t(lo)) / cost);
        if (lo + b < hi) hi = lo + b;
    }
    const double dn = double(n);
    for (std::int64_t ii = lo; ii <= hi; ++ii) {
        const fint i = fint(ii);
        switch (method) {
        case akaike:
            crit(i) = dn * std::log(rss(i) / dn) + 2.0 * double(i);
            break;
        case bayes:
            crit(i) = dn * std::log(rss(i) / dn) + double(i) * std::log(dn);
            break;
        case mallows:
            crit(i) = rss(i) + 2.0 * double(i) * rss(nmax) / (dn - double(nmax));
            break;
        default: {
            const double f = 1.0 - (double(lo) + cost * double(i - lo)) / dn;
            crit(i) = (rss(i) / dn) / (f * f);
        }
        }
    }
    const std::int64_t m = hi - lo + 1;
    const fint j = m <= 0 ? 0 : idamin(fint(m), crit.at(lo));
    nsel = fint(std::int64_t(lo) - 1 + j);
}
} // namespace tarn

extern "C" TARN_EXPORT void nbsele_(const int32_t* n, const int32_t* nforce, const double* rss,
                                    const int32_t* nmax, const int32_t* method,
                                    const double* cost, int32_t* nsel, double* crit) noexcept
{
    tarn::nbsele(*n, *nforce, rss, *nmax, *method, *cost, *nsel, crit);
}
