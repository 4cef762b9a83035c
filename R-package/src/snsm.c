/* snsm.c: the semi-norm smoothing driver dsnsm1_ (a penalised regression
 * with the smoothing parameter chosen by the criterion imeth; imeth = 1 gives
 * dsnsm_'s results to the bit) */

#include "glue.h"

/* dsnsm1_: lwork >= ldec + nobs + w*(nobs - nnull + 1), ldec = 2*npar - nnull
 * + w*w, w = npar - nnull; liwork >= 2*npar - nnull. */
static void snsm_lengths(int64_t nobs, int64_t npar, int64_t nnull, int* lwork, int* liwork)
{
    const int64_t w = npar - nnull, ldec = 2 * npar - nnull + w * w;
    *lwork = rtarn_length(ldec + nobs + w * (nobs - nnull + 1), "the work array of dsnsm1_");
    *liwork = rtarn_length(2 * npar - nnull, "the integer work array of dsnsm1_");
}

SEXP rtarn_snsm(SEXP x, SEXP y, SEXP penalty, SEXP nnull, SEXP trtol, SEXP imeth, SEXP ngrid,
                SEXP lgrange, SEXP job)
{
    const int32_t nobs = nrows(x), npar = ncols(x);
    const double* xin = rtarn_matrix(x, nobs, "x");
    rtarn_matrix(penalty, npar, "penalty");
    if (ncols(penalty) != npar || TYPEOF(y) != REALSXP || XLENGTH(y) != nobs ||
        XLENGTH(lgrange) != 2)
        error("internal: penalty, y or lgrange of the wrong shape");
    int32_t nn = asInteger(nnull);
    const int32_t im = asInteger(imeth), ng = asInteger(ngrid), jb = asInteger(job);
    const int32_t ldcrit = ng > 1 ? ng : 1, ldx = nobs > npar ? nobs : npar;
    const double tol = asReal(trtol);
    int32_t lwork, liwork, info = 0;
    snsm_lengths(nobs, npar, nn, &lwork, &liwork);

    /* The design with max(nobs, npar) rows, as the reduction needs. */
    double* xd = rtarn_work((int64_t)ldx * npar);
    for (int64_t j = 0; j < npar; ++j)
        for (int64_t i = 0; i < ldx; ++i) xd[i + j * ldx] = i < nobs ? xin[i + j * nobs] : 0.0;
    SEXP sig = PROTECT(rtarn_copy(penalty)), yv = PROTECT(rtarn_copy(y));
    SEXP hatd = PROTECT(rtarn_doubles(nobs)), lg = PROTECT(rtarn_copy(lgrange));
    SEXP fitsum = PROTECT(rtarn_doubles(5)), iout = PROTECT(allocVector(INTSXP, 3));
    SEXP coef = PROTECT(rtarn_doubles(npar)), sv = PROTECT(rtarn_doubles(npar));
    SEXP crittab = PROTECT(rtarn_doubles(3 * (int64_t)ldcrit));
    SEXP srchsum = PROTECT(rtarn_doubles(9));
    dsnsm1_(xd, &ldx, REAL(yv), REAL(sig), &npar, &nobs, &npar, &nn, REAL(hatd), &tol, REAL(lg),
            &ng, REAL(fitsum), INTEGER(iout), REAL(coef), REAL(sv), REAL(crittab), &ldcrit,
            REAL(srchsum), rtarn_iwork(liwork), &liwork, rtarn_work(lwork), &lwork, &jb, &info,
            &im);
    SEXP nnull_out = PROTECT(rtarn_int(nn));
    SEXP out = rtarn_fit_list(info, yv, hatd, lg, fitsum, iout, coef, sv, crittab, srchsum,
                              "nnull", nnull_out);
    UNPROTECT(11);
    return out;
}
