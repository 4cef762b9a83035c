/* tarn-demo: the library's main services on simulated data, in one run.
 *
 * The data come from the library's own test functions and generators, seeded
 * from --seed: design points from uni_, noise from rnor_, true curves from
 * f00_ (a two-mode normal mixture density with a narrow first mode), k00_ (a
 * periodic Gaussian bump) and mkxys_ (a periodic function given by its
 * Fourier coefficients). Four fits:
 *   (a) a thin plate spline in one variable (dtpss_), the smoothing parameter
 *       chosen by generalized cross-validation, evaluated on a grid (dpred_);
 *   (b) a thin plate spline in two variables on design points that are each
 *       observed twice (dtpss_ collapses the replicates), on a grid;
 *   (c) the hybrid adaptive fit (has1_) of the data of (a) on a kernel
 *       candidate matrix: forward selection, model size, penalised refit;
 *   (d) the selection cost by perturbation (libcost2_), then the hybrid fit
 *       again with every selected basis charged that cost.
 * It prints a table per fit and writes the data, the true values and the
 * fitted curves to a CSV file. It needs no input and no network. */
#define _POSIX_C_SOURCE 199309L

#include "tarn.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Exit codes, as --help states them. */
enum { EXIT_FIT = 1, EXIT_USAGE = 2, EXIT_OUTPUT = 3, EXIT_MEMORY = 4 };

enum { N_MIN = 20, N_MAX = 5000, N_DEFAULT = 200 };
enum { NGRID = 41 };            /* grid points of every smoothing-parameter search */
enum { NCURVE = 201 };          /* points of the one-variable curves */
enum { NSIDE = 21 };            /* the two-variable grid is NSIDE x NSIDE */
enum { NCENTRES = 60 };         /* kernel candidates of the hybrid fit, at most */
enum { NMAX = 30, NFORCE = 2 }; /* largest model size, at most; 1 and x forced */
enum { NREP = 30 };             /* perturbed replicates of libcost2_ */

static const double root2pi = 2.5066282746310002; /* sqrt(2 pi), the normalising factor */
static const double sigma_1d = 0.5;               /* noise of (a), (c), (d) */
static const double sigma_2d = 0.25;              /* noise of (b) */
static const double bandwidth = 0.02;             /* of the kernel candidates */
static const int32_t mixture_kind = 1;            /* f00_: modes at 0.3 and 0.5 */

static const char usage[] =
    "usage: tarn-demo [--seed S] [--n N] [--out DIR] [--help]\n"
    "\n"
    "Simulates data with the library's test functions and seeded generators and\n"
    "fits (a) a thin plate spline in one variable, (b) a thin plate spline in two\n"
    "variables with replicated design points, (c) a hybrid adaptive spline on a\n"
    "kernel candidate matrix, and (d) the selection cost by perturbation followed\n"
    "by the hybrid fit charged that cost. Prints a table per fit: the number of\n"
    "observations, the chosen log10(n*lambda), the criterion value there (GCV),\n"
    "the equivalent degrees of freedom, the noise estimate, the mean squared error\n"
    "against the true curve and the time the library took. Writes the data, the\n"
    "true values and the fitted curves to DIR/tarn-demo.csv, with the columns\n"
    "fit (a to d), kind (data or curve), x1, x2, y, truth, fitted.\n"
    "\n"
    "options:\n"
    "  --seed S   seed of both generators, a 32-bit integer (default 1; 0 keeps\n"
    "             their load-time state, which is reproducible too)\n"
    "  --n N      observations per data set, 20 <= N <= 5000 (default 200; the\n"
    "             thin plate fits take time of the order of N^3: seconds at\n"
    "             1000, a few minutes at 5000)\n"
    "  --out DIR  existing folder for tarn-demo.csv (default: the current folder)\n"
    "  --help     this text\n"
    "\n"
    "exit codes:\n"
    "  0  every fit succeeded and the CSV file was written\n"
    "  1  a fit failed: a library routine returned an error code (printed)\n"
    "  2  the command line was not understood\n"
    "  3  the CSV file could not be written\n"
    "  4  memory could not be allocated\n";

