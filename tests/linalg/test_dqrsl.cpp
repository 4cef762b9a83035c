// dqrsl_: every job digit against the explicit Q and a brute-force least
// squares, the unrequested outputs untouched, the in-place uses giving the
// same bits, the back substitution stopped by a zero diagonal element, and
// the one-row path.

#include "matrices.hpp"
#include "tarn.h"
#include "testing.hpp"

#include <string>

namespace {
using linalg_test::Matrix;

constexpr double sentinel = -123.25;

struct Compact {
    Matrix qr;
    std::vector<double> aux;
    std::vector<int32_t> piv;
};

Compact factor(const Matrix& a)
{
    Compact c{a, std::vector<double>(std::size_t(a.cols)),
              std::vector<int32_t>(std::size_t(a.cols))};
    std::vector<double> work(std::size_t(a.cols));
    const int32_t lda = a.ld, nrow = a.rows, ncol = a.cols, job = 1;
    dqrdc_(c.qr.data(), &lda, &nrow, &ncol, c.aux.data(), c.piv.data(), work.data(), &job);
    return c;
}

struct Outputs {
    std::vector<double> qy, qty, coef, resid, fitted;
    int32_t info = -99;
};

Outputs apply(Compact& c, int32_t k, const std::vector<double>& y, int32_t job)
{
    const std::size_t n = y.size();
    Outputs o{std::vector<double>(n, sentinel), std::vector<double>(n, sentinel),
              std::vector<double>(std::size_t(k), sentinel), std::vector<double>(n, sentinel),
              std::vector<double>(n, sentinel)};
    const int32_t lda = c.qr.ld, nrow = int32_t(n);
    dqrsl_(c.qr.data(), &lda, &nrow, &k, c.aux.data(), y.data(), o.qy.data(), o.qty.data(),
           o.coef.data(), o.resid.data(), o.fitted.data(), &job, &o.info);
    return o;
}

double max_diff(const std::vector<double>& a, const std::vector<double>& b)
{
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

bool untouched(const std::vector<double>& v)
{
    return tarn_test::image(v.data(), v.size()) ==
           tarn_test::image(std::vector<double>(v.size(), sentinel).data(), v.size());
}

// The requested outputs by brute force: Q from its definition, the back
// substitution and the products with the first k columns of A·P.
struct Expected {
    std::vector<double> qy, qty, coef, resid, fitted;
};

Expected brute_force(const Matrix& a, const Compact& c, int k, const std::vector<double>& y)
{
    const int n = a.rows;
    const Matrix q = linalg_test::compact_q(c.qr, c.aux.data(), std::min(k, n - 1));
    Expected e{std::vector<double>(std::size_t(n), 0.0), std::vector<double>(std::size_t(n), 0.0),
               std::vector<double>(std::size_t(k), 0.0), std::vector<double>(std::size_t(n), 0.0),
               std::vector<double>(std::size_t(n), 0.0)};
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            e.qy[std::size_t(i - 1)] += q(i, j) * y[std::size_t(j - 1)];
            e.qty[std::size_t(i - 1)] += q(j, i) * y[std::size_t(j - 1)];
        }
    for (int j = k; j >= 1; --j) {
        double s = e.qty[std::size_t(j - 1)];
        for (int l = j + 1; l <= k; ++l) s -= c.qr(j, l) * e.coef[std::size_t(l - 1)];
        e.coef[std::size_t(j - 1)] = s / c.qr(j, j);
    }
    const Matrix ap = linalg_test::permute_columns(a, c.piv);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= k; ++j)
            e.fitted[std::size_t(i - 1)] += ap(i, j) * e.coef[std::size_t(j - 1)];
        e.resid[std::size_t(i - 1)] = y[std::size_t(i - 1)] - e.fitted[std::size_t(i - 1)];
    }
    return e;
}

struct JobCase {
    const char* name;
    int32_t job;
    bool qy, qty, coef, resid, fitted;
};

