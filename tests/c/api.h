/* tests/c/api.h: the plain C test of every exported routine, one function per subsystem. */
#ifndef TARN_TESTS_C_API_H
#define TARN_TESTS_C_API_H

#include "tarn.h"

void check(int ok, const char* what);

void api_kernels(void);
void api_linalg(void);
void api_random(void);
void api_selection(void);
void api_splines(void);
void api_thinplate(void);
void api_criteria(void);
void api_simulation(void);

#endif