/* ---------------------------------------------------------------------- */
/* Helpers                                                                 */
/* ---------------------------------------------------------------------- */

static void* take(size_t count, size_t size)
{
    void* p = calloc(count ? count : 1, size);
    if (!p) {
        fprintf(stderr, "tarn-demo: out of memory\n");
        exit(EXIT_MEMORY);
    }
    return p;
}
#define DOUBLES(k) ((double*)take((size_t)(k), sizeof(double)))
#define INTS(k) ((int32_t*)take((size_t)(k), sizeof(int32_t)))

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec * 1e-6;
}

static double mean_square_error(int32_t n, const double* fit, const double* truth)
{
    double s = 0.0;
    int32_t i;
    for (i = 0; i < n; ++i) s += (fit[i] - truth[i]) * (fit[i] - truth[i]);
    return s / n;
}

/* One row of a table. */
struct Summary {
    int32_t n;
    double t;     /* the chosen log10(n*lambda) */
    double crit;  /* the criterion value there */
    double edf;   /* equivalent degrees of freedom, the trace of the influence matrix */
    double sigma; /* noise estimate */
    double mse;   /* mean squared error against the true values */
    double ms;    /* time of the library calls */
};

static void print_table(const char* title, const struct Summary* s)
{
    printf("%s\n", title);
    printf("  %6s %12s %11s %8s %8s %10s %10s\n", "n", "log10(n*lam)", "criterion", "edf", "sigma",
           "mse", "time");
    printf("  %6d %12.4f %11.5g %8.2f %8.4f %10.4g %7.1f ms\n", s->n, s->t, s->crit, s->edf,
           s->sigma, s->mse, s->ms);
}

/* A negative info is a warning that comes with complete results. */
static void note_warning(int32_t info)
{
    if (info <= -10) {
        printf("  note: the penalised block was not numerically positive definite; the fit\n"
               "        left its numerically null directions out\n");
        info += 10;
    }
    if (info == -1)
        printf("  note: the chosen smoothing parameter is at the lower end of its search\n");
    if (info == -2)
        printf("  note: the chosen smoothing parameter is at the upper end of its search\n");
    if (info == -3)
        printf("  note: the null-space dimension was raised (a penalty of lower rank)\n");
}

static int failed(const char* routine, int32_t info)
{
    fprintf(stderr, "tarn-demo: %s returned info = %d (its meaning is in tarn.h)\n", routine, info);
    return EXIT_FIT;
}

/* ---------------------------------------------------------------------- */
/* True curves                                                             */
/* ---------------------------------------------------------------------- */

static double mixture(double x)
{
    return f00_(&x, &mixture_kind, &root2pi);
}

/* The periodic wave p(x) = 2 (0.5 cos 2 pi x + 0.3 sin 2 pi x) +
 * 0.5 (0.4 cos 4 pi x), evaluated by mkxys_ from its Fourier coefficient
 * records (a_k, b_k, c_k, d_k), k = 0..2 (the second function, g = 1, and the
 * one-column design are not used). */
static int32_t periodic(int32_t n, const double* x, double* p)
{
    static const double fcoef[12] = {0.0, 0.0, 1.0, 0.0, 0.5, 0.3, 0.0, 0.0, 0.4, 0.0, 0.0, 0.0};
    const int32_t nfour = 4, ncol = 1, mord = 2, one = 1;
    double *xd = DOUBLES(n), *hval = DOUBLES(n), *gval = DOUBLES(n), pen[1];
    int32_t info = -1;
    mkxys_(&nfour, &n, &ncol, &mord, x, fcoef, xd, &n, hval, pen, &one, p, gval, &info);
    free(xd);
    free(hval);
    free(gval);
    return info;
}

/* The surface of (b): p(x1) + k00_(x2 - 0.5, 0.2), the wave along x1 and a
 * bump across the middle along x2. */
static int32_t surface(int32_t n, const double* x1, const double* x2, double* g)
{
    const double h = 0.2;
    const int32_t info = periodic(n, x1, g);
    int32_t i;
    for (i = 0; i < n; ++i) {
        const double d = x2[i] - 0.5;
        g[i] += k00_(&d, &h, &root2pi);
    }
    return info;
}

