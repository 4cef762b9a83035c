// tests/criteria/problems.hpp: reduced problems shared by the criterion tests,
// and the loading of the criterion block from one of them

#ifndef TARN_TESTS_CRITERIA_PROBLEMS_HPP
#define TARN_TESTS_CRITERIA_PROBLEMS_HPP

#include "reference.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>

namespace problems {

// The block fields a caller of the criterion functions sets itself.
inline void load(const ref::Problem& p)
{
    gcvcom_.nobs = p.nobs;
    gcvcom_.nnull = p.nnull;
    gcvcom_.rssfix = p.rssfix;
}

// 30 components with a smooth signal and noise: every criterion has its
// minimum well inside [-7.59, 5.40], the interval the search driver derives.
inline ref::Problem smooth()
{
    ref::Problem p;
    p.nobs = 40;
    p.nnull = 2;
    p.rssfix = 0.7;
    const auto noise = tarn_test::high_entropy(30, 51, 0.3);
    double s = 50.0;
    for (int i = 0; i < 30; ++i) {
        p.sv.push_back(s);
        p.zr.push_back(4.0 * std::pow(0.8, i) + noise[std::size_t(i)]);
        s *= 0.7;
    }
    return p;
}

} // namespace problems

#endif
