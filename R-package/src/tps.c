/* tps.c: the thin plate drivers dtpss_ and dptpss_, and prediction (dpred_)
 *
 * The work lengths are those of tarn.h with the number of distinct points
 * nu taken as nobs, which the header says always suffices: the distinct
 * points are known only once the driver has searched the replicates. */

#include "glue.h"

/* dtpss_: lwork >= nu*(nnull + nu + 2) + nobs + e, e = max(0, 2*nnull - nu)
 * when nu > nnull and max(0, nnull - nobs) otherwise; liwork >= 2*nobs +
 * max(nu - nnull, dim). Beyond the minimum, 128*nu doubles (as far as a
 * 32-bit length allows) give the decomposition room for its record of
 * rotations, which makes large fits faster and changes no result. */
static void tps_lengths(int64_t nobs, int64_t nnull, int64_t dim, int* lwork, int* liwork)
{
    const int64_t nu = nobs;
    int64_t e = nu > nnull ? 2 * nnull - nu : nnull - nobs;
    if (e < 0) e = 0;
    const int64_t spare = nu - nnull > dim ? nu - nnull : dim;
    const int64_t least = nu * (nnull + nu + 2) + nobs + e;
    int64_t record = 128 * nu;
    if (least <= INT32_MAX && record > INT32_MAX - least) record = INT32_MAX - least;
    if (least > INT32_MAX) record = 0;
    *lwork = rtarn_length(least + record, "the work array of dtpss_");
    *liwork = rtarn_length(2 * nobs + spare, "the integer work array of dtpss_");
}

/* dptpss_: lwork >= U + max(V, nu), U = L*npar + npar^2 + nt*(nobs + nu) + nt,
 * V = npar + nobs + w*(npar + nobs - 2*nnull + 2), npar = ncov2 + nu,
 * L = max(npar, nobs), w = nu - nt; liwork >= 2*nobs + max(npar + w, dim). */
static void ptps_lengths(int64_t nobs, int64_t nt, int64_t ncov2, int64_t dim, int* lwork,
                         int* liwork)
{
    const int64_t nu = nobs, nnull = nt + ncov2, npar = ncov2 + nu, w = nu - nt;
    const int64_t big = npar > nobs ? npar : nobs;
    const int64_t u = big * npar + npar * npar + nt * (nobs + nu) + nt;
    const int64_t v = npar + nobs + w * (npar + nobs - 2 * nnull + 2);
    const int64_t ints = npar + w > dim ? npar + w : dim;
    *lwork = rtarn_length(u + (v > nu ? v : nu), "the work array of dptpss_");
    *liwork = rtarn_length(2 * nobs + ints, "the integer work array of dptpss_");
}

/* dpred_: lwork >= (npoly + nuobs)*npred; iwork of dim integers. */
static int pred_length(int64_t npoly, int64_t nu, int64_t npred)
{
    return rtarn_length((npoly + nu) * npred, "the work array of dpred_");
}

SEXP rtarn_tps(SEXP x, SEXP y, SEXP z, SEXP m, SEXP ngrid, SEXP lgrange, SEXP job)
{
    const int32_t nobs = nrows(x), dim = ncols(x), ncov = ncols(z);
    rtarn_matrix(x, nobs, "x");
    rtarn_matrix(z, nobs, "z");
    if (TYPEOF(y) != REALSXP || XLENGTH(y) != nobs || XLENGTH(lgrange) != 2)
        error("internal: y or lgrange of the wrong shape");
    const int32_t mm = asInteger(m), ng = asInteger(ngrid), jb = asInteger(job);
    const int32_t ldcrit = ng > 1 ? ng : 1, lds = nobs > 1 ? nobs : 1;
    const int64_t nnull = (int64_t)mkpoly_(&mm, &dim) + ncov;
    int32_t lwork, liwork, info = 0;
    tps_lengths(nobs, nnull, dim, &lwork, &liwork);

    SEXP des = PROTECT(rtarn_copy(x)), s = PROTECT(ncov ? rtarn_copy(z) : rtarn_doubles(1));
    SEXP yv = PROTECT(rtarn_copy(y)), hatd = PROTECT(rtarn_doubles(nobs));
    SEXP lg = PROTECT(rtarn_copy(lgrange)), fitsum = PROTECT(rtarn_doubles(5));
    SEXP iout = PROTECT(allocVector(INTSXP, 4));
    SEXP coef = PROTECT(rtarn_doubles(nnull + nobs)), sv = PROTECT(rtarn_doubles(nobs));
    SEXP crittab = PROTECT(rtarn_doubles(3 * (int64_t)ldcrit));
    SEXP srchsum = PROTECT(rtarn_doubles(9));
    dtpss_(REAL(des), &nobs, &nobs, &dim, &mm, REAL(s), &lds, &ncov, REAL(yv), &ng, REAL(hatd),
           REAL(lg), REAL(fitsum), INTEGER(iout), REAL(coef), REAL(sv), REAL(crittab), &ldcrit,
           REAL(srchsum), rtarn_work(lwork), &lwork, rtarn_iwork(liwork), &liwork, &jb, &info);
    SEXP out = rtarn_fit_list(info, yv, hatd, lg, fitsum, iout, coef, sv, crittab, srchsum,
                              "points", des);
    UNPROTECT(11);
    return out;
}

