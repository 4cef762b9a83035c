// A sequence of reflections applied to a panel in transposed tiles
// (reflect_tiles) against one reflection at a time on one column at a time
// through ddot and daxpy, bit for bit, on every path (128-bit, and AVX2 and
// AVX-512 where the processor has them): column counts around the sixteen of a panel, row
// counts around the four of a tile, reflections starting further down one
// after another (as the QR decomposition applies them), further up (as the
// singular vectors are formed) and in no order, and columns that give zero
// multipliers (which must leave every bit alone, -0 included) next to
// columns that do not, with infinities in the data (any two NaNs agree). The kernel is internal,
// so this executable compiles its sources itself instead of loading libtarn.

#include "kernels/kernels.hpp"
#include "testing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {
using tarn::fint;
using tarn::idx;

enum class Order { down, up, mixed };

struct Case {
    const char* name;
    idx len, top; // rows of the columns, and the first row any reflection touches
    fint ncols, nrefl;
    Order order;
    bool special; // zero columns, -0 and infinities
};

const Case cases[] = {
    {"one reflection, one panel", 9, 0, 16, 1, Order::down, false},
    {"QR order, panels and leftovers", 45, 2, 37, 9, Order::down, true},
    {"QR order, rows a whole number of tiles", 40, 4, 32, 12, Order::down, true},
    {"vector order", 31, 3, 17, 6, Order::up, true},
    {"vector order, reaching the last rows", 21, 1, 16, 20, Order::up, false},
    {"no order", 27, 5, 48, 7, Order::mixed, true},
    {"fewer rows than a tile", 7, 4, 16, 2, Order::down, false},
    {"fewer columns than a panel", 30, 0, 15, 4, Order::down, true},
    {"each row count around a tile", 13, 2, 16, 3, Order::mixed, true},
    {"rows around an 8 x 8 tile", 19, 2, 33, 5, Order::down, true},
    {"fewer rows than an 8 x 8 tile", 9, 2, 16, 3, Order::up, true},
    {"one tile and a row", 12, 7, 16, 2, Order::up, true},
};

// The matrix x placed `shift` elements past a 64-byte boundary.
struct Placed {
    std::vector<double> store;
    std::size_t base = 0;
    Placed(const std::vector<double>& x, int shift) : store(x.size() + 16)
    {
        while (reinterpret_cast<std::uintptr_t>(store.data() + base) % 64 != 0) ++base;
        base += std::size_t(shift);
        std::copy(x.begin(), x.end(), store.begin() + std::ptrdiff_t(base));
    }
    double* data() { return store.data() + base; }
    std::vector<double> matrix() const
    {
        return {store.begin() + std::ptrdiff_t(base), store.end() - std::ptrdiff_t(16 - base)};
    }
};

TEST(Tiles, SequencesMatchOneReflectionAtATime)
{
    // Each case three times: columns at unrelated offsets (ld = len + 3),
    // columns a multiple of eight apart starting some elements past a 64-byte
    // boundary, where the tiles begin below the first row so that their rows
    // lie on register boundaries, and the rows above them are held apart,
    // and columns 512 apart (which take half panels).
    int shift = 0;
    for (const auto& c : cases) {
        for (int layout : {0, 1, 2}) {
            const bool aligned = layout >= 1;
            SCOPED_TRACE(std::string(c.name) + (layout == 1   ? ", aligned columns"
                                                : layout == 2 ? ", columns 512 apart"
                                                              : ""));
            const idx ld = layout == 2 ? 512 : aligned ? (c.len + 7) / 8 * 8 : c.len + 3;
            shift = (shift + 3) % 8;
            auto x = tarn_test::high_entropy(std::size_t(ld) * std::size_t(c.ncols), 31);
            if (c.special) {
                // Column 3 is zero where any reflection reaches, with zeros of
                // both signs: its multipliers are all 0. Column 5 holds an
                // infinity, column 17 (when there is one) a -0.
                for (idx i = c.top; i < c.len; ++i)
                    x[std::size_t(3 * ld + i)] = i % 2 == 0 ? 0.0 : -0.0;
                if (c.ncols > 5) x[std::size_t(5 * ld + c.len - 1)] = HUGE_VAL;
                if (c.ncols > 17) x[std::size_t(17 * ld + c.top)] = -0.0;
            }
            // The reflection vectors, leading elements in [1, 2] as formed,
            // each through the last row.
            std::vector<idx> start(std::size_t(c.nrefl));
            std::vector<std::vector<double>> u(std::size_t(c.nrefl));
            std::vector<const double*> up(std::size_t(c.nrefl));
            const idx span = c.len - c.top;
            for (fint k = 0; k < c.nrefl; ++k) {
                idx s = c.top + k % span;
                if (c.order == Order::up) s = c.top + (c.nrefl - 1 - k) % span;
                if (c.order == Order::mixed) s = c.top + (7 * k + 3) % span;
                if (k == 0) s = c.top;
                start[std::size_t(k)] = s;
                u[std::size_t(k)] =
                    tarn_test::high_entropy(std::size_t(c.len - s), 40 + std::uint64_t(k));
                u[std::size_t(k)][0] = 1.0 + std::fabs(u[std::size_t(k)][0]) / 2.385;
                up[std::size_t(k)] = u[std::size_t(k)].data();
            }
            auto plain = x;
            tarn::reflect_tiles_plain(c.len, c.nrefl, up.data(), start.data(), plain.data(), ld,
                                      c.ncols);
            Placed fast(x, aligned ? shift : 0);
            tarn::reflect_tiles(c.len, c.nrefl, up.data(), start.data(), fast.data(), ld, c.ncols);
            EXPECT_TRUE(tarn_test::same_bits_but_nans(fast.matrix(), plain)) << "the widest path";
            for (int bits : {128, 256, 512}) {
                Placed path(x, aligned ? shift : 0);
                tarn::reflect_tiles_path(c.len, c.nrefl, up.data(), start.data(), path.data(), ld,
                                         c.ncols, bits);
                EXPECT_TRUE(tarn_test::same_bits_but_nans(path.matrix(), plain))
                    << bits << "-bit path";
            }
            if (c.special) {
                const auto f = fast.matrix();
                for (idx i = 0; i < c.len; ++i)
                    EXPECT_SAME_BITS(f[std::size_t(3 * ld + i)], x[std::size_t(3 * ld + i)]);
            }
        }
    }
}
} // namespace