/* ---------------------------------------------------------------------- */
/* Thin plate splines: dtpss_ and dpred_                                   */
/* ---------------------------------------------------------------------- */

/* One thin plate fit of order 2. des holds the distinct points in rows
 * 1..nu (leading dimension nobs), coef the ncoef coefficients. */
struct Tps {
    int32_t nobs, dim, m, nu, ncoef, info;
    int32_t kept, block; /* directions of the penalised block used, and its order */
    double *des, *fit, *coef;
    double fitsum[5], srchsum[9];
};

/* Fits y at the nobs points des (nobs x dim, copied) by dtpss_ with the
 * given job; the work arrays have the lengths tarn.h gives, with the number
 * of distinct points nu bounded by nobs. */
static int32_t tps_fit(struct Tps* f, int32_t nobs, int32_t dim, const double* des, const double* y,
                       int32_t job)
{
    const int32_t m = 2, ncov = 0, ngrid = NGRID, ldcrit = NGRID, lds = 1;
    const int32_t nnull = mkpoly_(&m, &dim) + ncov;
    const int32_t lwork = nobs * (nnull + nobs + 2) + nobs + 2 * nnull;
    const int32_t liwork = 2 * nobs + nobs + dim;
    double *work = DOUBLES(lwork), *hatd = DOUBLES(nobs), *sv = DOUBLES(nobs);
    double *crittab = DOUBLES(3 * ngrid), s[1] = {0.0}, lgrange[2] = {0.0, 0.0};
    int32_t *iwork = INTS(liwork), iout[4] = {0, 0, 0, 0};

    f->nobs = nobs;
    f->dim = dim;
    f->m = m;
    f->des = DOUBLES(nobs * dim);
    f->fit = DOUBLES(nobs);
    f->coef = DOUBLES(nnull + nobs);
    memcpy(f->des, des, sizeof(double) * (size_t)nobs * (size_t)dim);
    memcpy(f->fit, y, sizeof(double) * (size_t)nobs);
    dtpss_(f->des, &nobs, &nobs, &dim, &m, s, &lds, &ncov, f->fit, &ngrid, hatd, lgrange, f->fitsum,
           iout, f->coef, sv, crittab, &ldcrit, f->srchsum, work, &lwork, iwork, &liwork, &job,
           &f->info);
    f->ncoef = iout[1];
    f->nu = iout[3];
    f->kept = iout[0];
    f->block = iout[3] - iout[2];
    free(work);
    free(hatd);
    free(sv);
    free(crittab);
    free(iwork);
    return f->info;
}

/* Evaluates the fitted spline at the npred points xpred (npred x dim). */
static int32_t tps_predict(const struct Tps* f, int32_t npred, const double* xpred, double* ypred)
{
    const int32_t none = 0, lds = 1, npoly = mkpoly_(&f->m, &f->dim);
    const int32_t lwork = (npoly + f->nu) * npred;
    double *work = DOUBLES(lwork), s[1] = {0.0};
    int32_t *iwork = INTS(f->dim), info = -1;
    dpred_(xpred, &npred, &npred, &f->dim, &f->m, f->des, &f->nobs, &f->nu, s, &lds, &none, &none,
           f->coef, &f->ncoef, ypred, work, &lwork, iwork, &info);
    free(work);
    free(iwork);
    return info;
}

/* fitsum(3) is the residual sum of squares and fitsum(4) the trace of I - A
 * at the chosen point, both over all nobs observations; srchsum(1) the
 * chosen t and srchsum(4) the criterion there. */
static struct Summary tps_summary(const struct Tps* f, const double* truth, double ms)
{
    struct Summary s;
    s.n = f->nobs;
    s.t = f->srchsum[0];
    s.crit = f->srchsum[3];
    s.edf = f->nobs - f->fitsum[3];
    s.sigma = sqrt(f->fitsum[2] / f->fitsum[3]);
    s.mse = mean_square_error(f->nobs, f->fit, truth);
    s.ms = ms;
    return s;
}

/* The table's notes of a thin plate fit: the warnings, and how much of a
 * penalised block that was not numerically positive definite was used. */
