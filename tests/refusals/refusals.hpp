// tests/refusals/refusals.hpp: the runner of the refusal tables
//
// A Call holds a valid baseline call of one routine, with every output
// filled with a sentinel; regions() lists its arguments as bytes, each with
// whether the call may change it (regions() is asked again after the call,
// so that may depend on the code the call returned); call() makes the call.
// A Row turns the baseline into a refused call and names the code it must
// give. check_table runs every row on a fresh baseline, compares every
// region that may not change byte for byte, and checks that the rows
// produced exactly the documented codes.

#ifndef TARN_TESTS_REFUSALS_REFUSALS_HPP
#define TARN_TESTS_REFUSALS_REFUSALS_HPP

#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace refusals {
using tarn_test::image;

constexpr double sentinel = -7.0390625e-211;
constexpr int32_t isentinel = -424242;
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// One argument of a call seen as bytes; may_change says whether the call
// is allowed to write it.
struct Region {
    const char* name;
    const void* p;
    std::size_t bytes;
    bool may_change;
};

template <class T> Region region(const char* name, const std::vector<T>& v, bool may_change)
{
    return {name, v.data(), v.size() * sizeof(T), may_change};
}
template <class T> Region region(const char* name, const T& v, bool may_change)
{
    return {name, &v, sizeof(T), may_change};
}

// A symmetric penalty of order 5 that is not semidefinite, with two huge
// entries (found by the fuzz target of dsnsm_): in the reduction of a
// problem of 3 observations with nnull = 1, the triangle U_S of the change of
// coefficients meets a zero on its diagonal.
inline std::vector<double> indefinite_penalty()
{
    const double h = -0x1.f5e6f4e6e4066p+1016;
    return {1.75, 1.75, 0.75, 0.75, h,    1.75, 0.75, 0.75, 0.75, 1.75, 0.75, 0.75, 2.875,
            0.75, 1.0,  0.75, 0.75, 0.75, 0.75, 0.0,  h,    1.75, 1.0,  0.0,  0.0};
}

template <class Call> struct Row {
    const char* name;
    void (*change)(Call&); // from the valid baseline to the refused call
    int32_t code;
};

// Runs every row on a fresh baseline made by make() and checks the regions;
// then checks that the rows produced exactly the documented codes.
template <class Call, class Make>
void check_table(const std::vector<Row<Call>>& rows, Make make, const std::set<int32_t>& documented)
{
    std::set<int32_t> seen;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Call c = make();
        r.change(c);
        std::vector<std::vector<unsigned char>> before;
        for (const Region& g : c.regions())
            before.push_back(image(static_cast<const unsigned char*>(g.p), g.bytes));
        c.call();
        EXPECT_EQ(c.info, r.code);
        const auto after = c.regions();
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i].may_change) continue;
            EXPECT_EQ(image(static_cast<const unsigned char*>(after[i].p), after[i].bytes),
                      before[i])
                << after[i].name << " was written";
        }
        seen.insert(r.code);
    }
    EXPECT_EQ(seen, documented) << "the table does not produce every documented code";
}

// The baseline of a table is a call that succeeds (info <= 0).
template <class Call> void check_baseline(Call c)
{
    c.call();
    EXPECT_LE(c.info, 0);
}
} // namespace refusals

#endif
