// ddiag_: the hat diagonal against the dense influence matrix, its trace and
// range, every row and the final work bit for bit against the stated steps
// (one unit vector at a time) on sizes around the widths of the blocked
// form, and nr = 0.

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

// ddiag_ on r, hatd (nr) and work (nr + nsv) each with a sentinel beyond.
void call(canon::Rotated& r, double nlam, std::vector<double>& hatd, std::vector<double>& work)
{
    const int32_t nr = r.nr, nnull = r.nnull, nsv = r.nsv, ldtq = r.tq.ld, ldu = r.u.ld;
    hatd.assign(std::size_t(r.nr) + 1, sentinel);
    work.assign(std::size_t(r.nr + r.nsv) + 1, sentinel);
    ddiag_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), r.sv.data(), &nsv, r.u.data(), &ldu,
           &nlam, hatd.data(), work.data());
}

// Row i by the stated steps: q = Q'e(i) through dqrsl_, p = u'q(nnull+1..)
// through dgemv_, shrunk, then the two sums.
struct Stated {
    std::vector<double> q, p;
    double hatd = 0.0;
};

Stated stated_row(canon::Rotated& r, double nlam, int i)
{
    Stated s{std::vector<double>(std::size_t(r.nr), 0.0),
             std::vector<double>(std::size_t(r.nsv) + 1, 0.0)};
    s.q[std::size_t(i - 1)] = 1.0;
    const int32_t nr = r.nr, nnull = r.nnull, nsv = r.nsv, ldtq = r.tq.ld, ldu = r.u.ld;
    const int32_t job = 1000, m = r.nr - r.nnull, one = 1;
    int32_t info = 0;
    dqrsl_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), s.q.data(), nullptr, s.q.data(),
           nullptr, nullptr, nullptr, &job, &info);
    const double alpha = 1.0, beta = 0.0;
    dgemv_("T", &m, &nsv, &alpha, r.u.data(), &ldu, s.q.data() + r.nnull, &one, &beta, s.p.data(),
           &one, 1);
    double h1 = 0.0, h2 = 0.0;
    for (int j = 0; j < r.nnull; ++j) h1 += s.q[std::size_t(j)] * s.q[std::size_t(j)];
    for (int j = 0; j < r.nsv; ++j) {
        const double sv = r.sv[std::size_t(j)];
        s.p[std::size_t(j)] = sv * s.p[std::size_t(j)] / std::sqrt(sv * sv + nlam);
        h2 += s.p[std::size_t(j)] * s.p[std::size_t(j)];
    }
    s.hatd = h1 + h2;
    return s;
}

TEST(Ddiag, MatchesTheDenseInfluenceMatrix)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canon::Rotated r = canon::rotated(c.nr, c.nnull, c.nsv, 91);
        std::vector<double> hatd, work;
        call(r, c.nlam, hatd, work);
        EXPECT_SAME_BITS(hatd.back(), sentinel);
        EXPECT_SAME_BITS(work.back(), sentinel);

        const canon::Dense h = r.hat(c.nlam);
        double sum = 0.0;
        long double want_trace = c.nnull;
        for (int j = 0; j < c.nsv; ++j) {
            const long double s2 = (long double)r.sv[std::size_t(j)] * r.sv[std::size_t(j)];
            want_trace += s2 / (s2 + c.nlam);
        }
        for (int i = 1; i <= c.nr; ++i) {
            const double v = hatd[std::size_t(i - 1)];
            EXPECT_NEAR(v, double(h(i, i)), dense_tol);
            EXPECT_GE(v, -dense_tol);
            EXPECT_LE(v, 1.0 + dense_tol);
            sum += v;
        }
        EXPECT_NEAR(sum, double(want_trace), dense_tol * c.nr);

        EXPECT_SAME_BITS(hatd[2], stated_row(r, c.nlam, 3).hatd);
    }
}

// Every row, and what work holds at the end, against the stated steps on
// sizes around the widths of the blocked form: sixteen unit vectors at a
// time, 128 columns of u and 256 rows per pass, and more than 64
// reflections (the plain form).
TEST(Ddiag, EveryRowHasTheBitsOfTheStatedSteps)
{
    const Case sizes[] = {
        {"one block and one vector", 17, 2, 15, 0.75},
        {"a partial block", 18, 3, 14, 2.5},
        {"chunks of columns and rows", 262, 5, 257, 0.0625},
        {"no null space, a partial chunk", 135, 0, 129, 7.0},
        {"many reflections", 140, 70, 60, 1.5},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.name);
        canon::Rotated r = canon::rotated(c.nr, c.nnull, c.nsv, 93 + std::uint64_t(c.nr));
        std::vector<double> hatd, work;
        call(r, c.nlam, hatd, work);
        Stated last;
        for (int i = 1; i <= c.nr; ++i) {
            last = stated_row(r, c.nlam, i);
            ASSERT_TRUE(tarn_test::same_bits(hatd[std::size_t(i - 1)], last.hatd)) << "row " << i;
        }
        EXPECT_SAME_BITS_N(work.data(), last.q.data(), std::size_t(c.nr));
        EXPECT_SAME_BITS_N(work.data() + c.nr, last.p.data(), std::size_t(c.nsv));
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
