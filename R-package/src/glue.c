/* glue.c: the helpers that the package's entry points share */

#include "glue.h"

int rtarn_length(int64_t v, const char* what)
{
    /* The test precedes the narrowing cast below, which could otherwise turn a large v into a
       wrong or negative length. */
    if (v > INT32_MAX) error("the problem is too large: %s would need %lld elements, more "
                             "than 2^31 - 1", what, (long long)v);
    return (int)v;
}

double* rtarn_matrix(SEXP x, int nrow, const char* what)
{
    if (TYPEOF(x) != REALSXP || !isMatrix(x) || nrows(x) != nrow)
        error("internal: %s must be a double matrix with %d rows", what, nrow);
    return REAL(x);
}

SEXP rtarn_doubles(int64_t n)
{
    /* allocVector leaves doubles uninitialised, hence the zero fill; n = 0 still yields one
       element. */
    SEXP v = PROTECT(allocVector(REALSXP, (R_xlen_t)(n > 1 ? n : 1)));
    for (R_xlen_t i = 0; i < XLENGTH(v); ++i) REAL(v)[i] = 0.0;
    UNPROTECT(1);
    return v;
}

SEXP rtarn_copy(SEXP x)
{
    if (TYPEOF(x) != REALSXP) error("internal: a double argument was expected");
    /* The drivers write results into their arguments, so a duplicate keeps the R caller's own
       object unchanged. */
    return duplicate(x);
}

double* rtarn_work(int64_t n)
{
    /* R_alloc does not clear the memory: a caller must not count on zeros. */
    return (double*)R_alloc((size_t)(n > 1 ? n : 1), sizeof(double));
}

int32_t* rtarn_iwork(int64_t n)
{
    return (int32_t*)R_alloc((size_t)(n > 1 ? n : 1), sizeof(int32_t));
}

void rtarn_out(RtarnOut* out, int n)
{
    out->list = PROTECT(allocVector(VECSXP, n));
    /* This allocation may trigger a collection, so the list is protected first; once attached as
       its attribute, the names live as long as the list. */
    out->names = allocVector(STRSXP, n);
    setAttrib(out->list, R_NamesSymbol, out->names);
    UNPROTECT(1);
    PROTECT(out->list);
    out->next = 0;
}

void rtarn_put(RtarnOut* out, const char* name, SEXP value)
{
    /* Storing value before mkChar allocates lets callers pass a fresh, unprotected object: the
       protected list already holds it. */
    SET_VECTOR_ELT(out->list, out->next, value);
    SET_STRING_ELT(out->names, out->next, mkChar(name));
    out->next += 1;
}

SEXP rtarn_int(int v)
{
    return ScalarInteger(v);
}

SEXP rtarn_fit_list(int info, SEXP fitted, SEXP hat, SEXP lgrange, SEXP fitsum, SEXP iout,
                    SEXP coef, SEXP sv, SEXP crittab, SEXP srchsum, const char* name, SEXP extra)
{
    RtarnOut out;
    rtarn_out(&out, 11);
    rtarn_put(&out, "info", rtarn_int(info));
    rtarn_put(&out, "fitted", fitted);
    rtarn_put(&out, "hat", hat);
    rtarn_put(&out, "lgrange", lgrange);
    rtarn_put(&out, "fitsum", fitsum);
    rtarn_put(&out, "iout", iout);
    rtarn_put(&out, "coef", coef);
    rtarn_put(&out, "sv", sv);
    rtarn_put(&out, "crittab", crittab);
    rtarn_put(&out, "srchsum", srchsum);
    rtarn_put(&out, name, extra);
    /* Balances rtarn_out; the list returns unprotected, and the arguments' protection stays the
       caller's to release. */
    UNPROTECT(1);
    return out.list;
}

SEXP rtarn_mkpoly(SEXP m, SEXP dim)
{
    const int32_t mm = asInteger(m), dd = asInteger(dim);
    return ScalarInteger(mkpoly_(&mm, &dd));
}
