// splines/dsnsm.cpp: semi-norm smoothing drivers (dsnsm_, dsnsm1_)
//
// One call fits min ||y - X beta||^2 + nobs·lambda·beta'·Sigma·beta: the
// problem is reduced to canonical form (ddcom) and the smoothing parameter
// chosen by a criterion driver (dgcv for generalized cross-validation,
// dgcvnew for the criterion imeth), which leaves the fit, the coefficients
// and the diagnostics. The caller's work arrays are split: iwork(1..npar) is
// the penalty pivot and iwork(npar+1..npar+w) the reduction's scratch;
// work(1..ldec), ldec = 2·npar - nnull + w^2 (declared nnull), is the
// canonical store and the rest the scratch of both stages. The thousands
// digit of job chooses the truncated decomposition, the rest goes to the
// criterion driver. The last slot of the fit summary is
//     fitsum(5) = 1 / (s / nobs / lambda + 1),
// s the tail sum of squares the truncation dropped, in exactly that order;
// s = 0 gives 1 also where lambda has underflowed to 0 (a caller's interval
// below about -323), where the formula would give 0/0. A response or design
// with a value that is not finite is refused before anything is written; the
// penalty is not scanned, because the pivoted Cholesky step passes over a
// pivot that is not a number and such a penalty can still give a finite fit.
// Every size is formed in 64 bits before it is compared with a length.

#include "splines/drivers.hpp"

#include "criteria/criteria.hpp"
#include "kernels/kernels.hpp"
#include "splines/splines.hpp"
#include "tarn.h"

#include <algorithm>
#include <cstdint>

namespace tarn {
namespace {
using i64 = std::int64_t;

constexpr fint info_bad_dimension = 1; // nobs, npar or nnull out of range, or nnull >= npar
constexpr fint info_short_work = 2;    // lwork too short
constexpr fint info_short_iwork = 3;   // liwork too short
constexpr fint info_bad_search = 4;    // ngrid < 0, ldcrit < ngrid, or trtol < 0
constexpr fint info_y_not_finite = 5;  // y, or the true values of the diagnostics, not finite
constexpr fint info_x_not_finite = 6;  // X not finite
constexpr fint reduction_offset = 100; // a code c > 0 of the reduction gives 100 + c
constexpr fint criterion_offset = 200; // a code c > 0 of the criterion driver gives 200 + c
constexpr fint truncation_unit = 1000; // job / 1000: the truncated decomposition

// The criterion driver a variant hands the reduced problem to.
enum class Search { gcv, chosen };

void seminorm_fit(Mat<double> x, Vec<double> y, Mat<double> sig, fint nobs, fint npar, fint& nnull,
                  Vec<double> hatd, double trtol, Vec<double> lgrange, fint ngrid,
                  Vec<double> fitsum, Vec<fint> iout, Vec<double> coef, Vec<double> sv,
                  Mat<double> crittab, Vec<double> srchsum, Vec<fint> iwork, fint liwork,
                  Vec<double> work, fint lwork, fint job, fint& info, Search search, fint imeth,
                  ShortRank on_short)
{
    info = 0;
    iout(2) = npar;
    const i64 w64 = i64(npar) - nnull;
    if (nobs <= 0 || npar <= 0 || nnull < 0 || w64 <= 0) {
        info = info_bad_dimension;
        return;
    }
    // |w·(nobs - nnull + 1)| and w^2 stay below 2^62, so the sum fits 64 bits.
    const i64 ldec64 = 2 * i64(npar) - nnull + w64 * w64;
    if (lwork < ldec64 + nobs + w64 * (i64(nobs) - nnull + 1)) {
        info = info_short_work;
        return;
    }
    if (liwork < i64(npar) + w64) {
        info = info_short_iwork;
        return;
    }
    if (ngrid < 0 || crittab.ld() < ngrid || trtol < 0.0) {
        info = info_bad_search;
        return;
    }

    const fint trunc = job / truncation_unit;
    const fint cjob = job - truncation_unit * (job / truncation_unit);
    // A response or design that is not finite can only give NaN. X is read
    // where its leading dimension holds it; otherwise the reduction refuses it.
    if (!all_finite(nobs, y.data()) || (cjob / 100 != 0 && !all_finite(nobs, hatd.data()))) {
        info = info_y_not_finite;
        return;
    }
    if (x.ld() >= nobs && sig.ld() >= npar && !all_finite(x, nobs, npar)) {
        info = info_x_not_finite;
        return;
    }
    // ldec exceeds lwork only when nnull > nobs + 1, which the reduction
    // refuses before it reads an array; the bounds keep every offset inside
    // the caller's work array all the same.
    const fint ldec = fint(std::max(i64(0), std::min(ldec64, i64(lwork))));
    const fint w = fint(w64);
    const Vec<fint> ipvt = iwork;
    const Vec<double> dec = work;
    const Vec<double> scratch(work.at(ldec + 1));
    const fint lscratch = lwork - ldec;

    // Reduction to canonical form; the tail sum of the truncation is parked
    // in fitsum(5) until the smoothing parameter is known.
    fint nsv = 0;
    fint rinfo = 0;
    ddcom(x, sig, nobs, npar, nnull, trtol, nsv, sv, ipvt, dec, ldec, fitsum(5), scratch, lscratch,
          Vec<fint>(iwork.at(npar + 1)), w, trunc, rinfo, on_short);
    iout(1) = nsv;
    iout(3) = nnull;
    if (rinfo > 0) {
        info = reduction_offset + rinfo;
        return;
    }
    if (rinfo == info_rank_short) {
        info = rinfo;
        return;
    }

    fint cinfo = 0;
    if (search == Search::gcv) {
        dgcv(x, y, sig, nobs, npar, nnull, ipvt, dec, ldec, hatd, lgrange, ngrid, fitsum, coef,
             crittab, srchsum, scratch, lscratch, cjob, cinfo);
    } else {
        dgcvnew(x, y, sig, nobs, npar, nnull, ipvt, dec, ldec, hatd, lgrange, ngrid, fitsum, coef,
                crittab, srchsum, scratch, lscratch, cjob, cinfo, imeth);
    }
    if (cinfo > 0) {
        info = criterion_offset + cinfo;
        return;
    }

    // Without a tail sum the share is 1 for every lambda; the formula would
    // give 0/0 at a lambda that underflowed to 0.
    const double s = fitsum(5);
    fitsum(5) = s == 0.0 ? 1.0 : 1.0 / (s / double(nobs) / fitsum(1) + 1.0);
    // A raised null space is reported before a warning of the search.
    info = rinfo == info_nnull_raised ? info_nnull_raised : cinfo;
}
} // namespace

void dsnsm(Mat<double> x, Vec<double> y, Mat<double> sig, fint nobs, fint npar, fint& nnull,
           Vec<double> hatd, double trtol, Vec<double> lgrange, fint ngrid, Vec<double> fitsum,
           Vec<fint> iout, Vec<double> coef, Vec<double> sv, Mat<double> crittab,
           Vec<double> srchsum, Vec<fint> iwork, fint liwork, Vec<double> work, fint lwork,
           fint job, fint& info, ShortRank on_short)
{
    seminorm_fit(x, y, sig, nobs, npar, nnull, hatd, trtol, lgrange, ngrid, fitsum, iout, coef, sv,
                 crittab, srchsum, iwork, liwork, work, lwork, job, info, Search::gcv,
                 fint(Criterion::gcv), on_short);
}

void dsnsm1(Mat<double> x, Vec<double> y, Mat<double> sig, fint nobs, fint npar, fint& nnull,
            Vec<double> hatd, double trtol, Vec<double> lgrange, fint ngrid, Vec<double> fitsum,
            Vec<fint> iout, Vec<double> coef, Vec<double> sv, Mat<double> crittab,
            Vec<double> srchsum, Vec<fint> iwork, fint liwork, Vec<double> work, fint lwork,
            fint job, fint& info, fint imeth)
{
    seminorm_fit(x, y, sig, nobs, npar, nnull, hatd, trtol, lgrange, ngrid, fitsum, iout, coef, sv,
                 crittab, srchsum, iwork, liwork, work, lwork, job, info, Search::chosen, imeth,
                 ShortRank::standard);
}
} // namespace tarn

