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

static void criteria(void)
{
    const double sv[3] = {100.0, 4.0, 1.0}, zr[3] = {2.5, -1.0, 0.5};
    const int32_t nsv = 3, n = 8, nnull = 2, ngrid = 5, ldcrit = 5, zero = 0, imeth = 2;
    const double t = 0.0, tlo = -2.0, thi = 6.0, ssfix = 0.75, ssnull = 8.0;
    double tab[10], critmin, lgrange[2], nlam, srchsum[9], rsstr[2], v, t1;
    int32_t info;

    check(sizeof(struct tarn_gcvcom) == 32, "gcvcom_ is 32 bytes");
    gcvcom_.nobs = n;
    gcvcom_.nnull = nnull;
    gcvcom_.rssfix = ssfix;
    v = dvl_(&t, sv, zr, &nsv);
    check(v == dvl1_(&t, sv, zr, &nsv) && gcvcom_.trcur > 3.0, "dvl_, dvl1_");
    check(dvl21_(&t, sv, zr, &nsv) > 0.0, "dvl21_");
    check(dvl31_(&t, sv, zr, &nsv) > 0.0, "dvl31_");
    t1 = dvmin_(&tlo, &thi, sv, zr, &nsv, &ngrid, tab, &ldcrit, &critmin, &info);
    check(t1 == dvmin1_(&tlo, &thi, sv, zr, &nsv, &ngrid, tab, &ldcrit, &critmin, &info),
          "dvmin_, dvmin1_");
    check(tab[0] == tlo && tab[4] == thi, "criterion table grid");
    t1 = dumin1_(&tlo, &thi, sv, zr, &nsv, &ngrid, tab, &ldcrit, &critmin, &info);
    check(critmin == dvl31_(&t1, sv, zr, &nsv), "dumin1_");
    t1 = dgmin1_(&tlo, &thi, sv, zr, &nsv, &ngrid, tab, &ldcrit, &critmin, &info);
    check(critmin == dvl21_(&t1, sv, zr, &nsv), "dgmin1_");
    dvlop_(zr, sv, &n, &nnull, &nsv, &ssfix, &ssnull, lgrange, &ngrid, &nlam, tab, &ldcrit,
           srchsum, rsstr, &zero, &info);
    check(info <= 0 && lgrange[0] == -2.0 && lgrange[1] == 6.0 && rsstr[0] == gcvcom_.rsscur,
          "dvlop_");
    dvlop1_(zr, sv, &n, &nnull, &nsv, &ssfix, &ssnull, lgrange, &ngrid, &nlam, tab, &ldcrit,
            srchsum, rsstr, &zero, &info, &imeth);
    check(info <= 0 && srchsum[5] == ssnull / 6.0, "dvlop1_");
}

int main(void)
{
    kernels();
    criteria();
    if (failures == 0) printf("every routine reached through tarn.h\n");
    return failures == 0 ? 0 : 1;
}
