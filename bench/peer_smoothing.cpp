// bench/peer_smoothing.cpp: the thin plate fits of bench_drivers as a dense LAPACK computation
//
// The same problem as dtpss_ (bench::smoothing, m = 2, no replicates), solved
// the way a dense eigensolver would: T (the monomials) and K (the kernel,
// r^2 log r / (8 pi) in two variables, |r|^3 / 12 in one) at the n points;
// T = F R by dgeqrf; F'KF by dormqr from both sides; the eigendecomposition
// of its trailing block F2'KF2 = G E G' by dsyevd (divide and conquer) or
// dsyev (QR iteration); the response rotated, z = G'F2'y; generalized
// cross-validation V(t) = n RSS / T^2 over t = log10(n lambda), with the
// 50-point grid, 50 golden-section steps and the interval of dtpss_
// (two decades beyond the eigenvalues); then the coefficients, c = F2 G
// diag(1/(e + n lambda)) z and d from R d = F1'(y - K c), and the fitted
// values. With the hat diagonal (the _hat benchmark), diag(F1F1' + F2 G
// diag(e/(e + n lambda)) G'F2') as well, from F2 G formed by dormqr. The
// BLAS and LAPACK of the peer library (bench/peer.hpp), one thread.

#include "bench.hpp"
#include "peer.hpp"
#include "problems.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
using Geqrf = void (*)(const int*, const int*, double*, const int*, double*, double*, const int*,
                       int*);
using Ormqr = void (*)(const char*, const char*, const int*, const int*, const int*, const double*,
                       const int*, const double*, double*, const int*, double*, const int*, int*,
                       std::size_t, std::size_t);
using Syevd = void (*)(const char*, const char*, const int*, double*, const int*, double*, double*,
                       const int*, int*, const int*, int*, std::size_t, std::size_t);
using Syev = void (*)(const char*, const char*, const int*, double*, const int*, double*, double*,
                      const int*, int*, std::size_t, std::size_t);
using Gemv = void (*)(const char*, const int*, const int*, const double*, const double*, const int*,
                      const double*, const int*, const double*, double*, const int*, std::size_t);
using Trsv = void (*)(const char*, const char*, const char*, const int*, const double*, const int*,
                      double*, const int*, std::size_t, std::size_t, std::size_t);

struct Lapack {
    Geqrf geqrf;
    Ormqr ormqr;
    Syevd syevd;
    Syev syev;
    Gemv gemv;
    Trsv trsv;
} lapack;

const int ione = 1;

// Workspace of every size-dependent step, queried once outside the timing.
struct Fit {
    int n, dim, nnull, nk;
    std::vector<double> t, tau, k, eig, z, zr, work, c, d, yhat, hat, fg, g, e;
    std::vector<int> iwork;
    int lwork = 0, liwork = 0;
    bool divide;

    Fit(int n_, int dim_, bool divide_)
        : n(n_), dim(dim_), nnull(dim_ + 1), nk(n_ - dim_ - 1), divide(divide_)
    {
        t.resize(std::size_t(n) * nnull);
        tau.resize(std::size_t(nnull));
        k.resize(std::size_t(n) * n);
        eig.resize(std::size_t(nk));
        z.resize(std::size_t(n));
        zr.resize(std::size_t(nk));
        c.resize(std::size_t(n));
        d.resize(std::size_t(nnull));
        yhat.resize(std::size_t(n));
        hat.resize(std::size_t(n));
        fg.resize(std::size_t(n) * nk);
        g.resize(std::size_t(n));
        e.resize(std::size_t(n));
        // Work queries: the largest of the steps.
        double q = 0.0;
        int lq = -1, iq = 0, info = 0;
        lapack.geqrf(&n, &nnull, t.data(), &n, tau.data(), &q, &lq, &info);
        lwork = std::max(lwork, int(q));
        lapack.ormqr("L", "T", &n, &n, &nnull, t.data(), &n, tau.data(), k.data(), &n, &q, &lq,
                     &info, 1, 1);
        lwork = std::max(lwork, int(q));
        if (divide) {
            lapack.syevd("V", "L", &nk, k.data(), &n, eig.data(), &q, &lq, &iq, &lq, &info, 1, 1);
            liwork = std::max(liwork, iq);
        } else {
            lapack.syev("V", "L", &nk, k.data(), &n, eig.data(), &q, &lq, &info, 1, 1);
        }
        lwork = std::max(lwork, int(q));
        lwork = std::max(lwork, n);
        work.resize(std::size_t(lwork));
        iwork.resize(std::size_t(std::max(liwork, 1)));
    }

    // V(t) = n RSS / T^2 at t, with rssfix the part outside the eigenvectors.
    double gcv(double tt, double rssfix) const
    {
        const double rho = std::pow(10.0, tt);
        double rss = rssfix, tr = 0.0;
        for (int i = 0; i < nk; ++i) {
            const double w = 1.0 / (eig[std::size_t(i)] / rho + 1.0);
            const double r = w * zr[std::size_t(i)];
            rss += r * r;
            tr += w;
        }
        return n * rss / (tr * tr);
    }

