// Golden cases of the generators: sequences after several seeds, reseeding
// in the middle of a sequence, and the return values of the seeding. Every
// case seeds first, so its numbers do not depend on the cases before it.

#include "golden.hpp"

namespace {
using golden::Hash;

void uniform(Hash& h)
{
    const int32_t zero = 0;
    for (int32_t seed : {1, 2, 12345, -12345, 2147483647, -2147483647 - 1, 88}) {
        std::vector<double> u(300);
        h.value(uni_(&seed));
        for (double& x : u) x = uni_(&zero);
        h.doubles(u);
    }
}

void normal(Hash& h)
{
    for (int32_t seed : {1, 7442, 32707 + 7442, -99, 2147483647, -2147483647 - 1}) {
        h.value(rstart_(&seed));
        std::vector<float> z(2000);
        for (float& x : z) x = rnor_();
        h.floats(z.data(), z.size());
    }
    const int32_t zero = 0, seed = 5;
    rstart_(&seed);
    std::vector<float> z(50);
    for (float& x : z) x = rnor_();
    h.value(rstart_(&zero)); // changes nothing: the sequence goes on
    for (float& x : z) x = rnor_();
    h.floats(z.data(), z.size());
}

const golden::Register random_family("random", {{"uni", uniform}, {"rnor_rstart", normal}});
} // namespace
