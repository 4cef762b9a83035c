// kernels/idamin.cpp: position of the smallest element (idamin_)
//
// Signed comparison, no absolute values. x(k) replaces the running minimum
// unless x(k) >= minimum, so ties keep the earliest position and a NaN always
// becomes the minimum (after which the next element replaces it). The result
// is 0 when n <= 0 or the increment is 0 or negative, and 1 for n = 1 without
// reading x.

#include "kernels.hpp"
#include "tarn.h"

namespace tarn {
fint idamin(fint n, Strided<const double> x)
{
    if (n <= 0 || x.inc() <= 0) return 0;
    if (n == 1) return 1;
    fint pos = 1;
    double xmin = x(1);
    for (fint k = 2; k <= n; ++k) {
        if (!(x(k) >= xmin)) {
            xmin = x(k);
            pos = k;
        }
    }
    return pos;
}
} // namespace tarn

extern "C" TARN_EXPORT int32_t idamin_(const int32_t* n, const double* x,
                                       const int32_t* incx) noexcept
{
    return tarn::idamin(*n, {x, *n, *incx});
}
