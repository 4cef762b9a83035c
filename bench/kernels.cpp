// bench/kernels.cpp: the vector kernels at unit stride, n = 10^3 .. 10^6
//
// Each benchmark reports the bytes it moves per call (reads plus writes of
// the vectors, once each) as bytes_per_second, to set against the memory
// bandwidth that bench_machine measures.

#include "problems.hpp"
#include "tarn.h"

#include <benchmark/benchmark.h>

namespace {
// Times the vector kernels one by one, each on vectors that are filled before the clock starts. A
// benchmark runs its kernel in the timing loop, makes the result observable so that the work
// cannot be dropped, and then gives set_bytes its own count of bytes per element. Vectors that are
// written are not restored between calls; instead the scalars are chosen so that repeated calls
// keep the values in range. The constant below is the stride, a named object because the kernels
// take their arguments by address.
const int32_t one = 1;

void sizes(benchmark::internal::Benchmark* b)
{
    // No unit is set, so times appear in the default nanoseconds, which suit calls this short.
    for (int n : {1000, 10000, 100000, 1000000}) b->Arg(n);
}

void set_bytes(benchmark::State& st, int n, int per_element)
{
    // To be called after the loop, when iterations() is the final count. The product is formed in
    // 64 bits: at n = 10^6 and 32 bytes an element, 68 calls already exceed the range of int32_t.
    st.SetBytesProcessed(std::int64_t(st.iterations()) * n * per_element);
}

void BM_daxpy(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    const auto x = bench::uniform(static_cast<std::size_t>(n));
    auto y = bench::uniform(std::size_t(n), bench::seed + 1);
    // y accumulates from call to call; with this alpha even a million calls move it by just 0.001
    // * x.
    const double alpha = 1e-9;
    for (auto _ : st) {
        daxpy_(&n, &alpha, x.data(), &one, y.data(), &one);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    // 24 bytes: x and y read, y written, 8 each.
    set_bytes(st, n, 24);
}

void BM_dcopy(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    const auto x = bench::uniform(static_cast<std::size_t>(n));
    std::vector<double> y(std::size_t(n), 0.0);
    for (auto _ : st) {
        dcopy_(&n, x.data(), &one, y.data(), &one);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    set_bytes(st, n, 16);
}

void BM_dscal(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    auto x = bench::uniform(static_cast<std::size_t>(n));
    double alpha = 1.0000001;
    for (auto _ : st) {
        dscal_(&n, &alpha, x.data(), &one);
        // Each second call undoes the one before it, up to rounding.
        alpha = 1.0 / alpha; // keeps the values in range
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    set_bytes(st, n, 16);
}

void BM_dswap(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    auto x = bench::uniform(static_cast<std::size_t>(n));
    auto y = bench::uniform(std::size_t(n), bench::seed + 1);
    for (auto _ : st) {
        dswap_(&n, x.data(), &one, y.data(), &one);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    // Both vectors are read and written, hence 4 * 8 = 32 bytes. The values merely change places,
    // so nothing drifts.
    set_bytes(st, n, 32);
}

void BM_drot(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    auto x = bench::uniform(static_cast<std::size_t>(n));
    auto y = bench::uniform(std::size_t(n), bench::seed + 1);
    // 0.36 + 0.64 = 1, so the sum of squares of each pair is kept.
    const double c = 0.6, s = 0.8; // a rotation: the values keep their size
    for (auto _ : st) {
        drot_(&n, x.data(), &one, y.data(), &one, &c, &s);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    set_bytes(st, n, 32);
}

void BM_dset(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    std::vector<double> x(std::size_t(n), 0.0);
    const double alpha = 2.5;
    for (auto _ : st) {
        dset_(&n, &alpha, x.data(), &one);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    // The vector is written but never read, hence 8 bytes.
    set_bytes(st, n, 8);
}

void BM_ddot(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    const auto x = bench::uniform(static_cast<std::size_t>(n));
    const auto y = bench::uniform(std::size_t(n), bench::seed + 1);
    // The kernel writes no memory, so keeping its return value alive is enough and no clobber is
    // needed. The same holds for the three benchmarks below.
    for (auto _ : st) benchmark::DoNotOptimize(ddot_(&n, x.data(), &one, y.data(), &one));
    set_bytes(st, n, 16);
}

void BM_dasum(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    const auto x = bench::uniform(static_cast<std::size_t>(n));
    for (auto _ : st) benchmark::DoNotOptimize(dasum_(&n, x.data(), &one));
    set_bytes(st, n, 8);
}

void BM_dnrm2(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    const auto x = bench::uniform(static_cast<std::size_t>(n));
    for (auto _ : st) benchmark::DoNotOptimize(dnrm2_(&n, x.data(), &one));
    set_bytes(st, n, 8);
}

void BM_idamin(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0));
    const auto x = bench::uniform(static_cast<std::size_t>(n));
    for (auto _ : st) benchmark::DoNotOptimize(idamin_(&n, x.data(), &one));
    set_bytes(st, n, 8);
}

BENCHMARK(BM_daxpy)->Apply(sizes);
BENCHMARK(BM_dcopy)->Apply(sizes);
BENCHMARK(BM_dscal)->Apply(sizes);
BENCHMARK(BM_dswap)->Apply(sizes);
BENCHMARK(BM_drot)->Apply(sizes);
BENCHMARK(BM_dset)->Apply(sizes);
BENCHMARK(BM_ddot)->Apply(sizes);
BENCHMARK(BM_dasum)->Apply(sizes);
BENCHMARK(BM_dnrm2)->Apply(sizes);
BENCHMARK(BM_idamin)->Apply(sizes);
} // namespace
