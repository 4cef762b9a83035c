/* select_demo: forward basis selection on a small built-in data set.
 *
 * Forty observations of a smooth curve plus a little deterministic noise; the
 * candidates are an intercept (forced) and twenty Gaussian bumps centred at
 * every other observation. presele2_ selects up to ten columns, nbsele_
 * chooses the model size by the cost-charged cross-validation score, and the
 * chosen model is printed. */
#include "tarn.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

enum { N = 40, NBUMP = 20, NCAND = NBUMP + 1, NMAX = 10 };

int main(void)
{
    static double xcand[N * NCAND], xwork[N * NCAND], hvec[N * NMAX], fitv[N * NMAX];
    double t[N], y[N], ywork[N], rss[NMAX], hdiag[NMAX], ycomp[NMAX], crit[NMAX], w1[N], w2[N];
    int32_t isel[NMAX], iused[NCAND];
    const int32_t n = N, ncand = NCAND, nforce = 1, nmax = NMAX, method = 1;
    const double cost = 3.0;
    int32_t nsel = 0, i, j;

    for (i = 0; i < N; ++i) {
        t[i] = (i + 0.5) / N;
        /* a smooth signal and a fixed pseudo-noise */
        y[i] = sin(2.0 * 3.141592653589793 * t[i]) + 0.5 * t[i] + 0.25 * sin(97.0 * i * i + 1.3);
        xcand[i] = 1.0;
        for (j = 1; j <= NBUMP; ++j) {
            const double c = t[2 * (j - 1)], d = (t[i] - c) / 0.12;
            xcand[i + j * N] = exp(-0.5 * d * d);
        }
    }
    for (i = 0; i < N * NCAND; ++i) xwork[i] = xcand[i];
    for (i = 0; i < N; ++i) ywork[i] = y[i];

    presele2_(xwork, &n, &ncand, ywork, &nforce, &nmax, isel, rss, iused, hvec, hdiag, ycomp,
              fitv, w1, w2, xcand);
    nbsele_(&n, &nforce, rss, &nmax, &method, &cost, &nsel, crit);

    printf("forward selection: n = %d, %d candidates, cost %.1f per selected basis\n", N, NCAND,
           cost);
    printf("%5s %9s %14s %12s\n", "size", "column", "rss", "criterion");
    for (i = 0; i < NMAX; ++i) {
        printf("%5d %9d %14.6f %12.6f%s\n", i + 1, isel[i], rss[i], crit[i],
               i + 1 == nsel ? "  <- chosen" : "");
    }
    printf("chosen model: %d columns (", nsel);
    for (i = 0; i < nsel; ++i) printf(i ? ", %d" : "%d", isel[i]);
    printf("), residual sum of squares %.6f\n", rss[nsel - 1]);
    return nsel >= 1 ? EXIT_SUCCESS : EXIT_FAILURE;
}
