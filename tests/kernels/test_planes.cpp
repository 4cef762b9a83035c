// The recorded plane operations (apply_planes) against their plain form, one
// operation at a time on whole columns through drot, dswap and dscal, bit
// for bit, on every path (128-bit, and AVX2 and AVX-512 where the processor
// has them), with columns at any offset and on register boundaries: row
// counts around the register groups and beyond one row block; sequences of
// chained rotations as one QR step makes them, more steps in a row than go
// side by side at once (on blocks of any start and end), chains broken by
// exchanges and changes of sign, rotations against one fixed column as a
// split makes them, steps on a shrinking block with the exchanges and
// changes of sign of converging values between them (some of which the next
// steps must wait for), chains that come back to a column, short and single
// operations, each sequence given as runs of one operation and as runs whose
// columns advance evenly, as the record makes them; and columns holding
// zeros of both signs, infinities, NaNs, huge, tiny and subnormal values
// (any two NaNs agree). The kernel is internal, so this executable compiles
// its sources itself instead of loading libtarn.

#include "kernels/kernels.hpp"
#include "testing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {
using tarn::fint;
using tarn::Plane;
using tarn::PlaneRun;

// One operation: with b > 0 the rotation of columns a and b by c and s, with
// b < 0 the exchange of columns a and -b, with b = 0 the change of sign of
// column a.
struct PlaneOp {
    double c, s;
    fint a, b;
};

// The operations as runs: each alone, or grouped into runs whose columns
// advance evenly (the c and s of the rotations in cs, in order).
std::vector<PlaneRun> as_runs(const std::vector<PlaneOp>& ops, bool grouped,
                              std::vector<double>& cs)
{
    cs.clear();
    for (const PlaneOp& op : ops) {
        if (op.b > 0) {
            cs.push_back(op.c);
            cs.push_back(op.s);
        }
    }
    std::vector<PlaneRun> runs;
    std::size_t r = 0;
    for (const PlaneOp& op : ops) {
        const Plane kind = op.b > 0 ? Plane::rotation : op.b < 0 ? Plane::exchange : Plane::sign;
        const fint b = op.b < 0 ? -op.b : op.b;
        const double* at = cs.data() + 2 * r;
        if (kind == Plane::rotation) ++r;
        if (grouped && !runs.empty() && runs.back().kind == kind) {
            PlaneRun& last = runs.back();
            if (last.n == 1) {
                last.da = op.a - last.a;
                last.db = b - last.b;
            }
            if (op.a == last.a + last.n * last.da && b == last.b + last.n * last.db) {
                ++last.n;
                continue;
            }
        }
        runs.push_back(PlaneRun{kind, 1, op.a, 0, b, 0, at});
    }
    return runs;
}

struct Sequence {
    const char* name;
    std::vector<PlaneOp> ops;
};

// A rotation from an angle, and rotations with special c and s.
PlaneOp rot(fint a, fint b, double t)
{
    return PlaneOp{std::cos(t), std::sin(t), a, b};
}

