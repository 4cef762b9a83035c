// criteria/dvlop.cpp: search drivers for the smoothing parameter of a reduced
// problem (dvlop_, dvlop1_)
//
// The block gcvcom_ is loaded first (nobs, nnull, rssfix), before any check,
// so a refused call still leaves it loaded. The computed interval reaches two
// decades of n lambda beyond the squared singular values on each side:
//     lgrange = (2*log10(sv(nsv)) - 2, 2*log10(sv(1)) + 2).
// A caller's interval must be ordered, with finite ends and a finite 10^t at
// its upper end, and the components, singular values and sums of squares
// must be finite; a search that ends at a t whose n lambda = 10^t, RSS or
// trace is not finite is reported as failed, never as a success.
// After the minimiser, srchsum(5) is the limit of the GCV function n*RSS/T^2
// as lambda -> 0, whatever criterion was minimised. With d = n - nnull - nsv:
//     d != 0:  n*ssfix / (d*d)        (RSS -> ssfix, T -> d)
//     d = 0:   n*A / (B*B), A = sum ((s/sv(i))^2 * zr(i))^2, B = sum (s/sv(i))^2,
//              s = sv(nsv), both sums taken for i = nsv down to 1.
// In the second form RSS and T both vanish with lambda; scaling by the
// smallest singular value keeps the terms near 1. With nsv = 0 there is no
// term and the quotient is 0/0, a NaN; sv(nsv) is then not read.

#include "criteria.hpp"
#include "kernels/kernels.hpp"
#include "tarn.h"

#include <cmath>
#include <cstdint>

namespace tarn {
namespace {
// The lambda -> 0 limit of the GCV function (srchsum(5)).
double gcv_limit(Vec<const double> zr, Vec<const double> sv, fint n, fint nnull, fint nsv,
                 double ssfix)
{
    const std::int64_t d = std::int64_t(n) - nnull - nsv; // exact in 64 bits
    const double dn = double(n);
    if (d != 0) {
        const double dd = double(d);
        return dn * ssfix / (dd * dd);
    }
    double sa = 0.0;
    double sb = 0.0;
    if (nsv >= 1) {
        const double smin = sv(nsv);
        for (fint i = nsv; i >= 1; --i) {
            const double r = smin / sv(i);
            const double q = r * r * zr(i);
            sa += q * q;
            sb += r * r;
        }
    }
    return dn * sa / (sb * sb);
}

// Data the criterion can be evaluated on: finite components, singular values
// and sums of squares (a sum of squares overflows for a response beyond
// about 1e154).
bool data_finite(Vec<const double> zr, Vec<const double> sv, fint nsv, double ssfix, double ssnull)
{
    return std::isfinite(ssfix) && std::isfinite(ssnull) && all_finite(nsv, zr.data()) &&
           all_finite(nsv, sv.data());
}

Criterion criterion_of(fint imeth)
{
    switch (imeth) {
    case 0: return Criterion::gml;
    case 2: return Criterion::ubr;
    default: return Criterion::gcv;
    }
}
} // namespace

bool usable_range(double tlo, double thi)
{
    return std::isfinite(tlo) && std::isfinite(thi) && tlo <= thi &&
           std::isfinite(std::pow(10.0, thi));
}

void dvlop1(Vec<const double> zr, Vec<const double> sv, fint n, fint nnull, fint nsv,
            double ssfix, double ssnull, Vec<double> lgrange, fint ngrid, double& nlam,
            Mat<double> crittab, Vec<double> srchsum, Vec<double> rsstr, fint keeprange,
            fint& info, fint imeth)
{
    info = 0;
    gcvcom_.nobs = n;
    gcvcom_.nnull = nnull;
    gcvcom_.rssfix = ssfix;

    if (imeth < 0 || imeth > 2) {
        info = info_bad_criterion;
        return;
    }
    if (sv(1) == 0.0) {
        info = info_sv_first_zero;
        return;
    }
    // The largest j with sv(j) > 0 equals nsv exactly when sv(nsv) > 0.
    if (nsv < 0 || (nsv >= 1 && !(sv(nsv) > 0.0))) {
        info = info_sv_last_nonpos;
        return;
    }
    if (keeprange == 0) {
        if (nsv < 1) {
            info = info_no_components;
            return;
        }
    } else if (!usable_range(lgrange(1), lgrange(2))) {
        info = info_bad_range;
        return;
    }
    if (!data_finite(zr, sv, nsv, ssfix, ssnull)) {
        info = info_data_not_finite;
        return;
    }
    if (keeprange == 0) {
        lgrange(2) = 2.0 * std::log10(sv(1)) + 2.0;
        lgrange(1) = 2.0 * std::log10(sv(nsv)) - 2.0;
    }

    double critval = 0.0;
    const double t = minimise(criterion_of(imeth), lgrange(1), lgrange(2), sv, zr, nsv, ngrid,
                              crittab, critval, info);
    rsstr(1) = gcvcom_.rsscur;
    rsstr(2) = gcvcom_.trcur;
    srchsum(1) = t;
    srchsum(2) = 0.0;
    srchsum(3) = 0.0;
    srchsum(4) = critval;
    srchsum(5) = gcv_limit(zr, sv, n, nnull, nsv, ssfix);
    srchsum(6) = ssnull / double(std::int64_t(n) - nnull);
    nlam = std::pow(10.0, t);
    // A point where n lambda overflows (the criterion can keep falling beyond
    // 10^308 when the singular values are near the top of the range), or
    // where the sums did, is no fit: everything is written, and it fails.
    if (!(std::isfinite(t) && std::isfinite(nlam) && std::isfinite(rsstr(1)) &&
          std::isfinite(rsstr(2))))
        info = info_result_infinite;
}

void dvlop(Vec<const double> zr, Vec<const double> sv, fint n, fint nnull, fint nsv,
           double ssfix, double ssnull, Vec<double> lgrange, fint ngrid, double& nlam,
           Mat<double> crittab, Vec<double> srchsum, Vec<double> rsstr, fint keeprange,
           fint& info)
{
    dvlop1(zr, sv, n, nnull, nsv, ssfix, ssnull, lgrange, ngrid, nlam, crittab, srchsum, rsstr,
           keeprange, info, fint(Criterion::gcv));
}
} // namespace tarn

extern "C" TARN_EXPORT void dvlop_(const double* zr, const double* sv, const int32_t* n,
                                   const int32_t* nnull, const int32_t* nsv, const double* ssfix,
                                   const double* ssnull, double* lgrange, const int32_t* ngrid,
                                   double* nlam, double* crittab, const int32_t* ldcrit,
                                   double* srchsum, double* rsstr, const int32_t* keeprange,
                                   int32_t* info) noexcept
{
    tarn::dvlop(zr, sv, *n, *nnull, *nsv, *ssfix, *ssnull, lgrange, *ngrid, *nlam,
                {crittab, *ldcrit}, srchsum, rsstr, *keeprange, *info);
}

extern "C" TARN_EXPORT void dvlop1_(const double* zr, const double* sv, const int32_t* n,
                                    const int32_t* nnull, const int32_t* nsv, const double* ssfix,
                                    const double* ssnull, double* lgrange, const int32_t* ngrid,
                                    double* nlam, double* crittab, const int32_t* ldcrit,
                                    double* srchsum, double* rsstr, const int32_t* keeprange,
                                    int32_t* info, const int32_t* imeth) noexcept
{
    tarn::dvlop1(zr, sv, *n, *nnull, *nsv, *ssfix, *ssnull, lgrange, *ngrid, *nlam,
                 {crittab, *ldcrit}, srchsum, rsstr, *keeprange, *info, *imeth);
}
