// bench/drivers.cpp: the smoothing drivers and what they are built from, n = 100 to 2000
// (and the thin plate fits once at n = 5000)
//
// dtpss_ in two variables (m = 2, the thin plate spline of R's mgcv with k =
// n, also at n = 4000) and in one (m = 2, the cubic smoothing spline), job 0 (no replicate
// search, no hat diagonal) and, in two variables, job 10 (the hat diagonal
// as well); dptpss_ on the same data (every observation a row, the kernel at
// the distinct points); the semi-norm driver dsnsm_ and its reduction ddcom_
// on a random design of n rows and n/2 columns with a penalty of rank n/2 - 2;
// the truncated decomposition dtsvdc_ of an n x n/2 matrix with decaying
// columns (tolerance 10^6 * 2^-52, left and right vectors); the hybrid fit
// has1_ with n candidates and up to n/10 selected; the selection cost
// libcost2_ with 5 perturbed replicates; and the replicate search dreps_ at
// 100,000 observations. Every search uses a grid of 50 points. The inputs
// are restored outside the timed region before each call.

#include "bench.hpp"
#include "problems.hpp"
#include "tarn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Times the library's drivers and the routines beneath them on generated problems, and reports a
// figure of the result, such as its rank or degrees of freedom, where one is at hand. A benchmark
// takes n from the state, builds its problem once, sizes the workspaces by formula and then calls
// the routine in the timing loop. Arguments go by address, often with a workspace length beside
// the array, so a formula and the vector built from it must change together. ldcrit is the row
// count of the three-column criterion tables and equals ngrid, one row for each grid point.
constexpr int32_t ngrid = 50, ldcrit = 50;

// ---- the thin plate driver -------------------------------------------------------

// record: the work the packages give, 128·n doubles beyond the minimum as
// room for the decomposition's record of rotations.
void tpss(benchmark::State& st, int32_t dim, int32_t job, bool record = false)
{
    const int32_t n = int32_t(st.range(0)), m = 2, ncov = 0, nnull = mkpoly_(&m, &dim);
    const bench::Smoothing p = bench::smoothing(n, dim);
    auto x = p.x, y = p.y;
    std::vector<double> s(1), hatd(static_cast<std::size_t>(n)), lgrange(2), fitsum(5),
        coef(static_cast<std::size_t>(n + nnull)), sv(static_cast<std::size_t>(n)),
        crittab(std::size_t(ldcrit) * 3), srchsum(9);
    const int32_t extra = record ? 128 * n : 0;
    const int32_t lwork = n + n * (nnull + n + 2) + std::max(0, 2 * nnull - n) + extra,
                  liwork = 2 * n + std::max(n - nnull, dim);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    std::vector<int32_t> iout(4), iwork(static_cast<std::size_t>(liwork));
    int32_t info = 0;
    for (auto _ : st) {
        st.PauseTiming();
        x = p.x;
        y = p.y;
        st.ResumeTiming();
        dtpss_(x.data(), &n, &n, &dim, &m, s.data(), &n, &ncov, y.data(), &ngrid, hatd.data(),
               lgrange.data(), fitsum.data(), iout.data(), coef.data(), sv.data(), crittab.data(),
               &ldcrit, srchsum.data(), work.data(), &lwork, iwork.data(), &liwork, &job, &info);
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(coef.data());
    }
    if (info > 0) st.SkipWithError(("dtpss_ failed, info " + std::to_string(info)).c_str());
    st.counters["edf"] = double(n) - fitsum[3];
    st.counters["info"] = info; // -10 to -12: the block's null directions left out
}

void BM_dtpss_2d(benchmark::State& st)
{
    tpss(st, 2, 0);
}
void BM_dtpss_2d_hat(benchmark::State& st)
{
    tpss(st, 2, 10);
}
void BM_dtpss_2d_record(benchmark::State& st)
{
    tpss(st, 2, 0, true);
}
void BM_dtpss_1d(benchmark::State& st)
{
    tpss(st, 1, 0);
}

// ---- the partial thin plate driver -------------------------------------------------