const JobCase jobs[] = {
    {"Q y", 10000, true, false, false, false, false},
    {"Q'y", 1000, false, true, false, false, false},
    {"coefficients", 100, false, true, true, false, false},
    {"residuals", 10, false, true, false, true, false},
    {"fitted", 1, false, true, false, false, true},
    {"everything", 11111, true, true, true, true, true},
    {"least squares", 111, false, true, true, true, true},
    {"both products", 11000, true, true, false, false, false},
    {"Q y and fitted", 10001, true, true, false, false, true},
    {"digits above ten thousand", 20000, true, false, false, false, false},
};

// Tolerance against the brute force, which sums in another order: for entries
// of y below 2.385 in size, the products with Q and the back substitution of a
// well-conditioned R each lose a few units of eps per row.
constexpr double brute_tol = 64.0 * 7 * linalg_test::eps * 4.0;

TEST(Dqrsl, EveryJobDigitAgainstTheDefinition)
{
    const Matrix a = linalg_test::random_matrix(7, 5, 51);
    const auto y = tarn_test::high_entropy(7, 52);
    for (int32_t k : {1, 3, 5}) {
        Compact c = factor(a);
        const Expected want = brute_force(a, c, k, y);
        const Outputs all = apply(c, k, y, 11111);
        for (const auto& j : jobs) {
            SCOPED_TRACE(std::string(j.name) + ", k = " + std::to_string(k));
            const auto before = tarn_test::image(c.qr.data(), c.qr.v.size());
            const Outputs o = apply(c, k, y, j.job);
            EXPECT_EQ(tarn_test::image(c.qr.data(), c.qr.v.size()), before) << "diagonal restored";
            EXPECT_EQ(o.info, 0);
            // A requested output matches the definition and the bits of the
            // call that asks for everything; one not requested is untouched.
            auto expect_output = [](bool wanted, const std::vector<double>& got,
                                    const std::vector<double>& def,
                                    const std::vector<double>& everything) {
                if (!wanted) {
                    EXPECT_TRUE(untouched(got));
                    return;
                }
                EXPECT_LE(max_diff(got, def), brute_tol);
                EXPECT_SAME_BITS(got, everything);
            };
            expect_output(j.qy, o.qy, want.qy, all.qy);
            expect_output(j.qty, o.qty, want.qty, all.qty);
            expect_output(j.coef, o.coef, want.coef, all.coef);
            expect_output(j.resid, o.resid, want.resid, all.resid);
            expect_output(j.fitted, o.fitted, want.fitted, all.fitted);
        }
    }
}

