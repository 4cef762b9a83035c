/* The dense decompositions, called once from C. */
#include "api.h"

#include <stddef.h>

#include <math.h>

/* Runs the dense decompositions on matrices small enough to solve by hand. dqrsl_ needs the
   factors that dqrdc_ leaves in a and aux, so those two calls must stay in order; the triangle t
   serves both the solve and the condition estimate. */
void api_linalg(void)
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
    /* Job 110 asks for coefficients and residuals, so the two NULL outputs are not referenced; the
       answers are 4/2, 3/1 and the unreachable third entry 5. */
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
    /* Job 11 returns all three left vectors, hence u is 3 x 3. */
    dsvdc_(sa, &nrow, &nrow, &ncol, sval, esup, u, &nrow, v, &ncol, work, &job_uv, &info);
    check(info == 0 && sval[0] == 3.0 && sval[1] == 1.0, "dsvdc_");
}
