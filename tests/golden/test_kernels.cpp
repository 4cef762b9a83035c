// Golden cases of the vector kernels: every kernel over lengths around the
// unrolling widths and up to 1000, for each increment pattern it accepts,
// and the special values of the norm, the rotation and the position search.

#include "golden.hpp"

#include <cmath>
#include <cstdlib>

namespace {
using golden::Hash;

const int lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 17, 23, 31, 64, 100, 257, 1000};

struct Incs {
    const char* name;
    int incx, incy;
};
// The pattern with incx = 0 reaches only the kernels that read x. The swap and the rotation also
// write x, so two_vector skips them for it.
const Incs two_vector_incs[] = {{"unit", 1, 1},     {"equal3", 3, 3},   {"x2y1", 2, 1},
                                {"x1y3", 1, 3},     {"xm1y1", -1, 1},   {"x1ym2", 1, -2},
                                {"xm2ym3", -2, -3}, {"xm1ym1", -1, -1}, {"x0y1", 0, 1}};
const int one_vector_incs[] = {1, 2, 5, 0, -1};

// Storage spanned by n entries at stride |inc|: n = 5 with inc = -3 gives 1 + 4 * 3 = 13. The sign
// drops out because a negative increment walks the same span from its far end. An empty vector
// gives 1, so data() still points at an element.
std::size_t extent(int n, int inc)
{
    return n <= 0 ? 1 : std::size_t(1 + (n - 1) * std::abs(inc));
}

// The two-vector kernels with one increment pattern, over every length.
void two_vector(Hash& h, int incx, int incy)
{
    for (int n : lengths) {
        const auto x0 = golden::vec(extent(n, incx), 100 + std::uint64_t(n));
        const auto y0 = golden::vec(extent(n, incy), 300 + std::uint64_t(n), 7.125);
        const double alpha = -1.3759, c = 0.6180339887, s = -0.7861513777;
        h.value(ddot_(&n, x0.data(), &incx, y0.data(), &incy));
        // Each kernel starts from a fresh copy of the inputs, so its hash does not depend on the
        // kernel before it. The whole array is hashed, including the gaps between strides, so a
        // write to an element that should be skipped changes the result.
        auto y = y0;
        daxpy_(&n, &alpha, x0.data(), &incx, y.data(), &incy);
        h.doubles(y);
        y = y0;
        dcopy_(&n, x0.data(), &incx, y.data(), &incy);
        h.doubles(y);
        if (incx != 0) {
            auto x = x0;
            y = y0;
            dswap_(&n, x.data(), &incx, y.data(), &incy);
            h.doubles(x);
            h.doubles(y);
            x = x0;
            y = y0;
            drot_(&n, x.data(), &incx, y.data(), &incy, &c, &s);
            h.doubles(x);
            h.doubles(y);
        }
    }
}

void one_vector(Hash& h, int inc)
{
    for (int n : lengths) {
        const auto x0 = golden::vec(extent(n, inc), 500 + std::uint64_t(n));
        const double alpha = 0.3183098861837907;
        h.value(dasum_(&n, x0.data(), &inc));
        h.value(dnrm2_(&n, x0.data(), &inc));
        h.value(idamin_(&n, x0.data(), &inc));
        auto x = x0;
        dscal_(&n, &alpha, x.data(), &inc);
        h.doubles(x);
        x = x0;
        dset_(&n, &alpha, x.data(), &inc);
        h.doubles(x);
        // The fill of -5 differs from v, so the hash separates the elements iset_ wrote from those
        // it left alone.
        std::vector<int32_t> ix(extent(n, inc), -5);
        const int32_t v = 271828;
        iset_(&n, &v, ix.data(), &inc);
        h.ints(ix);
    }
}

// The norm across its phases: zeros, tiny, mid-range and huge elements in
// every order, and lengths that move the overflow limit thigh/n.
void norm_phases(Hash& h)
{
    const double tiny = 3.1e-160, small = 7.7e-12, huge = 4.4e180, big = 1.1e18;
    // Plain squaring would fail on several of these: 3e200 and 4e200 have norm 5e200 although
    // their squares overflow, and 3e-200 and 4e-200 have norm 5e-200 although their squares
    // underflow to zero.
    const std::vector<std::vector<double>> vectors = {
        {0, 0, 3, 4},
        {3e200, 4e200},
        {3e-200, 4e-200},
        {0, tiny, 2 * tiny, 0, tiny},
        {tiny, 1.0, tiny},
        {1.0, huge, 2.5},
        {small, 1.0, huge, tiny},
        {big, big, big, big, big, big, big, big, big, big, big, big, big},
        {-0.0, 0.0, -small, small * 3},
        {huge, tiny, 1.0, -huge},
        {HUGE_VAL, 1.0},
        {1.0, std::nan(""), 2.0},
    };
    const int one = 1;
    for (const auto& v : vectors) {
        const int n = int(v.size());
        h.value(dnrm2_(&n, v.data(), &one));
    }
    for (int n : {1, 2, 10, 1000}) {
        std::vector<double> v = golden::vec(std::size_t(n), 700 + std::uint64_t(n), 1e17);
        h.value(dnrm2_(&n, v.data(), &one));
        // Scaling in place measures the same vector again at a far smaller magnitude, still at
        // every length.
        for (double& x : v) x *= 1e-150;
        h.value(dnrm2_(&n, v.data(), &one));
    }
}

