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

static void decompositions(void)
{
    /* A = [2 0; 0 1; 0 0] (3 x 2), column-major. */
    double a[6] = {2, 0, 0, 0, 1, 0}, aux[2], work[3];
    int32_t piv[2] = {0, 0};
    const int32_t lda = 3, nrow = 3, ncol = 2, pivot = 1;
    double y[3] = {4, 3, 5}, qty[3], coef[2], resid[3];
    const int32_t k = 2, job_ls = 110;
    int32_t info = -1;
    double t[4] = {2, 0, 1, 4}, rhs[2] = {3, 8}, rcest = -1, z[2];
    const int32_t n = 2, upper = 1;
    double s[4] = {4, 2, 2, 5}, cwork[2];
    int32_t cpiv[2] = {0, 0};
    double sa[6] = {0, 3, 0, 1, 0, 0}, sval[2], esup[2], u[9], v[4];
    const int32_t job_uv = 11;

    dqrdc_(a, &lda, &nrow, &ncol, aux, piv, work, &pivot);
    check(piv[0] == 1 && piv[1] == 2 && a[0] == -2.0, "dqrdc_");
    dqrsl_(a, &lda, &nrow, &k, aux, y, NULL, qty, coef, resid, NULL, &job_ls, &info);
    check(info == 0 && fabs(coef[0] - 2.0) < 1e-15 && fabs(coef[1] - 3.0) < 1e-15 &&
              fabs(resid[2] - 5.0) < 1e-15,
          "dqrsl_");
    dtrsl_(t, &n, &n, rhs, &upper, &info); /* [2 1; 0 4] x = (3, 8) */
    check(info == 0 && rhs[0] == 0.5 && rhs[1] == 2.0, "dtrsl_");
    dtrco_(t, &n, &n, &rcest, z, &upper);
    check(rcest > 0.0 && rcest <= 1.0, "dtrco_");
    dchdc_(s, &n, &n, cwork, cpiv, &pivot, &info); /* pivots 5, then 4 - 4/5 */
    check(info == 2 && cpiv[0] == 2 && cpiv[1] == 1 && s[0] == sqrt(5.0), "dchdc_");
    dsvdc_(sa, &nrow, &nrow, &ncol, sval, esup, u, &nrow, v, &ncol, work, &job_uv, &info);
    check(info == 0 && sval[0] == 3.0 && sval[1] == 1.0, "dsvdc_");
}

int main(void)
{
    kernels();
    decompositions();
    if (failures == 0) printf("every routine reached through tarn.h\n");
    return failures == 0 ? 0 : 1;
}
