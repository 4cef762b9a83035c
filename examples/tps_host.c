/* tps_host: a C host of the library, in the plainest form.
 *
 * Fits a cubic smoothing spline (a thin plate spline of order 2 in one
 * variable) to 60 noisy values of sin(2 pi x) with dtpss_, the smoothing
 * parameter chosen by generalized cross-validation, evaluates it on a grid of
 * 101 points with dpred_, and checks the results:
 *   - both calls succeed;
 *   - the hat-matrix diagonal sums to the equivalent degrees of freedom;
 *   - dpred_ at the design points gives back dtpss_'s fitted values;
 *   - the curve on the grid is close to sin(2 pi x) (noise sd 0.1, root mean
 *     square distance below 0.1).
 * Exits 0 when every check passes, 1 otherwise.
 *
 * Build against an installed library with
 *   cc tps_host.c $(pkg-config --cflags --libs tarn) -lm
 * or, in CMake, find_package(tarn) and target_link_libraries(... tarn::tarn). */
#include "tarn.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

enum { N = 60, NPRED = 101, NGRID = 41 };

static int failures = 0;

static void check(int ok, const char* what)
{
    printf("  %-62s %s\n", what, ok ? "ok" : "FAILED");
    if (!ok) ++failures;
}

int main(void)
{
    const double twopi = 6.283185307179586;
    /* The spline: order m = 2 in dim = 1 variable, no covariates. Its null
     * space is spanned by 1 and x (nnull = mkpoly_(m, dim) = 2). */
    const int32_t nobs = N, dim = 1, m = 2, ncov = 0, lds = 1, ngrid = NGRID, ldcrit = NGRID;
    const int32_t nnull = mkpoly_(&m, &dim);
    /* job digits: units 0 no replicate search, tens 1 the hat diagonal,
     * hundreds 0 the search interval computed, thousands 0 no diagnostics. */
    const int32_t job = 10;
    /* Work lengths from tarn.h, with the number of distinct points nu = nobs. */
    const int32_t lwork = N * (nnull + N + 2) + N + 2 * nnull;
    const int32_t liwork = 2 * N + (N - nnull > dim ? N - nnull : dim);
    double x[N], y[N], fit[N], des[N], hatd[N], s[1] = {0.0}, lgrange[2], fitsum[5], srchsum[9];
    double coef[N + 2], sv[N], crittab[3 * NGRID], *work;
    int32_t iout[4], *iwork, info = 0, i;
    const int32_t seed = 20240;

    /* Data: x evenly spread over [0, 1], y = sin(2 pi x) plus normal noise of
     * standard deviation 0.1 from the library's seeded generator. */
    (void)rstart_(&seed);
    for (i = 0; i < N; ++i) {
        x[i] = (i + 0.5) / N;
        y[i] = sin(twopi * x[i]) + 0.1 * (double)rnor_();
        des[i] = x[i];
        fit[i] = y[i];
    }

    work = malloc(sizeof(double) * (size_t)lwork);
    iwork = malloc(sizeof(int32_t) * (size_t)liwork);
    if (!work || !iwork) return EXIT_FAILURE;

    /* The fit: fit[] holds the response on entry and the fitted values on
     * return; des[] the design points (rows 1..nu the distinct ones). */
    dtpss_(des, &nobs, &nobs, &dim, &m, s, &lds, &ncov, fit, &ngrid, hatd, lgrange, fitsum, iout,
           coef, sv, crittab, &ldcrit, srchsum, work, &lwork, iwork, &liwork, &job, &info);
    printf("dtpss_: info %d, log10(n*lambda) = %.4f, GCV = %.5g, edf = %.3f\n", info, srchsum[0],
           srchsum[3], nobs - fitsum[3]);
    check(info <= 0, "dtpss_ succeeded (info 0 or a warning)");
    if (info > 0) return EXIT_FAILURE;
    {
        double trace = 0.0;
        for (i = 0; i < N; ++i) trace += hatd[i];
        check(fabs(trace - (nobs - fitsum[3])) <= 1e-8 * nobs,
              "the hat diagonal sums to the degrees of freedom n - fitsum(4)");
    }

    /* Prediction: at the design points, then on a grid. coef holds the
     * polynomial coefficients, then one kernel coefficient per distinct
     * point, iout(2) of them; iout(4) is the number of distinct points. */
    {
        const int32_t none = 0, npoly = nnull, nu = iout[3], ncoef = iout[1];
        const int32_t npred = NPRED, lpred = (npoly + NPRED) * NPRED;
        double xpred[NPRED], ypred[NPRED], *pwork = malloc(sizeof(double) * (size_t)lpred);
        int32_t piwork[1], pinfo = -1;
        double worst = 0.0;
        if (!pwork) return EXIT_FAILURE;

        dpred_(x, &nobs, &nobs, &dim, &m, des, &nobs, &nu, s, &lds, &none, &none, coef, &ncoef,
               ypred, pwork, &lpred, piwork, &pinfo);
        check(pinfo == 0, "dpred_ at the design points succeeded");
        for (i = 0; i < N; ++i) {
            const double e = fabs(ypred[i] - fit[i]);
            if (e > worst) worst = e;
        }
        check(worst <= 1e-9, "dpred_ at the design points gives the fitted values");

        for (i = 0; i < NPRED; ++i) xpred[i] = (double)i / (NPRED - 1);
        dpred_(xpred, &npred, &npred, &dim, &m, des, &nobs, &nu, s, &lds, &none, &none, coef,
               &ncoef, ypred, pwork, &lpred, piwork, &pinfo);
        check(pinfo == 0, "dpred_ on the grid succeeded");
        worst = 0.0;
        for (i = 0; i < NPRED; ++i) {
            const double e = ypred[i] - sin(twopi * xpred[i]);
            worst += e * e;
        }
        worst = sqrt(worst / NPRED);
        printf("  root mean square distance of the curve from sin(2 pi x): %.4f\n", worst);
        check(worst < 0.1, "the curve follows sin(2 pi x) (rms distance below 0.1)");
        free(pwork);
    }
    free(work);
    free(iwork);
    printf("%s\n", failures ? "tps_host: some checks FAILED" : "tps_host: all checks passed");
    return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
