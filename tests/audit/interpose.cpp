// Interposition: this program is linked with the system BLAS ahead of
// libtarn.so, so that every global reference to a BLAS name (dnrm2_, ddot_...)
// binds to the BLAS. The library's own calls between its routines must still
// reach its own definitions. The library's one-pass scaled norm of
// (1e-300, 1e-300) is 1e-300*sqrt(2) as computed in double, which differs in
// the last bit from what the reference BLAS returns; a reflection formed by
// householder_ shows which norm it used.

#include "tarn.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

template <class F> F from_tarn(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    if (p == nullptr) {
        std::fprintf(stderr, "%s not found in libtarn\n", name);
        ++failures;
    }
    F f;
    std::memcpy(&f, &p, sizeof f);
    return f;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD);
    if (lib == nullptr) {
        std::fprintf(stderr, "libtarn is not loaded: %s\n", dlerror());
        return 1;
    }
    const int32_t n = 2, one = 1, k = 1;
    const double x[2] = {1e-300, 1e-300};
    const double own = 1e-300 * std::sqrt(2.0);

    // The global name reaches the BLAS (it comes first), which differs.
    check(dnrm2_(&n, x, &one) != own, "the BLAS norm is the one the global name reaches");

    using nrm2_fn = double (*)(const int32_t*, const double*, const int32_t*);
    auto tarn_nrm2 = from_tarn<nrm2_fn>(lib, "dnrm2_");
    check(tarn_nrm2 != nullptr && tarn_nrm2(&n, x, &one) == own, "libtarn's own dnrm2_");

    // householder_ forms hdiag(1) = -||x|| with the library's norm.
    double h[2], hd[1];
    householder_(&n, &k, x, h, hd);
    check(hd[0] == -own, "householder_ reaches libtarn's dnrm2");

    // presele2_ with one forced column takes the same reflection.
    const int32_t ncand = 1, nforce = 1, nmax = 1;
    double xw[2] = {1e-300, 1e-300}, yw[2] = {1.0, 2.0}, rss[1], hv[2], hdg[1], yc[1], fv[2],
           w1[2], w2[2];
    int32_t isel[1], iused[1];
    presele2_(xw, &n, &ncand, yw, &nforce, &nmax, isel, rss, iused, hv, hdg, yc, fv, w1, w2, x);
    check(hdg[0] == -own, "presele2_ reaches libtarn's reflection");

    // nbsele_ picks its size with idamin_, which no BLAS defines.
    const int32_t nobs = 10, method = 2, m4 = 4, nf0 = 0;
    const double r[4] = {5.0, 1.0, 1.0, 3.0}, cost = 1.0;
    double crit[4];
    int32_t nsel = 0;
    nbsele_(&nobs, &nf0, r, &m4, &method, &cost, &nsel, crit);
    check(nsel == 2, "nbsele_ through the library's idamin_");

    if (failures == 0) std::printf("the library's calls reach its own routines\n");
    return failures == 0 ? 0 : 1;
}
