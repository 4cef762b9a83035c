/* init.c: registers the package's native entry points; no symbol is looked
 * up by name at run time. */

#include <R_ext/Rdynload.h>
#include "glue.h"

/* R's integers are the library's 32-bit integers. The entries pass through
 * void (*)(void), the type any function pointer converts to and from. */
typedef char rtarn_int_is_int32[sizeof(int) == sizeof(int32_t) ? 1 : -1];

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
    {NULL, NULL, 0}};

void R_init_tarn(DllInfo* dll)
{
    R_registerRoutines(dll, NULL, entries, NULL, NULL);
    R_useDynamicSymbols(dll, FALSE);
    R_forceSymbols(dll, TRUE);
}
