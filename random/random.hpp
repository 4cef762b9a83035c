// random/random.hpp: the two generators as the rest of the library calls them
//
// Each generator keeps a process-wide table that starts from fixed values when
// the library is loaded and is advanced by every draw, without locking: the
// routines that draw must not run concurrently, and the numbers a caller
// receives depend on every earlier call in the process.

#ifndef TARN_RANDOM_RANDOM_HPP
#define TARN_RANDOM_RANDOM_HPP

#include "kernels/frame.hpp"

namespace tarn {

// Next uniform number in [0, 1), as k/umod in double. A non-zero seed first
// reseeds the generator; the selection routines always pass 0.
double uni(fint seed);

// Next standard normal deviate, in single precision.
float rnor();

// Refills the normal generator's table from seed when seed is not 0 (0 changes
// nothing); returns seed converted to single.
float rstart(fint seed);

} // namespace tarn

#endif
