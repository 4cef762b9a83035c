/* The thin plate matrices and replicated points, called once from C. */
#include "api.h"

#include <stddef.h>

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

    {
        /* Three distinct points: T = [1, x] factored, K turned to F'KF; the
         * partial problem on the same points. */
        const int32_t three = 3, nt = 2;
        double pts[3] = {0.0, 1.0, 2.0}, w[3] = {0.0, 0.0, 0.0}, tq[6], aux[2], kk[9], wk[3];
        double tobs[6], tu[6], x[9], sig[9], k2[9];
        int32_t nnull = 0, npar = 0, ip[1];
        dsetup_(pts, &three, s, &three, &dim, &m, &none, &three, w, tq, &three, &nnull, aux, kk,
                &three, wk, ip, &info);
        check(info == 0 && nnull == 2 && fabs(kk[8]) > 0.0, "dsetup_");
        dmakek_(&m, &three, &dim, pts, &three, &three, pts, &three, k2, &three);
        dftkf_(tq, &three, &three, &nnull, aux, k2, &three, wk);
        check(k2[8] == kk[8], "dftkf_");

        dmaket_(&m, &three, &dim, pts, &three, s, &three, &none, &npoly, tobs, &three, ip, &info);
        dmaket_(&m, &three, &dim, pts, &three, s, &three, &none, &npoly, tu, &three, ip, &info);
        dmakek_(&m, &three, &dim, pts, &three, &three, pts, &three, x, &three);
        dmakek_(&m, &three, &dim, pts, &three, &three, pts, &three, sig, &three);
        dctsx_(tobs, &three, &nt, s, &three, &none, &three, tu, &three, &three, sig, &three, x,
               &three, &npar, aux, wk);
        check(npar == 3 && x[0] == 1.0 && sig[0] == 0.0 && fabs(sig[8] - kk[8]) < 1e-14, "dctsx_");
    }

    dreps_(des, &ld, &n, &dim, s, &ld, &none, &none, wt, perm, &nuobs, rep, &one, &info);
    check(info == 0 && nuobs == 3 && perm[0] == 3 && perm[1] == 2 && perm[2] == 4 && rep[2] == 1,
          "dreps_");
    duni_(des, &ld, &n, &dim, rep, des, &ld);
    check(des[0] == 0.0 && des[1] == 1.0 && des[2] == 3.0, "duni_");
    dsuy_(y, &n, &nuobs, hatd, wt, perm, rep, &ssrep, &none);
    check(ssrep == 2.0 && y[0] == 3.0 && y[1] == 6.0 / sqrt(2.0), "dsuy_");
    {
        /* the spline 1 + 2x + 0.5 E(|x - 0|) at x = 2 in one dimension: E = r^3/12 */
        const int32_t npred = 1, dimp = 1, mp = 2, nu = 1, zero = 0, ncoef = 3, lw = 3;
        const double xp[1] = {2.0}, xu[1] = {0.0}, cf[3] = {1.0, 2.0, 0.5};
        double yp[1], wkp[3];
        int32_t iwp[1], infop = -1;
        dpred_(xp, &npred, &npred, &dimp, &mp, xu, &nu, &nu, NULL, &npred, &zero, &zero, cf,
               &ncoef, yp, wkp, &lw, iwp, &infop);
        check(infop == 0 && fabs(yp[0] - (5.0 + 0.5 * 8.0 / 12.0)) < 1e-14, "dpred_");
    }
    {
        /* A cubic smoothing spline through six observations, two of them at
         * the point 1, with the replicate search: five distinct points. */
        const int32_t no = 6, d1 = 1, m2 = 2, nc = 0, ngrid = 8, ldcrit = 8, job = 1;
        const int32_t lwork = 5 * (2 + 5 + 2) + 6, liwork = 2 * 6 + 3;
        double x[6] = {0.5, 1.0, 2.25, 1.0, 3.5, 2.75}, yy[6] = {0.3, 1.1, 0.9, 1.4, 2.2, 1.7};
        double sc[1] = {0.0}, hd[6], lg[2], fs[5], cf[7], svv[3], ct[24], ss[9], wk[51];
        int32_t io[4], iw[15], inf = -9;
        dtpss_(x, &no, &no, &d1, &m2, sc, &no, &nc, yy, &ngrid, hd, lg, fs, io, cf, svv, ct,
               &ldcrit, ss, wk, &lwork, iw, &liwork, &job, &inf);
        check(inf <= 0 && io[3] == 5 && io[2] == 2 && yy[1] == yy[3] && fabs(fs[4] - 0.045) < 1e-15,
              "dtpss_");
    }
    {
        /* The same observations as a partial spline: every observation a row
         * of the design, the distinct points in order of first appearance. */
        const int32_t no = 6, d1 = 1, m2 = 2, nc = 0, ngrid = 8, ldcrit = 8, job = 0;
        const int32_t lwork = 6 * 5 + 5 * 5 + 2 * (6 + 5) + 2 + (5 + 6 + 3 * (5 + 6 - 4 + 2));
        const int32_t liwork = 2 * 6 + 5 + 3;
        double x[6] = {0.5, 1.0, 2.25, 1.0, 3.5, 2.75}, yy[6] = {0.3, 1.1, 0.9, 1.4, 2.2, 1.7};
        double sc[1] = {0.0}, hd[6], lg[2], fs[5], cf[7], svv[3], ct[24], ss[9], wk[150];
        int32_t io[4], iw[20], inf = -9;
        dptpss_(x, &no, &no, &d1, &m2, sc, &no, &nc, &nc, yy, &ngrid, hd, lg, fs, io, cf, svv, ct,
                &ldcrit, ss, wk, &lwork, iw, &liwork, &job, &inf);
        check(inf <= 0 && io[3] == 5 && io[2] == 2 && x[3] == 3.5 && fabs(yy[1] - yy[3]) < 1e-12,
              "dptpss_");
    }
}
