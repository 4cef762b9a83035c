// criteria/criteria.hpp: smoothing-parameter criteria, their minimisers and
// the search drivers, as the rest of the library calls them
//
// A reduced problem (nsv components with singular values sv and reduced
// response zr) is searched on t = log10(n lambda). Every criterion evaluation
// reads nobs, nnull and rssfix from the exported block gcvcom_ and leaves the
// residual sum of squares and the trace of I - A of that evaluation in its
// fields rsscur and trcur. The block is reached only through its exported
// name (declared in tarn.h), so a host's copy of the symbol is the one used.

#ifndef TARN_CRITERIA_CRITERIA_HPP
#define TARN_CRITERIA_CRITERIA_HPP

#include "kernels/frame.hpp"

namespace tarn {

// The criterion codes of imeth.
enum class Criterion : fint {
    gml = 0, // generalized maximum likelihood
    gcv = 1, // generalized cross-validation
    ubr = 2, // unbiased risk, variance estimated at the same lambda
};

// Warnings of the minimisers and the search drivers: the chosen t lies at or
// beyond an end of its interval (-1 also for a one-point interval).
constexpr fint info_at_lower = -1;
constexpr fint info_at_upper = -2;

// Refusals of the search drivers (positive codes; the criterion drivers add
// their stage offset).
constexpr fint info_sv_first_zero = 1;   // sv(1) = 0
constexpr fint info_sv_last_nonpos = 2;  // sv(nsv) not positive, or nsv < 0
constexpr fint info_range_inverted = 3;  // caller's lgrange(1) > lgrange(2)
constexpr fint info_no_components = 4;   // computed interval asked with nsv < 1
constexpr fint info_bad_criterion = 5;   // imeth outside 0..2

// One evaluation of criterion c at t = lgnlam; writes gcvcom_.rsscur, trcur.
double criterion(Criterion c, double lgnlam, Vec<const double> sv, Vec<const double> zr,
                 fint nsv);
double dvl(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv);   // GCV
double dvl1(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv);  // GCV
double dvl21(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv); // GML
double dvl31(double lgnlam, Vec<const double> sv, Vec<const double> zr, fint nsv); // UBR

// Grid scan and golden-section search of criterion c over [tlo, thi]; returns
// the chosen t, its criterion value in critmin, 0 / -1 / -2 in info. crittab
// receives columns 1 and 2 of the criterion table (ngrid rows, not checked
// against its leading dimension). The last evaluation is at the returned t.
double minimise(Criterion c, double tlo, double thi, Vec<const double> sv, Vec<const double> zr,
                fint nsv, fint ngrid, Mat<double> crittab, double& critmin, fint& info);
double dvmin(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
             fint ngrid, Mat<double> crittab, double& critmin, fint& info);
double dvmin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info);
double dumin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info);
double dgmin1(double tlo, double thi, Vec<const double> sv, Vec<const double> zr, fint nsv,
              fint ngrid, Mat<double> crittab, double& critmin, fint& info);

// One complete search: loads gcvcom_ (nobs = n, nnull, rssfix = ssfix),
// checks the singular values, fixes lgrange (computed and written back when
// keeprange = 0), minimises, and fills nlam, srchsum(1..6) and
// rsstr(1..2) = (RSS, T) at the chosen t. info: 0, -1, -2, or a refusal
// 1 to 5 above, after which only the block's input fields have changed.
// dvlop minimises generalized cross-validation; dvlop1 the criterion imeth.
void dvlop(Vec<const double> zr, Vec<const double> sv, fint n, fint nnull, fint nsv,
           double ssfix, double ssnull, Vec<double> lgrange, fint ngrid, double& nlam,
           Mat<double> crittab, Vec<double> srchsum, Vec<double> rsstr, fint keeprange,
           fint& info);
void dvlop1(Vec<const double> zr, Vec<const double> sv, fint n, fint nnull, fint nsv,
            double ssfix, double ssnull, Vec<double> lgrange, fint ngrid, double& nlam,
            Mat<double> crittab, Vec<double> srchsum, Vec<double> rsstr, fint keeprange,
            fint& info, fint imeth);

} // namespace tarn

#endif
