/* init.c: registers the package's native entry points (its .Call glue and
 * the library routines it calls through .C); no symbol is looked up by name
 * when R calls them.
 *
 * R's own library exports routines of the same names as four of the
 * library's (dqrdc_, dqrsl_, dtrsl_, dtrco_, its LINPACK copies), and the
 * loader binds a name in this package to the first definition in the
 * process, which is R's. So those entries take their addresses from the
 * tarn library itself, the object that defines dtpss_ (which only it does),
 * when the package is loaded. */

#ifndef _GNU_SOURCE
#define _GNU_SOURCE /* dladdr */
#endif
#include <dlfcn.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>
#include <string.h>
#include "glue.h"

/* R's integers are the library's 32-bit integers. The entries pass through
 * void (*)(void), the type any function pointer converts to and from. */
typedef char rtarn_int_is_int32[sizeof(int) == sizeof(int32_t) ? 1 : -1];

/* The library's routines that R/knots.R composes, called through .C: every
 * argument an R double or integer vector passed by address, as the
 * library takes them (its header gives the lengths, knots.R sizes them). */
#define D REALSXP
#define I INTSXP
static R_NativePrimitiveArgType dqrdc_types[] = {D, I, I, I, D, I, D, I};
static R_NativePrimitiveArgType dqrsl_types[] = {D, I, I, I, D, D, D, D, D, D, D, I, I};
static R_NativePrimitiveArgType dtrsl_types[] = {D, I, I, D, I, I};
static R_NativePrimitiveArgType dtrco_types[] = {D, I, I, D, D, I};
static R_NativePrimitiveArgType dmaket_types[] = {I, I, I, D, I, D, I, I, I, D, I, I, I};
static R_NativePrimitiveArgType dmakek_types[] = {I, I, I, D, I, I, D, I, D, I};
static R_NativePrimitiveArgType dctsx_types[] = {D, I, I, D, I, I, I, D, I,
                                                 I, D, I, D, I, I, D, D};
static R_NativePrimitiveArgType dsgdc_types[] = {D, I, I, I, D, I, I};
static R_NativePrimitiveArgType dcrtz_types[] = {D, I, I, I, I, D, I, D, I, D, I};
static R_NativePrimitiveArgType ddcom_types[] = {D, I, D, I, I, I, I, D, I, D,
                                                 I, D, I, D, D, I, I, I, I, I};
static R_NativePrimitiveArgType drsap_types[] = {D, I, I, I, D, D, I, I, I, D, D, D, D};
static R_NativePrimitiveArgType dvlop1_types[] = {D, D, I, I, I, D, D, D, I,
                                                  D, D, I, D, D, I, I, I};
static R_NativePrimitiveArgType dcfcr_types[] = {D, I, I, D, I, I, I, D, I, D, I,
                                                 D, I, D, I, D, D, D, D, D, D, I};
#undef D
#undef I
#define CENTRY(name, n) {#name, (DL_FUNC)(void (*)(void))&name, n, name##types}
static R_CMethodDef centries[] = {
    CENTRY(dqrdc_, 8),   CENTRY(dqrsl_, 13), CENTRY(dtrsl_, 6),  CENTRY(dtrco_, 6),
    CENTRY(dmaket_, 13), CENTRY(dmakek_, 10), CENTRY(dctsx_, 17), CENTRY(dsgdc_, 7),
    CENTRY(dcrtz_, 11),  CENTRY(ddcom_, 20), CENTRY(drsap_, 13), CENTRY(dvlop1_, 17),
    CENTRY(dcfcr_, 22),  {NULL, NULL, 0, NULL}};
#undef CENTRY

/* The tarn library's handle (a reference that dlclose gives back), or NULL
 * when it cannot be told apart from the rest of the process. */
static void* library_handle(void)
{
    Dl_info info;
    if (dladdr((void*)(void (*)(void))&dtpss_, &info) == 0 || info.dli_fname == NULL) return NULL;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

/* The library's own definition of each routine registered above, in place
 * of whatever the loader bound the name to (the entries stay as bound when
 * the library cannot be told apart; the tests check that it can). */
static void own_routines(void)
{
    void* lib = library_handle();
    if (lib == NULL) return;
    for (R_CMethodDef* e = centries; e->name != NULL; ++e) {
        void* own = dlsym(lib, e->name);
        if (own != NULL) e->fun = (DL_FUNC)own;
    }
    dlclose(lib); /* the library stays loaded: this package links it */
}

/* For the tests: whether each routine registered for .C is the library's
 * own definition (the address the library itself gives for its name). */
SEXP rtarn_own_routines(void)
{
    int n = 0;
    while (centries[n].name != NULL) ++n;
    SEXP r = PROTECT(allocVector(LGLSXP, n));
    SEXP names = PROTECT(allocVector(STRSXP, n));
    void* lib = library_handle();
    for (int i = 0; i < n; ++i) {
        SET_STRING_ELT(names, i, mkChar(centries[i].name));
        LOGICAL(r)[i] = lib != NULL && dlsym(lib, centries[i].name) == (void*)centries[i].fun;
    }
    if (lib != NULL) dlclose(lib);
    setAttrib(r, R_NamesSymbol, names);
    UNPROTECT(2);
    return r;
}

static const R_CallMethodDef entries[] = {
    {"rtarn_mkpoly", (DL_FUNC)(void (*)(void))&rtarn_mkpoly, 2},
    {"rtarn_tps", (DL_FUNC)(void (*)(void))&rtarn_tps, 7},
    {"rtarn_ptps", (DL_FUNC)(void (*)(void))&rtarn_ptps, 8},
    {"rtarn_pred", (DL_FUNC)(void (*)(void))&rtarn_pred, 6},
    {"rtarn_snsm", (DL_FUNC)(void (*)(void))&rtarn_snsm, 9},
    {"rtarn_select", (DL_FUNC)(void (*)(void))&rtarn_select, 6},
    {"rtarn_has", (DL_FUNC)(void (*)(void))&rtarn_has, 13},
    {"rtarn_gdf", (DL_FUNC)(void (*)(void))&rtarn_gdf, 7},
    {"rtarn_reseed", (DL_FUNC)(void (*)(void))&rtarn_reseed, 2},
    {"rtarn_rnor", (DL_FUNC)(void (*)(void))&rtarn_rnor, 1},
    {"rtarn_runi", (DL_FUNC)(void (*)(void))&rtarn_runi, 1},
    {"rtarn_own_routines", (DL_FUNC)(void (*)(void))&rtarn_own_routines, 0},
    {NULL, NULL, 0}};

void R_init_tarn(DllInfo* dll)
{
    own_routines();
    R_registerRoutines(dll, centries, entries, NULL, NULL);
    R_useDynamicSymbols(dll, FALSE);
    R_forceSymbols(dll, TRUE);
}
