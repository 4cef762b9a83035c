// criteria/dcfcr.cpp: coefficients of the fit from the reduced coordinates
// (dcfcr_, dcfcr1_)
//
// Both first shrink the reduced response in place,
//     gamma(j) = zr(j)*sv(j) / (sv(j)^2 + n lambda),
// where the fitted-value routine expects it. The null-space triangle R (the
// leading nnull x nnull upper triangle of tq) is refused when its reciprocal
// condition estimate is not above 200 eps (or is NaN), eps = 2^-53 formed at
// run time by halving 0.5 fifty-two times, so 200 eps is about 2.22e-14.
//
// Semi-norm problem (dcfcr): theta1 = V gamma (pval = |theta1|^2),
// theta2 = R^-1 (y(1..nnull) - xr theta1), then
//     coef = P Q_S (S'^-1 theta1, theta2)
// with S the leading triangle and Q_S the orthogonal factor of the penalty's
// QR form in sig, and P its pivot undone by a scatter.
// Thin plate problem (dcfcr1): pval = |gamma|^2, xi = u (gamma ./ sv),
//     coef(nnull+1..nnull+nuniq) = Q (0, xi),
//     coef(1..nnull) = R^-1 (y(1..nnull) - xr xi).
// A zero diagonal element met by the R solve (possible only when the
// estimate misses it) counts as ill-conditioning, info = 1, rather than
// leaving the right-hand side unsolved under info = 0.

#include "criteria.hpp"
#include "linalg/linalg.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

namespace tarn {
namespace {
// 200 eps with eps = 2^-53, formed by halving.
double conditioning_limit()
{
    double eps = 0.5;
    for (int k = 0; k < 52; ++k) eps = eps * 0.5;
    return 200.0 * eps;
}

// gamma(j) = zr(j)*sv(j) / (sv(j)^2 + nlam), in place.
void shrink(Vec<const double> sv, fint nsv, double nlam, Vec<double> zr)
{
    for (fint j = 1; j <= nsv; ++j) zr(j) = zr(j) * sv(j) / (sv(j) * sv(j) + nlam);
}

// Solves R x = rhs in place after the condition check; false when R is
// refused (estimate not above the limit, NaN, or a zero diagonal element).
bool solve_null_triangle(Mat<const double> tq, fint nnull, double* rhs, Vec<double> work)
{
    double rcond = 0.0;
    dtrco(tq, nnull, rcond, work, 1);
    if (!(rcond > conditioning_limit())) return false;
    fint tinfo = 0;
    dtrsl(tq, nnull, rhs, 1, tinfo);
    return tinfo == 0;
}
} // namespace

void dcfcr(Mat<double> tq, fint nnull, Mat<double> sig, fint npar, fint nfree,
           Vec<const double> sqraux, Vec<fint> ipvt, Mat<const double> xr, Vec<const double> sv,
           fint nsv, Mat<const double> v, double nlam, Vec<const double> y, Vec<double> zr,
           Vec<double> coef, double& pval, Vec<double> work, fint& info)
{
    info = 0;
    shrink(sv, nsv, nlam, zr);
    matvec('N', nfree, nsv, v, zr.data(), coef.data());
    pval = ddot(nfree, coef.data(), coef.data());

    double* theta2 = coef.at(nfree + 1);
    for (fint i = 1; i <= nnull; ++i) theta2[i - 1] = y(i);
    dgemv('N', nnull, nfree, -1.0, xr, coef.data(), 1, 1.0, theta2, 1);
    if (nnull != 0 && !solve_null_triangle(tq, nnull, theta2, work)) {
        info = info_null_ill_conditioned;
        return;
    }

    fint tinfo = 0;
    dtrsl(sig, nfree, coef, 11, tinfo); // S' x = theta1
    if (tinfo != 0) {
        info = info_penalty_singular;
        return;
    }
    fint qinfo = 0;
    dqrsl(sig, npar, nfree, sqraux, coef, coef, nullptr, nullptr, nullptr, nullptr, 10000, qinfo);
    dprmut(coef, npar, ipvt, 1);
}

void dcfcr1(Mat<double> tq, fint nnull, Vec<const double> tqraux, Mat<const double> u,
            Mat<const double> xr, fint nuniq, Vec<const double> sv, fint nsv, double nlam,
            Vec<const double> y, Vec<double> zr, Vec<double> coef, double& pval, Vec<double> work,
            fint& info)
{
    info = 0;
    shrink(sv, nsv, nlam, zr);
    pval = ddot(nsv, zr.data(), zr.data());
    for (fint j = 1; j <= nsv; ++j) coef(j) = zr(j) / sv(j);
    const fint nk = nuniq - nnull; // kernel directions outside the null space
    matvec('N', nk, nsv, u, coef.data(), work.data());

    // The per-point coefficients Q (0, xi), xi in work.
    double* c = coef.at(nnull + 1);
    for (fint i = 1; i <= nnull; ++i) c[i - 1] = 0.0;
    for (fint i = 1; i <= nk; ++i) c[nnull + i - 1] = work(i);
    fint qinfo = 0;
    dqrsl(tq, nuniq, nnull, tqraux, c, c, nullptr, nullptr, nullptr, nullptr, 10000, qinfo);

    for (fint i = 1; i <= nnull; ++i) coef(i) = y(i);
    dgemv('N', nnull, nk, -1.0, xr, work.data(), 1, 1.0, coef.data(), 1);
    if (!solve_null_triangle(tq, nnull, coef.data(), work)) info = info_null_ill_conditioned;
}
} // namespace tarn

extern "C" TARN_EXPORT void dcfcr_(double* tq, const int32_t* ldtq, const int32_t* nnull,
                                   double* sig, const int32_t* ldsig, const int32_t* npar,
                                   const int32_t* nfree, const double* sqraux, int32_t* ipvt,
                                   const double* xr, const int32_t* ldxr, const double* sv,
                                   const int32_t* nsv, const double* v, const int32_t* ldv,
                                   const double* nlam, const double* y, double* zr, double* coef,
                                   double* pval, double* work, int32_t* info) noexcept
{
    tarn::dcfcr({tq, *ldtq}, *nnull, {sig, *ldsig}, *npar, *nfree, sqraux, ipvt, {xr, *ldxr}, sv,
                *nsv, {v, *ldv}, *nlam, y, zr, coef, *pval, work, *info);
}

extern "C" TARN_EXPORT void dcfcr1_(double* tq, const int32_t* ldtq, const int32_t* nnull,
                                    const double* tqraux, const double* u, const int32_t* ldu,
                                    const double* xr, const int32_t* ldxr, const int32_t* nuniq,
                                    const double* sv, const int32_t* nsv, const double* nlam,
                                    const double* y, double* zr, double* coef, double* pval,
                                    double* work, int32_t* info) noexcept
{
    tarn::dcfcr1({tq, *ldtq}, *nnull, tqraux, {u, *ldu}, {xr, *ldxr}, *nuniq, sv, *nsv, *nlam, y,
                 zr, coef, *pval, work, *info);
}
