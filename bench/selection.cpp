// bench/selection.cpp: forward pre-selection (presele2_)
//
// n observations, ncand = n candidates, nmax = n/10 steps, no forced
// columns; the working copies are restored outside the timed region. The
// counter "streamed_bytes" is what reading every remaining candidate once
// at step 1 and reading and writing it once at every later step moves: the
// bound on the time at the machine's memory bandwidth.

#include "problems.hpp"
#include "tarn.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {
void BM_presele2(benchmark::State& st)
{
    const int32_t n = int32_t(st.range(0)), ncand = n, nmax = n / 10, nforce = 0;
    const bench::Selection p = bench::selection(n, ncand);
    std::vector<double> xwork(p.xcand.size()), ywork(static_cast<std::size_t>(n)),
        rss(static_cast<std::size_t>(nmax)), hvec(std::size_t(n) * nmax),
        hdiag(static_cast<std::size_t>(nmax)), ycomp(static_cast<std::size_t>(nmax)),
        fitv(std::size_t(n) * nmax), w1(static_cast<std::size_t>(n)),
        w2(static_cast<std::size_t>(n));
    std::vector<int32_t> isel(static_cast<std::size_t>(nmax)),
        iused(static_cast<std::size_t>(ncand));
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(p.xcand.begin(), p.xcand.end(), xwork.begin());
        std::copy(p.y.begin(), p.y.end(), ywork.begin());
        st.ResumeTiming();
        presele2_(xwork.data(), &n, &ncand, ywork.data(), &nforce, &nmax, isel.data(), rss.data(),
                  iused.data(), hvec.data(), hdiag.data(), ycomp.data(), fitv.data(), w1.data(),
                  w2.data(), p.xcand.data());
        benchmark::DoNotOptimize(fitv.data());
    }
    double bytes = 8.0 * n * ncand; // step 1 reads every candidate
    for (int k = 2; k <= nmax; ++k) bytes += 16.0 * n * (ncand - (k - 1));
    st.counters["streamed_bytes"] = bytes;
}

BENCHMARK(BM_presele2)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
} // namespace
