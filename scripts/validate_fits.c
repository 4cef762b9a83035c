/* validate_fits: one thin plate fit of a data file, for scripts/validate_fits.R.
 *
 *   validate_fits tps DIM N JOB NCOV IN OUT
 *       dtpss_ of order 2 in DIM variables (1 or 2) on N observations, with
 *       NCOV covariates (0 or 1) and the given job digits, 41 grid points.
 *   validate_fits ptps N NCOV1 NCOV2 IN OUT
 *       dptpss_ of order 2 in one variable with NCOV1 + NCOV2 = 1 covariate
 *       of the given group, job 0, 41 grid points.
 *
 * IN holds little-endian doubles: the DIM coordinates of the points (N
 * each, one coordinate after the other), then the covariate (N, when there
 * is one), then y (N). OUT receives doubles: info, iout(1), the equivalent
 * degrees of freedom (the trace of the influence matrix, N - fitsum(4)),
 * n*lambda, the fitted values (N) and, for dtpss_ in one variable without a
 * covariate, the fitted spline at the 501 points 0, 0.002, ..., 1 (dpred_).
 * The work arrays have the lengths tarn.h gives for nu = N. Exit status 0
 * when OUT was written (whatever info says), 2 for bad arguments or files. */
#include "tarn.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { NGRID = 41, NPRED = 501 };

static void* take(size_t count, size_t size)
{
    void* p = calloc(count ? count : 1, size);
    if (!p) {
        fprintf(stderr, "validate_fits: out of memory\n");
        exit(2);
    }
    return p;
}
#define doubles(k) ((double*)take((size_t)(k), sizeof(double)))
#define ints(k) ((int32_t*)take((size_t)(k), sizeof(int32_t)))

static int read_doubles(const char* path, double* v, size_t n)
{
    FILE* f = fopen(path, "rb");
    size_t got;
    if (!f) return 0;
    got = fread(v, sizeof(double), n, f);
    fclose(f);
    return got == n;
}

static int write_result(const char* path, const double* head, int32_t n, const double* fit,
                        const double* pred, int32_t npred)
{
    FILE* f = fopen(path, "wb");
    int ok;
    if (!f) return 0;
    ok = fwrite(head, sizeof(double), 4, f) == 4;
    ok = ok && fwrite(fit, sizeof(double), (size_t)n, f) == (size_t)n;
    ok = ok && fwrite(pred, sizeof(double), (size_t)npred, f) == (size_t)npred;
    return (fclose(f) == 0) && ok;
}

/* dtpss_ and, in one variable without a covariate, dpred_ on the grid. */
static int fit_tps(int32_t dim, int32_t n, int32_t job, int32_t ncov, const char* in,
                   const char* out)
{
    const int32_t m = 2, ngrid = NGRID, ldcrit = NGRID;
    const int32_t nnull = mkpoly_(&m, &dim) + ncov;
    const int32_t lwork = n * (nnull + n + 2) + n + 2 * nnull, liwork = 3 * n + dim;
    const int32_t npred = dim == 1 && ncov == 0 ? NPRED : 0;
    double *data = doubles((size_t)n * (size_t)(dim + ncov + 1)), *des = data;
    double *s = data + (size_t)n * (size_t)dim, *y = s + (size_t)n * (size_t)ncov;
    double *hatd = doubles((size_t)n), *work = doubles((size_t)lwork), *sv = doubles((size_t)n);
    double *coef = doubles((size_t)(nnull + n)), *crittab = doubles(3 * NGRID);
    double fitsum[5], srchsum[9], lgrange[2] = {0.0, 0.0}, head[4], xp[NPRED], yp[NPRED];
    int32_t *iwork = ints((size_t)liwork), iout[4] = {0, 0, 0, 0}, info = 0;
    int32_t i;
    if (!read_doubles(in, data, (size_t)n * (size_t)(dim + ncov + 1))) return 2;
    dtpss_(des, &n, &n, &dim, &m, s, &n, &ncov, y, &ngrid, hatd, lgrange, fitsum, iout, coef, sv,
           crittab, &ldcrit, srchsum, work, &lwork, iwork, &liwork, &job, &info);
    for (i = 0; i < npred; ++i) {
        xp[i] = (double)i / (NPRED - 1);
        yp[i] = 0.0;
    }
    if (info <= 0 && npred > 0) {
        const int32_t nu = iout[3], ncoef = iout[1], none = 0, lw = (2 + nu) * npred;
        double* pw = doubles((size_t)lw);
        int32_t pinfo = 0, iw[1];
        dpred_(xp, &npred, &npred, &dim, &m, des, &n, &nu, s, &n, &none, &none, coef, &ncoef, yp,
               pw, &lw, iw, &pinfo);
        free(pw);
    }
    head[0] = info;
    head[1] = iout[0];
    head[2] = info <= 0 ? n - fitsum[3] : 0.0;
    head[3] = info <= 0 ? fitsum[0] * n : 0.0;
    return write_result(out, head, n, y, yp, npred) ? 0 : 2;
}

