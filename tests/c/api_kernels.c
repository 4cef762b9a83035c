/* The vector kernels, called once from C. */
#include "api.h"

#include <math.h>

/* Runs the vector kernels as a chain on two three-element vectors and compares each result with a
   value worked by hand. Calls that update x or y feed the later ones, so adding or moving one
   changes the expected numbers: dcopy_, dscal_ and dswap_ together leave x(1) = 2 and y(1) = 1 for
   drot_. */
void api_kernels(void)
{
    const int32_t n = 3, one = 1;
    double x[3] = {1.0, 2.0, 2.0}, y[3] = {0.5, 0.25, 0.125};
    const double two = 2.0, c = 0.6, s = 0.8;
    double a = 3.0, b = 4.0, cc, ss;
    int32_t iv[3];
    const int32_t seven = 7;
    const double m[6] = {1, 2, 3, 4, 5, 6};
    const int32_t two_i = 2;
    const double alpha = 1.0, beta = 0.0;
    double out[3] = {0, 0, 0};

    check(ddot_(&n, x, &one, y, &one) == 1.25, "ddot_");
    check(dasum_(&n, x, &one) == 5.0, "dasum_");
    check(dnrm2_(&n, x, &one) == 3.0, "dnrm2_");
    /* The index counts from 1. */
    check(idamin_(&n, y, &one) == 3, "idamin_");
    daxpy_(&n, &two, x, &one, y, &one);
    check(y[0] == 2.5, "daxpy_");
    dcopy_(&n, x, &one, y, &one);
    check(y[2] == 2.0, "dcopy_");
    dscal_(&n, &two, y, &one);
    check(y[1] == 4.0, "dscal_");
    dswap_(&n, x, &one, y, &one);
    check(x[1] == 4.0 && y[1] == 2.0, "dswap_");
    drot_(&n, x, &one, y, &one, &c, &s);
    check(fabs(x[0] - (0.6 * 2.0 + 0.8 * 1.0)) < 1e-15, "drot_");
    drotg_(&a, &b, &cc, &ss);
    check(fabs(a - 5.0) < 1e-14 && fabs(cc - 0.6) < 1e-15 && fabs(ss - 0.8) < 1e-15, "drotg_");
    dset_(&n, &two, x, &one);
    check(x[2] == 2.0, "dset_");
    iset_(&n, &seven, iv, &one);
    check(iv[2] == 7, "iset_");
    /* dset_ left x at 2 throughout, so each entry is twice a row sum of m; the final 1 is the
       length of the character argument. */
    dgemv_("N", &two_i, &n, &alpha, m, &two_i, x, &one, &beta, out, &one, 1);
    check(out[0] == 2.0 * (1 + 3 + 5) && out[1] == 2.0 * (2 + 4 + 6), "dgemv_");
}