// y as qyv or qtyv, and coef, resid or fitted as qtyv, give the bits of the
// same call on separate arrays.
TEST(Dqrsl, InPlaceUsesGiveTheSameBits)
{
    const Matrix a = linalg_test::random_matrix(6, 4, 61);
    const auto y = tarn_test::high_entropy(6, 62);
    Compact c = factor(a);
    const int32_t lda = c.qr.ld, nrow = 6, k = 3;
    const Outputs sep = apply(c, k, y, 11111);
    struct Alias {
        const char* name;
        int32_t job;
        bool y_is_qy, y_is_qty;
        char qty_is; // 'c' coef, 'r' resid, 'f' fitted, 0 none
    };
    const Alias cases[] = {
        {"y as qyv", 10000, true, false, 0},
        {"y as qtyv", 1000, false, true, 0},
        {"coef as qtyv", 100, false, false, 'c'},
        {"y and coef as qtyv", 100, false, true, 'c'},
        {"resid as qtyv", 10, false, false, 'r'},
        {"fitted as qtyv", 1, false, false, 'f'},
        {"coef as qtyv with all", 111, false, false, 'c'},
        {"resid as qtyv with all", 111, false, false, 'r'},
        {"fitted as qtyv with all", 111, false, false, 'f'},
    };
    for (const auto& al : cases) {
        SCOPED_TRACE(al.name);
        std::vector<double> shared = y;
        std::vector<double> qy(6, sentinel), qty(6, sentinel), coef(6, sentinel),
            resid(6, sentinel), fitted(6, sentinel);
        double* qyp = al.y_is_qy ? shared.data() : qy.data();
        double* qtyp = al.y_is_qty || al.qty_is ? shared.data() : qty.data();
        double* coefp = al.qty_is == 'c' ? shared.data() : coef.data();
        double* residp = al.qty_is == 'r' ? shared.data() : resid.data();
        double* fittedp = al.qty_is == 'f' ? shared.data() : fitted.data();
        const double* yp = al.y_is_qy || al.y_is_qty ? shared.data() : y.data();
        int32_t info = -1;
        dqrsl_(c.qr.data(), &lda, &nrow, &k, c.aux.data(), yp, qyp, qtyp, coefp, residp, fittedp,
               &al.job, &info);
        EXPECT_EQ(info, 0);
        if (al.y_is_qy) {
            EXPECT_SAME_BITS(shared, sep.qy);
        }
        if (al.y_is_qty && !al.qty_is) {
            EXPECT_SAME_BITS(shared, sep.qty);
        }
        if (al.qty_is == 'c') {
            EXPECT_SAME_BITS_N(shared.data(), sep.coef.data(), 3);
            EXPECT_SAME_BITS_N(shared.data() + 3, sep.qty.data() + 3, 3);
        }
        if (al.qty_is == 'r') {
            EXPECT_SAME_BITS(shared, sep.resid);
        }
        if (al.qty_is == 'f') {
            EXPECT_SAME_BITS(shared, sep.fitted);
        }
        if (al.job == 111 && al.qty_is != 'r') {
            EXPECT_SAME_BITS(resid, sep.resid);
        }
        if (al.job == 111 && al.qty_is != 'f') {
            EXPECT_SAME_BITS(fitted, sep.fitted);
        }
        if (al.job == 111 && al.qty_is != 'c') {
            EXPECT_SAME_BITS_N(coef.data(), sep.coef.data(), 3);
        }
    }
}

// A compact form written by hand: identity reflections (aux = 0, so the NaNs
// below the diagonal are never read) and R with a zero diagonal element.
// y = (1,2,3,4): the back substitution runs from j = 3 until it meets the
// zero, and the residual and fitted vectors are still complete.
TEST(Dqrsl, ZeroDiagonalStopsTheBackSubstitution)
{
    struct ZeroCase {
        const char* name;
        double r11, r22;
        int32_t info;
        std::vector<double> coef;
    };
    const ZeroCase cases[] = {
        // coef(3) = 3/2; coef(1..2) -= 1.5*(2, 8); coef(2) = -10/4; coef(1) += 2.5*1.
        {"R(1,1) = 0", 0.0, 4.0, 1, {0.5, -2.5, 1.5}},
        // Stops at j = 2 before dividing: coef(1..2) part-way.
        {"R(2,2) = 0", 1.0, 0.0, 2, {-2.0, -10.0, 1.5}},
        {"nonsingular", 0.5, 4.0, 0, {1.0, -2.5, 1.5}},
    };
    const double nan = std::nan("");
    for (const auto& z : cases) {
        SCOPED_TRACE(z.name);
        Compact c{Matrix(4, 3, nan), {0.0, 0.0, 0.0}, {1, 2, 3}};
        c.qr(1, 1) = z.r11;
        c.qr(1, 2) = 1.0;
        c.qr(2, 2) = z.r22;
        c.qr(1, 3) = 2.0;
        c.qr(2, 3) = 8.0;
        c.qr(3, 3) = 2.0;
        const std::vector<double> y = {1.0, 2.0, 3.0, 4.0};
        const Outputs o = apply(c, 3, y, 11111);
        EXPECT_EQ(o.info, z.info);
        EXPECT_SAME_BITS(o.coef, z.coef);
        EXPECT_SAME_BITS(o.qy, y); // Q = I
        EXPECT_SAME_BITS(o.qty, y);
        EXPECT_SAME_BITS(o.resid, (std::vector<double>{0, 0, 0, 4}));
        EXPECT_SAME_BITS(o.fitted, (std::vector<double>{1, 2, 3, 0}));
    }
}

