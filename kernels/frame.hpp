// kernels/frame.hpp: the calling frame shared by every routine of the library
//
// The interface integer, the array views through which the C++ code reads
// the caller's column-major, 1-based arrays, the export attribute and the
// heap scratch of the four selection routines that take it.
//
// Glossary of recurring local names:
//   n, nrow, ncol   lengths and matrix extents
//   lda, ldx, ...   leading dimensions (at least the number of rows)
//   inc, incx       vector increments (negative: the vector runs backwards)
//   info            0 on success, > 0 refusal or failure, < 0 warning
//   tol, eps        tolerances; eps is formed at run time by halving
//   rss, tr         residual sum of squares, trace of I - A
//   nlaht           n times lambda on the log10 scale, t = log10(n lambda)

#ifndef TARN_KERNELS_FRAME_HPP
#define TARN_KERNELS_FRAME_HPP

#include <cfloat>
#include <cstddef>
#include <cstdint>

#define TARN_EXPORT __attribute__((visibility("default")))

static_assert(FLT_EVAL_METHOD == 0,
              "float and double expressions must be evaluated in their own type");
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE binary32 and binary64 expected");

namespace tarn {

using fint = std::int32_t;  // the interface's integer
using idx = std::ptrdiff_t; // storage offsets, wide enough that ld * n cannot overflow

// Contiguous vector, 1-based: v(1) is the first element.
template <class T> class Vec {
    T* a_;

public:
    Vec(T* a) : a_(a) {}
    template <class U> Vec(Vec<U> v) : a_(v.data()) {}
    T& operator()(fint i) const { return a_[idx(i) - 1]; }
    T* at(fint i) const { return a_ + (idx(i) - 1); } // address of v(i)
    T* data() const { return a_; }
};

// Strided vector of logical length n: element k sits at storage position
// s + (k-1)*inc, with s = 1 for inc >= 0 and s = 1 + (n-1)*|inc| for inc < 0,
// so that a negative increment walks the storage backwards.
template <class T> class Strided {
    T* base_;
    idx inc_;

public:
    Strided(T* x, fint n, fint inc)
        : base_(inc < 0 && n > 1 ? x + (idx(n) - 1) * -idx(inc) : x), inc_(inc)
    {
    }
    template <class U> Strided(Strided<U> v) : base_(v.base()), inc_(v.inc()) {}
    T& operator()(fint k) const { return base_[(idx(k) - 1) * inc_]; }
    T* base() const { return base_; } // address of element 1
    idx inc() const { return inc_; }
};

// Column-major matrix with leading dimension ld, 1-based.
template <class T> class Mat {
    T* a_;
    idx ld_;

public:
    Mat(T* a, fint ld) : a_(a), ld_(ld) {}
    template <class U> Mat(Mat<U> m) : a_(m.data()), ld_(m.ld()) {}
    T& operator()(fint i, fint j) const { return a_[(idx(i) - 1) + (idx(j) - 1) * ld_]; }
    T* col(fint j) const { return a_ + (idx(j) - 1) * ld_; } // address of a(1,j)
    T* at(fint i, fint j) const { return &(*this)(i, j); }   // address of a(i,j)
    T* data() const { return a_; }
    fint ld() const { return fint(ld_); }
};

// Heap scratch of doubles for the selection routines that have no work
// argument. The element count is the product of the given extents, each
// negative extent counting as zero; a count of zero allocates nothing. A
// byte count that does not fit a 32-bit signed integer ends the process
// with exit status 2, an exhausted heap with exit status 1, each after its
// message on standard error. The block is released when the object dies,
// on every path out of the routine.
class Scratch {
    double* p_ = nullptr;

public:
    explicit Scratch(fint e1, fint e2 = 1, fint e3 = 1);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    double* data() const { return p_; }
    Vec<double> vec() const { return Vec<double>(p_); }
    Mat<double> mat(fint ld) const { return Mat<double>(p_, ld); }
};

} // namespace tarn

#endif
