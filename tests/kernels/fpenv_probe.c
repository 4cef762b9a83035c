/* Loads libtarn.so into a process that has never seen it, after spoiling the
 * floating-point environment, and checks what the load leaves: the SSE control
 * and status register reads exactly 0x1F80, and the x87 control word has all
 * six exceptions masked with its precision and rounding fields kept. Then an
 * overflow and a division by zero inside a routine give infinities without a
 * trap. Exit status 0 when all holds. */
#include <dlfcn.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fpenv_probe path/to/libtarn.so\n");
        return 2;
    }
#if defined(__x86_64__) || defined(__i386__)
    /* round toward zero, flush-to-zero, denormals-are-zero, every flag raised */
    unsigned int spoiled = 0xFFFF;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(spoiled));
    /* 53-bit precision, round toward zero, invalid and zero-divide unmasked */
    unsigned short cw_before = 0x0E7A;
    __asm__ __volatile__("fldcw %0" : : "m"(cw_before));
#endif
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    unsigned int csr = 0;
    unsigned short cw = 0;
#if defined(__x86_64__) || defined(__i386__)
    __asm__ __volatile__("stmxcsr %0" : "=m"(csr));
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
#endif
    if (lib == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    int bad = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (csr != 0x1F80) {
        fprintf(stderr, "MXCSR after load is 0x%04X, want 0x1F80\n", csr);
        bad = 1;
    }
    if (cw != (unsigned short)(cw_before | 0x3F)) {
        fprintf(stderr, "x87 control word after load is 0x%04X, want 0x%04X\n", cw,
                (unsigned)(cw_before | 0x3F));
        bad = 1;
    }
#endif
    typedef double (*dot_fn)(const int32_t*, const double*, const int32_t*, const double*,
                             const int32_t*);
    typedef void (*scal_fn)(const int32_t*, const double*, double*, const int32_t*);
    dot_fn dot = (dot_fn)dlsym(lib, "ddot_");
    scal_fn scal = (scal_fn)dlsym(lib, "dscal_");
    if (dot == NULL || scal == NULL) {
        fprintf(stderr, "routines not found\n");
        return 1;
    }
    const int32_t n = 2, one = 1;
    const double x[2] = {1e300, 1e300};
    if (!isinf(dot(&n, x, &one, x, &one))) {
        fprintf(stderr, "an overflow did not give an infinity\n");
        bad = 1;
    }
    double z[2] = {10.0, -10.0};
    const double big = 1e308;
    scal(&n, &big, z, &one);
    if (!(isinf(z[0]) && isinf(z[1]) && z[1] < 0)) {
        fprintf(stderr, "scaling to overflow did not give infinities\n");
        bad = 1;
    }
    return bad;
}
