/* many.c: the library's generators, reseeded and drawn (rstart_, uni_,
 * rnor_) */

#include "glue.h"

SEXP rtarn_reseed(SEXP normal, SEXP uniform)
{
    const int32_t ns = asInteger(normal), us = asInteger(uniform);
    rstart_(&ns);
    /* Reseeding draws the first number of the new sequence: not used. */
    (void)uni_(&us);
    return R_NilValue;
}

SEXP rtarn_rnor(SEXP n)
{
    const R_xlen_t len = asInteger(n);
    SEXP out = PROTECT(allocVector(REALSXP, len));
    for (R_xlen_t i = 0; i < len; ++i) REAL(out)[i] = (double)rnor_();
    UNPROTECT(1);
    return out;
}

SEXP rtarn_runi(SEXP n)
{
    const R_xlen_t len = asInteger(n);
    const int32_t next = 0;
    SEXP out = PROTECT(allocVector(REALSXP, len));
    for (R_xlen_t i = 0; i < len; ++i) REAL(out)[i] = uni_(&next);
    UNPROTECT(1);
    return out;
}