void BM_dptpss_2d(benchmark::State& st)
{
    // Same data, grid and job as BM_dtpss_2d, which makes the two times a direct comparison of the
    // drivers. With no covariates, one ncov = 0 serves for both covariate counts in the call.
    const int32_t n = int32_t(st.range(0)), dim = 2, m = 2, ncov = 0, job = 0;
    const bench::Smoothing p = bench::smoothing(n, dim);
    // nt and nnull are literals, the three polynomials 1, x1 and x2 of m = 2 in two variables, and
    // must be changed by hand if m or dim is. npar = n allows for data without replicates, the
    // largest case.
    const int32_t nt = 3, nnull = 3, npar = n, w = n - nt;
    // The products are taken in 64 bits and narrowed once summed. For n = 100, u = 10000 + 10000 +
    // 600 + 3 = 20603 and v = 200 + 97 * 196 = 19212, so lwork = 39815 and liwork = 200 + 197 =
    // 397. For n = 2000 lwork is 15,996,015, which still fits in int32_t.
    const int64_t u = int64_t(n) * npar + int64_t(npar) * npar + int64_t(nt) * (2 * n) + nt;
    const int64_t v = npar + n + int64_t(w) * (npar + n - 2 * nnull + 2);
    const int32_t lwork = int32_t(u + std::max<int64_t>(v, n)),
                  liwork = 2 * n + std::max(npar + w, dim);
    auto x = p.x, y = p.y;
    std::vector<double> s(1), hatd(static_cast<std::size_t>(n)), lgrange(2), fitsum(5),
        coef(static_cast<std::size_t>(n + nnull)), sv(static_cast<std::size_t>(n)),
        crittab(std::size_t(ldcrit) * 3), srchsum(9), work(static_cast<std::size_t>(lwork));
    std::vector<int32_t> iout(4), iwork(static_cast<std::size_t>(liwork));
    int32_t info = 0;
    for (auto _ : st) {
        st.PauseTiming();
        x = p.x;
        y = p.y;
        st.ResumeTiming();
        dptpss_(x.data(), &n, &n, &dim, &m, s.data(), &n, &ncov, &ncov, y.data(), &ngrid,
                hatd.data(), lgrange.data(), fitsum.data(), iout.data(), coef.data(), sv.data(),
                crittab.data(), &ldcrit, srchsum.data(), work.data(), &lwork, iwork.data(), &liwork,
                &job, &info);
        benchmark::DoNotOptimize(y.data());
    }
    if (info > 0) st.SkipWithError("dptpss_ failed");
}

// ---- the semi-norm driver and its reduction ----------------------------------------

struct SemiNormArrays {
    // The master copy, which restore() reads. It must be declared before x and sig, because
    // members are initialised in the order of declaration and those two are copied from it.
    bench::SemiNorm p;
    // With n = 100: npar = 50, w = npar - nnull = 48 and ldec = 100 - 2 + 48 * 48 = 2402. The 2
    // given to bench::seminorm is repeated in nnull, w and ldec, so a null space of another
    // dimension has to be entered in each of them.
    int32_t nobs, npar, nnull, w, ldec, ldx;
    std::vector<double> x, sig;
    explicit SemiNormArrays(int32_t n)
        : p(bench::seminorm(n, n / 2, 2)), nobs(n), npar(n / 2), nnull(2), w(n / 2 - 2),
          ldec(2 * (n / 2) - 2 + (n / 2 - 2) * (n / 2 - 2)), ldx(n), x(p.x), sig(p.sigma)
    {
    }
    // Meant to run with the clock paused. nnull goes back along with the arrays because the
    // drivers receive its address, and a changed value would alter the next problem.
    void restore()
    {
        std::copy(p.x.begin(), p.x.end(), x.begin());
        std::copy(p.sigma.begin(), p.sigma.end(), sig.begin());
        nnull = p.nnull;
    }
};

