/* The permutation and counting utilities, the reduction of a semi-norm
 * problem and the semi-norm smoothing drivers, called once from C. */
#include "api.h"

#include <math.h>

static void api_reduction(void);
static void api_seminorm_drivers(void);

void api_splines(void)
{
    const int32_t n = 3, gather = 0, scatter = 1, ldx = 2, nrow = 2, m = 3, dim = 2, five = 5;
    /* The entries of perm are 1-based. Gathering sets x[i] to the old x[perm[i] - 1], so 20 comes
       first; scattering sends ix[i] to place perm[i], so 10 lands second. */
    int32_t perm[3] = {2, 3, 1}, ix[3] = {10, 20, 30};
    double x[3] = {10.0, 20.0, 30.0};
    double a[6] = {1, 2, 3, 4, 5, 6};

    dprmut_(x, &n, perm, &gather);
    check(x[0] == 20.0 && x[1] == 30.0 && x[2] == 10.0, "dprmut_");
    prmut_(ix, &n, perm, &scatter);
    check(ix[0] == 30 && ix[1] == 10 && ix[2] == 20, "prmut_");
    /* The columns of the 2 by 3 matrix are (1,2), (3,4) and (5,6). Gathering them by perm gives
       (3,4), (5,6), (1,2), hence a[0] = 3 and a[5] = 2. */
    dcpmut_(a, &ldx, &nrow, &n, perm, &gather);
    check(a[0] == 3.0 && a[5] == 2.0, "dcpmut_");
    check(perm[0] == 2 && perm[1] == 3 && perm[2] == 1, "perm restored");
    /* In two variables there are six monomials of degree below 3: 1, x, y, x^2, xy and y^2. */
    check(mkpoly_(&m, &dim) == 6, "mkpoly_");
    check(fact_(&five) == 120, "fact_");
    api_reduction();
    api_seminorm_drivers();
}

/* Sigma = diag(4, 0) on two coefficients, the first penalised; X = three rows. */
static void api_reduction(void)
{
    /* With 3 rows, 2 coefficients and nnull = 1, ldec is 2*2 - 1 + 1*1 = 4 and lwork is 3 + 1*(3 -
       1 + 1) = 6. */
    const int32_t two = 2, three = 3, one = 1, zero = 0, lwork4 = 4, ldec = 4, lwork = 6;
    const double tol0 = 0.0;
    double sig[4] = {4, 0, 0, 0}, qrv[2], x[6] = {1, 2, 3, 1, 1, 1}, work[16], sv[2], u[6], v[4];
    double a[6] = {3, 0, 0, 0, 2, 0}, dec[4], ssqtr = -1.0;
    int32_t ipvt[2], iwork[2], nnull = 1, info = -1, rank = -1, nsv = -1, npar = 2;

    /* These three calls form a chain: the factor left in sig, with qrv and ipvt, is what dcrtz_
       applies to x, and dzdc_ then decomposes that x. */
    dsgdc_(sig, &two, &two, &nnull, qrv, ipvt, &info);
    check(info == 0 && nnull == 1 && ipvt[0] == 1 && sig[0] == -2.0, "dsgdc_");
    dcrtz_(x, &three, &three, &two, &one, sig, &two, qrv, ipvt, work, &info);
    check(info == 0 && x[0] == 0.5 && x[3] == 1.0, "dcrtz_");
    /* The first column is now (0.5, 1, 1.5). Taking out the unpenalised column of ones leaves
       (-0.5, 0, 0.5), whose norm is sqrt(0.5). */
    dzdc_(x, &three, &three, &two, &one, &tol0, qrv, sv, &nsv, v, &one, &ssqtr, work, &lwork, iwork,
          &one, &zero, &info);
    check(info == 0 && nsv == 1 && ssqtr == 0.0 && fabs(sv[0] - sqrt(0.5)) < 1e-15, "dzdc_");

    /* The singular values expected here are the square roots of the diagonal, 3 and 2. */
    double s2[4] = {9, 0, 0, 4};
    dsgdc1_(s2, &two, &npar, sv, ipvt, work, &lwork4, &info);
    check(info == 0 && sv[0] == 3.0 && sv[1] == 2.0, "dsgdc1_");
    dtsvdc_(a, &three, &three, &two, &tol0, &rank, sv, u, &three, v, &two, &ssqtr, work, &lwork,
            iwork, &two, &one, &info);
    check(info == 0 && rank == 2 && sv[0] == 3.0 && sv[1] == 2.0, "dtsvdc_");

    /* Fresh copies are needed, because the stages above overwrote x and sig. ddcom_ does the whole
       chain in one call and must reach the same sqrt(0.5). */
    double x2[6] = {1, 2, 3, 1, 1, 1}, s3[4] = {4, 0, 0, 0};
    nnull = 1;
    ddcom_(x2, &three, s3, &two, &three, &two, &nnull, &tol0, &nsv, sv, ipvt, dec, &ldec, &ssqtr,
           work, &lwork, iwork, &one, &zero, &info);
    check(info == 0 && nsv == 1 && fabs(sv[0] - sqrt(0.5)) < 1e-15, "ddcom_");
}