/* dptpss_ in one variable with one covariate of either group. */
static int fit_ptps(int32_t n, int32_t ncov1, int32_t ncov2, const char* in, const char* out)
{
    const int32_t dim = 1, m = 2, ngrid = NGRID, ldcrit = NGRID, job = 0;
    const int32_t nt = 2 + ncov1, nnull = nt + ncov2, npar = ncov2 + n, w = n - nt;
    const int32_t ldx = npar > n ? npar : n;
    const int32_t u = ldx * npar + npar * npar + nt * (2 * n) + nt;
    const int32_t v = npar + n + w * (npar + n - 2 * nnull + 2);
    const int32_t lwork = u + (v > n ? v : n), liwork = 2 * n + npar + w;
    double *data = doubles(3 * (size_t)n), *des = data, *s = data + n, *y = data + 2 * (size_t)n;
    double *hatd = doubles((size_t)n), *work = doubles((size_t)lwork), *sv = doubles((size_t)n);
    double *coef = doubles((size_t)(nnull + n)), *crittab = doubles(3 * NGRID);
    double fitsum[5], srchsum[9], lgrange[2] = {0.0, 0.0}, head[4];
    int32_t *iwork = ints((size_t)liwork), iout[4] = {0, 0, 0, 0}, info = 0;
    if (!read_doubles(in, data, 3 * (size_t)n)) return 2;
    dptpss_(des, &n, &n, &dim, &m, s, &n, &ncov1, &ncov2, y, &ngrid, hatd, lgrange, fitsum, iout,
            coef, sv, crittab, &ldcrit, srchsum, work, &lwork, iwork, &liwork, &job, &info);
    head[0] = info;
    head[1] = iout[0];
    head[2] = info <= 0 ? n - fitsum[3] : 0.0;
    head[3] = info <= 0 ? fitsum[0] * n : 0.0;
    return write_result(out, head, n, y, NULL, 0) ? 0 : 2;
}

int main(int argc, char** argv)
{
    if (argc == 8 && strcmp(argv[1], "tps") == 0) {
        const int32_t dim = atoi(argv[2]), n = atoi(argv[3]), ncov = atoi(argv[5]);
        if ((dim == 1 || dim == 2) && n > 3 && (ncov == 0 || ncov == 1))
            return fit_tps(dim, n, atoi(argv[4]), ncov, argv[6], argv[7]);
    } else if (argc == 7 && strcmp(argv[1], "ptps") == 0) {
        const int32_t n = atoi(argv[2]), ncov1 = atoi(argv[3]), ncov2 = atoi(argv[4]);
        if (n > 3 && ncov1 >= 0 && ncov2 >= 0 && ncov1 + ncov2 == 1)
            return fit_ptps(n, ncov1, ncov2, argv[5], argv[6]);
    }
    fprintf(stderr, "usage: validate_fits tps DIM N JOB NCOV IN OUT\n"
                    "       validate_fits ptps N NCOV1 NCOV2 IN OUT\n");
    return 2;
}
