// fingerprint: runs the whole workload (tests/common/workload.hpp) through
// the library's own definitions, reached with dlsym on its handle, and
// prints one hash of the output bytes per job. The program is linked with
// libtarn, and in its variants with another BLAS or LAPACK ahead of it; it
// names no exported symbol itself (not even gcvcom_, which would otherwise be
// copied into the executable), so every variant computes with whatever the
// library binds to in that process. Equal hashes across the variants mean
// that what else is loaded changes no result.
// usage: fingerprint path/to/libtarn.so

#include "tarn.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fp {
void* lib = nullptr;

template <class T> T sym(const char* name)
{
    void* p = dlsym(lib, name);
    if (p == nullptr) {
        std::fprintf(stderr, "%s not found in libtarn\n", name);
        std::exit(2);
    }
    T t;
    std::memcpy(&t, &p, sizeof t);
    return t;
}
} // namespace fp

#define TARN_CALL(name) (*fp::sym<decltype(&name)>(#name))
#define TARN_BLOCK (*fp::sym<tarn_gcvcom*>("gcvcom_"))
#include "workload.hpp"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    fp::lib = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD);
    if (fp::lib == nullptr) {
        std::fprintf(stderr, "libtarn is not loaded: %s\n", dlerror());
        return 1;
    }
    for (const workload::Job& j : workload::jobs()) {
        workload::Bytes b;
        j.run(b);
        std::uint64_t h = 14695981039346656037ULL; // FNV-1a
        for (const unsigned char c : b.data()) h = (h ^ c) * 1099511628211ULL;
        std::printf("%016llx %zu %s\n", static_cast<unsigned long long>(h), b.data().size(),
                    j.name);
    }
    return 0;
}