void BM_ddcom(benchmark::State& st)
{
    // The reduction alone, on the design and penalty that BM_dsnsm fits in full, so the gap
    // between the two times is what the rest of the driver costs.
    SemiNormArrays a(int32_t(st.range(0)));
    // For n = 100, lwork = 100 + 48 * (100 - 2 + 1) = 4852 and liwork = 48.
    const int32_t lwork = a.nobs + a.w * (a.nobs - a.nnull + 1), liwork = a.w, trunc = 0;
    const double trtol = 0.0;
    std::vector<double> sv(static_cast<std::size_t>(a.w)), dec(static_cast<std::size_t>(a.ldec)),
        work(static_cast<std::size_t>(lwork));
    std::vector<int32_t> ipvt(static_cast<std::size_t>(a.npar)),
        iwork(static_cast<std::size_t>(liwork));
    int32_t nsv = 0, info = 0;
    double ssqtr = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        a.restore();
        st.ResumeTiming();
        ddcom_(a.x.data(), &a.ldx, a.sig.data(), &a.npar, &a.nobs, &a.npar, &a.nnull, &trtol, &nsv,
               sv.data(), ipvt.data(), dec.data(), &a.ldec, &ssqtr, work.data(), &lwork,
               iwork.data(), &liwork, &trunc, &info);
        benchmark::DoNotOptimize(dec.data());
    }
    if (info > 0) st.SkipWithError("ddcom_ failed");
}

void BM_dsnsm(benchmark::State& st)
{
    SemiNormArrays a(int32_t(st.range(0)));
    // The count of BM_ddcom plus ldec, the length of the array that benchmark passes separately as
    // dec: 2402 + 4852 = 7254 for n = 100.
    const int32_t lwork = a.ldec + a.nobs + a.w * (a.nobs - a.nnull + 1), liwork = a.npar + a.w,
                  job = 0;
    const double trtol = 0.0;
    auto y = a.p.y;
    std::vector<double> hatd(static_cast<std::size_t>(a.nobs)), lgrange(2), fitsum(5),
        coef(static_cast<std::size_t>(a.npar)), sv(static_cast<std::size_t>(a.w)),
        crittab(std::size_t(ldcrit) * 3), srchsum(9), work(static_cast<std::size_t>(lwork));
    std::vector<int32_t> iout(3), iwork(static_cast<std::size_t>(liwork));
    int32_t info = 0;
    for (auto _ : st) {
        st.PauseTiming();
        a.restore();
        // y is not among the arrays that restore() covers, so it is put back here.
        y = a.p.y;
        st.ResumeTiming();
        dsnsm_(a.x.data(), &a.ldx, y.data(), a.sig.data(), &a.npar, &a.nobs, &a.npar, &a.nnull,
               hatd.data(), &trtol, lgrange.data(), &ngrid, fitsum.data(), iout.data(), coef.data(),
               sv.data(), crittab.data(), &ldcrit, srchsum.data(), iwork.data(), &liwork,
               work.data(), &lwork, &job, &info);
        benchmark::DoNotOptimize(y.data());
    }
    if (info > 0) st.SkipWithError("dsnsm_ failed");
}

// ---- the truncated decomposition ---------------------------------------------------

void BM_dtsvdc(benchmark::State& st)
{
    const int32_t nrow = int32_t(st.range(0)), ncol = nrow / 2, job = 21;
    const auto a0 = bench::decaying(nrow, ncol);
    auto a = a0;
    // About 2.2e-10.
    const double tol = 1e6 * 0x1.0p-52;
    // For nrow = 100 and ncol = 50: u has 5000 elements, v 2500 and work 50 + 100 + 2500 = 2650.
    // Casting the first factor to size_t keeps the products out of 32-bit arithmetic.
    std::vector<double> sv(static_cast<std::size_t>(ncol)), u(std::size_t(nrow) * ncol),
        v(std::size_t(ncol) * ncol), work(std::size_t(ncol) + nrow + std::size_t(ncol) * ncol);
    std::vector<int32_t> ipvt(static_cast<std::size_t>(ncol));
    const int32_t lwork = int32_t(work.size()), lipvt = ncol;
    int32_t rank = 0, info = 0;
    double ssqtr = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        st.ResumeTiming();
        dtsvdc_(a.data(), &nrow, &nrow, &ncol, &tol, &rank, sv.data(), u.data(), &nrow, v.data(),
                &ncol, &ssqtr, work.data(), &lwork, ipvt.data(), &lipvt, &job, &info);
        benchmark::DoNotOptimize(u.data());
    }
    if (info != 0) st.SkipWithError("dtsvdc_ failed");
    // The rank kept after truncation; a value equal to ncol would mean that nothing was cut off
    // and that the run timed a full decomposition.
    st.counters["rank"] = rank;
}

