/* Calls every exported routine once from plain C, through tarn.h, on a tiny
 * problem, and checks one value per routine where that is cheap. Exit status
 * 0 when every check holds. */
#include "tarn.h"

#include <math.h>
#include <stdio.h>

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

static void kernels(void)
{
    const int32_t n = 3, one = 1;
    double x[3] = {1.0, 2.0, 2.0}, y[3] = {0.5, 0.25, 0.125};
    const double two = 2.0, c = 0.6, s = 0.8;
    double a = 3.0, b = 4.0, cc, ss;
    int32_t iv[3];
    const int32_t seven = 7;
    const double m[6] = {1, 2, 3, 4, 5, 6};
    const int32_t two_i = 2;
    const double alpha = 1.0, beta = 0.0;
    double out[3] = {0, 0, 0};

    check(ddot_(&n, x, &one, y, &one) == 1.25, "ddot_");
    check(dasum_(&n, x, &one) == 5.0, "dasum_");
    check(dnrm2_(&n, x, &one) == 3.0, "dnrm2_");
    check(idamin_(&n, y, &one) == 3, "idamin_");
    daxpy_(&n, &two, x, &one, y, &one);
    check(y[0] == 2.5, "daxpy_");
    dcopy_(&n, x, &one, y, &one);
    check(y[2] == 2.0, "dcopy_");
    dscal_(&n, &two, y, &one);
    check(y[1] == 4.0, "dscal_");
    dswap_(&n, x, &one, y, &one);
    check(x[1] == 4.0 && y[1] == 2.0, "dswap_");
    drot_(&n, x, &one, y, &one, &c, &s);
    check(fabs(x[0] - (0.6 * 2.0 + 0.8 * 1.0)) < 1e-15, "drot_");
    drotg_(&a, &b, &cc, &ss);
    check(fabs(a - 5.0) < 1e-14 && fabs(cc - 0.6) < 1e-15 && fabs(ss - 0.8) < 1e-15, "drotg_");
    dset_(&n, &two, x, &one);
    check(x[2] == 2.0, "dset_");
    iset_(&n, &seven, iv, &one);
    check(iv[2] == 7, "iset_");
    dgemv_("N", &two_i, &n, &alpha, m, &two_i, x, &one, &beta, out, &one, 1);
    check(out[0] == 2.0 * (1 + 3 + 5) && out[1] == 2.0 * (2 + 4 + 6), "dgemv_");
}

static void selection(void)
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

static void splines(void)
{
    const int32_t n = 3, gather = 0, scatter = 1, ldx = 2, nrow = 2, m = 3, dim = 2, five = 5;
    int32_t perm[3] = {2, 3, 1}, ix[3] = {10, 20, 30};
    double x[3] = {10.0, 20.0, 30.0};
    double a[6] = {1, 2, 3, 4, 5, 6};

    dprmut_(x, &n, perm, &gather);
    check(x[0] == 20.0 && x[1] == 30.0 && x[2] == 10.0, "dprmut_");
    prmut_(ix, &n, perm, &scatter);
    check(ix[0] == 30 && ix[1] == 10 && ix[2] == 20, "prmut_");
    dcpmut_(a, &ldx, &nrow, &n, perm, &gather);
    check(a[0] == 3.0 && a[5] == 2.0, "dcpmut_");
    check(perm[0] == 2 && perm[1] == 3 && perm[2] == 1, "perm restored");
    check(mkpoly_(&m, &dim) == 6, "mkpoly_");
    check(fact_(&five) == 120, "fact_");
}

static void simulation(void)
{
    const int32_t nfour = 2, n = 2, ncol = 2, mord = 1, ld = 2, kind = 1;
    const double x[2] = {0.0, 0.0}, fcoef[8] = {1.0, 0.0, 2.0, 0.0, 3.0, 0.0, 4.0, 0.0};
    double xd[4], hval[2], pen[4], fval[2], gval[2];
    const double pt = 0.25, h = 0.1, c = 1.0;
    int32_t info = -1;

    mkxys_(&nfour, &n, &ncol, &mord, x, fcoef, xd, &ld, hval, pen, &ld, fval, gval, &info);
    /* at x = 0: f = 1 + 0.5*3, g = 2 + 0.5*4, h = 1*2 + 2*3*4, columns (2, 0.5*4) */
    check(info == 0 && fval[0] == 2.5 && gval[1] == 4.0 && hval[0] == 26.0 && xd[0] == 2.0 &&
              xd[3] == 2.0 && pen[0] == 0.0 && pen[2] == 0.0,
          "mkxys_");
    check(k00_(&pt, &h, &c) > 0.0, "k00_");
    check(f00_(&pt, &kind, &c) > 0.0, "f00_");
}

int main(void)
{
    kernels();
    selection();
    splines();
    simulation();
    if (failures == 0) printf("every routine reached through tarn.h\n");
    return failures == 0 ? 0 : 1;
}
