/* select.c: forward selection and the model size (presele2_, nbsele_), the
 * hybrid adaptive spline fit (has1_) and the selection cost by perturbation
 * (libcost2_ after rstart_)
 *
 * Every matrix with n rows has leading dimension n. The selection routines
 * take heap scratch and end the process when a request exceeds 2^31 - 1
 * bytes: that is refused here first, with an R error, so that an R session
 * is never ended by the size of its data. */

#include "glue.h"

/* The bytes of heap scratch a selection routine will ask for: doubles * 8
 * must stay within 2^31 - 1. */
static void heap_check(int64_t doubles, const char* routine)
{
    if (doubles > INT32_MAX / 8)
        error("the problem is too large: %s would need %lld doubles of heap scratch, more than "
              "2^31 - 1 bytes", routine, (long long)doubles);
}

/* The arrays of presele2_ (and of the final selection of has1_ and
 * libcost2_): n*max(nmax, 1) for hvec, n*nmax for fitv. */
typedef struct {
    int32_t *isel, *iused;
    double *rss, *ywork, *xwork, *hvec, *hdiag, *ycomp, *fitv, *w1, *w2;
} Selection;

static void selection_arrays(Selection* a, SEXP isel, SEXP rss, SEXP fitv, int64_t n,
                             int64_t ncand, int64_t nmax)
{
    a->isel = INTEGER(isel);
    a->rss = REAL(rss);
    a->fitv = REAL(fitv);
    a->iused = rtarn_iwork(ncand);
    a->ywork = rtarn_work(n);
    a->xwork = rtarn_work(n * ncand);
    a->hvec = rtarn_work(n * (nmax > 1 ? nmax : 1));
    a->hdiag = rtarn_work(nmax);
    a->ycomp = rtarn_work(nmax);
    a->w1 = rtarn_work(n);
    a->w2 = rtarn_work(n);
}

static SEXP ints(int64_t n)
{
    SEXP v = PROTECT(allocVector(INTSXP, (R_xlen_t)(n > 1 ? n : 1)));
    for (R_xlen_t i = 0; i < XLENGTH(v); ++i) INTEGER(v)[i] = 0;
    UNPROTECT(1);
    return v;
}

/* The number of steps presele2_ made: isel(k) = 0 marks a step not made. */
static int32_t steps_made(const int32_t* isel, int32_t nmax)
{
    int32_t k = 0;
    while (k < nmax && isel[k] != 0) ++k;
    return k;
}

SEXP rtarn_select(SEXP x, SEXP y, SEXP nforce, SEXP nmax, SEXP method, SEXP cost)
{
    const int32_t n = nrows(x), ncand = ncols(x);
    const double* xc = rtarn_matrix(x, n, "x");
    if (TYPEOF(y) != REALSXP || XLENGTH(y) != n) error("internal: y of the wrong length");
    const int32_t nf = asInteger(nforce), nm = asInteger(nmax), me = asInteger(method);
    const double co = asReal(cost);
    rtarn_length((int64_t)n * ncand, "the candidate matrix");
    rtarn_length((int64_t)n * nm, "the fitted values per size");
    heap_check(n, "presele2_");

    SEXP isel = PROTECT(ints(nm)), rss = PROTECT(rtarn_doubles(nm));
    SEXP fitv = PROTECT(rtarn_doubles((int64_t)n * nm)), crit = PROTECT(rtarn_doubles(nm));
    for (int32_t k = 0; k < nm; ++k) REAL(rss)[k] = REAL(crit)[k] = NA_REAL;
    Selection a;
    selection_arrays(&a, isel, rss, fitv, n, ncand, nm);
    memcpy(a.xwork, xc, sizeof(double) * (size_t)n * (size_t)ncand);
    memcpy(a.ywork, REAL(y), sizeof(double) * (size_t)n);
    presele2_(a.xwork, &n, &ncand, a.ywork, &nf, &nm, a.isel, a.rss, a.iused, a.hvec, a.hdiag,
              a.ycomp, a.fitv, a.w1, a.w2, xc);
    /* The model size among the sizes made, as has1_ chooses it. */
    const int32_t steps = steps_made(a.isel, nm);
    int32_t nsel = 0;
    if (steps > 0) nbsele_(&n, &nf, a.rss, &steps, &me, &co, &nsel, REAL(crit));
    RtarnOut out;
    rtarn_out(&out, 6);
    rtarn_put(&out, "isel", isel);
    rtarn_put(&out, "steps", rtarn_int(steps));
    rtarn_put(&out, "rss", rss);
    rtarn_put(&out, "fitv", fitv);
    rtarn_put(&out, "nsel", rtarn_int(nsel));
    rtarn_put(&out, "crit", crit);
    UNPROTECT(5);
    return out.list;
}

