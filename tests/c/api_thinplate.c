/* The thin plate matrices and replicated points, called once from C. */
#include "api.h"

#include <math.h>

void api_thinplate(void)
{
    /* Four observations in one variable, two of them at the point 1. */
    const int32_t m = 2, n = 4, dim = 1, ld = 4, none = 0, one = 1;
    double des[4] = {3.0, 1.0, 0.0, 1.0}, s[1] = {0.0}, t[8], k[16], wt[4];
    double y[4] = {1.0, 2.0, 3.0, 4.0}, hatd[1] = {0.0}, ssrep = -1.0;
    int32_t npoly = 0, info = -1, ptr[1], perm[4], rep[4], nuobs = 0;

    dmaket_(&m, &n, &dim, des, &ld, s, &ld, &none, &npoly, t, &ld, ptr, &info);
    check(info == 0 && npoly == 2 && t[0] == 1.0 && t[4] == 3.0, "dmaket_");
    dmakek_(&m, &n, &dim, des, &ld, &n, des, &ld, k, &ld);
    check(k[0] == 0.0 && fabs(k[1] - 8.0 / 12.0) < 1e-15, "dmakek_");

    dreps_(des, &ld, &n, &dim, s, &ld, &none, &none, wt, perm, &nuobs, rep, &one, &info);
    check(info == 0 && nuobs == 3 && perm[0] == 3 && perm[1] == 2 && perm[2] == 4 && rep[2] == 1,
          "dreps_");
    duni_(des, &ld, &n, &dim, rep, des, &ld);
    check(des[0] == 0.0 && des[1] == 1.0 && des[2] == 3.0, "duni_");
    dsuy_(y, &n, &nuobs, hatd, wt, perm, rep, &ssrep, &none);
    check(ssrep == 2.0 && y[0] == 3.0 && y[1] == 6.0 / sqrt(2.0), "dsuy_");
}
