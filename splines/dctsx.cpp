// splines/dctsx.cpp: the partial thin plate problem as a semi-norm problem (dctsx_)
//
// With T_u (nuobs x nt) = Q_u R_u factored by QR without pivoting and Q2 the
// last nuobs - nt columns of Q_u, the design and the penalty are
//   X = [T_obs, S, K_obs Q2]  (nobs x npar, npar = ncov + nuobs)
//   Sigma = diag(0 (nt + ncov), Q2' K_u Q2).
// K_obs Q2 is formed row by row: row i of K_obs is read whole into work,
// multiplied by Q_u' (the reflections of dqrsl) and its elements nt+1..nuobs
// are stored in columns nt+ncov+1..npar of the same row, so the overlap of
// the old and new columns does no harm. Q_u' K_u Q_u comes from dftkf on
// the K_u block of Sigma, and every entry of Sigma outside its trailing
// block is then set to zero. No column beyond npar of X or Sigma is ever
// written, even when nuobs < nt leaves no room for all of [T_obs, S].

#include "kernels/kernels.hpp"
#include "linalg/linalg.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarn {
namespace {
constexpr fint qt_only = 1000; // dqrsl job: Q' y alone

fint clamped_sum(fint a, fint b)
{
    return fint(std::min<std::int64_t>(std::int64_t(a) + b, std::numeric_limits<fint>::max()));
}
} // namespace

void dctsx(Mat<const double> tobs, fint nt, Mat<const double> s, fint ncov, fint nobs,
           Mat<double> tu, fint nuobs, Mat<double> sig, Mat<double> x, fint& npar,
           Vec<double> tqraux, Vec<double> work)
{
    npar = clamped_sum(ncov, nuobs);
    dqrdc(tu, nuobs, nt, tqraux, Vec<fint>(nullptr), Vec<double>(nullptr), 0);

    // X: the kernel columns first, then T_obs and S over the front.
    if (nuobs > nt) {
        const Vec<double> none(nullptr);
        fint info = 0;
        for (fint i = 1; i <= nobs; ++i) {
            dcopy(nuobs, Strided<const double>(x.at(i, 1), nuobs, x.ld()), unit(work.data()));
            if (nt >= 1)
                dqrsl(tu, nuobs, nt, tqraux, work, none, work, none, none, none, qt_only, info);
            for (fint c = nt + 1; c <= nuobs; ++c) x(i, ncov + c) = work(c);
        }
    }
    const fint tcols = std::min(nt, npar), scols = std::min(clamped_sum(nt, ncov), npar);
    for (fint j = 1; j <= tcols; ++j) dcopy(nobs, tobs.col(j), x.col(j));
    for (fint j = nt + 1; j <= scols; ++j) dcopy(nobs, s.col(j - nt), x.col(j));

    // Sigma: Q_u' K_u Q_u in its K_u block, then zero outside Q2' K_u Q2.
    if (nuobs >= 1)
        dftkf(tu, nuobs, nt, tqraux, Mat<double>(sig.at(ncov + 1, ncov + 1), sig.ld()), work);
    for (fint j = 1; j <= scols; ++j) dset(npar, 0.0, sig.col(j));
    for (fint j = scols + 1; j <= npar; ++j) dset(scols, 0.0, sig.col(j));
}
} // namespace tarn

extern "C" TARN_EXPORT void dctsx_(const double* tobs, const int32_t* ldtobs, const int32_t* nt,
                                   const double* s, const int32_t* lds, const int32_t* ncov,
                                   const int32_t* nobs, double* tu, const int32_t* ldtu,
                                   const int32_t* nuobs, double* sig, const int32_t* ldsig,
                                   double* x, const int32_t* ldx, int32_t* npar, double* tqraux,
                                   double* work) noexcept
{
    tarn::dctsx({tobs, *ldtobs}, *nt, {s, *lds}, *ncov, *nobs, {tu, *ldtu}, *nuobs, {sig, *ldsig},
                {x, *ldx}, *npar, tqraux, work);
}
