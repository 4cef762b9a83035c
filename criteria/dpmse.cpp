// criteria/dpmse.cpp: mean square error of the fit against known true values
// (dpmse_)
//
// With f = Q'ftrue and g = u'f(nnull+1..nr), the error that no lambda removes
// is
//     L = sum_{i<=nnull} (y(i) - f(i))^2 + sum_{i>nnull} f(i)^2 - sum_j g(j)^2
// (each sum from zero in increasing order, then combined left to right), and
// at rho = n lambda the mean square error is (L + E(rho)) / n with
//     E(rho) = sum_j (g(j) - sv(j)^2 / (rho + sv(j)^2) * zr(j))^2,
// the fitted component formed as ((sv*sv) / (rho + sv*sv)) * zr. The limits
// lambda -> 0 and lambda -> infinity replace the factor by 1 and by 0.

#include "criteria.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

#include <cmath>

namespace tarn {
namespace {
// E(rho) above; g in work.
double error_at(double rho, Vec<const double> sv, fint nsv, Vec<const double> zr,
                Vec<const double> g)
{
    double e = 0.0;
    for (fint j = 1; j <= nsv; ++j) {
        const double s2 = sv(j) * sv(j);
        const double d = g(j) - s2 / (rho + s2) * zr(j);
        e += d * d;
    }
    return e;
}
} // namespace

void dpmse(Mat<double> tq, fint nr, fint n, fint nnull, Vec<const double> tqraux,
           Vec<const double> sv, fint nsv, Mat<const double> u, Vec<const double> y,
           Vec<const double> zr, fint ngrid, Vec<double> ftrue, Mat<double> crittab,
           Vec<double> srchsum, Vec<double> work)
{
    fint qinfo = 0;
    dqrsl(tq, nr, nnull, tqraux, ftrue, nullptr, ftrue, nullptr, nullptr, nullptr, 1000, qinfo);

    double misfit = 0.0; // the null-space components of the fit against the truth
    for (fint i = 1; i <= nnull; ++i) {
        const double d = y(i) - ftrue(i);
        misfit += d * d;
    }
    const double* rest = ftrue.at(nnull + 1);
    // lfix: the error that no lambda removes (L above).
    double lfix = misfit + ddot(nr - nnull, rest, rest);
    matvec('T', nr - nnull, nsv, u, rest, work.data());
    const double gg = ddot(nsv, work.data(), work.data()); // sum g(j)^2, also the limit rho -> inf
    lfix = lfix - gg;

    const double dn = double(n);
    for (fint i = 1; i <= ngrid; ++i) {
        const double rho = std::pow(10.0, crittab(i, 1));
        crittab(i, 3) = (lfix + error_at(rho, sv, nsv, zr, work)) / dn;
    }
    srchsum(7) = (lfix + error_at(std::pow(10.0, srchsum(1)), sv, nsv, zr, work)) / dn;

    double interp = 0.0; // lambda -> 0: every component kept whole
    for (fint j = 1; j <= nsv; ++j) {
        const double d = work(j) - zr(j);
        interp += d * d;
    }
    srchsum(8) = (lfix + interp) / dn;
    srchsum(9) = (lfix + gg) / dn;
}
} // namespace tarn

extern "C" TARN_EXPORT void dpmse_(double* tq, const int32_t* ldtq, const int32_t* nr,
                                   const int32_t* n, const int32_t* nnull, const double* tqraux,
                                   const double* sv, const int32_t* nsv, const double* u,
                                   const int32_t* ldu, const double* y, const double* zr,
                                   const int32_t* ngrid, double* ftrue, double* crittab,
                                   const int32_t* ldcrit, double* srchsum, double* work) noexcept
{
    tarn::dpmse({tq, *ldtq}, *nr, *n, *nnull, tqraux, sv, *nsv, {u, *ldu}, y, zr, *ngrid, ftrue,
                {crittab, *ldcrit}, srchsum, work);
}