static void tps_notes(const struct Tps* f)
{
    note_warning(f->info);
    if (f->info <= -10)
        printf("        (%d of the block's %d directions kept)\n", f->kept, f->block);
}

static void tps_free(struct Tps* f)
{
    free(f->des);
    free(f->fit);
    free(f->coef);
}

/* ---------------------------------------------------------------------- */
/* Hybrid adaptive fit: has1_ and libcost2_                                */
/* ---------------------------------------------------------------------- */

/* The candidate matrix of has1_'s kernel layout: the forced columns 1 and
 * x, then column 2 + c = k00_(x - x_c, bandwidth), centred at observation c
 * for c = 1..ncand - 2, so that xcand(a, 2 + b) is kernel b at centre a. */
struct Candidates {
    int32_t n, ncand, nmax;
    const double* centres; /* the first ncand - 2 observations */
    double* xcand;         /* n x ncand */
};

static double candidate(const struct Candidates* c, int32_t j, double x)
{
    double d;
    if (j == 1) return 1.0;
    if (j == 2) return x;
    d = x - c->centres[j - NFORCE - 1];
    return k00_(&d, &bandwidth, &root2pi);
}

static void candidates_build(struct Candidates* c, int32_t n, const double* x)
{
    int32_t i, j;
    c->n = n;
    c->ncand = NFORCE + (n < NCENTRES ? n : NCENTRES);
    c->nmax = n / 2 < NMAX ? n / 2 : NMAX;
    c->centres = x;
    c->xcand = DOUBLES(n * c->ncand);
    for (j = 1; j <= c->ncand; ++j)
        for (i = 0; i < n; ++i) c->xcand[i + (size_t)n * (size_t)(j - 1)] = candidate(c, j, x[i]);
}

struct Hybrid {
    int32_t n, nforce, nsel, info;
    int32_t isel[NMAX];
    double coef[NMAX], sv[NMAX], lgrange[2], sighat, edf, rss, trace;
    double* yfit;
};

/* has1_ with every work array of the length tarn.h gives. */
static int32_t hybrid_fit(struct Hybrid* h, const struct Candidates* c, const double* y,
                          double cost)
{
    const int32_t n = c->n, ncand = c->ncand, nmax = c->nmax;
    const int32_t method = 1, iselonly = 0, ngrid = NGRID, ldcrit = NGRID, job = 0;
    const int32_t imeth = 1; /* the refit's smoothing parameter by GCV */
    const double ridge = 1e-3, trtol = 0.0;
    const int32_t lwork = n + nmax + (nmax - NFORCE) * (n + nmax - 2 * NFORCE + 2);
    double crit[NMAX], rss[NMAX], hdiag[NMAX], ycomp[NMAX];
    double *ywork = DOUBLES(n), *xwork = DOUBLES(n * ncand), *hvec = DOUBLES(n * nmax);
    double *xsel = DOUBLES(n * nmax), *sig = DOUBLES(nmax * nmax), *hatd = DOUBLES(n);
    double *crittab = DOUBLES(3 * ngrid), *work = DOUBLES(lwork), *fitv = DOUBLES(n * nmax);
    double *w1 = DOUBLES(n), *w2 = DOUBLES(n);
    int32_t *iused = INTS(ncand), iwork[2 * NMAX];

    h->n = n;
    h->nforce = NFORCE;
    h->nsel = 0;
    h->info = 0;
    h->lgrange[0] = h->lgrange[1] = 0.0;
    h->yfit = DOUBLES(n);
    has1_(&n, y, c->xcand, &h->nforce, &ncand, &nmax, &method, &cost, &ridge, &iselonly, &h->nsel,
          h->isel, h->coef, h->yfit, &h->sighat, &h->edf, crit, rss, &h->info, h->lgrange, &ldcrit,
          &ngrid, &job, &trtol, iused, iwork, ywork, xwork, hvec, xsel, sig, hatd, h->sv, crittab,
          work, &imeth, hdiag, ycomp, fitv, w1, w2);
    /* The search's last evaluation is at the chosen point. */
    h->rss = gcvcom_.rsscur;
    h->trace = gcvcom_.trcur;
    if (h->nsel == h->nforce) {
        /* No penalised part was chosen, so there was no refit: the fit is
         * the least-squares fit on the forced columns. */
        memcpy(h->yfit, fitv + (size_t)(h->nsel - 1) * (size_t)n, sizeof(double) * (size_t)n);
    }
    free(ywork);
    free(xwork);
    free(hvec);
    free(xsel);
    free(sig);
    free(hatd);
    free(crittab);
    free(work);
    free(fitv);
    free(w1);
    free(w2);
    free(iused);
    return h->info;
}