std::vector<Sequence> sequences(fint ncols)
{
    std::vector<Sequence> out;
    std::mt19937_64 gen(42);
    auto angle = [&]() { return double(gen() >> 11) * 0x1.0p-53 * 6.283185307179586 - 3.14; };

    Sequence qr{"qr_steps", {}};
    for (int sweep = 0; sweep < 5; ++sweep) {
        const fint l = 1 + sweep % 3, m = ncols - sweep % 2;
        for (fint k = l; k < m; ++k) qr.ops.push_back(rot(k, k + 1, angle()));
    }
    out.push_back(qr);

    // More QR steps in a row than one wavefront takes, on blocks that start
    // and end anywhere (a later step may start below an earlier one, or end
    // above it), some of them one rotation long.
    Sequence many{"many_steps_in_a_row", {}};
    for (int sweep = 0; sweep < 150; ++sweep) {
        const fint l = 1 + fint(gen() % unsigned(std::max(1, ncols / 2)));
        const fint m = std::min(ncols, l + 1 + fint(gen() % unsigned(ncols)));
        for (fint k = l; k < m; ++k) many.ops.push_back(rot(k, k + 1, angle()));
    }
    out.push_back(many);

    // Steps in a row on blocks far apart (the later ones start beyond every
    // column the earlier ones touch), then across the whole matrix too.
    Sequence apart{"steps_far_apart", {}};
    const fint blocks[][2] = {
        {1, 6}, {ncols * 5 / 6, ncols}, {1, 6}, {ncols * 5 / 6, ncols}, {1, ncols},
        {2, 3}, {ncols / 2, ncols}};
    for (const auto& bl : blocks) {
        for (fint k = std::max<fint>(1, bl[0]); k < std::min(bl[1], ncols); ++k)
            apart.ops.push_back(rot(k, k + 1, angle()));
        if (&bl == &blocks[1]) apart.ops.push_back(PlaneOp{0.0, 0.0, 1, 0}); // ends the row
    }
    out.push_back(apart);

    Sequence mixed{"chains_broken_by_exchanges_and_signs", {}};
    for (int sweep = 0; sweep < 4; ++sweep) {
        for (fint k = 1; k < ncols; ++k) {
            mixed.ops.push_back(rot(k, k + 1, angle()));
            if (k % 7 == 3) mixed.ops.push_back(PlaneOp{0.0, 0.0, k, -(k + 1)});
            if (k % 11 == 5) mixed.ops.push_back(PlaneOp{0.0, 0.0, k + 1, 0});
        }
        mixed.ops.push_back(PlaneOp{0.0, 0.0, 1, 0});
        mixed.ops.push_back(PlaneOp{0.0, 0.0, 2, -1});
    }
    out.push_back(mixed);

    // QR steps on a block that shrinks as values converge, each convergence
    // changing a sign and moving its value down past the smaller ones (on
    // columns no later step touches), now and then a sign inside the block
    // that the next step must wait for.
    Sequence converging{"steps_and_convergences", {}};
    for (fint m = ncols; m >= 2; --m) {
        for (int step = 0; step < 1 + m % 3; ++step)
            for (fint k = 1 + m % 2; k < m; ++k) converging.ops.push_back(rot(k, k + 1, angle()));
        converging.ops.push_back(PlaneOp{0.0, 0.0, m, 0});
        for (fint k = m; k < std::min(ncols, m + 3); ++k)
            converging.ops.push_back(PlaneOp{0.0, 0.0, k, -(k + 1)});
        if (m % 5 == 0) converging.ops.push_back(PlaneOp{0.0, 0.0, m / 2, 0});
    }
    out.push_back(converging);

    Sequence split{"fixed_column_and_back", {}};
    for (fint k = 3; k <= ncols; ++k) split.ops.push_back(rot(k, 2, angle()));
    for (fint k = 1; k < ncols; ++k) split.ops.push_back(rot(k + 1, k, angle()));
    split.ops.push_back(rot(1, 2, 0.5));
    split.ops.push_back(rot(2, 1, 0.25));
    split.ops.push_back(rot(1, 2, -1.0));
    out.push_back(split);

    Sequence special{"special_rotations", {}};
    for (fint k = 1; k < ncols; ++k) {
        const double cs[][2] = {{1.0, 0.0},  {0.0, 1.0},  {-1.0, 0.0},   {0.0, -1.0},
                                {-0.0, 1.0}, {0.6, -0.8}, {1e-300, 1.0}, {HUGE_VAL, 0.5}};
        const auto& p = cs[std::size_t(k) % 8];
        special.ops.push_back(PlaneOp{p[0], p[1], k, k + 1});
    }
    out.push_back(special);

    Sequence single{
        "single_operations",
        {rot(ncols, 1, 0.3), PlaneOp{0.0, 0.0, 1, -ncols}, PlaneOp{0.0, 0.0, ncols, 0}}};
    out.push_back(single);

    Sequence random{"random_pairs", {}};
    for (int q = 0; q < 300; ++q) {
        const fint a = 1 + fint(gen() % unsigned(ncols));
        fint b = 1 + fint(gen() % unsigned(ncols));
        if (b == a) b = a % ncols + 1;
        const unsigned kind = unsigned(gen() % 6);
        if (kind == 0) {
            random.ops.push_back(PlaneOp{0.0, 0.0, a, -b});
        } else if (kind == 1) {
            random.ops.push_back(PlaneOp{0.0, 0.0, a, 0});
        } else {
            random.ops.push_back(rot(a, b, angle()));
        }
    }
    out.push_back(random);
    return out;
}

