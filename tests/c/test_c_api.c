/* Calls every exported routine once from plain C, through tarn.h, on a tiny
 * problem, and checks one value per routine where that is cheap. Exit status
 * 0 when every check holds. Each subsystem's calls are in api_<subsystem>.c. */
#include "api.h"

#include <stdio.h>

static int failures = 0;

void check(int ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    api_kernels();
    api_linalg();
    api_random();
    api_selection();
    api_splines();
    api_thinplate();
    api_criteria();
    api_simulation();
    if (failures == 0) printf("every routine reached through tarn.h\n");
    return failures == 0 ? 0 : 1;
}