extern "C" TARN_EXPORT void dsnsm_(double* x, const int32_t* ldx, double* y, double* sig,
                                   const int32_t* ldsig, const int32_t* nobs, const int32_t* npar,
                                   int32_t* nnull, double* hatd, const double* trtol,
                                   double* lgrange, const int32_t* ngrid, double* fitsum,
                                   int32_t* iout, double* coef, double* sv, double* crittab,
                                   const int32_t* ldcrit, double* srchsum, int32_t* iwork,
                                   const int32_t* liwork, double* work, const int32_t* lwork,
                                   const int32_t* job, int32_t* info) noexcept
{
    tarn::dsnsm({x, *ldx}, y, {sig, *ldsig}, *nobs, *npar, *nnull, hatd, *trtol, lgrange, *ngrid,
                fitsum, iout, coef, sv, {crittab, *ldcrit}, srchsum, iwork, *liwork, work, *lwork,
                *job, *info);
}

extern "C" TARN_EXPORT void
dsnsm1_(double* x, const int32_t* ldx, double* y, double* sig, const int32_t* ldsig,
        const int32_t* nobs, const int32_t* npar, int32_t* nnull, double* hatd, const double* trtol,
        double* lgrange, const int32_t* ngrid, double* fitsum, int32_t* iout, double* coef,
        double* sv, double* crittab, const int32_t* ldcrit, double* srchsum, int32_t* iwork,
        const int32_t* liwork, double* work, const int32_t* lwork, const int32_t* job,
        int32_t* info, const int32_t* imeth) noexcept
{
    tarn::dsnsm1({x, *ldx}, y, {sig, *ldsig}, *nobs, *npar, *nnull, hatd, *trtol, lgrange, *ngrid,
                 fitsum, iout, coef, sv, {crittab, *ldcrit}, srchsum, iwork, *liwork, work, *lwork,
                 *job, *info, *imeth);
}