    void run(const bench::Smoothing& p, bool want_hat)
    {
        int info = 0;
        const double pi = 3.141592653589793;
        // T and K.
        for (int i = 0; i < n; ++i) {
            t[std::size_t(i)] = 1.0;
            for (int l = 0; l < dim; ++l)
                t[std::size_t(i) + std::size_t(l + 1) * n] =
                    p.x[std::size_t(i) + std::size_t(l) * n];
        }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                double r2 = 0.0;
                for (int l = 0; l < dim; ++l) {
                    const double dx = p.x[std::size_t(i) + std::size_t(l) * n] -
                                      p.x[std::size_t(j) + std::size_t(l) * n];
                    r2 += dx * dx;
                }
                double ek = 0.0;
                if (dim == 2) {
                    ek = r2 > 0.0 ? r2 * std::log(r2) / (16.0 * pi) : 0.0;
                } else {
                    ek = r2 * std::sqrt(r2) / 12.0;
                }
                k[std::size_t(i) + std::size_t(j) * n] = ek;
            }
        // T = F R; F'KF.
        lapack.geqrf(&n, &nnull, t.data(), &n, tau.data(), work.data(), &lwork, &info);
        lapack.ormqr("L", "T", &n, &n, &nnull, t.data(), &n, tau.data(), k.data(), &n, work.data(),
                     &lwork, &info, 1, 1);
        lapack.ormqr("R", "N", &n, &n, &nnull, t.data(), &n, tau.data(), k.data(), &n, work.data(),
                     &lwork, &info, 1, 1);
        // The eigendecomposition of the trailing block, in place.
        double* b = k.data() + nnull + std::size_t(nnull) * n;
        if (divide) {
            lapack.syevd("V", "L", &nk, b, &n, eig.data(), work.data(), &lwork, iwork.data(),
                         &liwork, &info, 1, 1);
        } else {
            lapack.syev("V", "L", &nk, b, &n, eig.data(), work.data(), &lwork, &info, 1, 1);
        }
        // z = F'y; zr = G'z2.
        z = p.y;
        lapack.ormqr("L", "T", &n, &ione, &nnull, t.data(), &n, tau.data(), z.data(), &n,
                     work.data(), &lwork, &info, 1, 1);
        const double one = 1.0, zero = 0.0;
        lapack.gemv("T", &nk, &nk, &one, b, &n, z.data() + nnull, &ione, &zero, zr.data(), &ione,
                    1);
        double rssfix = 0.0;
        {
            double s2 = 0.0, sz = 0.0;
            for (int i = nnull; i < n; ++i) s2 += z[std::size_t(i)] * z[std::size_t(i)];
            for (int i = 0; i < nk; ++i) sz += zr[std::size_t(i)] * zr[std::size_t(i)];
            rssfix = std::max(0.0, s2 - sz);
        }
        // The search: the interval of dtpss_, a grid, then golden section.
        double emin = eig[0], emax = eig[std::size_t(nk - 1)];
        emin = std::max(emin, emax * 1e-300);
        const double lo = std::log10(emin) - 2.0, hi = std::log10(emax) + 2.0;
        const int ngrid = 50;
        const double h = (hi - lo) / (ngrid - 1);
        double best = lo, vbest = 2.0 * gcv(lo, rssfix);
        for (int i = 0; i < ngrid; ++i) {
            const double tt = lo + i * h, v = gcv(tt, rssfix);
            if (vbest >= v) {
                vbest = v;
                best = tt;
            }
        }
        double a = best - h, bb = best + h;
        const double c1 = 0.3819660112501051, c2 = 0.6180339887498949;
        double x1 = a + c1 * (bb - a), x2 = a + c2 * (bb - a);
        double f1 = gcv(x1, rssfix), f2 = gcv(x2, rssfix);
        for (int it = 0; it < 50; ++it) {
            if (f1 <= f2) {
                bb = x2;
                x2 = x1;
                f2 = f1;
                x1 = a + c1 * (bb - a);
                f1 = gcv(x1, rssfix);
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + c2 * (bb - a);
                f2 = gcv(x2, rssfix);
            }
        }
        const double nlam = std::pow(10.0, (a + bb) * 0.5);
        // c = F2 G diag(1/(e + nlam)) zr; the fitted values F (z1, G diag(e/(e + nlam)) zr).
        for (int i = 0; i < nk; ++i)
            g[std::size_t(i)] = zr[std::size_t(i)] / (eig[std::size_t(i)] + nlam);
        for (int i = 0; i < nnull; ++i) c[std::size_t(i)] = 0.0;
        lapack.gemv("N", &nk, &nk, &one, b, &n, g.data(), &ione, &zero, c.data() + nnull, &ione, 1);
        for (int i = 0; i < nk; ++i) g[std::size_t(i)] = eig[std::size_t(i)] * g[std::size_t(i)];
        for (int i = 0; i < nnull; ++i) yhat[std::size_t(i)] = z[std::size_t(i)];
        lapack.gemv("N", &nk, &nk, &one, b, &n, g.data(), &ione, &zero, yhat.data() + nnull, &ione,
                    1);
        // d from R d = z1 - F1'K F2 (G g'), with F1'KF2 in rows 1..nnull of the block row.
        for (int i = 0; i < nnull; ++i) d[std::size_t(i)] = z[std::size_t(i)];
        const double mone = -1.0;
        lapack.gemv("N", &nnull, &nk, &mone, k.data() + std::size_t(nnull) * n, &n,
                    c.data() + nnull, &ione, &one, d.data(), &ione, 1);
        lapack.trsv("U", "N", "N", &nnull, t.data(), &n, d.data(), &ione, 1, 1, 1);
        lapack.ormqr("L", "N", &n, &ione, &nnull, t.data(), &n, tau.data(), c.data(), &n,
                     work.data(), &lwork, &info, 1, 1);
        lapack.ormqr("L", "N", &n, &ione, &nnull, t.data(), &n, tau.data(), yhat.data(), &n,
                     work.data(), &lwork, &info, 1, 1);
        if (!want_hat) return;
        // F2 G: the eigenvectors below nnull zero rows, then F applied.
        for (int j = 0; j < nk; ++j) {
            double* col = fg.data() + std::size_t(j) * n;
            for (int i = 0; i < nnull; ++i) col[i] = 0.0;
            for (int i = 0; i < nk; ++i) col[nnull + i] = b[std::size_t(i) + std::size_t(j) * n];
        }
        lapack.ormqr("L", "N", &n, &nk, &nnull, t.data(), &n, tau.data(), fg.data(), &n,
                     work.data(), &lwork, &info, 1, 1);
        for (int i = 0; i < n; ++i) hat[std::size_t(i)] = 0.0;
        for (int l = 0; l < nnull; ++l) {
            // Column l of F1: F applied to e_l.
            std::fill(e.begin(), e.end(), 0.0);
            e[std::size_t(l)] = 1.0;
            lapack.ormqr("L", "N", &n, &ione, &nnull, t.data(), &n, tau.data(), e.data(), &n,
                         work.data(), &lwork, &info, 1, 1);
            for (int i = 0; i < n; ++i)
                hat[std::size_t(i)] += e[std::size_t(i)] * e[std::size_t(i)];
        }
        for (int j = 0; j < nk; ++j) {
            const double s = eig[std::size_t(j)] / (eig[std::size_t(j)] + nlam);
            const double* col = fg.data() + std::size_t(j) * n;
            for (int i = 0; i < n; ++i) hat[std::size_t(i)] += s * col[i] * col[i];
        }
    }
};

