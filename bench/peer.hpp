// bench/peer.hpp: loading the peer library for the peer benchmarks
//
// The peer library is named by the environment variable TARN_PEER_LIB (a
// full path, e.g. OpenBLAS unpacked by scripts/bench.sh) and loaded with
// dlopen; the peer executables do not link libtarn, so the BLAS names of the
// two libraries never meet. OpenBLAS is held to one thread
// (OPENBLAS_NUM_THREADS=1, and openblas_set_num_threads(1) when present);
// its build and kernel go into the benchmark context.

#ifndef TARN_BENCH_PEER_HPP
#define TARN_BENCH_PEER_HPP

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

template <class F> F need(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    if (p == nullptr) {
        std::fprintf(stderr, "bench peer: the peer library has no %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<F>(p);
}

// The peer library, loaded and held to one thread; exits on failure.
inline void* load_peer()
{
    const char* path = std::getenv("TARN_PEER_LIB");
    if (path == nullptr) {
        std::fprintf(stderr, "bench peer: set TARN_PEER_LIB to the peer library's full path\n");
        std::exit(1);
    }
    setenv("OPENBLAS_NUM_THREADS", "1", 1);
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "bench peer: %s\n", dlerror());
        std::exit(1);
    }
    if (auto set = reinterpret_cast<void (*)(int)>(dlsym(lib, "openblas_set_num_threads"))) set(1);
    benchmark::AddCustomContext("peer_library", path);
    if (auto core = reinterpret_cast<const char* (*)()>(dlsym(lib, "openblas_get_corename")))
        benchmark::AddCustomContext("peer_core", core());
    if (auto cfg = reinterpret_cast<const char* (*)()>(dlsym(lib, "openblas_get_config")))
        benchmark::AddCustomContext("peer_config", cfg());
    return lib;
}

// Runs the registered benchmarks (after the caller has loaded the peer).
inline int run_benchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#endif
