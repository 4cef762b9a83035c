/* The smoothing-parameter selection, called once from C. */
#include "api.h"

/* The diagnostics, the coefficient recovery and the drivers on a canonical
 * form small enough to read: Q = I (zero auxiliary vectors), R = 2, u the
 * unit vectors of rows 2 and 3, so the null-space direction is row 1 and
 * row 4 lies outside every component. */
static void api_criteria_drivers(void)
{
    /* xd is 4 x 3 by columns, laid out as ddcom leaves X: columns 1 and 2 hold the singular
       vectors below a zero first row (A = 0), column 3 the factored null-space column. Hence xd +
       8 passes the QR factor and xd + 1 the vectors from row nnull + 1 on. */
    double xd[12] = {0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0.0, 0.0};
    double sig[9] = {1.5, 0.0, 0.0, 0.2, 1.25, 0.0, 0.0, 0.0, 0.0};
    const double dec[9] = {0.0, 0.0, 0.0, 3.0, 1.0, 1.0, 0.0, 0.0, 1.0};
    int32_t ipvt[3] = {2, 3, 1};
    const int32_t ld = 4, n = 4, npar = 3, nnull = 1, nfree = 2, nsv = 2, nu = 3, ldec = 9;
    const int32_t ngrid = 5, ldcrit = 5, lwork = 8, job = 1, imeth = 2, ldv = 2, ldsig = 3;
    const double y0[4] = {1.0, 2.0, -1.0, 0.5}, nlam = 0.5, ssrep = 0.5;
    double y[4], hatd[4], ftrue[4] = {1.0, 1.5, -0.5, 0.0}, lgrange[2], fitsum[5], coef[5];
    double crittab[15], srchsum[9], work[8], ssnull, ssfix, pval, zr[3];
    double tpxd[16] = {0.0}, tq[4] = {2.0, 0.0, 0.0, 0.0}, tpsv[3] = {3.0, 2.0, 1.0};
    const double aux0 = 0.0;
    const int32_t nuniq = 4, nobs = 5, nk = 3, tplwork = 7;
    int32_t info, i;

    for (i = 0; i < 4; ++i) y[i] = y0[i];
    drsap_(xd + 8, &ld, &n, &nnull, dec + 2, xd + 1, &ld, &nu, &nsv, y, &ssnull, &ssfix, work);
    check(ssfix == 0.25 && ssnull == 5.25 && y[1] == 2.0, "drsap_");
    /* srchsum(1) and the first table abscissa must both be set before dpmse_; being equal, they
       make the two errors compared below agree exactly. */
    srchsum[0] = 0.0;
    crittab[0] = 0.0;
    dpmse_(xd + 8, &ld, &n, &n, &nnull, dec + 2, dec + 3, &nsv, xd + 1, &ld, y, y + 1, &nnull,
           ftrue, crittab, &ldcrit, srchsum, work);
    check(crittab[10] == srchsum[6] && srchsum[8] > srchsum[7], "dpmse_");
    /* Rows 2 and 3 are saved here because dpdcr_ below writes its fitted values over y. */
    zr[0] = y[1];
    zr[1] = y[2];
    dcfcr_(xd + 8, &ld, &nnull, sig, &ldsig, &npar, &nfree, dec, ipvt, xd, &ld, dec + 3, &nsv,
           dec + 5, &ldv, &nlam, y, zr, coef, &pval, work, &info);
    check(info == 0 && pval > 0.0, "dcfcr_");
    dpdcr_(xd + 8, &ld, &n, &nnull, dec + 2, dec + 3, &nsv, xd + 1, &ld, &nlam, y, zr, y, work);
    /* The null-space row is reproduced unshrunk and row 4, outside every component, is fitted by
       0. */
    check(y[0] == 1.0 && y[3] == 0.0, "dpdcr_");
    ddiag_(xd + 8, &ld, &n, &nnull, dec + 2, dec + 3, &nsv, xd + 1, &ld, &nlam, hatd, work);
    /* Penalised rows are shrunk by sv^2/(sv^2 + nlam): for row 2 that is 9/9.5, about 0.947, hence
       below 1. */
    check(hatd[0] == 1.0 && hatd[3] == 0.0 && hatd[1] < 1.0, "ddiag_");

    /* The drivers return the fit in y, so the data are put back before each call. */
    for (i = 0; i < 4; ++i) y[i] = y0[i];
    dgcv_(xd, &ld, y, sig, &ldsig, &n, &npar, &nnull, ipvt, dec, &ldec, hatd, lgrange, &ngrid,
          fitsum, coef, crittab, &ldcrit, srchsum, work, &lwork, &job, &info);
    /* These equalities hold for whatever smoothing parameter the search picks, since rows 1 and 4
       do not depend on it; info <= 0 also admits negative codes. */
    check(info <= 0 && y[0] == 1.0 && hatd[0] == 1.0 && hatd[3] == 0.0, "dgcv_");
    for (i = 0; i < 4; ++i) y[i] = y0[i];
    dgcvnew_(xd, &ld, y, sig, &ldsig, &n, &npar, &nnull, ipvt, dec, &ldec, hatd, lgrange, &ngrid,
             fitsum, coef, crittab, &ldcrit, srchsum, work, &lwork, &job, &info, &imeth);
    check(info <= 0 && y[0] == 1.0 && fitsum[2] == gcvcom_.rsscur, "dgcvnew_");

    /* Thin plate form: xr = 0 in row 1, u = I in rows 2..4 of columns 2..4. */
    for (i = 1; i < 4; ++i) tpxd[4 * i + i] = 1.0;
    for (i = 0; i < 4; ++i) y[i] = y0[i];
    dgcv1_(tpxd, &ld, y, &nuniq, &nobs, tq, &ld, &nnull, &aux0, tpsv, hatd, lgrange, &ssrep,
           &ngrid, fitsum, coef, crittab, &ldcrit, srchsum, work, &tplwork, &job, &info);
    /* With row 1 of the kernel part zero, the null-space coefficient is y(1)/R = 1/2 for every
       smoothing parameter. */
    check(info <= 0 && y[0] == 1.0 && hatd[0] == 1.0 && coef[0] == 0.5, "dgcv1_");
    zr[0] = 2.0;
    zr[1] = -1.0;
    zr[2] = 0.75;
    dcfcr1_(tq, &ld, &nnull, &aux0, tpxd + 5, &ld, tpxd + 4, &ld, &nuniq, tpsv, &nk, &nlam, y0,
            zr, coef, &pval, work, &info);
    /* coef holds nnull + nuniq = 5 values, the null-space one first; coef(2) is the kernel
       coefficient of row 1, where the vectors in rows 2..4 contribute nothing. */
    check(info == 0 && coef[0] == 0.5 && coef[1] == 0.0, "dcfcr1_");
}