// ---- the hybrid fit and the selection cost -----------------------------------------

void BM_has1(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0)), nforce0 = 2, ncand = n, nmax = n / 10, method = 1,
                  iselonly = 0, job = 0, imeth = 1;
    // root2pi is computed once because k00_ takes it by address and is called n * (n - 2) times
    // below, close to four million times at n = 2000.
    const double cost = 2.0, ridge = 1e-3, trtol = 0.0, root2pi = std::sqrt(6.283185307179586),
                 h = 0.05;
    const bench::Smoothing p = bench::smoothing(n, 1);
    std::vector<double> xcand(std::size_t(n) * ncand);
    // Builds the candidates column by column in storage: column 0 is the constant, column 1 is x,
    // and column 2 + c is the kernel centred at observation c. For n = 100 that makes 98 kernels,
    // centred at observations 0 to 97. The first two columns are the nforce0 = 2 forced ones, so
    // their place at the front matters.
    for (int32_t i = 0; i < n; ++i) {
        const double xi = p.x[std::size_t(i)];
        xcand[std::size_t(i)] = 1.0;
        xcand[std::size_t(i) + std::size_t(n)] = xi;
        for (int32_t c = 0; c < ncand - nforce0; ++c) {
            const double d = std::fabs(xi - p.x[std::size_t(c)]);
            xcand[std::size_t(i) + std::size_t(nforce0 + c) * n] = k00_(&d, &h, &root2pi);
        }
    }
    const std::size_t nn = std::size_t(n), mm = std::size_t(nmax);
    // For n = 100, nmax = 10 and lwork = 100 + 10 + 8 * (110 - 4 + 2) = 974.
    const int32_t lwork = n + nmax + (nmax - nforce0) * (n + nmax - 2 * nforce0 + 2);
    std::vector<double> coef(mm), yfit(nn), crit(mm), rss(mm), lgrange(2), ywork(nn),
        xwork(nn * std::size_t(ncand)), hvec(nn * mm), xsel(nn * mm), sig(mm * mm), hatd(nn),
        sv(mm), crittab(std::size_t(ldcrit) * 3), work(static_cast<std::size_t>(lwork)), hdiag(mm),
        ycomp(mm), fitv(nn * mm), w1(nn), w2(nn);
    std::vector<int32_t> isel(mm), iused(static_cast<std::size_t>(ncand)),
        iwork(std::size_t(2 * nmax - nforce0));
    int32_t nforce = nforce0, nsel = 0, info = 0;
    double sighat = 0.0, edf = 0.0;
    for (auto _ : st) {
        // nforce is passed by address, so it starts from nforce0 in each call. A single assignment
        // is too cheap to be worth pausing the clock for.
        nforce = nforce0;
        has1_(&n, p.y.data(), xcand.data(), &nforce, &ncand, &nmax, &method, &cost, &ridge,
              &iselonly, &nsel, isel.data(), coef.data(), yfit.data(), &sighat, &edf, crit.data(),
              rss.data(), &info, lgrange.data(), &ldcrit, &ngrid, &job, &trtol, iused.data(),
              iwork.data(), ywork.data(), xwork.data(), hvec.data(), xsel.data(), sig.data(),
              hatd.data(), sv.data(), crittab.data(), work.data(), &imeth, hdiag.data(),
              ycomp.data(), fitv.data(), w1.data(), w2.data());
        benchmark::DoNotOptimize(yfit.data());
    }
    if (info > 0) st.SkipWithError("has1_ failed");
    st.counters["nsel"] = nsel;
}

