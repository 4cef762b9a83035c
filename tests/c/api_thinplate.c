/* The thin plate matrices and replicated points, called once from C. */
#include "api.h"

void api_thinplate(void) {}