// nrow x ncols with leading dimension ld, special values sprinkled in.
std::vector<double> matrix(fint nrow, fint ncols, fint ld, std::uint64_t seed)
{
    auto a = tarn_test::high_entropy(std::size_t(ld) * std::size_t(ncols), seed);
    const double specials[] = {0.0,   -0.0,    HUGE_VAL,    -HUGE_VAL, std::nan(""),
                               1e300, -1e-300, 0x1.0p-1060, 4.9e-324};
    for (std::size_t i = 0; i < a.size(); i += 13) a[i] = specials[(i / 13) % 9];
    (void)nrow;
    return a;
}

TEST(Planes, RecordedOperationsMatchOneAtATime)
{
    const fint rows[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 64, 100, 257, 600};
    for (fint ncols : {2, 3, 9, 40, 130})
        for (const Sequence& seq : sequences(ncols))
            for (fint nrow : rows) {
                SCOPED_TRACE(std::string(seq.name) + ", ncols " + std::to_string(ncols) +
                             ", nrow " + std::to_string(nrow));
                // Columns at unrelated offsets, columns a multiple of eight
                // apart starting some elements past a 64-byte boundary (the
                // row blocks then begin on a register boundary), and
                // columns a power of two apart (which go through the window
                // when more than a few QR steps come in a row).
                for (int layout : {0, 1, 2}) {
                    const bool aligned = layout >= 1;
                    SCOPED_TRACE(layout == 0   ? "columns at any offset"
                                 : layout == 1 ? "aligned columns"
                                               : "columns a power of two apart");
                    fint ld = aligned ? (nrow + 7) / 8 * 8 : nrow + 3;
                    if (layout == 2) {
                        ld = 512;
                        while (ld < nrow) ld *= 2;
                    }
                    const auto a0 = matrix(nrow, ncols, ld, 100 + std::uint64_t(nrow) + ncols);
                    const std::size_t size = std::size_t(ld) * std::size_t(ncols);
                    std::vector<double> cs1, cs2;
                    const auto single = as_runs(seq.ops, false, cs1);
                    const auto grouped = as_runs(seq.ops, true, cs2);
                    const fint n1 = fint(single.size()), n2 = fint(grouped.size());
                    auto alone = a0, plain = a0;
                    tarn::apply_planes(single.data(), n1, {alone.data(), ld}, nrow);
                    tarn::apply_planes_plain(single.data(), n1, {plain.data(), ld}, nrow);
                    EXPECT_TRUE(tarn_test::same_bits_but_nans(alone, plain)) << "runs of one";
                    for (int bits : {128, 256, 512}) {
                        std::vector<double> store(size + 16);
                        std::size_t base = 0;
                        while (reinterpret_cast<std::uintptr_t>(store.data() + base) % 64 != 0)
                            ++base;
                        if (aligned) base += std::size_t(nrow % 7 + 1);
                        std::copy(a0.begin(), a0.end(), store.begin() + std::ptrdiff_t(base));
                        tarn::apply_planes_path(grouped.data(), n2, {store.data() + base, ld}, nrow,
                                                bits);
                        const std::vector<double> got(store.begin() + std::ptrdiff_t(base),
                                                      store.begin() + std::ptrdiff_t(base + size));
                        EXPECT_TRUE(tarn_test::same_bits_but_nans(got, plain))
                            << bits << "-bit path";
                        // The padding rows below nrow are not touched.
                        for (fint j = 0; j < ncols; ++j)
                            for (fint i = nrow; i < ld; ++i) {
                                const std::size_t p =
                                    std::size_t(i) + std::size_t(j) * std::size_t(ld);
                                EXPECT_TRUE(tarn_test::same_bits(got[p], a0[p]));
                            }
                    }
                }
            }
}
} // namespace
