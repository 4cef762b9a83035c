// criteria/dvl.cpp: criterion functions of a reduced problem (dvl_, dvl1_,
// dvl21_, dvl31_)
//
// At t = log10(n lambda), rho = pow(10, t). For i = 1..nsv in increasing order
//     w = 1 / (sv(i)*sv(i) / rho + 1)     square, divide, add 1, reciprocal
//     RSS += (w*zr(i))^2,  T += w,
// with RSS started at rssfix and T at the double of nobs - nnull - nsv (the
// directions outside the components count 1 each). RSS and T go into gcvcom_
// before the criterion is formed, so the block always describes the last
// evaluation, even when the result is infinite or NaN. With n = nobs:
//     GCV  n*RSS / (T*T)                                (dvl_ and dvl1_)
//     UBR  (1/n) * (RSS + 2*(RSS/T)*(n - T))            (dvl31_)
//     GML  S / (pow(P, 1/n) * n), P = product of the w from 1, formed directly
//          (no logarithms), S = rssfix + sum w*(zr(i)*zr(i)), the sum formed
//          from 0 and added to rssfix once                (dvl21_)
// Nothing guards T = 0 or P = 0; the division gives the infinity or NaN.

#include "criteria.hpp"
#include "tarn.h"

#include <cmath>
#include <cstdint>

namespace tarn {
double criterion(Criterion c, double lgnlam, Vec<const double> sv, Vec<const double> zr,
                 fint nsv)
{
    const double rho = std::pow(10.0, lgnlam);
    const double rssfix = gcvcom_.rssfix;
    const fint nobs = gcvcom_.nobs;
    // The count of the directions outside the components, in 64 bits so that
    // no 32-bit difference can overflow; the conversion to double is exact.
    const std::int64_t nout = std::int64_t(nobs) - gcvcom_.nnull - nsv;
    double rss = rssfix;
    double tr = double(nout);
    double prod = 1.0; // GML: product of the residual factors
    double quad = 0.0; // GML: sum of w*zr^2, the quadratic form of I - A
    for (fint i = 1; i <= nsv; ++i) {
        const double s = sv(i);
        const double w = 1.0 / (s * s / rho + 1.0);
        const double r = w * zr(i);
        rss += r * r;
        tr += w;
        if (c == Criterion::gml) {
            prod *= w;
            quad += w * (zr(i) * zr(i));
        }
    }
    gcvcom_.rsscur = rss;
    gcvcom_.trcur = tr;

    const double n = double(nobs);
    switch (c) {
    case Criterion::gml: {
        const double rn = 1.0 / n;
        return (rssfix + quad) / (std::pow(prod, rn) * n);
    }
    case Criterion::ubr:
        return (1.0 / n) * (rss + 2.0 * (rss / tr) * (n - tr));
    case Criterion::gcv:
        break;
    }
    return n * rss / (tr * tr);
}

double dvl(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv)
{
    return criterion(Criterion::gcv, lgnlam, sv, zr, nsv);
}

double dvl1(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv)
{
    return criterion(Criterion::gcv, lgnlam, sv, zr, nsv);
}

double dvl21(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv)
{
    return criterion(Criterion::gml, lgnlam, sv, zr, nsv);
}

double dvl31(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv)
{
    return criterion(Criterion::ubr, lgnlam, sv, zr, nsv);
}
} // namespace tarn

extern "C" TARN_EXPORT double dvl_(const double* lgnlam, const double* sv, const double* zr,
                                   const int32_t* nsv) noexcept
{
    return tarn::dvl(*lgnlam, sv, zr, *nsv);
}

extern "C" TARN_EXPORT double dvl1_(const double* lgnlam, const double* sv, const double* zr,
                                    const int32_t* nsv) noexcept
{
    return tarn::dvl1(*lgnlam, sv, zr, *nsv);
}

extern "C" TARN_EXPORT double dvl21_(const double* lgnlam, const double* sv, const double* zr,
                                     const int32_t* nsv) noexcept
{
    return tarn::dvl21(*lgnlam, sv, zr, *nsv);
}

extern "C" TARN_EXPORT double dvl31_(const double* lgnlam, const double* sv, const double* zr,
                                     const int32_t* nsv) noexcept
{
    return tarn::dvl31(*lgnlam, sv, zr, *nsv);
}