void dense(benchmark::State& st, int dim, bool divide, bool want_hat)
{
    const int n = int(st.range(0));
    const bench::Smoothing p = bench::smoothing(n, dim);
    Fit f(n, dim, divide);
    for (auto _ : st) {
        f.run(p, want_hat);
        benchmark::DoNotOptimize(f.yhat.data());
        benchmark::DoNotOptimize(f.hat.data());
    }
}

void BM_dense_tps_2d_syevd(benchmark::State& st)
{
    dense(st, 2, true, false);
}
void BM_dense_tps_2d_syev(benchmark::State& st)
{
    dense(st, 2, false, false);
}
void BM_dense_tps_2d_hat_syevd(benchmark::State& st)
{
    dense(st, 2, true, true);
}
void BM_dense_tps_1d_syevd(benchmark::State& st)
{
    dense(st, 1, true, false);
}

BENCHMARK(BM_dense_tps_2d_syevd)->Apply(bench::sizes);
BENCHMARK(BM_dense_tps_2d_syev)->Apply(bench::sizes);
BENCHMARK(BM_dense_tps_2d_hat_syevd)->Apply(bench::sizes);
BENCHMARK(BM_dense_tps_1d_syevd)->Apply(bench::sizes);
BENCHMARK(BM_dense_tps_2d_syevd)->Apply(bench::large);
BENCHMARK(BM_dense_tps_1d_syevd)->Apply(bench::large);
} // namespace

int main(int argc, char** argv)
{
    void* lib = bench::load_peer();
    lapack = Lapack{bench::need<Geqrf>(lib, "dgeqrf_"), bench::need<Ormqr>(lib, "dormqr_"),
                    bench::need<Syevd>(lib, "dsyevd_"), bench::need<Syev>(lib, "dsyev_"),
                    bench::need<Gemv>(lib, "dgemv_"),   bench::need<Trsv>(lib, "dtrsv_")};
    return bench::run_benchmarks(argc, argv);
}
