// Golden cases of the simulation support: the periodic spline design for
// both kinds of column count and several penalty orders, its refusals, and
// the two test functions over a grid.

#include "golden.hpp"

#include <cmath>

namespace {
using golden::Hash;

// Calls the spline design routine on a table of valid and refused sizes and the two test functions
// on a grid, and hashes what comes back. The output arrays start at -1.0 and are hashed even after
// a refusal, so what a refused call leaves behind is part of the case.
void periodic_design(Hash& h)
{
    struct Design {
        int32_t nfour, n, ncol, mord;
    };
    const Design designs[] = {{2, 2, 2, 1},     {8, 20, 8, 2},  {8, 20, 5, 3},
                              {16, 33, 16, -1}, {16, 33, 1, 2}, {3, 5, 3, 1},
                              {8, 5, 6, 1},     {8, 5, 9, 1},   {1, 5, 1, 1}};
    for (const auto& d : designs) {
        // fcoef below needs 4 * (u + 1) values: nfour = 16 gives u = 8 and 36 values.
        const int32_t u = d.nfour / 2, ld = d.n + 1, ldp = std::max(d.ncol, 1) + 1;
        auto x = golden::vec(std::size_t(d.n), 12000 + std::uint64_t(d.n), 0.5);
        for (double& v : x) v += 0.5;
        const auto fcoef = golden::vec(std::size_t(4 * (u + 1)), 12100 + std::uint64_t(d.nfour));
        std::vector<double> xd(std::size_t(ld) * std::size_t(std::max(d.ncol, 1)), -1.0),
            hval(std::size_t(d.n), -1.0),
            pen(std::size_t(ldp) * std::size_t(std::max(d.ncol, 1)), -1.0), fval(hval), gval(hval);
        int32_t info = -1;
        mkxys_(&d.nfour, &d.n, &d.ncol, &d.mord, x.data(), fcoef.data(), xd.data(), &ld,
               hval.data(), pen.data(), &ldp, fval.data(), gval.data(), &info);
        h.value(info);
        for (const auto* v : {&xd, &hval, &pen, &fval, &gval}) h.doubles(*v);
    }
}

void test_functions(Hash& h)
{
    const double c = std::sqrt(2.0 * 3.141592653589793);
    // The step 1/64 is exact in binary, so x gathers no rounding error and reaches 1.25 itself,
    // after 97 points.
    for (double x = -0.25; x <= 1.25; x += 1.0 / 64) {
        for (double hw : {0.05, 0.2}) h.value(k00_(&x, &hw, &c));
        for (int32_t kind = 0; kind <= 5; ++kind) h.value(f00_(&x, &kind, &c));
    }
}

const golden::Register simulation("simulation",
                                  {{"mkxys", periodic_design}, {"k00_f00", test_functions}});
} // namespace
