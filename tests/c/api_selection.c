/* The adaptive basis selection, called once from C. */
#include "api.h"

#include <math.h>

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
    householder_(&n, &k, xcand, h, hd);
    check(fabs(hd[0] + sqrt(2.0)) < 1e-15, "householder_");
    for (i = 0; i < 4; ++i) w1[i] = xcand[i];
    applyhouseholder_(&n, h, w1); /* maps column 1 onto -sqrt(2) e1 */
    check(fabs(w1[0] + sqrt(2.0)) < 1e-15 && fabs(w1[3]) < 1e-15, "applyhouseholder_");
    presele2_(xwork, &n, &ncand, y, &nforce, &nmax, isel, rss, iused, hvec, hdiag, ycomp, fitv,
              w1, w2, xcand);
    check(isel[0] == 2 && rss[0] < 1e-24, "presele2_");
    rss[0] = 1.0;
    rss[1] = 0.5;
    nbsele_(&n, &nforce, rss, &nmax, &method, &cost, &nsel, crit);
    check(nsel == 2, "nbsele_"); /* 4 log(1/8) + 4 < 4 log(1/4) + 2 */
}