/* has1_: its refit's work array n + nmax + (nmax - nforce)*(n + nmax -
 * 2*nforce + 2) (not passed: the array must have it) and 2*nmax - nforce
 * integers. */
static void has_lengths(int64_t n, int64_t nmax, int64_t nforce, int* lwork, int* liwork)
{
    *lwork = rtarn_length(n + nmax + (nmax - nforce) * (n + nmax - 2 * nforce + 2),
                          "the work array of has1_");
    *liwork = rtarn_length(2 * nmax - nforce, "the integer work array of has1_");
}

SEXP rtarn_has(SEXP x, SEXP y, SEXP nforce, SEXP nmax, SEXP method, SEXP cost, SEXP ridge,
               SEXP iselonly, SEXP imeth, SEXP ngrid, SEXP lgrange, SEXP job, SEXP trtol)
{
    const int32_t n = nrows(x), ncand = ncols(x);
    const double* xc = rtarn_matrix(x, n, "x");
    if (TYPEOF(y) != REALSXP || XLENGTH(y) != n || XLENGTH(lgrange) != 2)
        error("internal: y or lgrange of the wrong shape");
    int32_t nf = asInteger(nforce);
    const int32_t nf0 = nf, nm = asInteger(nmax), me = asInteger(method);
    const int32_t only = asInteger(iselonly), im = asInteger(imeth), ng = asInteger(ngrid);
    const int32_t jb = asInteger(job), ldcrit = ng > 1 ? ng : 1;
    const double co = asReal(cost), ri = asReal(ridge), tol = asReal(trtol);
    int32_t lwork, liwork, nsel = 0, info = 0;
    has_lengths(n, nm, nf, &lwork, &liwork);
    rtarn_length((int64_t)n * ncand, "the candidate matrix");
    rtarn_length((int64_t)n * nm, "the fitted values per size");
    rtarn_length((int64_t)nm * nm, "the penalty of the refit");
    heap_check(n, "presele2_");

    SEXP isel = PROTECT(ints(nm)), rss = PROTECT(rtarn_doubles(nm));
    SEXP fitv = PROTECT(rtarn_doubles((int64_t)n * nm)), crit = PROTECT(rtarn_doubles(nm));
    SEXP coef = PROTECT(rtarn_doubles(nm)), yfit = PROTECT(rtarn_doubles(n));
    SEXP lg = PROTECT(rtarn_copy(lgrange)), sv = PROTECT(rtarn_doubles(nm));
    for (int32_t k = 0; k < nm; ++k) REAL(rss)[k] = REAL(crit)[k] = NA_REAL;
    Selection a;
    selection_arrays(&a, isel, rss, fitv, n, ncand, nm);
    double sighat = NA_REAL, edf = NA_REAL;
    has1_(&n, REAL(y), xc, &nf, &ncand, &nm, &me, &co, &ri, &only, &nsel, a.isel, REAL(coef),
          REAL(yfit), &sighat, &edf, REAL(crit), a.rss, &info, REAL(lg), &ldcrit, &ng, &jb, &tol,
          a.iused, rtarn_iwork(liwork), a.ywork, a.xwork, a.hvec, rtarn_work((int64_t)n * nm),
          rtarn_work((int64_t)nm * nm), rtarn_work(n), REAL(sv), rtarn_work(3 * (int64_t)ldcrit),
          rtarn_work(lwork), &im, a.hdiag, a.ycomp, a.fitv, a.w1, a.w2);
    /* has1_ keeps its search summary to itself; the criterion block holds the
     * refit's residual sum of squares and trace of I - A at the chosen point. */
    const int refit = only != 1 && nsel > nf0;
    RtarnOut out;
    rtarn_out(&out, 15);
    rtarn_put(&out, "info", rtarn_int(refit ? info : 0));
    rtarn_put(&out, "refit", ScalarLogical(refit));
    rtarn_put(&out, "nsel", rtarn_int(nsel));
    rtarn_put(&out, "isel", isel);
    rtarn_put(&out, "steps", rtarn_int(steps_made(a.isel, nm)));
    rtarn_put(&out, "coef", coef);
    rtarn_put(&out, "fitted", yfit);
    rtarn_put(&out, "fitv", fitv);
    rtarn_put(&out, "sighat", ScalarReal(sighat));
    rtarn_put(&out, "edf", ScalarReal(edf));
    rtarn_put(&out, "crit", crit);
    rtarn_put(&out, "rss", rss);
    rtarn_put(&out, "lgrange", lg);
    rtarn_put(&out, "nforce", rtarn_int(nf));
    SEXP search = PROTECT(rtarn_doubles(2));
    REAL(search)[0] = refit ? gcvcom_.rsscur : NA_REAL;
    REAL(search)[1] = refit ? gcvcom_.trcur : NA_REAL;
    rtarn_put(&out, "rsstr", search);
    UNPROTECT(10);
    return out.list;
}

