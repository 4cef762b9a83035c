// bench/machine.cpp: the limits of this core, measured in the same run as the benchmarks
//
// Memory bandwidth: a STREAM-like triad a(i) = b(i) + s*c(i), counted as 24
// bytes an element (two reads, one write, as STREAM counts it), on vectors
// of 2^25 doubles (256 MiB each, far beyond any cache) and, for reference,
// of 10^6 (the size of the kernel benchmarks, which fits in the last-level
// cache of most servers).
// Arithmetic peak: independent chains of vector multiplications and
// additions with no dependence between them, in SSE2 (2 doubles, the width
// the library is compiled for), in AVX2 and AVX-512 without fused
// multiply-add (the widths the kernels take at run time), and with fused
// multiply-add (the core's nominal peak, which this library's rules
// put out of reach). GFLOPS counts every multiplication and addition.

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <vector>

namespace {
void triad(benchmark::State& st)
{
    const std::size_t n = std::size_t(st.range(0));
    std::vector<double> a(n, 0.0), b(n, 1.5), c(n, 0.25);
    double s = 3.0;
    benchmark::DoNotOptimize(s);
    for (auto _ : st) {
        double* ap = a.data();
        const double* bp = b.data();
        const double* cp = c.data();
        for (std::size_t i = 0; i < n; ++i) ap[i] = bp[i] + s * cp[i];
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(n) * 24);
}
BENCHMARK(triad)->Arg(1 << 25)->Arg(1000000)->Unit(benchmark::kMillisecond);

constexpr int steps = 1 << 20;

void sse2_mul_add(benchmark::State& st)
{
    double one = 1.0, zero = 0.0;
    benchmark::DoNotOptimize(one);
    benchmark::DoNotOptimize(zero);
    const __m128d m = _mm_set1_pd(one), c = _mm_set1_pd(zero);
    for (auto _ : st) {
        __m128d x0 = m, x1 = m, x2 = m, x3 = m, x4 = m, x5 = m;
        __m128d y0 = c, y1 = c, y2 = c, y3 = c, y4 = c, y5 = c;
        for (int i = 0; i < steps; ++i) {
            x0 = _mm_mul_pd(x0, m), x1 = _mm_mul_pd(x1, m), x2 = _mm_mul_pd(x2, m);
            x3 = _mm_mul_pd(x3, m), x4 = _mm_mul_pd(x4, m), x5 = _mm_mul_pd(x5, m);
            y0 = _mm_add_pd(y0, c), y1 = _mm_add_pd(y1, c), y2 = _mm_add_pd(y2, c);
            y3 = _mm_add_pd(y3, c), y4 = _mm_add_pd(y4, c), y5 = _mm_add_pd(y5, c);
        }
        __m128d r = _mm_add_pd(_mm_add_pd(_mm_add_pd(x0, x1), _mm_add_pd(x2, x3)),
                               _mm_add_pd(_mm_add_pd(x4, x5), _mm_add_pd(y0, y1)));
        r = _mm_add_pd(r, _mm_add_pd(_mm_add_pd(y2, y3), _mm_add_pd(y4, y5)));
        benchmark::DoNotOptimize(r);
    }
    st.counters["GFLOPS"] =
        benchmark::Counter(1e-9 * steps * 12 * 2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(sse2_mul_add);

__attribute__((target("avx2"))) void avx2_mul_add(benchmark::State& st)
{
    double one = 1.0, zero = 0.0;
    benchmark::DoNotOptimize(one);
    benchmark::DoNotOptimize(zero);
    const __m256d m = _mm256_set1_pd(one), c = _mm256_set1_pd(zero);
    for (auto _ : st) {
        __m256d x0 = m, x1 = m, x2 = m, x3 = m, x4 = m, x5 = m;
        __m256d y0 = c, y1 = c, y2 = c, y3 = c, y4 = c, y5 = c;
        for (int i = 0; i < steps; ++i) {
            x0 = _mm256_mul_pd(x0, m), x1 = _mm256_mul_pd(x1, m), x2 = _mm256_mul_pd(x2, m);
            x3 = _mm256_mul_pd(x3, m), x4 = _mm256_mul_pd(x4, m), x5 = _mm256_mul_pd(x5, m);
            y0 = _mm256_add_pd(y0, c), y1 = _mm256_add_pd(y1, c), y2 = _mm256_add_pd(y2, c);
            y3 = _mm256_add_pd(y3, c), y4 = _mm256_add_pd(y4, c), y5 = _mm256_add_pd(y5, c);
        }
        __m256d r = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(x0, x1), _mm256_add_pd(x2, x3)),
                                  _mm256_add_pd(_mm256_add_pd(x4, x5), _mm256_add_pd(y0, y1)));
        r = _mm256_add_pd(r, _mm256_add_pd(_mm256_add_pd(y2, y3), _mm256_add_pd(y4, y5)));
        benchmark::DoNotOptimize(r);
    }
    st.counters["GFLOPS"] =
        benchmark::Counter(1e-9 * steps * 12 * 4, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(avx2_mul_add);

// 512-bit registers need twelve chains of each kind to fill the pipelines
// (six of each reach about half).
__attribute__((target("avx512f"))) void avx512_mul_add(benchmark::State& st)
{
    constexpr int chains = 12;
    if (!__builtin_cpu_supports("avx512f")) {
        st.SkipWithError("the processor has no AVX-512");
        return;
    }
    double one = 1.0, zero = 0.0;
    benchmark::DoNotOptimize(one);
    benchmark::DoNotOptimize(zero);
    const __m512d m = _mm512_set1_pd(one), c = _mm512_set1_pd(zero);
    for (auto _ : st) {
        __m512d x[chains], y[chains];
        for (int k = 0; k < chains; ++k) x[k] = m, y[k] = c;
        for (int i = 0; i < steps; ++i) {
#pragma GCC unroll 12
            for (int k = 0; k < chains; ++k) {
                x[k] = _mm512_mul_pd(x[k], m);
                y[k] = _mm512_add_pd(y[k], c);
            }
        }
        __m512d r = c;
        for (int k = 0; k < chains; ++k) r = _mm512_add_pd(r, _mm512_add_pd(x[k], y[k]));
        benchmark::DoNotOptimize(r);
    }
    st.counters["GFLOPS"] = benchmark::Counter(1e-9 * steps * 2 * chains * 8,
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(avx512_mul_add);

__attribute__((target("avx2,fma"))) void fma_peak(benchmark::State& st)
{
    double one = 1.0, zero = 0.0;
    benchmark::DoNotOptimize(one);
    benchmark::DoNotOptimize(zero);
    const __m256d m = _mm256_set1_pd(one), c = _mm256_set1_pd(zero);
    for (auto _ : st) {
        __m256d x0 = m, x1 = m, x2 = m, x3 = m, x4 = m, x5 = m, x6 = m, x7 = m, x8 = m, x9 = m;
        for (int i = 0; i < steps; ++i) {
            x0 = _mm256_fmadd_pd(x0, m, c), x1 = _mm256_fmadd_pd(x1, m, c);
            x2 = _mm256_fmadd_pd(x2, m, c), x3 = _mm256_fmadd_pd(x3, m, c);
            x4 = _mm256_fmadd_pd(x4, m, c), x5 = _mm256_fmadd_pd(x5, m, c);
            x6 = _mm256_fmadd_pd(x6, m, c), x7 = _mm256_fmadd_pd(x7, m, c);
            x8 = _mm256_fmadd_pd(x8, m, c), x9 = _mm256_fmadd_pd(x9, m, c);
        }
        __m256d r = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(x0, x1), _mm256_add_pd(x2, x3)),
                                  _mm256_add_pd(_mm256_add_pd(x4, x5), _mm256_add_pd(x6, x7)));
        r = _mm256_add_pd(r, _mm256_add_pd(x8, x9));
        benchmark::DoNotOptimize(r);
    }
    st.counters["GFLOPS"] =
        benchmark::Counter(1e-9 * steps * 10 * 8, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(fma_peak);
} // namespace
