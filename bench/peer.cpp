// bench/peer.cpp: the same problems through LAPACK, in its own process
//
// The peer library is loaded by bench/peer.hpp; this executable does not
// link libtarn.
// Pairs with bench_linalg: dgeqp3 ~ dqrdc_ with pivoting, dgeqrf ~ without,
// dpstrf ~ dchdc_, dgesvd without vectors ~ dsvdc_ job 0, with thin U ~ job
// 20, with thin U and V' ~ job 21; dgesdd is the faster LAPACK method.

#include "peer.hpp"
#include "bench.hpp"
#include "problems.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {
using Geqp3 = void (*)(const int*, const int*, double*, const int*, int*, double*, double*,
                       const int*, int*);
using Geqrf = void (*)(const int*, const int*, double*, const int*, double*, double*, const int*,
                       int*);
using Pstrf = void (*)(const char*, const int*, double*, const int*, int*, int*, const double*,
                       double*, int*, std::size_t);
using Gesvd = void (*)(const char*, const char*, const int*, const int*, double*, const int*,
                       double*, double*, const int*, double*, const int*, double*, const int*, int*,
                       std::size_t, std::size_t);
using Gesdd = void (*)(const char*, const int*, const int*, double*, const int*, double*, double*,
                       const int*, double*, const int*, double*, const int*, int*, int*,
                       std::size_t);

// Runs LAPACK's factorizations on the matrices and operation counts that the library's own
// benchmarks use, calling them through this table of function pointers. main fills the one global
// table from the loaded library before it starts the benchmarks, which call through it without a
// check. Apart from dpstrf, a benchmark first calls its routine with lwork = -1, which computes
// nothing and returns the best workspace length in q, and then allocates that much. The timed loop
// copies the matrix back with the clock paused, because the routines overwrite it. The pointer
// types assume 32-bit LAPACK integers.
struct Peer {
    // main fills the table by position, so the order of the fields must match the order of the
    // lookups there.
    Geqp3 geqp3;
    Geqrf geqrf;
    Pstrf pstrf;
    Gesvd gesvd;
    Gesdd gesdd;
} peer;

void BM_dgeqp3(benchmark::State& st)
{
    const int n = int(st.range(0));
    const auto a0 = bench::general(n);
    auto a = a0;
    std::vector<int> jpvt(static_cast<std::size_t>(n));
    std::vector<double> tau(static_cast<std::size_t>(n));
    int lwork = -1, info = 0;
    double q = 0;
    // The workspace query: q receives the length as a double, which is why it is converted before
    // the allocation.
    peer.geqp3(&n, &n, a.data(), &n, jpvt.data(), tau.data(), &q, &lwork, &info);
    lwork = int(q);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        // LAPACK moves a column with a nonzero entry to the front and keeps it there. The
        // permutation left by the previous call would thus switch pivoting off, so it is cleared
        // before each call.
        std::fill(jpvt.begin(), jpvt.end(), 0);
        st.ResumeTiming();
        peer.geqp3(&n, &n, a.data(), &n, jpvt.data(), tau.data(), work.data(), &lwork, &info);
        benchmark::DoNotOptimize(a.data());
    }
    bench::gflops(st, bench::qr_flops(n));
}

void BM_dgeqrf(benchmark::State& st)
{
    const int n = int(st.range(0));
    const auto a0 = bench::general(n);
    auto a = a0;
    std::vector<double> tau(static_cast<std::size_t>(n));
    int lwork = -1, info = 0;
    double q = 0;
    peer.geqrf(&n, &n, a.data(), &n, tau.data(), &q, &lwork, &info);
    // With a block size of 32 and n = 100, for example, q would be 3200.0. A shorter workspace is
    // allowed but can force smaller blocks and a slower run.
    lwork = int(q);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        st.ResumeTiming();
        peer.geqrf(&n, &n, a.data(), &n, tau.data(), work.data(), &lwork, &info);
        benchmark::DoNotOptimize(a.data());
    }
    bench::gflops(st, bench::qr_flops(n));
}

void BM_dpstrf(benchmark::State& st)
{
    const int n = int(st.range(0));
    const auto a0 = bench::spd(n);
    auto a = a0;
    std::vector<int> piv(static_cast<std::size_t>(n));
    // dpstrf has no workspace query; its need is fixed at 2n.
    std::vector<double> work(2 * std::size_t(n));
    int rank = 0, info = 0;
    // A negative tolerance selects LAPACK's default, which scales with n, the machine precision
    // and the largest diagonal element.
    const double tol = -1.0;
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        st.ResumeTiming();
        // The final 1 is the length of "U", which Fortran compilers commonly expect as a hidden
        // argument after the others. piv is output alone here, so unlike jpvt in BM_dgeqp3 it
        // needs no clearing.
        peer.pstrf("U", &n, a.data(), &n, piv.data(), &rank, &tol, work.data(), &info, 1);
        benchmark::DoNotOptimize(a.data());
    }
    bench::gflops(st, bench::cholesky_flops(n));
}

