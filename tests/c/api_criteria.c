/* The smoothing-parameter selection, called once from C. */
#include "api.h"

void api_criteria(void)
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