SEXP rtarn_ptps(SEXP x, SEXP y, SEXP z, SEXP ncov1, SEXP m, SEXP ngrid, SEXP lgrange, SEXP job)
{
    const int32_t nobs = nrows(x), dim = ncols(x), n1 = asInteger(ncov1), n2 = ncols(z) - n1;
    rtarn_matrix(x, nobs, "x");
    rtarn_matrix(z, nobs, "z");
    if (TYPEOF(y) != REALSXP || XLENGTH(y) != nobs || XLENGTH(lgrange) != 2 || n1 < 0 || n2 < 0)
        error("internal: y, lgrange or ncov1 of the wrong shape");
    const int32_t mm = asInteger(m), ng = asInteger(ngrid), jb = asInteger(job);
    const int32_t ldcrit = ng > 1 ? ng : 1, lds = nobs > 1 ? nobs : 1;
    const int64_t nt = (int64_t)mkpoly_(&mm, &dim) + n1;
    int32_t lwork, liwork, info = 0;
    ptps_lengths(nobs, nt, n2, dim, &lwork, &liwork);

    SEXP des = PROTECT(rtarn_copy(x)), s = PROTECT(n1 + n2 ? rtarn_copy(z) : rtarn_doubles(1));
    SEXP yv = PROTECT(rtarn_copy(y)), hatd = PROTECT(rtarn_doubles(nobs));
    SEXP lg = PROTECT(rtarn_copy(lgrange)), fitsum = PROTECT(rtarn_doubles(5));
    SEXP iout = PROTECT(allocVector(INTSXP, 4));
    SEXP coef = PROTECT(rtarn_doubles(nt + n2 + nobs)), sv = PROTECT(rtarn_doubles(nobs));
    SEXP crittab = PROTECT(rtarn_doubles(3 * (int64_t)ldcrit));
    SEXP srchsum = PROTECT(rtarn_doubles(9));
    dptpss_(REAL(des), &nobs, &nobs, &dim, &mm, REAL(s), &lds, &n1, &n2, REAL(yv), &ng,
            REAL(hatd), REAL(lg), REAL(fitsum), INTEGER(iout), REAL(coef), REAL(sv),
            REAL(crittab), &ldcrit, REAL(srchsum), rtarn_work(lwork), &lwork,
            rtarn_iwork(liwork), &liwork, &jb, &info);
    SEXP out = rtarn_fit_list(info, yv, hatd, lg, fitsum, iout, coef, sv, crittab, srchsum,
                              "points", des);
    UNPROTECT(11);
    return out;
}

SEXP rtarn_pred(SEXP xnew, SEXP znew, SEXP m, SEXP points, SEXP ncov1, SEXP coef)
{
    const int32_t npred = nrows(xnew), dim = ncols(xnew), nu = nrows(points);
    const int32_t n1 = asInteger(ncov1), n2 = ncols(znew) - n1, mm = asInteger(m);
    rtarn_matrix(xnew, npred, "xnew");
    rtarn_matrix(znew, npred, "znew");
    rtarn_matrix(points, nu, "points");
    if (ncols(points) != dim || TYPEOF(coef) != REALSXP)
        error("internal: points or coef of the wrong shape");
    const int32_t ncoef = (int32_t)XLENGTH(coef), ld = npred > 1 ? npred : 1;
    const int32_t ldu = nu > 1 ? nu : 1;
    const int32_t lwork = pred_length(mkpoly_(&mm, &dim), nu, npred);
    int32_t info = 0;
    SEXP ypred = PROTECT(rtarn_doubles(npred));
    SEXP s = PROTECT(n1 + n2 ? znew : rtarn_doubles(1));
    dpred_(REAL(xnew), &ld, &npred, &dim, &mm, REAL(points), &ldu, &nu, REAL(s), &ld, &n1, &n2,
           REAL(coef), &ncoef, REAL(ypred), rtarn_work(lwork), &lwork, rtarn_iwork(dim), &info);
    RtarnOut out;
    rtarn_out(&out, 2);
    rtarn_put(&out, "info", rtarn_int(info));
    rtarn_put(&out, "fit", ypred);
    UNPROTECT(3);
    return out.list;
}
