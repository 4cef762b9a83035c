// selection/presele3.cpp: one forward-selection step on a reduced model (presele3_)
//
// The model of size m is given by its reflections H_1..H_m and the response
// reduced by them. The raw candidates m+1..ncand are brought up to date by
// H_1..H_m, then scored on rows m+1..n:
//   r = sum x(j)^2 and p = sum x(j) y(j), score = p2/r,
// where r and p2 = p*p are each rounded to single precision and the quotient
// is formed in double. A candidate whose rounded r is below 1e-40 is passed
// over (and tested again at the next call); the largest score wins, the earlier
// column on equal scores, and a score of 0 never wins. The rounding makes the
// choice follow single-precision scores: two candidates whose scores agree to
// about seven digits tie, where the double scores of presele2 might not. The
// winner's reflection becomes H_(m+1), and the fitted values of size m+1 come
// from the update of the pre-selection.
//
// When no candidate qualifies, inext = 0 and the call returns before the
// reflection: the Householder store, ywork, rssnext and fitnext keep their
// values; only the candidates of xwork have been brought up to date.

#include "selection.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

namespace tarn {
namespace {
constexpr double dependent = 1e-40; // rounded remaining squared norm below this: passed over
} // namespace

void presele3(Mat<double> xwork, fint n, fint ncand, Vec<double> ywork, fint m, fint& inext,
              double& rssnext, Mat<double> hvec, Vec<double> hdiag, Vec<double> ycomp,
              Vec<double> fitnext, Vec<double> w1, Vec<double> w2, Mat<const double> xcand)
{
    for (fint c = m + 1; c <= ncand; ++c) {
        for (fint i = 1; i <= m; ++i) applyhouseholder(n, hvec.col(i), xwork.col(c));
    }
    inext = 0;
    dcopy(m, ywork.data(), w1.data());

    double best = 0.0;
    fint choice = 0;
    for (fint c = m + 1; c <= ncand; ++c) {
        const double* x = xwork.col(c) + m; // rows m+1..n
        const float r = static_cast<float>(ddot(n - m, x, x));
        if (double(r) < dependent) continue;
        const double p = ddot(n - m, x, ywork.at(m + 1));
        const float p2 = static_cast<float>(p * p);
        const double score = double(p2) / double(r);
        // Strict '<': on equal scores the earlier column stays.
        if (best < score) {
            best = score;
            choice = c;
        }
    }
    if (choice == 0) return;

    inext = choice;
    const fint k = m + 1;
    dcopy(m, xwork.col(choice), w2.data());
    householder(n, k, xwork.col(choice), hvec.col(k), hdiag);
    applyhouseholder(n, hvec.col(k), ywork.data());
    ycomp(k) = ywork(k);
    rssnext = ddot(n - k, ywork.at(k + 1), ywork.at(k + 1));
    update_fit(n, k, choice, hvec, hdiag, ycomp, fitnext.data(), w1, w2, xcand);
}
} // namespace tarn

extern "C" TARN_EXPORT void presele3_(double* xwork, const int32_t* n, const int32_t* ncand,
                                      double* ywork, const int32_t* m, int32_t* inext,
                                      double* rssnext, double* hvec, double* hdiag, double* ycomp,
                                      double* fitnext, double* w1, double* w2,
                                      const double* xcand) noexcept
{
    tarn::presele3({xwork, *n}, *n, *ncand, ywork, *m, *inext, *rssnext, {hvec, *n}, hdiag, ycomp,
                   fitnext, w1, w2, {xcand, *n});
}