// job does not reach LAPACK; it picks the operation count in svd_flops and so has to agree with
// jobu and jobvt. The wrappers pair N, N with 0, then S, N with 20, and S, S with 21.
void gesvd(benchmark::State& st, const char* jobu, const char* jobvt, int job)
{
    const int n = int(st.range(0));
    const auto a0 = bench::general(n);
    auto a = a0;
    // u and vt are allocated in full even for "N", where the routine does not touch them. For a
    // square matrix the thin factors of "S" are n x n as well.
    std::vector<double> s(static_cast<std::size_t>(n)), u(std::size_t(n) * n),
        vt(std::size_t(n) * n);
    int lwork = -1, info = 0;
    double q = 0;
    // The query passes the same jobu and jobvt as the timed call, since the length depends on
    // them.
    peer.gesvd(jobu, jobvt, &n, &n, a.data(), &n, s.data(), u.data(), &n, vt.data(), &n, &q, &lwork,
               &info, 1, 1);
    lwork = int(q);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        st.ResumeTiming();
        peer.gesvd(jobu, jobvt, &n, &n, a.data(), &n, s.data(), u.data(), &n, vt.data(), &n,
                   work.data(), &lwork, &info, 1, 1);
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(u.data());
    }
    bench::gflops(st, bench::svd_flops(n, job));
}

void BM_dgesvd_novec(benchmark::State& st)
{
    gesvd(st, "N", "N", 0);
}
void BM_dgesvd_u(benchmark::State& st)
{
    gesvd(st, "S", "N", 20);
}
void BM_dgesvd_vec(benchmark::State& st)
{
    gesvd(st, "S", "S", 21);
}

// One letter governs both sets of vectors in dgesdd, so there is no variant with left vectors
// alone and no partner for job 20.
void gesdd(benchmark::State& st, const char* jobz, int job)
{
    const int n = int(st.range(0));
    const auto a0 = bench::general(n);
    auto a = a0;
    std::vector<double> s(static_cast<std::size_t>(n)), u(std::size_t(n) * n),
        vt(std::size_t(n) * n);
    // The integer workspace is fixed at 8n and is not part of the query.
    std::vector<int> iwork(8 * std::size_t(n));
    int lwork = -1, info = 0;
    double q = 0;
    peer.gesdd(jobz, &n, &n, a.data(), &n, s.data(), u.data(), &n, vt.data(), &n, &q, &lwork,
               iwork.data(), &info, 1);
    lwork = int(q);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    for (auto _ : st) {
        st.PauseTiming();
        std::copy(a0.begin(), a0.end(), a.begin());
        st.ResumeTiming();
        peer.gesdd(jobz, &n, &n, a.data(), &n, s.data(), u.data(), &n, vt.data(), &n, work.data(),
                   &lwork, iwork.data(), &info, 1);
        benchmark::DoNotOptimize(s.data());
    }
    bench::gflops(st, bench::svd_flops(n, job));
}

void BM_dgesdd_novec(benchmark::State& st)
{
    gesdd(st, "N", 0);
}
void BM_dgesdd_vec(benchmark::State& st)
{
    gesdd(st, "S", 21);
}

BENCHMARK(BM_dgeqp3)->Apply(bench::sizes);
BENCHMARK(BM_dgeqrf)->Apply(bench::sizes);
BENCHMARK(BM_dpstrf)->Apply(bench::sizes);
BENCHMARK(BM_dgesvd_novec)->Apply(bench::sizes);
BENCHMARK(BM_dgesvd_u)->Apply(bench::sizes);
BENCHMARK(BM_dgesvd_vec)->Apply(bench::sizes);
BENCHMARK(BM_dgesdd_novec)->Apply(bench::sizes);
BENCHMARK(BM_dgesdd_vec)->Apply(bench::sizes);
} // namespace

// The benchmarks register themselves before main starts, but their bodies run inside
// run_benchmarks, so the table has to be complete by then.
int main(int argc, char** argv)
{
    void* lib = bench::load_peer();
    // need looks a routine up by its Fortran symbol name and returns it as the given pointer type.
    // The compiler cannot check that type against the library, so a wrong signature would show up
    // only when the routine is called.
    peer = Peer{bench::need<Geqp3>(lib, "dgeqp3_"), bench::need<Geqrf>(lib, "dgeqrf_"),
                bench::need<Pstrf>(lib, "dpstrf_"), bench::need<Gesvd>(lib, "dgesvd_"),
                bench::need<Gesdd>(lib, "dgesdd_")};
    return bench::run_benchmarks(argc, argv);
}
