// splines/dcrtz.cpp: change of coefficients that makes the penalty a sum of
// squares (dcrtz_)
//
// With the factors of the penalty left by dsgdc (pivot P, R1' = Q_S·[U_S; 0]
// with Q_S = [Q1 Q2]), the coefficients beta = P·Q_S·diag(U_S^-T, I)·theta
// turn the design into
//     X~ = [X·P·Q1·U_S^-T, X·P·Q2],
// the first nrank columns penalised, the others not. The columns are first
// gathered by P; then each row x' of X·P becomes diag(U_S^-1, I)·Q_S'·x, one
// row at a time through a copy in work: Q_S' by the nrank reflections, then
// the upper triangular solve with U_S.

#include "splines/splines.hpp"

#include "kernels/kernels.hpp"
#include "linalg/linalg.hpp"
#include "tarn.h"

namespace tarn {
namespace {
constexpr fint dcrtz_singular = 1;   // U_S has a zero diagonal element
constexpr fint dcrtz_short_lead = 2; // ldx < nobs, or ldsig < npar

constexpr fint gather = 0;         // dcpmut job: column j becomes old column ipvt(j)
constexpr fint apply_qt = 1000;    // dqrsl job: Q'y only
constexpr fint upper_no_trans = 1; // dtrsl job: U·z = b, U upper triangular
} // namespace

void dcrtz(Mat<double> x, fint nobs, fint npar, fint nrank, Mat<double> sig, Vec<const double> qrv,
           Vec<fint> ipvt, Vec<double> work, fint& info)
{
    info = 0;
    // Checked where the arrays are read: x with rows, sig with reflections.
    if ((nobs > 0 && npar > 0 && x.ld() < nobs) || (nrank > 0 && sig.ld() < npar)) {
        info = dcrtz_short_lead;
        return;
    }
    dcpmut(x, nobs, npar, ipvt, gather);
    // With no penalised coefficient Q_S is the identity and X~ = X·P.
    if (nrank <= 0) return;
    for (fint i = 1; i <= nobs; ++i) {
        const Strided<double> row(x.at(i, 1), npar, x.ld());
        dcopy(npar, row, unit(work.data()));
        fint unused = 0; // Q'y reports nothing
        dqrsl(sig, npar, nrank, qrv, work, Vec<double>(nullptr), work, Vec<double>(nullptr),
              Vec<double>(nullptr), Vec<double>(nullptr), apply_qt, unused);
        fint solve = 0;
        dtrsl(sig, nrank, work, upper_no_trans, solve);
        if (solve != 0) {
            info = dcrtz_singular;
            return;
        }
        dcopy(npar, unit<const double>(work.data()), row);
    }
}
} // namespace tarn

extern "C" TARN_EXPORT void dcrtz_(double* x, const int32_t* ldx, const int32_t* nobs,
                                   const int32_t* npar, const int32_t* nrank, double* sig,
                                   const int32_t* ldsig, const double* qrv, int32_t* ipvt,
                                   double* work, int32_t* info) noexcept
{
    tarn::dcrtz({x, *ldx}, *nobs, *npar, *nrank, {sig, *ldsig}, qrv, ipvt, work, *info);
}
