// bench/data.cpp: the data of the thin plate benchmarks, for the R peer
//
// Writes, for each size n of the benchmarks, the problem of
// bench::smoothing in two variables to DIR/tps2_<n>.bin (x1, x2, y: 3n
// doubles) and in one to DIR/tps1_<n>.bin (x, y: 2n doubles), little-endian
// binary64, so that R reads exactly the numbers the library and the dense
// peer fit.
// Usage: bench_data DIR

#include "problems.hpp"

#include <cstdio>
#include <string>

namespace {
bool write(const std::string& path, const bench::Smoothing& p)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(p.x.data(), sizeof(double), p.x.size(), f) == p.x.size();
    ok = ok && std::fwrite(p.y.data(), sizeof(double), p.y.size(), f) == p.y.size();
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_data DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int n : {100, 200, 500, 1000, 2000, 5000}) {
        for (int dim : {1, 2}) {
            const std::string path =
                dir + "/tps" + std::to_string(dim) + "_" + std::to_string(n) + ".bin";
            if (!write(path, bench::smoothing(n, dim))) {
                std::fprintf(stderr, "bench_data: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
