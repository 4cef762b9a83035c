/* The adaptive basis selection, called once from C. */
#include "api.h"

#include <math.h>
#include <stddef.h>

/* The cost routines on a small problem: y close to 2*column 2. */
static void cost_routines(void)
{
    enum { N = 5, NCAND = 3, NREP = 2 };
    const int32_t n = N, ncand = NCAND, nforce = 0, nmax = 1, nrep = NREP, mh = 1, m = 0,
                  seed = 7;
    const double xcand[N * NCAND] = {1, 0, 0, 1, 0.5, 1, 2, 3, 4, 5.5, 0, 1, 0, 1, -1};
    const double y[N] = {2.1, 3.9, 6.05, 8.0, 10.9}, sigma = 0.1;
    double xwork[N * NCAND], ywork[N], rss[1], hvec[N], hdiag[1], ycomp[1], fitv[N], w1[N],
        w2[N], bcost[1], gdf[1], hvrep[N * NREP], iselrep[NREP], pert[N * NREP],
        fitrep[N * NREP], yrep[N * NREP], covd[1], ystar[N * NREP], rssnext, ncost, ngdf,
        fitnext[N], fitrep1[N * NREP];
    int32_t isel[1], iused[NCAND], inext = -1, i;

    /* A fixed seed makes the perturbations repeatable. It also replaces the load-time table that
       api_random tests, so this must run after api_random. */
    rstart_(&seed);
    libcost2_(&n, y, xcand, &nforce, &ncand, &nmax, bcost, &nrep, gdf, &sigma, isel, rss, iused,
              ywork, xwork, hvec, hvrep, &mh, iselrep, pert, hdiag, ycomp, fitrep, fitv, w1, w2,
              yrep);
    /* Comparing a value with itself fails only for a NaN; the value itself depends on the random
       draws and is not fixed here. */
    check(isel[0] == 2 && gdf[0] == gdf[0] && bcost[0] >= 0.0, "libcost2_");

    /* libcost2_ used xwork and ywork as work arrays, so both are refilled before presele3_ reads
       them as the problem with no column chosen yet (m = 0). */
    for (i = 0; i < N * NCAND; ++i) xwork[i] = xcand[i];
    for (i = 0; i < N; ++i) ywork[i] = y[i];
    presele3_(xwork, &n, &ncand, ywork, &m, &inext, &rssnext, hvec, hdiag, ycomp, fitnext, w1, w2,
              xcand);
    /* Twice column 2 misses y by 0.1, -0.1, 0.05, 0 and -0.1, a sum of squares of 0.0325, and the
       least-squares fit can only be smaller. */
    check(inext == 2 && rssnext < 1.0, "presele3_");

    /* Builds one perturbed copy of y per replicate, stored by columns. pert holds what libcost2_
       wrote, so that call has to come first. */
    for (i = 0; i < N * NREP; ++i) yrep[i] = y[i % N] + pert[i];
    pickbas_(&n, y, xcand, &m, &ncand, &ncost, &nrep, &ngdf, NULL, &inext, &rssnext, ywork, xwork,
             hvec, hvrep, &mh, pert, hdiag, ycomp, fitrep1, fitnext, w1, w2, yrep);
    check(inext == 2 && ncost >= 0.0 && ngdf == ngdf, "pickbas_");

    libcost3_(&n, y, xcand, &nforce, &ncand, &nmax, NULL, &nrep, covd, &sigma, isel, rss, iused,
              ywork, xwork, hvec, hvrep, &mh, iselrep, ystar, hdiag, ycomp, fitrep, fitv, w1, w2,
              yrep);
    check(isel[0] == 2 && covd[0] == covd[0], "libcost3_");
}

/* The hybrid fit: a constant forced, five Gaussian bumps centred at the
 * first five of eight points, y their sum, so that Akaike keeps every
 * selected bump and the refit runs; edf is the trace of the refit's hat
 * matrix. */