/* t = log10(n*lambda) from the trace of I - A that the search left in
 * gcvcom_. has1_ keeps its search summary to itself, but the trace
 * T(t) = (n - nnull - nsv) + sum 1/(sv(i)^2/10^t + 1) is strictly increasing
 * in t, so bisection recovers the chosen t from T and the singular values. */
static double t_from_trace(const struct Hybrid* h)
{
    const int32_t w = h->nsel - h->nforce;
    double lo = h->lgrange[0] - 10.0, hi = h->lgrange[1] + 10.0;
    int32_t nsv = 0, i, k;
    while (nsv < w && nsv < h->n - h->nforce && h->sv[nsv] * h->sv[nsv] > 0.0) ++nsv;
    for (k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi), rho = pow(10.0, mid);
        double t = (double)(h->n - h->nforce - nsv);
        for (i = 0; i < nsv; ++i) t += 1.0 / (h->sv[i] * h->sv[i] / rho + 1.0);
        if (t < h->trace)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

static struct Summary hybrid_summary(const struct Hybrid* h, const double* truth, double ms)
{
    struct Summary s;
    s.n = h->n;
    s.mse = mean_square_error(h->n, h->yfit, truth);
    s.ms = ms;
    s.sigma = h->sighat;
    s.edf = h->edf;
    if (h->nsel == h->nforce) {
        s.t = s.crit = s.sigma = NAN;
        s.edf = h->nforce;
    } else {
        /* The GCV score n*RSS/T^2 at the chosen point. */
        s.t = t_from_trace(h);
        s.crit = h->n * h->rss / (h->trace * h->trace);
    }
    return s;
}

/* The refit at x: the sum of coef(k) times candidate isel(k). */
static double hybrid_at(const struct Hybrid* h, const struct Candidates* c, double x)
{
    double v = 0.0;
    int32_t k;
    for (k = 0; k < h->nsel; ++k) v += h->coef[k] * candidate(c, h->isel[k], x);
    return v;
}

static void print_selection(const struct Hybrid* h, const struct Candidates* c)
{
    int32_t k;
    printf("  model size %d of at most %d (1 and x forced), columns of %d candidates:", h->nsel,
           c->nmax, c->ncand);
    for (k = 0; k < h->nsel; ++k) printf(" %d", h->isel[k]);
    printf("\n");
}

/* ---------------------------------------------------------------------- */
/* The four fits                                                           */
/* ---------------------------------------------------------------------- */

/* The one-variable data of (a), (c) and (d), the true curve on a grid. */
struct Data1 {
    int32_t n;
    double *x, *y, *truth, *grid, *gtruth;
};

static void write_hybrid_csv(FILE* csv, const char* fit, const struct Data1* d,
                             const struct Hybrid* h, const struct Candidates* c)
{
    int32_t i;
    for (i = 0; i < d->n; ++i)
        fprintf(csv, "%s,data,%.10g,,%.10g,%.10g,%.10g\n", fit, d->x[i], d->y[i], d->truth[i],
                h->yfit[i]);
    if (h->nsel > h->nforce) {
        for (i = 0; i < NCURVE; ++i)
            fprintf(csv, "%s,curve,%.10g,,,%.10g,%.10g\n", fit, d->grid[i], d->gtruth[i],
                    hybrid_at(h, c, d->grid[i]));
    }
}

static int fit_a(FILE* csv, const struct Data1* d)
{
    double* gfit = DOUBLES(NCURVE);
    struct Tps a;
    int32_t info, i;
    struct Summary s;
    const double start = now_ms();

    info = tps_fit(&a, d->n, 1, d->x, d->y, 0);
    if (info > 0) return failed("dtpss_", info);
    info = tps_predict(&a, NCURVE, d->grid, gfit);
    if (info != 0) return failed("dpred_", info);
    s = tps_summary(&a, d->truth, now_ms() - start);
    print_table("(a) thin plate spline in one variable, order 2, by GCV (dtpss_, dpred_)", &s);
    tps_notes(&a);
    printf("  truth: the f00_ mixture, noise sd %.2f; %d coefficients\n\n", sigma_1d, a.ncoef);
    for (i = 0; i < d->n; ++i)
        fprintf(csv, "a,data,%.10g,,%.10g,%.10g,%.10g\n", d->x[i], d->y[i], d->truth[i], a.fit[i]);
    for (i = 0; i < NCURVE; ++i)
        fprintf(csv, "a,curve,%.10g,,,%.10g,%.10g\n", d->grid[i], d->gtruth[i], gfit[i]);
    tps_free(&a);
    free(gfit);
    return EXIT_SUCCESS;
}

/* nu distinct points on the unit square, uniform; observation i is at point
 * i mod nu, so every point is observed twice (the last one once when n is
 * odd), and the replicates are not next to one another. */
static int fit_b(FILE* csv, int32_t n)
{
    const int32_t zero = 0, nu = (n + 1) / 2, ng = NSIDE * NSIDE;
    double *pts = DOUBLES(2 * nu), *des = DOUBLES(2 * n), *y = DOUBLES(n), *truth = DOUBLES(n);
    double *sq = DOUBLES(2 * ng), *sqtruth = DOUBLES(ng), *sqfit = DOUBLES(ng), start;
    struct Tps b;
    struct Summary s;
    int32_t info, i, j;

    for (i = 0; i < 2 * nu; ++i) pts[i] = uni_(&zero);
    for (i = 0; i < n; ++i) {
        des[i] = pts[i % nu];
        des[n + i] = pts[nu + i % nu];
    }
    if ((info = surface(n, des, des + n, truth)) != 0) return failed("mkxys_", info);
    for (i = 0; i < n; ++i) y[i] = truth[i] + sigma_2d * (double)rnor_();
    for (i = 0; i < NSIDE; ++i) {
        for (j = 0; j < NSIDE; ++j) {
            sq[i + NSIDE * j] = (double)i / (NSIDE - 1);
            sq[ng + i + NSIDE * j] = (double)j / (NSIDE - 1);
        }
    }
    if ((info = surface(ng, sq, sq + ng, sqtruth)) != 0) return failed("mkxys_", info);

    start = now_ms();
    info = tps_fit(&b, n, 2, des, y, 1);
    if (info > 0) return failed("dtpss_", info);
    info = tps_predict(&b, ng, sq, sqfit);
    if (info != 0) return failed("dpred_", info);
    s = tps_summary(&b, truth, now_ms() - start);
    print_table("(b) thin plate spline in two variables, replicated points (dtpss_, dpred_)", &s);
    tps_notes(&b);
    printf("  truth: an mkxys_ wave in x1 plus a k00_ bump in x2, noise sd %.2f;\n"
           "  %d distinct points, pure-error sum of squares %.4g\n\n",
           sigma_2d, b.nu, b.fitsum[4]);
    for (i = 0; i < n; ++i)
        fprintf(csv, "b,data,%.10g,%.10g,%.10g,%.10g,%.10g\n", des[i], des[n + i], y[i], truth[i],
                b.fit[i]);
    for (i = 0; i < ng; ++i)
        fprintf(csv, "b,curve,%.10g,%.10g,,%.10g,%.10g\n", sq[i], sq[ng + i], sqtruth[i], sqfit[i]);
    tps_free(&b);
    free(pts);
    free(des);
    free(y);
    free(truth);
    free(sq);
    free(sqtruth);
    free(sqfit);
    return EXIT_SUCCESS;
}

static int fit_c(FILE* csv, const struct Data1* d, const struct Candidates* c, double* sighat)
{
    struct Hybrid h;
    struct Summary s;
    const double start = now_ms();
    const int32_t info = hybrid_fit(&h, c, d->y, 2.0);
    if (info > 0) return failed("has1_", info);
    s = hybrid_summary(&h, d->truth, now_ms() - start);
    print_table("(c) hybrid adaptive spline, cost 2 per selected basis, GCV refit (has1_)", &s);
    note_warning(h.info);
    print_selection(&h, c);
    printf("  candidates: 1, x and k00_ kernels of bandwidth %.2f at the first %d points\n\n",
           bandwidth, c->ncand - NFORCE);
    write_hybrid_csv(csv, "c", d, &h, c);
    *sighat = h.sighat;
    free(h.yfit);
    return EXIT_SUCCESS;
}

/* The cost per basis by perturbation, with the noise estimate of (c) as the
 * spread, then has1_ charged that cost (at least 1). */
static int fit_d(FILE* csv, const struct Data1* d, const struct Candidates* c, double sighat)
{
    const int32_t n = c->n, ncand = c->ncand, nmax = c->nmax, nforce = NFORCE, nrep = NREP;
    const int32_t mh = nmax;
    const double spread = isfinite(sighat) && sighat > 0.0 ? sighat : sigma_1d;
    double bcost[NMAX], gdf[NMAX], rss[NMAX], hdiag[NMAX], ycomp[NMAX], cost;
    double *ywork = DOUBLES(n), *xwork = DOUBLES(n * ncand), *hvec = DOUBLES(n * nmax);
    double *hvrep = DOUBLES(n * mh * nrep), *iselrep = DOUBLES(nmax * nrep);
    double *pert = DOUBLES(n * nrep), *fitrep = DOUBLES(n * nmax * nrep);
    double *fitv = DOUBLES(n * nmax), *w1 = DOUBLES(n), *w2 = DOUBLES(n);
    double* yrep = DOUBLES(n * nrep);
    int32_t isel[NMAX], *iused = INTS(ncand), info;
    struct Hybrid h;
    struct Summary s;
    const double start = now_ms();

    libcost2_(&n, d->y, c->xcand, &nforce, &ncand, &nmax, bcost, &nrep, gdf, &spread, isel, rss,
              iused, ywork, xwork, hvec, hvrep, &mh, iselrep, pert, hdiag, ycomp, fitrep, fitv, w1,
              w2, yrep);
    cost = bcost[nmax - 1] >= 1.0 ? bcost[nmax - 1] : 1.0;
    info = hybrid_fit(&h, c, d->y, cost);
    if (info > 0) return failed("has1_", info);
    s = hybrid_summary(&h, d->truth, now_ms() - start);
    print_table("(d) selection cost by perturbation, then the hybrid fit charged it "
                "(libcost2_, has1_)",
                &s);
    note_warning(h.info);
    printf("  %d replicates of spread %.4f: %d-basis model gdf %.2f, cost per basis %.3f\n", nrep,
           spread, nmax, gdf[nmax - 1], bcost[nmax - 1]);
    print_selection(&h, c);
    write_hybrid_csv(csv, "d", d, &h, c);
    free(h.yfit);
    free(ywork);
    free(xwork);
    free(hvec);
    free(hvrep);
    free(iselrep);
    free(pert);
    free(fitrep);
    free(fitv);
    free(w1);
    free(w2);
    free(yrep);
    free(iused);
    return EXIT_SUCCESS;
}

static int run(FILE* csv, int32_t seed, int32_t n)
{
    const int32_t zero = 0;
    struct Data1 d;
    struct Candidates c;
    double sighat = NAN;
    int32_t i;
    int status;

    /* Seeding: uni_ reseeds on a non-zero argument (the first number of the
     * new sequence is dropped here), rstart_ refills the table of rnor_. */
    if (seed != 0) (void)uni_(&seed);
    (void)rstart_(&seed);
    printf("tarn-demo: seed %d, n = %d observations per data set\n\n", seed, n);

    /* x: n points drawn uniformly on [0, 1], as ordinary data come (the
     * closest pairs of a thousand or more such points leave the thin plate
     * penalty of (a) not numerically positive definite, and its table then
     * says that the fit left the penalty's numerically null directions out);
     * y: the mixture density plus normal noise. */
    d.n = n;
    d.x = DOUBLES(n);
    d.y = DOUBLES(n);
    d.truth = DOUBLES(n);
    d.grid = DOUBLES(NCURVE);
    d.gtruth = DOUBLES(NCURVE);
    for (i = 0; i < n; ++i) {
        d.x[i] = uni_(&zero);
        d.truth[i] = mixture(d.x[i]);
        d.y[i] = d.truth[i] + sigma_1d * (double)rnor_();
    }
    for (i = 0; i < NCURVE; ++i) {
        d.grid[i] = (double)i / (NCURVE - 1);
        d.gtruth[i] = mixture(d.grid[i]);
    }
    candidates_build(&c, n, d.x);

    fprintf(csv, "fit,kind,x1,x2,y,truth,fitted\n");
    status = fit_a(csv, &d);
    if (status == EXIT_SUCCESS) status = fit_b(csv, n);
    if (status == EXIT_SUCCESS) status = fit_c(csv, &d, &c, &sighat);
    if (status == EXIT_SUCCESS) status = fit_d(csv, &d, &c, sighat);

    free(c.xcand);
    free(d.x);
    free(d.y);
    free(d.truth);
    free(d.grid);
    free(d.gtruth);
    return status;
}

/* ---------------------------------------------------------------------- */
/* Command line                                                            */
/* ---------------------------------------------------------------------- */

static int parse_int(const char* text, long lo, long hi, int32_t* value)
{
    char* end = NULL;
    long v;
    errno = 0;
    v = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return 0;
    *value = (int32_t)v;
    return 1;
}

/* The value of option name, given as "--name value" or "--name=value";
 * NULL when argv[*i] is another argument. */
static const char* option_value(int argc, char** argv, int* i, const char* name)
{
    const size_t len = strlen(name);
    if (strncmp(argv[*i], name, len) != 0) return NULL;
    if (argv[*i][len] == '=') return argv[*i] + len + 1;
    if (argv[*i][len] != '\0') return NULL;
    if (*i + 1 >= argc) return "";
    return argv[++*i];
}

int main(int argc, char** argv)
{
    int32_t seed = 1, n = N_DEFAULT;
    const char* outdir = ".";
    char path[4096];
    FILE* csv;
    int i, status;

    for (i = 1; i < argc; ++i) {
        const char* v;
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(usage, stdout);
            return EXIT_SUCCESS;
        } else if ((v = option_value(argc, argv, &i, "--seed")) != NULL) {
            if (!parse_int(v, -2147483647L - 1, 2147483647L, &seed)) {
                fprintf(stderr, "tarn-demo: --seed needs a 32-bit integer, not '%s'\n", v);
                return EXIT_USAGE;
            }
        } else if ((v = option_value(argc, argv, &i, "--n")) != NULL) {
            if (!parse_int(v, N_MIN, N_MAX, &n)) {
                fprintf(stderr, "tarn-demo: --n needs an integer from %d to %d, not '%s'\n", N_MIN,
                        N_MAX, v);
                return EXIT_USAGE;
            }
        } else if ((v = option_value(argc, argv, &i, "--out")) != NULL) {
            if (*v == '\0') {
                fprintf(stderr, "tarn-demo: --out needs a folder\n");
                return EXIT_USAGE;
            }
            outdir = v;
        } else {
            fprintf(stderr, "tarn-demo: unknown argument '%s'\n\n%s", argv[i], usage);
            return EXIT_USAGE;
        }
    }
    if ((size_t)snprintf(path, sizeof path, "%s/tarn-demo.csv", outdir) >= sizeof path) {
        fprintf(stderr, "tarn-demo: the folder name is too long\n");
        return EXIT_USAGE;
    }
    csv = fopen(path, "w");
    if (!csv) {
        fprintf(stderr, "tarn-demo: cannot write %s: %s\n", path, strerror(errno));
        return EXIT_OUTPUT;
    }
    status = run(csv, seed, n);
    if (ferror(csv) | fclose(csv)) {
        fprintf(stderr, "tarn-demo: writing %s failed\n", path);
        if (status == EXIT_SUCCESS) status = EXIT_OUTPUT;
    }
    if (status != EXIT_SUCCESS) {
        remove(path); /* no partial results left behind */
        return status;
    }
    printf("\nwrote %s\n", path);
    return EXIT_SUCCESS;
}
