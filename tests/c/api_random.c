/* The random number generators, called once from C. No routine called before
 * this one draws from the generators, so the uniform generator is still at its
 * load-time table: its first number is (10646 - 16499 + 32767)/32767. */
#include "api.h"

#include <math.h>

void api_random(void)
{
    const int32_t zero = 0, seed = 12345;
    float z;
    check(uni_(&zero) == (10646.0 - 16499.0 + 32767.0) / 32767.0, "uni_");
    check(rstart_(&seed) == 12345.0f, "rstart_");
    z = rnor_();
    check(z == z && fabs((double)z) < 10.0, "rnor_");
}
