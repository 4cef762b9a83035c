/* The permutation and counting utilities, called once from C. */
#include "api.h"

void api_splines(void)
{
    const int32_t n = 3, gather = 0, scatter = 1, ldx = 2, nrow = 2, m = 3, dim = 2, five = 5;
    int32_t perm[3] = {2, 3, 1}, ix[3] = {10, 20, 30};
    double x[3] = {10.0, 20.0, 30.0};
    double a[6] = {1, 2, 3, 4, 5, 6};

    dprmut_(x, &n, perm, &gather);
    check(x[0] == 20.0 && x[1] == 30.0 && x[2] == 10.0, "dprmut_");
    prmut_(ix, &n, perm, &scatter);
    check(ix[0] == 30 && ix[1] == 10 && ix[2] == 20, "prmut_");
    dcpmut_(a, &ldx, &nrow, &n, perm, &gather);
    check(a[0] == 3.0 && a[5] == 2.0, "dcpmut_");
    check(perm[0] == 2 && perm[1] == 3 && perm[2] == 1, "perm restored");
    check(mkpoly_(&m, &dim) == 6, "mkpoly_");
    check(fact_(&five) == 120, "fact_");
}
