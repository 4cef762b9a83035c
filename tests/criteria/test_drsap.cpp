// drsap_: the rotated response, the reduced components and the two sums of
// squares against a dense rotation; the sums formed in the stated order; u =
// the identity and no components worked by hand.

#include "canonical.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <cmath>
#include <vector>

namespace {
using canon::Dense;
using canon::dense_tol;

constexpr double sentinel = -3.875e-222;

struct Case {
    const char* name;
    int nr, nnull, nsv;
};

const Case cases[] = {
    {"general", 11, 3, 5},
    {"no null space", 8, 0, 4},
    {"u square", 9, 2, 7},
    {"no components", 7, 2, 0},
};

TEST(Drsap, MatchesTheDenseRotation)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canon::Rotated r = canon::rotated(c.nr, c.nnull, c.nsv, 41);
        const std::vector<double> y0 = tarn_test::high_entropy(std::size_t(c.nr), 42, 3.0);
        std::vector<double> y = y0;
        std::vector<double> work(std::size_t(c.nsv) + 2, sentinel);
        double ssnull = sentinel, ssfix = sentinel;
        const int32_t nr = c.nr, nnull = c.nnull, nsv = c.nsv, nu = c.nr - c.nnull;
        const int32_t ldtq = r.tq.ld, ldu = r.u.ld;
        const auto tq_before = r.tq.v;
        drsap_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), r.u.data(), &ldu, &nu, &nsv,
               y.data(), &ssnull, &ssfix, work.data());
        EXPECT_SAME_BITS(r.tq.v, tq_before); // the diagonal is restored

        // Dense: z = Q'y0, zr = u'z(nnull+1..).
        const Dense z = canon::mul(canon::trans(canon::dense(r.q)), canon::column(y0));
        std::vector<double> want(z.v.begin(), z.v.end());
        long double sn = 0.0L, sz = 0.0L;
        for (int i = c.nnull + 1; i <= c.nr; ++i) sn += z(i, 1) * z(i, 1);
        for (int j = 1; j <= c.nsv; ++j) {
            long double s = 0.0L;
            for (int i = 1; i <= nu; ++i) s += (long double)r.u(i, j) * z(c.nnull + i, 1);
            want[std::size_t(c.nnull + j - 1)] = double(s);
            sz += s * s;
        }
        EXPECT_LT(canon::rel_diff(y, want), dense_tol);
        EXPECT_NEAR(ssnull, double(sn), dense_tol * double(sn));
        EXPECT_NEAR(ssfix, double(sn - sz), dense_tol * double(sn));

        // The sums in their stated order: ssnull over Q'y before zr replaces
        // part of it, then ssfix = ssnull - (sum zr^2) once.
        std::vector<double> qty = y0;
        const int32_t job = 1000;
        int32_t info = 0;
        dqrsl_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), qty.data(), nullptr, qty.data(),
               nullptr, nullptr, nullptr, &job, &info);
        double s1 = 0.0;
        for (int i = c.nnull; i < c.nr; ++i) s1 += qty[std::size_t(i)] * qty[std::size_t(i)];
        double s2 = 0.0;
        for (int j = 0; j < c.nsv; ++j) {
            s2 += y[std::size_t(c.nnull + j)] * y[std::size_t(c.nnull + j)];
        }
        EXPECT_SAME_BITS(ssnull, s1);
        EXPECT_SAME_BITS(ssfix, s1 - s2);
        // The null-space part and the rest of Q'y are left as rotated.
        for (int i = 0; i < c.nr; ++i) {
            if (i >= c.nnull && i < c.nnull + c.nsv) continue;
            EXPECT_SAME_BITS(y[std::size_t(i)], qty[std::size_t(i)]);
        }
        for (std::size_t k = std::size_t(c.nsv); k < work.size(); ++k) {
            EXPECT_SAME_BITS(work[k], sentinel);
        }
        if (c.nsv == 0) {
            EXPECT_SAME_BITS(ssfix, ssnull);
        }
    }
}

// u = I (nu = nsv): the components are the rotated response itself, and the
// two sums cancel exactly.
TEST(Drsap, IdentityVectorsGiveTheRotatedResponse)
{
    canon::Rotated r = canon::rotated(8, 2, 0, 43);
    const int32_t nr = 8, nnull = 2, nsv = 6, nu = 6, ldtq = r.tq.ld, ldu = 6;
    const canon::Matrix u = linalg_test::identity(6);
    const std::vector<double> y0 = tarn_test::high_entropy(8, 44, 3.0);
    std::vector<double> y = y0, qty = y0, work(6, sentinel);
    double ssnull = 0.0, ssfix = 0.0;
    drsap_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), u.data(), &ldu, &nu, &nsv, y.data(),
           &ssnull, &ssfix, work.data());
    const int32_t job = 1000;
    int32_t info = 0;
    dqrsl_(r.tq.data(), &ldtq, &nr, &nnull, r.tqraux.data(), qty.data(), nullptr, qty.data(),
           nullptr, nullptr, nullptr, &job, &info);
    EXPECT_SAME_BITS(y, qty);
    EXPECT_SAME_BITS(ssfix, 0.0);
    EXPECT_GT(ssnull, 0.0);
}

} // namespace
