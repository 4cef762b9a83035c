// kernels/dset.cpp: fill a vector with a constant (dset_, iset_)
//
// x(k) := value for k = 1..n, for doubles and for integers alike. Nothing is
// touched when n <= 0 or when the increment is 0 or negative.

#include "kernels.hpp"
#include "tarn.h"

namespace tarn {
namespace {
template <class T> void fill(fint n, T value, Strided<T> x)
{
    if (n <= 0 || x.inc() <= 0) return;
    if (x.inc() == 1) {
        T* xp = x.base();
        for (idx k = 0; k < n; ++k) xp[k] = value;
        return;
    }
    for (fint k = 1; k <= n; ++k) x(k) = value;
}
} // namespace

void dset(fint n, double alpha, Strided<double> x)
{
    fill(n, alpha, x);
}
void iset(fint n, fint ivalue, Strided<fint> x)
{
    fill(n, ivalue, x);
}
} // namespace tarn

extern "C" TARN_EXPORT void dset_(const int32_t* n, const double* alpha, double* x,
                                  const int32_t* incx) noexcept
{
    tarn::dset(*n, *alpha, {x, *n, *incx});
}

extern "C" TARN_EXPORT void iset_(const int32_t* n, const int32_t* ivalue, int32_t* ix,
                                  const int32_t* incx) noexcept
{
    tarn::iset(*n, *ivalue, {ix, *n, *incx});
}
