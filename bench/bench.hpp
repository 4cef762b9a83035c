// bench/bench.hpp: what the decomposition benchmarks and their peer share
//
// The sizes (100 to 2000, times in milliseconds) and the GFLOPS counter from
// a nominal operation count (bench/problems.hpp).

#ifndef TARN_BENCH_BENCH_HPP
#define TARN_BENCH_BENCH_HPP

#include <benchmark/benchmark.h>

namespace bench {

inline void sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {100, 200, 500, 1000, 2000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

// n = 5000 for the thin plate fits, measured once: a fit takes minutes.
inline void large(benchmark::internal::Benchmark* b)
{
    b->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(1);
}

inline void gflops(benchmark::State& st, double flops)
{
    st.counters["GFLOPS"] =
        benchmark::Counter(flops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace bench

#endif