void rotation_construction(Hash& h)
{
    const double pairs[][2] = {{0, 0},
                               {0, 2},
                               {4, -3},
                               {3, 4},
                               {3, -4},
                               {-2.5, 1e-300},
                               {1e300, 1e300},
                               {-7.25, -7.25},
                               {1e-310, 0},
                               {0, -1e-310},
                               {0.6180339887, -0.7861513777}};
    for (const auto& p : pairs) {
        // drotg_ overwrites a and b, hence the copies. No rotation has a cosine or sine of -9, so
        // an output left unset shows in the hash.
        double a = p[0], b = p[1], c = -9.0, s = -9.0;
        drotg_(&a, &b, &c, &s);
        h.value(a);
        h.value(b);
        h.value(c);
        h.value(s);
    }
}

void minimum_position(Hash& h)
{
    const double nan = std::nan("");
    // Comparisons with NaN are false, so a NaN in first place and one further on are different
    // cases for a search that keeps a running minimum. 0.0 and -0.0 compare equal, and 0.5 and
    // -0.5 tie in magnitude.
    const std::vector<std::vector<double>> vectors = {
        {3, 1, 1, 2}, {-5, 2}, {2, 2, 2}, {nan, 5, 4}, {1, nan, 0.5, -0.5}, {0.0, -0.0}, {7}};
    const int one = 1;
    for (const auto& v : vectors) {
        const int n = int(v.size());
        h.value(idamin_(&n, v.data(), &one));
    }
}

// Matrix-vector products: both transpositions, the special alphas and betas,
// zero entries of x (whose columns are skipped) and every increment sign.
void matrix_vector(Hash& h)
{
    const int shapes[][2] = {{0, 3}, {3, 0}, {1, 1}, {5, 3}, {3, 5}, {17, 9}, {64, 33}, {130, 201}};
    const double alphas[] = {1.0, 0.0, -0.75};
    const double betas[] = {1.0, 0.0, 2.125};
    const int incs[][2] = {{1, 1}, {2, -1}, {-3, 2}};
    for (const auto& sh : shapes) {
        const int m = sh[0], n = sh[1];
        // The leading dimension exceeds m by 2, so a product that stepped from column to column by
        // m would read the wrong elements.
        const golden::Matrix a = golden::random_matrix(m, n, 900 + std::uint64_t(m * 7 + n), m + 2);
        for (const char trans : {'N', 't'}) {
            // The transposed product swaps the roles of the dimensions: for the 5 by 3 shape, 'N'
            // takes 3 entries of x and gives 5 of y, 't' the reverse.
            const int lenx = trans == 'N' ? n : m, leny = trans == 'N' ? m : n;
            for (const auto& inc : incs) {
                auto x = golden::vec(extent(lenx, inc[0]), 950 + std::uint64_t(lenx));
                // With a unit increment this is the second entry of x. The size test keeps vectors
                // of one or two elements as they are.
                if (x.size() > 2) x[1] = 0.0;
                const auto y0 = golden::vec(extent(leny, inc[1]), 970 + std::uint64_t(leny));
                for (double alpha : alphas)
                    for (double beta : betas) {
                        auto y = y0;
                        // The trailing 1 is the length of the character argument trans, which
                        // Fortran calling conventions pass by value after the other arguments.
                        dgemv_(&trans, &m, &n, &alpha, a.v.data(), &a.ld, x.data(), &inc[0], &beta,
                               y.data(), &inc[1], 1);
                        h.doubles(y);
                    }
            }
        }
    }
}

std::vector<golden::Case> kernel_cases()
{
    std::vector<golden::Case> cases;
    for (const auto& inc : two_vector_incs) {
        const int ix = inc.incx, iy = inc.incy;
        cases.push_back(
            {std::string("two_vector.") + inc.name, [ix, iy](Hash& h) { two_vector(h, ix, iy); }});
    }
    for (int inc : one_vector_incs) {
        // A minus sign becomes "m" in the name: -1 gives "one_vector.incm1" and 2 gives
        // "one_vector.inc2".
        cases.push_back(
            {"one_vector.inc" + std::string(inc < 0 ? "m" : "") + std::to_string(std::abs(inc)),
             [inc](Hash& h) { one_vector(h, inc); }});
    }
    cases.push_back({"dnrm2.phases", norm_phases});
    cases.push_back({"drotg.pairs", rotation_construction});
    cases.push_back({"idamin.ties_and_nan", minimum_position});
    cases.push_back({"dgemv.shapes", matrix_vector});
    return cases;
}

// Constructed during static initialization, so the case list is built before main starts. It must
// stay below the tables that kernel_cases reads.
const golden::Register kernels("kernels", kernel_cases());
} // namespace
