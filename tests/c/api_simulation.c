/* The simulation support, called once from C. */
#include "api.h"

void api_simulation(void)
{
    const int32_t nfour = 2, n = 2, ncol = 2, mord = 1, ld = 2, kind = 1;
    const double x[2] = {0.0, 0.0}, fcoef[8] = {1.0, 0.0, 2.0, 0.0, 3.0, 0.0, 4.0, 0.0};
    double xd[4], hval[2], pen[4], fval[2], gval[2];
    const double pt = 0.25, h = 0.1, c = 1.0;
    /* The checks below need info == 0, so a starting value of -1 makes a call that leaves it
       untouched fail. */
    int32_t info = -1;

    mkxys_(&nfour, &n, &ncol, &mord, x, fcoef, xd, &ld, hval, pen, &ld, fval, gval, &info);
    /* at x = 0: f = 1 + 0.5*3, g = 2 + 0.5*4, h = 1*2 + 2*3*4, columns (2, 0.5*4) */
    check(info == 0 && fval[0] == 2.5 && gval[1] == 4.0 && hval[0] == 26.0 && xd[0] == 2.0 &&
              xd[3] == 2.0 && pen[0] == 0.0 && pen[2] == 0.0,
          "mkxys_");
    /* Only the sign is tested from here on. k00_ takes the double h in the middle, f00_ the
       integer kind. */
    check(k00_(&pt, &h, &c) > 0.0, "k00_");
    check(f00_(&pt, &kind, &c) > 0.0, "f00_");
}
