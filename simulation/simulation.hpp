// simulation/simulation.hpp: set-up of simulation studies on the unit interval
//
// A periodic spline problem built from the Fourier coefficients of two
// periodic functions, and two test functions. Nothing in the library calls
// these; they are declared here for the layers above and for completeness.

#ifndef TARN_SIMULATION_SIMULATION_HPP
#define TARN_SIMULATION_SIMULATION_HPP

#include "kernels/frame.hpp"

namespace tarn {

// Design xd (n by ncol), true response hval, diagonal penalty pen (ncol by
// ncol), and the values fval and gval of the two periodic functions whose
// coefficient records (a_k, b_k, c_k, d_k), k = 0..nfour/2, are fcoef. info:
// 0 success; 1 nfour < 2 or n < 2; 2 nfour odd; 3 ncol even and not nfour;
// 4 ncol odd and outside 1..nfour-1. A refusal writes only info.
void mkxys(fint nfour, fint n, fint ncol, fint mord, Vec<const double> x, Vec<const double> fcoef,
           Mat<double> xd, Vec<double> hval, Mat<double> pen, Vec<double> fval, Vec<double> gval,
           fint &info);

// A normal bump of standard deviation h at 0 plus its copy at 1, over h*c
// (the density when c = sqrt(2 pi)).
double k00(double x, double h, double c);

// One third N(0.3, 0.015^2) plus two thirds N(0.3 + t(kind), 0.045^2), with
// separations t = 0.2, 0.15, 0.1, 0.05 held in single precision, over c (the
// density when c = sqrt(2 pi)); a NaN for kind outside 1..4.
double f00(double x, fint kind, double c);

} // namespace tarn

#endif
