// bench/linalg.cpp: the dense decompositions on square matrices of order 100 to 2000
//
// QR with and without pivoting, its application (Q'y, and the least-squares
// solution with residual and fit), pivoted Cholesky, and the SVD for jobs 0
// (values), 20 (values and left vectors) and 21 (values and both sets of
// vectors). The matrix is restored from its copy outside the timed region
// before each call. GFLOPS uses the nominal counts of bench/problems.hpp.

#include "bench.hpp"
#include "problems.hpp"
#include "tarn.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {
// Times dqrdc_ alone; job passes straight through and, as in LINPACK, nonzero asks for column
// pivoting and 0 for none. The factorization overwrites its input, so a0 stays untouched and each
// iteration starts from a fresh copy in a.
void qr(benchmark::State& st, int32_t job)
{
    const int32_t n = int32_t(st.range(0));
    const auto a0 = bench::general(n);
    auto a = a0;
    std::vector<double> aux(static_cast<std::size_t>(n)), work(static_cast<std::size_t>(n));
    std::vector<int32_t> piv(static_cast<std::size_t>(n));
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        // In LINPACK's convention a zero entry marks a column as free to move, and on return piv
        // holds the permutation. Left in place, those positive entries would pin every column to
        // the front in the next call, and no pivoting would be timed.
        std::fill(piv.begin(), piv.end(), 0);
        st.ResumeTiming();
        dqrdc_(a.data(), &n, &n, &n, aux.data(), piv.data(), work.data(), &job);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(aux.data());
    }
    bench::gflops(st, bench::qr_flops(n));
}

void BM_dqrdc_pivot(benchmark::State& st)
{
    qr(st, 1);
}
void BM_dqrdc_nopivot(benchmark::State& st)
{
    qr(st, 0);
}

// The factorization is done once, before the loop, so only dqrsl_ is timed. The factor and y serve
// as inputs to every iteration, so nothing needs restoring and the timer is never paused.
void qrsl(benchmark::State& st, int32_t job)
{
    const int32_t n = int32_t(st.range(0)), pivot = 1;
    auto a = bench::general(n);
    std::vector<double> aux(static_cast<std::size_t>(n)), work(static_cast<std::size_t>(n));
    std::vector<int32_t> piv(std::size_t(n), 0);
    dqrdc_(a.data(), &n, &n, &n, aux.data(), piv.data(), work.data(), &pivot);
    const auto y = bench::uniform(std::size_t(n), bench::seed + 7);
    std::vector<double> qty(static_cast<std::size_t>(n)), coef(static_cast<std::size_t>(n)),
        resid(static_cast<std::size_t>(n)), fitted(static_cast<std::size_t>(n));
    int32_t info = 0;
    for (auto _ : st) {
        // The null pointer takes the place of the Qy output, which is asked for by the
        // ten-thousands digit of job; both callers leave that digit 0.
        dqrsl_(a.data(), &n, &n, &n, aux.data(), y.data(), nullptr, qty.data(), coef.data(),
               resid.data(), fitted.data(), &job, &info);
        benchmark::DoNotOptimize(qty.data());
        benchmark::DoNotOptimize(coef.data());
        // resid and fitted are not passed to DoNotOptimize, so this makes the compiler treat their
        // stores as observed too.
        benchmark::ClobberMemory();
    }
}

void BM_dqrsl_qty(benchmark::State& st)
{
    // The thousands digit requests Q'y alone.
    qrsl(st, 1000);
}
void BM_dqrsl_leastsquares(benchmark::State& st)
{
    // The last three digits request the coefficients, the residual and the fitted values in turn;
    // Q'y is formed on the way, as all three start from it.
    qrsl(st, 111);
}

void BM_dchdc_pivot(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0)), job = 1;
    const auto a0 = bench::spd(n);
    auto a = a0;
    std::vector<double> work(static_cast<std::size_t>(n));
    std::vector<int32_t> piv(static_cast<std::size_t>(n));
    int32_t info = 0;
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        // As in qr, zeros leave every diagonal element free for pivoting; the permutation from the
        // previous call must not carry over.
        std::fill(piv.begin(), piv.end(), 0);
        st.ResumeTiming();
        dchdc_(a.data(), &n, &n, work.data(), piv.data(), &job, &info);
        benchmark::DoNotOptimize(a.data());
    }
    bench::gflops(st, bench::cholesky_flops(n));
}

void svd(benchmark::State& st, int32_t job)
{
    const int32_t n = int32_t(st.range(0));
    const auto a0 = bench::general(n);
    auto a = a0;
    std::vector<double> s(std::size_t(n) + 1), e(static_cast<std::size_t>(n)),
        work(static_cast<std::size_t>(n));
    // The tens digit of job selects the left vectors and the units digit the right ones: 20 gives
    // 2 and 0, so u is n x n and v a single unused element, while 21 allocates both and 0 neither.
    std::vector<double> u(job / 10 != 0 ? std::size_t(n) * n : 1);
    std::vector<double> v(job % 10 != 0 ? std::size_t(n) * n : 1);
    int32_t info = 0;
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        st.ResumeTiming();
        dsvdc_(a.data(), &n, &n, &n, s.data(), e.data(), u.data(), &n, v.data(), &n, work.data(),
               &job, &info);
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(u.data());
        benchmark::DoNotOptimize(v.data());
    }
    bench::gflops(st, bench::svd_flops(n, job));
}

void BM_dsvdc_job0(benchmark::State& st)
{
    svd(st, 0);
}
void BM_dsvdc_job20(benchmark::State& st)
{
    svd(st, 20);
}
void BM_dsvdc_job21(benchmark::State& st)
{
    svd(st, 21);
}

BENCHMARK(BM_dqrdc_pivot)->Apply(bench::sizes);
BENCHMARK(BM_dqrdc_nopivot)->Apply(bench::sizes);
BENCHMARK(BM_dqrsl_qty)->Apply(bench::sizes);
BENCHMARK(BM_dqrsl_leastsquares)->Apply(bench::sizes);
BENCHMARK(BM_dchdc_pivot)->Apply(bench::sizes);
BENCHMARK(BM_dsvdc_job0)->Apply(bench::sizes);
BENCHMARK(BM_dsvdc_job20)->Apply(bench::sizes);
BENCHMARK(BM_dsvdc_job21)->Apply(bench::sizes);
// Columns a power of two apart, beside 1000 and 2000: the leading dimensions
// that crowd the cache sets.
BENCHMARK(BM_dsvdc_job21)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
} // namespace