static void hybrid_fit(void)
{
    enum { N = 8, NCAND = 6, NMAX = 4, NF = 1, NGRID = 9 };
    /* For these sizes LWORK is 8 + 4 + 3*(8 + 4 - 2 + 2) = 48 and LIWORK is 8 - 1 = 7. */
    enum { LWORK = N + NMAX + (NMAX - NF) * (N + NMAX - 2 * NF + 2), LIWORK = 2 * NMAX - NF };
    const int32_t n = N, ncand = NCAND, nmax = NMAX, method = 2, iselonly = 0, ldcrit = NGRID,
                  ngrid = NGRID, job = 1, imeth = 1;
    const double cost = 1.0, ridge = 1e-6, trtol = 0.0;
    double xcand[N * NCAND], y[N], coef[NMAX], yfit[N],
        sighat = -1.0, edf = -1.0, crit[NMAX], rss[NMAX], lgrange[2], ywork[N], xwork[N * NCAND],
        hvec[N * NMAX], xsel[N * NMAX], sig[NMAX * NMAX], hatd[N], sv[NMAX], crittab[NGRID * 3],
        work[LWORK], hdiag[NMAX], ycomp[NMAX], fitv[N * NMAX], w1[N], w2[N], trace = 0.0;
    /* nsel starts at -1 and so does sighat, values the final check rejects, so has1_ must write
       both. nforce is writable and is compared with >=, which admits a raised count. */
    int32_t nforce = NF, nsel = -1, isel[NMAX], info = -99, iused[NCAND], iwork[LIWORK], i, c;

    for (i = 0; i < N; ++i) {
        const double t = (i + 0.5) / N;
        xcand[i] = 1.0;
        y[i] = 0.0;
        for (c = 1; c < NCAND; ++c) {
            /* Bump c is centred at (c - 0.5)/N, which is point c, so column c + 1 has its peak
               value 1 there. */
            const double d = (t - (c - 0.5) / N) / 0.3;
            xcand[c * N + i] = exp(-d * d);
            y[i] += xcand[c * N + i];
        }
    }
    has1_(&n, y, xcand, &nforce, &ncand, &nmax, &method, &cost, &ridge, &iselonly, &nsel, isel,
          coef, yfit, &sighat, &edf, crit, rss, &info, lgrange, &ldcrit, &ngrid, &job, &trtol,
          iused, iwork, ywork, xwork, hvec, xsel, sig, hatd, sv, crittab, work, &imeth, hdiag,
          ycomp, fitv, w1, w2);
    for (i = 0; i < N; ++i) trace += hatd[i];
    check(nsel == NMAX && info <= 0 && nforce >= NF && fabs(edf - trace) < 1e-10 && sighat >= 0.0,
          "has1_");
}

void api_selection(void)
{
    /* four observations, three candidates: y = 2*column 2 exactly */
    const int32_t n = 4, ncand = 3, nforce = 0, nmax = 2, k = 1;
    const double xcand[12] = {1, 0, 0, 1, 1, 2, 3, 4, 0, 1, 0, 1};
    double xwork[12], y[4] = {2, 4, 6, 8}, rss[2], hvec[8], hdiag[2], ycomp[2], fitv[8], w1[4],
           w2[4], crit[2], h[4], hd[1];
    int32_t isel[2], iused[3], nsel = 0, i;
    const int32_t method = 2;
    const double cost = 2.0;
    for (i = 0; i < 12; ++i) xwork[i] = xcand[i];
    /* Column 1 is (1, 0, 0, 1) with norm sqrt(2), and hdiag takes the opposite sign; the vector
       left in h is what applyhouseholder_ needs below. */
    householder_(&n, &k, xcand, h, hd);
    check(fabs(hd[0] + sqrt(2.0)) < 1e-15, "householder_");
    for (i = 0; i < 4; ++i) w1[i] = xcand[i];
    applyhouseholder_(&n, h, w1); /* maps column 1 onto -sqrt(2) e1 */
    check(fabs(w1[0] + sqrt(2.0)) < 1e-15 && fabs(w1[3]) < 1e-15, "applyhouseholder_");
    presele2_(xwork, &n, &ncand, y, &nforce, &nmax, isel, rss, iused, hvec, hdiag, ycomp, fitv,
              w1, w2, xcand);
    /* The first pick already fits y up to rounding, so a second would be chosen from rounding
       residue and is left unchecked. */
    check(isel[0] == 2 && rss[0] < 1e-24, "presele2_");
    /* The residual sums from presele2_ are near zero and their logarithms would be noise, so
       definite values replace them: the criterion is then about -3.55 for size 1 and -4.32 for
       size 2. */
    rss[0] = 1.0;
    rss[1] = 0.5;
    nbsele_(&n, &nforce, rss, &nmax, &method, &cost, &nsel, crit);
    check(nsel == 2, "nbsele_"); /* 4 log(1/8) + 4 < 4 log(1/4) + 2 */
    cost_routines();
    hybrid_fit();
}
