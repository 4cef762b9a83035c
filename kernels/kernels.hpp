// kernels/kernels.hpp: the vector kernels as the rest of the library calls them
//
// Every routine of the library reaches the kernels through these functions,
// never through the exported names, so that another library's routine of the
// same name can never be called in their place. A plain pointer converts to a
// unit-stride view, which keeps the common calls short: ddot(m, p, q).

#ifndef TARN_KERNELS_KERNELS_HPP
#define TARN_KERNELS_KERNELS_HPP

#include "frame.hpp"

namespace tarn {

// Strided view with unit stride from a plain pointer.
template <class T> Strided<T> unit(T* x) { return Strided<T>(x, 1, 1); }

void daxpy(fint n, double alpha, Strided<const double> x, Strided<double> y);
void dcopy(fint n, Strided<const double> x, Strided<double> y);
double ddot(fint n, Strided<const double> x, Strided<const double> y);
void dscal(fint n, double alpha, Strided<double> x);
void dswap(fint n, Strided<double> x, Strided<double> y);
double dasum(fint n, Strided<const double> x);
double dnrm2(fint n, Strided<const double> x);
void drot(fint n, Strided<double> x, Strided<double> y, double c, double s);
void drotg(double& a, double& b, double& c, double& s);
void dset(fint n, double alpha, Strided<double> x);
void iset(fint n, fint ivalue, Strided<fint> x);
fint idamin(fint n, Strided<const double> x);
// x has length n and y length m when not transposed, the other way round
// when transposed; the views are formed inside, where that is known.
void dgemv(char trans, fint m, fint n, double alpha, Mat<const double> a, const double* x,
           fint incx, double beta, double* y, fint incy);

// Unit-stride forms of the kernels the other folders call most.
inline void daxpy(fint n, double alpha, const double* x, double* y)
{
    daxpy(n, alpha, unit(x), unit(y));
}
inline void dcopy(fint n, const double* x, double* y) { dcopy(n, unit(x), unit(y)); }
inline double ddot(fint n, const double* x, const double* y) { return ddot(n, unit(x), unit(y)); }
inline void dscal(fint n, double alpha, double* x) { dscal(n, alpha, unit(x)); }
inline void dswap(fint n, double* x, double* y) { dswap(n, unit(x), unit(y)); }
inline double dasum(fint n, const double* x) { return dasum(n, unit(x)); }
inline double dnrm2(fint n, const double* x) { return dnrm2(n, unit(x)); }
inline void drot(fint n, double* x, double* y, double c, double s)
{
    drot(n, unit(x), unit(y), c, s);
}
inline void dset(fint n, double alpha, double* x) { dset(n, alpha, unit(x)); }
inline void iset(fint n, fint ivalue, fint* x) { iset(n, ivalue, unit(x)); }
inline fint idamin(fint n, const double* x) { return idamin(n, unit(x)); }

} // namespace tarn

#endif
