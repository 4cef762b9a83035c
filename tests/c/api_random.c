/* The random number generators, called once from C. */
#include "api.h"

void api_random(void) {}