void api_criteria(void)
{
    const double sv[3] = {100.0, 4.0, 1.0}, zr[3] = {2.5, -1.0, 0.5};
    const int32_t nsv = 3, n = 8, nnull = 2, ngrid = 5, ldcrit = 5, zero = 0, imeth = 2;
    const double t = 0.0, tlo = -2.0, thi = 6.0, ssfix = 0.75, ssnull = 8.0;
    double tab[10], critmin, lgrange[2], nlam, srchsum[9], rsstr[2], v, t1;
    int32_t info;

    check(sizeof(struct tarn_gcvcom) == 32, "gcvcom_ is 32 bytes");
    /* The criterion functions and their minimisers take no nobs, nnull or rssfix argument, so
       these block members must be set before the first call. */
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
    /* Evaluating the criterion again at the returned point must give critmin to the last bit,
       which also ties dumin1_ to dvl31_ rather than to another criterion. */
    check(critmin == dvl31_(&t1, sv, zr, &nsv), "dumin1_");
    t1 = dgmin1_(&tlo, &thi, sv, zr, &nsv, &ngrid, tab, &ldcrit, &critmin, &info);
    check(critmin == dvl21_(&t1, sv, zr, &nsv), "dgmin1_");
    dvlop_(zr, sv, &n, &nnull, &nsv, &ssfix, &ssnull, lgrange, &ngrid, &nlam, tab, &ldcrit,
           srchsum, rsstr, &zero, &info);
    /* lgrange was never filled here, so dvlop_ must form it: 2*log10 of the singular values 1 and
       100 gives 0 and 4, widened by 2 at each end to -2 and 6. */
    check(info <= 0 && lgrange[0] == -2.0 && lgrange[1] == 6.0 && rsstr[0] == gcvcom_.rsscur,
          "dvlop_");
    dvlop1_(zr, sv, &n, &nnull, &nsv, &ssfix, &ssnull, lgrange, &ngrid, &nlam, tab, &ldcrit,
            srchsum, rsstr, &zero, &info, &imeth);
    /* The divisor is n - nnull = 8 - 2 = 6. */
    check(info <= 0 && srchsum[5] == ssnull / 6.0, "dvlop1_");
    api_criteria_drivers();
}
