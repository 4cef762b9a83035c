// linalg/reflection.hpp: forming a Householder vector from a column and its norm
//
// The QR decomposition and the bidiagonalisation of the SVD form their
// reflections alike: x := x/s with s the norm of x carrying the sign of x(1)
// (the reciprocal 1/s formed once), then x(1) := 1 + x(1), so that
// H = I - x·x'/x(1) maps the column to -s·e1.

#ifndef TARN_LINALG_REFLECTION_HPP
#define TARN_LINALG_REFLECTION_HPP

#include "kernels/frame.hpp"
#include "kernels/kernels.hpp"

#include <cmath>
#include <limits>

namespace tarn {

// Turns x(1..n) into its Householder vector in place and returns s, the norm
// of x with the sign of x(1) (positive when x(1) = 0); a zero x is left as it
// is and 0 returned. When |s| lies below the normal range its reciprocal is
// inexact or infinite, and the scaled column would be inaccurate (H not
// orthogonal) or NaN: the column is then first multiplied by 2^600, which is
// exact for entries that small, and scaled by the reciprocal of its new norm.
// Every s in the normal range takes the plain path, bit for bit.
inline double form_reflection(fint n, double* x)
{
    double s = dnrm2(n, x);
    if (s == 0.0) return s;
    if (x[0] != 0.0) s = std::copysign(s, x[0]);
    double scale = s;
    if (std::fabs(s) < std::numeric_limits<double>::min()) {
        dscal(n, 0x1p600, x);
        scale = std::copysign(dnrm2(n, x), s);
    }
    dscal(n, 1.0 / scale, x);
    x[0] = 1.0 + x[0];
    return s;
}

} // namespace tarn

#endif