/* libcost2_: the arrays per replicate, hvrep n*mh*nrep (mh = nmax), fitrep
 * n*nmax*nrep, pert and yrep n*nrep, iselrep nmax*nrep; heap scratch of
 * n*nrep + 2n + nmax doubles. */
SEXP rtarn_gdf(SEXP x, SEXP y, SEXP nforce, SEXP nmax, SEXP nrep, SEXP sigma, SEXP seed)
{
    const int32_t n = nrows(x), ncand = ncols(x);
    const double* xc = rtarn_matrix(x, n, "x");
    if (TYPEOF(y) != REALSXP || XLENGTH(y) != n) error("internal: y of the wrong length");
    const int32_t nf = asInteger(nforce), nm = asInteger(nmax), nr = asInteger(nrep);
    const int32_t sd = asInteger(seed);
    const double sg = asReal(sigma);
    const int64_t per = (int64_t)n * nm * nr;
    rtarn_length((int64_t)n * ncand, "the candidate matrix");
    rtarn_length(per, "the fitted values per replicate");
    heap_check((int64_t)n * nr + 2 * (int64_t)n + nm, "libcost2_");

    SEXP isel = PROTECT(ints(nm)), rss = PROTECT(rtarn_doubles(nm));
    SEXP fitv = PROTECT(rtarn_doubles((int64_t)n * nm)), bcost = PROTECT(rtarn_doubles(nm));
    SEXP g = PROTECT(rtarn_doubles(nm));
    for (int32_t k = 0; k < nm; ++k) REAL(rss)[k] = NA_REAL;
    Selection a;
    selection_arrays(&a, isel, rss, fitv, n, ncand, nm);
    rstart_(&sd);
    libcost2_(&n, REAL(y), xc, &nf, &ncand, &nm, REAL(bcost), &nr, REAL(g), &sg, a.isel, a.rss,
              a.iused, a.ywork, a.xwork, a.hvec, rtarn_work(per), &nm,
              rtarn_work((int64_t)nm * nr), rtarn_work((int64_t)n * nr), a.hdiag, a.ycomp,
              rtarn_work(per), a.fitv, a.w1, a.w2, rtarn_work((int64_t)n * nr));
    RtarnOut out;
    rtarn_out(&out, 5);
    rtarn_put(&out, "gdf", g);
    rtarn_put(&out, "cost", bcost);
    rtarn_put(&out, "isel", isel);
    rtarn_put(&out, "steps", rtarn_int(steps_made(a.isel, nm)));
    rtarn_put(&out, "rss", rss);
    UNPROTECT(6);
    return out.list;
}
