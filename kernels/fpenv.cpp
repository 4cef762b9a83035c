// kernels/fpenv.cpp: the floating-point environment set when the library is loaded
//
// Every routine assumes non-trapping IEEE arithmetic with rounding to nearest.
// On x86 the loading thread gets all six exceptions masked in the x87 control
// word (its precision and rounding fields are kept), and the SSE control and
// status register is set to 0x1F80: all exceptions masked, round to nearest,
// flush-to-zero and denormals-are-zero off, every flag clear. Nothing else in
// the library runs at load time, so the register still reads 0x1F80 when the
// loader returns. Apart from the AVX2 forms of the kernels in
// kernels/panel.cpp, kernels/planes.cpp and kernels/tiles.cpp, which give
// the bits of their 128-bit forms, this is the only processor-specific code
// of the library.

#include "frame.hpp"

#if !(defined(__x86_64__) || defined(__i386__))
#include <cfenv>
#endif

namespace tarn {
namespace {
#if defined(__x86_64__) || defined(__i386__)
constexpr unsigned short x87_exception_masks = 0x003F; // IM DM ZM OM UM PM
constexpr unsigned int mxcsr_default = 0x1F80;         // masks set, RN, no FTZ/DAZ, flags clear

__attribute__((constructor)) void set_load_environment()
{
    unsigned short cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>(cw | x87_exception_masks);
    __asm__ __volatile__("fldcw %0" : : "m"(cw));
#if defined(__SSE__)
    unsigned int csr = mxcsr_default;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(csr));
#endif
}
#else
// Elsewhere: round to nearest, no trapping, flags clear, through the
// portable environment interface.
__attribute__((constructor)) void set_load_environment()
{
    std::fesetround(FE_TONEAREST);
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
}
#endif
} // namespace
} // namespace tarn
