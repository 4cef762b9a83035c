// The panel kernels (several columns at once) against their plain forms,
// one column at a time through the single-vector kernels, bit for bit: every
// panel width 1..8, lengths around the unrolling and the chunks, and data
// with zeros of both signs, infinities and zero multipliers. The products
// of eight columns, the block kernel and the lanes kernels are checked on
// their paths: 128-bit and, where the processor has them, AVX2 (and AVX-512
// for the lanes), and the owed updates of the reduction to bidiagonal form
// on every register width. The kernels are internal to the library, so this
// executable compiles their sources itself instead of loading libtarn.

#include "kernels/kernels.hpp"
#include "testing.hpp"

#include <cmath>
#include <string>

namespace {
using tarn::fint;

const fint lengths[] = {0,  1,  2,  3,  4,  5,  6,  7,   8,   9,   15,  16,  17,  31, 32,
                        33, 63, 64, 65, 95, 96, 97, 127, 128, 129, 255, 256, 257, 300};

// m columns of length len with special values sprinkled in.
struct Columns {
    std::vector<std::vector<double>> data;
    std::vector<double*> ptr;
    Columns(fint len, fint m, std::uint64_t seed)
    {
        for (fint q = 0; q < m; ++q) {
            auto v = tarn_test::high_entropy(std::size_t(len) + 1, seed + std::uint64_t(q));
            for (std::size_t i = 0; i < v.size(); i += 7) v[i] = (i / 7) % 2 == 0 ? 0.0 : -0.0;
            if (q == 2 && len > 5) v[5] = HUGE_VAL;
            data.push_back(v);
        }
        for (auto& v : data) ptr.push_back(v.data());
    }
    const double* const* cptr() const { return ptr.data(); }
    std::vector<double> flat() const
    {
        std::vector<double> f;
        for (const auto& v : data) f.insert(f.end(), v.begin(), v.end());
        return f;
    }
};

TEST(Panel, ReductionsMatchOneColumnAtATime)
{
    for (fint len : lengths)
        for (fint m = 1; m <= tarn::panel; ++m) {
            SCOPED_TRACE("len " + std::to_string(len) + ", m " + std::to_string(m));
            const Columns c(len, m, 1000 + std::uint64_t(len));
            auto u = tarn_test::high_entropy(std::size_t(len) + 1, 77);
            if (len > 3) u[3] = -0.0;
            double fast[tarn::panel], plain[tarn::panel];
            tarn::ddot_panel(len, u.data(), m, c.cptr(), fast);
            tarn::ddot_panel_plain(len, u.data(), m, c.cptr(), plain);
            EXPECT_SAME_BITS_N(fast, plain, std::size_t(m));

            const auto start = tarn_test::high_entropy(std::size_t(m), 99);
            for (int kind = 0; kind < 4; ++kind) {
                for (fint q = 0; q < m; ++q) fast[q] = plain[q] = start[std::size_t(q)];
                if (kind == 0) {
                    tarn::ddot_panel_add(len, u.data(), m, c.cptr(), fast);
                    tarn::ddot_panel_add_plain(len, u.data(), m, c.cptr(), plain);
                } else if (kind == 3) {
                    tarn::ddot_panel_add_path(len, u.data(), m, c.cptr(), fast, false);
                    tarn::ddot_panel_add_plain(len, u.data(), m, c.cptr(), plain);
                } else if (kind == 1) {
                    tarn::dsumsq_panel_add(len, m, c.cptr(), fast);
                    tarn::dsumsq_panel_add_plain(len, m, c.cptr(), plain);
                } else {
                    tarn::dsubdot_panel(len, u.data(), m, c.cptr(), fast);
                    tarn::dsubdot_panel_plain(len, u.data(), m, c.cptr(), plain);
                }
                EXPECT_SAME_BITS_N(fast, plain, std::size_t(m)) << "kind " << kind;
            }
        }
}

// The products of sixteen columns at once, on every register width.
TEST(Panel, SixteenProductsMatchOneColumnAtATime)
{
    for (fint len : lengths) {
        SCOPED_TRACE("len " + std::to_string(len));
        const Columns c(len, tarn::wide_panel, 7000 + std::uint64_t(len));
        auto u = tarn_test::high_entropy(std::size_t(len) + 1, 78);
        if (len > 4) u[4] = -0.0;
        const auto start = tarn_test::high_entropy(std::size_t(tarn::wide_panel), 79);
        std::vector<double> plain(start);
        tarn::ddot_panel_add_plain(len, u.data(), tarn::wide_panel, c.cptr(), plain.data());
        for (int bits : {128, 256, 512}) {
            std::vector<double> fast(start);
            tarn::ddot_panel16_add_path(len, u.data(), c.cptr(), fast.data(), bits);
            EXPECT_SAME_BITS(fast, plain) << bits << " bits";
        }
    }
}

TEST(Panel, UpdatesMatchOneColumnAtATime)
{
    for (fint len : lengths)
        for (fint m = 1; m <= tarn::panel; ++m) {
            SCOPED_TRACE("len " + std::to_string(len) + ", m " + std::to_string(m));
            // A sequence of daxpy into one vector, some multipliers zero.
            const Columns c(len, m, 2000 + std::uint64_t(len));
            auto alpha = tarn_test::high_entropy(std::size_t(m), 5);
            if (m > 1) alpha[1] = 0.0;
            if (m > 4) alpha[4] = -0.0;
            auto y0 = tarn_test::high_entropy(std::size_t(len) + 1, 6);
            if (len > 2) y0[2] = -0.0;
            auto yf = y0, yp = y0;
            tarn::daxpy_panel(len, m, alpha.data(), c.cptr(), yf.data());
            tarn::daxpy_panel_plain(len, m, alpha.data(), c.cptr(), yp.data());
            EXPECT_SAME_BITS(yf, yp);

            // A reflection on each column; one column orthogonal to u (its
            // multiplier is 0, so it is left alone, -0 included).
            auto u = tarn_test::high_entropy(std::size_t(len) + 1, 8);
            if (len >= 1) u[0] = 1.25;
            Columns cf(len, m, 3000 + std::uint64_t(len)), cp = cf;
            if (m > 3) {
                for (auto& x : cf.data[3]) x = 0.0;
                if (len > 1) cf.data[3][1] = -0.0;
                cp.data[3] = cf.data[3];
            }
            cp.ptr.clear();
            for (auto& v : cp.data) cp.ptr.push_back(v.data());
            tarn::reflect_panel(len, u.data(), m, cf.ptr.data());
            tarn::reflect_panel_plain(len, u.data(), m, cp.ptr.data());
            EXPECT_SAME_BITS(cf.flat(), cp.flat());
        }
}

// The two updates a column owes and the sum of owed columns, on every
// register width, against their plain loops: each update present or
// skipped (a null vector or a zero multiplier, -0 included), vectors one
// element past a register boundary, and every panel width with and without
// the update by p (multipliers t of 0 and -0 included, which the sum does
// not skip: 0*inf is NaN and 0*p + -0 is +0, as in the plain loop).
TEST(Panel, OwedUpdatesMatchThePlainLoopOnEveryPath)
{
    for (fint len : lengths)
        for (int bits : {128, 256, 512}) {
            SCOPED_TRACE("len " + std::to_string(len) + ", " + std::to_string(bits) + " bits");
            const Columns pw(len + 1, 2, 5000 + std::uint64_t(len));
            const double* p = pw.data[0].data() + 1;
            const double* w = pw.data[1].data() + 1;
            const double mult[][2] = {{0.75, -1.5}, {0.0, 2.0}, {-3.0, -0.0}, {0.0, 0.0}};
            for (const auto& tc : mult)
                for (int which = 0; which < 4; ++which) {
                    const double* pp = which & 1 ? p : nullptr;
                    const double* ww = which & 2 ? w : nullptr;
                    auto zf = tarn_test::high_entropy(std::size_t(len) + 1, 11);
                    if (len > 3) zf[3] = -0.0;
                    auto zp = zf;
                    tarn::daxpy2_path(len, tc[0], pp, tc[1], ww, zf.data() + 1, bits);
                    tarn::daxpy2_plain(len, tc[0], pp, tc[1], ww, zp.data() + 1);
                    EXPECT_SAME_BITS(zf, zp)
                        << "daxpy2, t " << tc[0] << ", c " << tc[1] << ", vectors " << which;
                }
            for (fint m = 1; m <= tarn::panel; ++m) {
                const Columns c(len + 1, m, 6000 + std::uint64_t(len));
                std::vector<const double*> cols;
                for (const auto& v : c.data) cols.push_back(v.data() + 1);
                auto e = tarn_test::high_entropy(std::size_t(m), 12);
                auto t = tarn_test::high_entropy(std::size_t(m), 13);
                if (m > 1) t[1] = 0.0;
                if (m > 2) t[2] = -0.0;
                for (bool withp : {false, true}) {
                    auto wf = tarn_test::high_entropy(std::size_t(len) + 1, 14);
                    auto wp = wf;
                    const double* pp = withp ? p : nullptr;
                    tarn::daxpy_panel_owed_path(len, m, e.data(), t.data(), pp, cols.data(),
                                                wf.data() + 1, bits);
                    tarn::daxpy_panel_owed_plain(len, m, e.data(), t.data(), pp, cols.data(),
                                                 wp.data() + 1);
                    EXPECT_SAME_BITS(wf, wp) << "owed sum, m " << m << (withp ? ", by p" : "");
                }
            }
        }
}

TEST(Panel, BlockOfRowsMatchesOneVectorAtATime)
{
    for (fint len : {0, 1, 5, 16, 31, 32, 33, 64, 70})
        for (fint m = 1; m <= tarn::panel; ++m)
            for (fint ncols : {1, 2, 3, 5}) {
                SCOPED_TRACE("len " + std::to_string(len) + ", m " + std::to_string(m) +
                             ", ncols " + std::to_string(ncols));
                const Columns rows(len, m, 4000 + std::uint64_t(len));
                const tarn::idx ldu = len + 3, ldacc = m + 2;
                const auto u = tarn_test::high_entropy(std::size_t(ldu) * std::size_t(ncols), 9);
                auto af = tarn_test::high_entropy(std::size_t(ldacc) * std::size_t(ncols), 10);
                auto ap = af, an = af;
                tarn::dsubdot_block(len, m, rows.cptr(), ncols, u.data(), ldu, af.data(), ldacc);
                tarn::dsubdot_block_path(len, m, rows.cptr(), ncols, u.data(), ldu, an.data(),
                                         ldacc, false);
                tarn::dsubdot_block_plain(len, m, rows.cptr(), ncols, u.data(), ldu, ap.data(),
                                          ldacc);
                EXPECT_SAME_BITS(af, ap) << "the widest path the processor has";
                EXPECT_SAME_BITS(an, ap) << "the 128-bit path";
            }
}
TEST(Panel, LanesMatchOneVectorAtATime)
{
    for (fint len : {0, 1, 2, 3, 16, 33, 130})
        for (fint ncols : {1, 2, 3, 4, 7, 9}) {
            SCOPED_TRACE("len " + std::to_string(len) + ", ncols " + std::to_string(ncols));
            const tarn::idx ldu = len + 3, ldacc = tarn::lanes + 1;
            auto xt = tarn_test::high_entropy(std::size_t(len) * tarn::lanes + 1, 21);
            for (std::size_t i = 0; i < xt.size(); i += 11) xt[i] = (i / 11) % 2 == 0 ? 0.0 : -0.0;
            if (len > 2) xt[2 * tarn::lanes + 5] = HUGE_VAL;
            auto u = tarn_test::high_entropy(std::size_t(ldu) * std::size_t(ncols), 22);
            for (std::size_t i = 5; i < u.size(); i += 17) u[i] = -0.0;
            auto acc0 = tarn_test::high_entropy(std::size_t(ldacc) * std::size_t(ncols), 23);
            for (std::size_t i = 0; i < acc0.size(); i += 7) acc0[i] = -0.0;
            auto af = acc0, ap = acc0;
            tarn::ddot_lanes(len, xt.data(), ncols, u.data(), ldu, af.data(), ldacc);
            tarn::ddot_lanes_plain(len, xt.data(), ncols, u.data(), ldu, ap.data(), ldacc);
            EXPECT_SAME_BITS(af, ap) << "the widest path the processor has";
            for (int bits : {128, 256, 512}) {
                auto an = acc0;
                tarn::ddot_lanes_path(len, xt.data(), ncols, u.data(), ldu, an.data(), ldacc, bits);
                EXPECT_SAME_BITS(an, ap) << "the " << bits << "-bit path";
            }

            // The update of every lane, zero multipliers (of both signs)
            // leaving their lanes alone, a -0 in the block kept there.
            auto t = tarn_test::high_entropy(tarn::lanes, 24);
            t[3] = 0.0;
            t[10] = -0.0;
            auto yf = xt, yp = xt;
            if (len > 1) yf[tarn::lanes + 3] = yp[tarn::lanes + 3] = -0.0;
            tarn::daxpy_lanes(len, t.data(), u.data(), yf.data());
            tarn::daxpy_lanes_plain(len, t.data(), u.data(), yp.data());
            EXPECT_SAME_BITS(yf, yp);
        }
}
} // namespace