// The same with real reflections: R(2,2) of a factored matrix set to 0. The
// residual and fitted vectors do not depend on the coefficients and are those
// of the call without them, to the bit.
TEST(Dqrsl, ZeroDiagonalLeavesResidualAndFitComplete)
{
    Compact c = factor(linalg_test::random_matrix(6, 3, 75));
    c.qr(2, 2) = 0.0;
    const auto y = tarn_test::high_entropy(6, 76);
    const Outputs with = apply(c, 3, y, 111);
    const Outputs without = apply(c, 3, y, 11);
    EXPECT_EQ(with.info, 2);
    EXPECT_SAME_BITS(with.resid, without.resid);
    EXPECT_SAME_BITS(with.fitted, without.fitted);
    EXPECT_SAME_BITS(with.coef[2], with.qty[2] / c.qr(3, 3));
    double norm = 0.0;
    for (std::size_t i = 3; i < 6; ++i) norm += with.qty[i] * with.qty[i];
    EXPECT_GT(norm, 0.0); // the residual is a real rotation of Q'y(4..6)
    EXPECT_NE(with.resid[0], 0.0);
}

// One row: no reflection, R = a(1,1). info is 0 on success here too, whatever
// the caller left in it.
TEST(Dqrsl, OneRowShortPath)
{
    Compact c{Matrix(1, 1, 2.5), {-5.0}, {1}}; // aux(1) is not read
    const std::vector<double> y = {3.0};
    const Outputs o = apply(c, 1, y, 11111);
    EXPECT_EQ(o.info, 0);
    EXPECT_SAME_BITS(o.qy[0], 3.0);
    EXPECT_SAME_BITS(o.qty[0], 3.0);
    EXPECT_SAME_BITS(o.coef[0], 3.0 / 2.5);
    EXPECT_SAME_BITS(o.resid[0], 0.0);
    EXPECT_SAME_BITS(o.fitted[0], 3.0);

    c.qr(1, 1) = 0.0;
    const Outputs z = apply(c, 1, y, 111);
    EXPECT_EQ(z.info, 1);
    EXPECT_TRUE(untouched(z.coef));
    EXPECT_SAME_BITS(z.fitted[0], 3.0);
    EXPECT_TRUE(untouched(z.qy));

    const Outputs q = apply(c, 1, y, 10000);
    EXPECT_EQ(q.info, 0);
    EXPECT_SAME_BITS(q.qy[0], 3.0);
    EXPECT_TRUE(untouched(q.qty));
}

// k = nrow uses nrow - 1 reflections: the residual is exactly zero, the fit
// is y to rounding, and Q·(Q'·y) returns y to rounding.
TEST(Dqrsl, FullRankSquareFitsExactly)
{
    const Matrix a = linalg_test::random_matrix(5, 5, 71);
    const auto y = tarn_test::high_entropy(5, 72);
    Compact c = factor(a);
    const Outputs o = apply(c, 5, y, 111);
    EXPECT_EQ(o.info, 0);
    EXPECT_SAME_BITS(o.resid, std::vector<double>(5, 0.0));
    EXPECT_LE(max_diff(o.fitted, y), 16 * linalg_test::eps * 4.0);
    Outputs back = apply(c, 5, apply(c, 5, y, 1000).qty, 10000);
    EXPECT_LE(max_diff(back.qy, y), 16 * linalg_test::eps * 4.0);
}
} // namespace