void BM_libcost2(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0)), ncand = n, nmax = n / 10, nforce = 0, nrep = 5,
                  mh = nmax;
    const double sigma = 0.1;
    const bench::Selection p = bench::selection(n, ncand);
    const std::size_t nn = std::size_t(n), mm = std::size_t(nmax), r = std::size_t(nrep);
    // The replicate arrays hold one n x nmax block for each of the nrep replicates: hvrep and
    // fitrep have 100 * 10 * 5 = 5000 elements at n = 100 and two million at n = 2000, which makes
    // them the largest arrays here next to the n x n candidates.
    std::vector<double> bcost(mm), gdf(mm), rss(mm), ywork(nn), xwork(p.xcand.size()),
        hvec(nn * mm), hvrep(nn * mm * r), iselrep(mm * r), pert(nn * r), hdiag(mm), ycomp(mm),
        fitrep(nn * mm * r), fitv(nn * mm), w1(nn), w2(nn), yrep(nn * r);
    std::vector<int32_t> isel(mm), iused(static_cast<std::size_t>(ncand));
    const int32_t seed = 20240611;
    for (auto _ : st) {
        st.PauseTiming();
        // Restarting from the same seed gives each iteration the same perturbations, so that the
        // timings are of the same selections.
        rstart_(&seed);
        st.ResumeTiming();
        libcost2_(&n, p.y.data(), p.xcand.data(), &nforce, &ncand, &nmax, bcost.data(), &nrep,
                  gdf.data(), &sigma, isel.data(), rss.data(), iused.data(), ywork.data(),
                  xwork.data(), hvec.data(), hvrep.data(), &mh, iselrep.data(), pert.data(),
                  hdiag.data(), ycomp.data(), fitrep.data(), fitv.data(), w1.data(), w2.data(),
                  yrep.data());
        benchmark::DoNotOptimize(gdf.data());
    }
}

// ---- the replicate search ------------------------------------------------------------

// n observations in two variables at n/2 distinct points of a 1/256 grid
// (each point twice), in a shuffled order.
void BM_dreps(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0)), dim = 2, ncov = 0, nextra = 0, iwt = 1;
    const auto u = bench::uniform(std::size_t(n) * 2, bench::seed + 41);
    std::vector<double> des0(std::size_t(n) * 2);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t q = i / 2; // observations 2q and 2q+1 share point q
        // Maps u in [-1, 1) to a multiple of 1/256 in [0, 1): u = 0 gives floor(128) / 256 = 0.5.
        // Such multiples are exact in binary, so the two copies of a point are equal bit for bit.
        for (int l = 0; l < 2; ++l)
            des0[std::size_t(i) + std::size_t(l) * n] =
                std::floor(128.0 * (u[std::size_t(q) + std::size_t(l) * n] + 1.0)) / 256.0;
    }
    auto des = des0;
    std::vector<double> s(1), wt(static_cast<std::size_t>(n));
    std::vector<int32_t> perm(static_cast<std::size_t>(n)), rep(static_cast<std::size_t>(n));
    int32_t nu = 0, info = 0;
    for (auto _ : st) {
        st.PauseTiming();
        des = des0;
        st.ResumeTiming();
        dreps_(des.data(), &n, &n, &dim, s.data(), &n, &ncov, &nextra, wt.data(), perm.data(), &nu,
               rep.data(), &iwt, &info);
        benchmark::DoNotOptimize(perm.data());
    }
    // The number of distinct points found. The grid has 256 * 256 = 65536 nodes, so some of the
    // 50000 points drawn can fall together and nuobs can be below n / 2.
    st.counters["nuobs"] = nu;
}

BENCHMARK(BM_dtpss_2d)->Apply(bench::sizes);
// Twice the largest size, to see how the time grows beyond the last-level cache.
BENCHMARK(BM_dtpss_2d)->Arg(4000)->Unit(benchmark::kMillisecond);
// A power of two of points: the decomposition's vectors then lie a power of
// two apart.
BENCHMARK(BM_dtpss_2d)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dtpss_2d_hat)->Apply(bench::sizes);
BENCHMARK(BM_dtpss_2d_record)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dtpss_1d)->Apply(bench::sizes);
BENCHMARK(BM_dtpss_2d)->Apply(bench::large);
BENCHMARK(BM_dtpss_1d)->Apply(bench::large);
BENCHMARK(BM_dptpss_2d)->Apply(bench::sizes);
BENCHMARK(BM_dsnsm)->Apply(bench::sizes);
BENCHMARK(BM_ddcom)->Apply(bench::sizes);
BENCHMARK(BM_dtsvdc)->Apply(bench::sizes);
BENCHMARK(BM_has1)->Apply(bench::sizes);
BENCHMARK(BM_libcost2)->Apply(bench::sizes);
BENCHMARK(BM_dreps)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
