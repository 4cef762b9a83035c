/* The dense decompositions, called once from C. */
#include "api.h"

void api_linalg(void) {}
