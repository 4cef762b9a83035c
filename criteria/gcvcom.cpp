// criteria/gcvcom.cpp: the criterion block (gcvcom_)
//
// The one exported data object of the library: three doubles and two 32-bit
// integers, 32 bytes packed in the order rssfix, rsscur, trcur, nobs, nnull.
// The natural layout of the struct is already packed; the assertions below
// keep it so. It is constant-initialised to zero, so it is zero as soon as
// the library is loaded. It has default visibility, and the library is linked
// without binding data to itself, so every routine reaches it through its
// exported name: a host whose executable holds its own copy of the symbol
// (a copy relocation) and the library see one and the same block.

#include "tarn.h"

#include "kernels/frame.hpp"

#include <cstddef>

static_assert(sizeof(tarn_gcvcom) == 32, "the block is 32 bytes");
static_assert(offsetof(tarn_gcvcom, rssfix) == 0, "rssfix at offset 0");
static_assert(offsetof(tarn_gcvcom, rsscur) == 8, "rsscur at offset 8");
static_assert(offsetof(tarn_gcvcom, trcur) == 16, "trcur at offset 16");
static_assert(offsetof(tarn_gcvcom, nobs) == 24, "nobs at offset 24");
static_assert(offsetof(tarn_gcvcom, nnull) == 28, "nnull at offset 28");

extern "C" {
TARN_EXPORT tarn_gcvcom gcvcom_ = {0.0, 0.0, 0.0, 0, 0};
}
