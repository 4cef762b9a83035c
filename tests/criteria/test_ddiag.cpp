// ddiag_: the hat diagonal against the dense influence matrix, its trace and
// range, the stated order of its two sums bit for bit, and nr = 0.

#include "canonical.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <vector>

namespace {
using canon::dense_tol;

// Fills the outputs and one spare element behind each, to reveal writes past the end.
constexpr double sentinel = -2.0625e-301;

struct Case {
    const char* name;
    int nr, nnull, nsv;
    double nlam;
};

// With nlam = 0 and 2 + 6 = 8 directions, the last case has the identity as its hat matrix: each
// diagonal entry is 1 and the trace is 8.
const Case cases[] = {
    {"general", 11, 3, 6, 2.75},
    {"no null space", 8, 0, 5, 0.3125},
    {"every direction a component", 9, 2, 7, 41.0},
    {"no components", 7, 2, 0, 1.0},
    {"interpolating", 8, 2, 6, 0.0},
};

TEST(Ddiag, MatchesTheDenseInfluenceMatrix)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canon::Rotated r = canon::rotated(c.nr, c.nnull, c.nsv, 91);
        const int32_t nr = c.nr, nnull = c.nnull, nsv = c.nsv, ldtq = r.tq.ld, ldu = r.u.ld;
        std::vector<double> hatd(std::size_t(c.nr) + 1, sentinel);
        std::vector<double> work(std::size_t(c.nr + c.nsv) + 1, sentinel);
        ddiag_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), r.sv.data(), &nsv, r.u.data(),
               &ldu, &c.nlam, hatd.data(), work.data());
        EXPECT_SAME_BITS(hatd.back(), sentinel);
        EXPECT_SAME_BITS(work.back(), sentinel);

        const canon::Dense h = r.hat(c.nlam);
        double sum = 0.0;
        // Null-space directions are not shrunken and count 1 each; a component counts s2 / (s2 +
        // nlam). With no components the trace is just nnull.
        long double want_trace = c.nnull;
        for (int j = 0; j < c.nsv; ++j) {
            const long double s2 = (long double)r.sv[std::size_t(j)] * r.sv[std::size_t(j)];
            want_trace += s2 / (s2 + c.nlam);
        }
        for (int i = 1; i <= c.nr; ++i) {
            const double v = hatd[std::size_t(i - 1)];
            EXPECT_NEAR(v, double(h(i, i)), dense_tol);
            // Leverages lie in [0, 1] exactly, but rounding may carry them slightly outside.
            EXPECT_GE(v, -dense_tol);
            EXPECT_LE(v, 1.0 + dense_tol);
            sum += v;
        }
        EXPECT_NEAR(sum, double(want_trace), dense_tol * c.nr);

        // Row 3 by the stated steps: q = Q'e(3), then the two sums.
        std::vector<double> q(std::size_t(c.nr), 0.0), p(std::size_t(c.nsv) + 1, 0.0);
        q[2] = 1.0;
        const int32_t job = 1000, m = c.nr - c.nnull, one = 1;
        int32_t info = 0;
        // Job 1000 asks dqrsl_ for Q'y only, so the other outputs can be null, and q serves as
        // both input and result.
        dqrsl_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), q.data(), nullptr, q.data(),
               nullptr, nullptr, nullptr, &job, &info);
        const double alpha = 1.0, beta = 0.0;
        // Only the entries of q after the first nnull are projected onto the columns of u. The
        // trailing 1 is the length of the character argument.
        dgemv_("T", &m, &nsv, &alpha, r.u.data(), &ldu, q.data() + c.nnull, &one, &beta, p.data(),
               &one, 1);
        double h1 = 0.0, h2 = 0.0;
        for (int j = 0; j < c.nnull; ++j) h1 += q[std::size_t(j)] * q[std::size_t(j)];
        for (int j = 0; j < c.nsv; ++j) {
            const double s = r.sv[std::size_t(j)];
            // With s = 3 and nlam = 16 the factor is 3 / 5, so the squared term is 0.36 p^2.
            const double w = s * p[std::size_t(j)] / std::sqrt(s * s + c.nlam);
            h2 += w * w;
        }
        // The two sums are accumulated apart and added once; running them into one accumulator
        // could round differently.
        EXPECT_SAME_BITS(hatd[2], h1 + h2);
    }
}

TEST(Ddiag, NoRowsWriteNothing)
{
    canon::Rotated r = canon::rotated(4, 1, 2, 92);
    const int32_t nr = 0, nnull = 0, nsv = 2, ldtq = r.tq.ld, ldu = r.u.ld;
    const double nlam = 1.0;
    std::vector<double> hatd(3, sentinel), work(3, sentinel);
    // The arrays are real and nsv is still 2, so untouched sentinels show that nr = 0 alone
    // prevents writes, even to the workspace.
    ddiag_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), r.sv.data(), &nsv, r.u.data(), &ldu,
           &nlam, hatd.data(), work.data());
    for (double v : hatd) EXPECT_SAME_BITS(v, sentinel);
    for (double v : work) EXPECT_SAME_BITS(v, sentinel);
}

} // namespace
