/* glue.h: what the package's C glue shares
 *
 * Each entry point unpacks its SEXPs (the R code has already coerced them
 * to double matrices and integer scalars and checked their shapes), sizes
 * the library's work arrays from the lengths tarn.h states, calls one
 * driver and returns its outputs as a named list. Work arrays come from
 * R_alloc and are released when the .Call returns. */

#ifndef RTARN_GLUE_H
#define RTARN_GLUE_H

#include <R.h>
#include <Rinternals.h>
#include <stdint.h>
#include <tarn.h>

/* A length or count for the library's 32-bit interface, formed in 64-bit
 * arithmetic: one beyond 2^31 - 1 is refused with an R error naming it. */
int rtarn_length(int64_t v, const char* what);

/* The double contents of a matrix argument with nrow rows (any number of
 * columns); an R error when it is not one. */
double* rtarn_matrix(SEXP x, int nrow, const char* what);

/* A fresh double vector of length n (at least one element, so that the
 * library always receives a valid address), protected by the caller. */
SEXP rtarn_doubles(int64_t n);

/* A fresh double copy of x, protected by the caller. */
SEXP rtarn_copy(SEXP x);

/* Work arrays that live until the .Call returns (at least one element). */
double* rtarn_work(int64_t n);
int32_t* rtarn_iwork(int64_t n);

/* The list returned to R: n slots filled in order by rtarn_put. */
typedef struct {
    SEXP list, names;
    int next;
} RtarnOut;
void rtarn_out(RtarnOut* out, int n); /* protects one object */
void rtarn_put(RtarnOut* out, const char* name, SEXP value);
SEXP rtarn_int(int v);

/* The outputs that the smoothing drivers share (info, the fitted values,
 * the hat diagonal, the interval searched, fitsum, iout, the coefficients,
 * the singular values, the criterion table, srchsum) and one more output,
 * as a named list. */
SEXP rtarn_fit_list(int info, SEXP fitted, SEXP hat, SEXP lgrange, SEXP fitsum, SEXP iout,
                    SEXP coef, SEXP sv, SEXP crittab, SEXP srchsum, const char* name, SEXP extra);

/* The entry points, registered in init.c. */
SEXP rtarn_mkpoly(SEXP m, SEXP dim);
SEXP rtarn_own_routines(void);
SEXP rtarn_tps(SEXP x, SEXP y, SEXP z, SEXP m, SEXP ngrid, SEXP lgrange, SEXP job);
SEXP rtarn_ptps(SEXP x, SEXP y, SEXP z, SEXP ncov1, SEXP m, SEXP ngrid, SEXP lgrange, SEXP job);
SEXP rtarn_pred(SEXP xnew, SEXP znew, SEXP m, SEXP points, SEXP ncov1, SEXP coef);
SEXP rtarn_snsm(SEXP x, SEXP y, SEXP penalty, SEXP nnull, SEXP trtol, SEXP imeth, SEXP ngrid,
                SEXP lgrange, SEXP job);
SEXP rtarn_select(SEXP x, SEXP y, SEXP nforce, SEXP nmax, SEXP method, SEXP cost);
SEXP rtarn_has(SEXP x, SEXP y, SEXP nforce, SEXP nmax, SEXP method, SEXP cost, SEXP ridge,
               SEXP iselonly, SEXP imeth, SEXP ngrid, SEXP lgrange, SEXP job, SEXP trtol);
SEXP rtarn_gdf(SEXP x, SEXP y, SEXP nforce, SEXP nmax, SEXP nrep, SEXP sigma, SEXP seed);
SEXP rtarn_reseed(SEXP normal, SEXP uniform);
SEXP rtarn_rnor(SEXP n);
SEXP rtarn_runi(SEXP n);

#endif