/* A straight line plus a penalised quadratic term, five observations: X =
 * [1, t, t^2], Sigma = diag(0, 0, 1), nnull = 2. Both drivers fit it by
 * generalized cross-validation and report the hat diagonal (job 1); its sum
 * is the trace of the influence matrix, nobs - fitsum(4). */
static void api_seminorm_drivers(void)
{
    /* Array sizes in C need constant expressions, which a const int32_t is not. LDEC comes to 5
       and LWORK to 5 + 5 + 4 = 14. */
    enum {
        NOBS = 5,
        NPAR = 3,
        NGRID = 9,
        LDEC = 2 * 3 - 2 + 1,
        LWORK = LDEC + 5 + 1 * (5 - 2 + 1)
    };
    const int32_t ldx = NOBS, ldsig = NPAR, nobs = NOBS, npar = NPAR, ngrid = NGRID, ldcrit = NGRID,
                  liwork = 2 * NPAR - 2, lwork = LWORK, job = 1, gcv = 1;
    const double trtol = 0.0, t[NOBS] = {0.0, 0.25, 0.5, 0.75, 1.0};
    const double resp[NOBS] = {1.0, 1.4, 2.1, 2.2, 3.3};
    double x[NOBS * NPAR], sig[NPAR * NPAR], y[NOBS], hatd[NOBS], lgrange[2], fitsum[5], coef[NPAR],
        sv[NPAR], crittab[NGRID * 3], srchsum[9], work[LWORK], y1[NOBS], trace = 0.0;
    int32_t iout[3], iwork[2 * NPAR - 2], nnull, info = -99, i, pass, same = 1;

    /* The first pass runs dsnsm_, the second dsnsm1_ with criterion gcv. Design, penalty, response
       and nnull are set again in each pass so that both drivers start from equal input. */
    for (pass = 0; pass < 2; ++pass) {
        double* out = pass == 0 ? y : y1;
        for (i = 0; i < NOBS; ++i) {
            x[i] = 1.0;
            x[NOBS + i] = t[i];
            x[2 * NOBS + i] = t[i] * t[i];
            out[i] = resp[i];
        }
        for (i = 0; i < NPAR * NPAR; ++i) sig[i] = 0.0;
        sig[NPAR * NPAR - 1] = 1.0;
        nnull = 2;
        if (pass == 0) {
            dsnsm_(x, &ldx, out, sig, &ldsig, &nobs, &npar, &nnull, hatd, &trtol, lgrange, &ngrid,
                   fitsum, iout, coef, sv, crittab, &ldcrit, srchsum, iwork, &liwork, work, &lwork,
                   &job, &info);
            for (i = 0; i < NOBS; ++i) trace += hatd[i];
            check(info <= 0 && iout[1] == NPAR && iout[2] == 2 && fitsum[4] == 1.0 &&
                      fabs(trace - (NOBS - fitsum[3])) < 1e-12,
                  "dsnsm_");
        } else {
            dsnsm1_(x, &ldx, out, sig, &ldsig, &nobs, &npar, &nnull, hatd, &trtol, lgrange, &ngrid,
                    fitsum, iout, coef, sv, crittab, &ldcrit, srchsum, iwork, &liwork, work, &lwork,
                    &job, &info, &gcv);
            /* The comparison is exact, without a tolerance, so both drivers have to return the
               same response values in y and y1. */
            for (i = 0; i < NOBS; ++i) same = same && y1[i] == y[i];
            check(info <= 0 && same, "dsnsm1_");
        }
    }
}
