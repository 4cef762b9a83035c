// fuzz_mkxys: the periodic spline design mkxys_ on decoded sizes, over the
// whole 32-bit range for the refused ones, with any points, coefficients,
// penalty order and leading dimensions around their rows (now and then one
// short). A call the documented checks refuse (1 to 5) gets arrays of no
// element at all, so reading or writing any of them is an out-of-bounds
// access: such a call may write info and nothing else. An accepted call
// fills rows 1..n of every design column and rows 1..ncol of every penalty
// column, a diagonal penalty with a zero first entry and equal weights on
// the cosine and sine columns of each frequency, and leaves the rows below
// them in the leading dimensions untouched.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>

namespace {
constexpr int32_t bad_size = 1, odd_nfour = 2, even_ncol = 3, ncol_out_of_range = 4, short_lead = 5;

int32_t expected_refusal(int32_t nfour, int32_t n, int32_t ncol, int32_t ldxd, int32_t ldpen)
{
    if (nfour < 2 || n < 2) return bad_size;
    if (nfour % 2 != 0) return odd_nfour;
    if (ncol != nfour && ncol % 2 == 0) return even_ncol;
    if (ncol != nfour && (ncol < 1 || ncol > nfour)) return ncol_out_of_range;
    if (ldxd < n || ldpen < ncol) return short_lead;
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    int32_t nfour = in.wide(-1, 24);
    int32_t n = in.wide(-1, 12);
    int32_t ncol = in.wide(-1, 26);
    const int32_t mord = in.wide(-3, 6);
    const int32_t want = expected_refusal(nfour, n, ncol, INT32_MAX, INT32_MAX);
    if (want == 0 && (nfour > 64 || n > 64)) { // keep accepted calls small
        nfour = 2 + 2 * (nfour % 32);
        n = 2 + n % 48;
        ncol = ncol % 2 == 0 || ncol > nfour ? nfour : ncol;
    }
    // Leading dimensions around the rows, now and then one short.
    const int32_t ldxd = fuzz::plus(n, in.in(-1, 2));
    const int32_t ldpen = fuzz::plus(ncol, in.in(-1, 2));

    // Refused: no array has an element. Accepted: exactly what the sizes claim.
    const int32_t code = expected_refusal(nfour, n, ncol, ldxd, ldpen);
    const bool refused = code != 0;
    const std::size_t nx = refused ? 0 : fuzz::count(n);
    const std::size_t nrec = refused ? 0 : 4 * (fuzz::count(nfour / 2) + 1);
    const std::size_t nxd = refused ? 0 : fuzz::count(ldxd) * fuzz::count(ncol);
    const std::size_t npen = refused ? 0 : fuzz::count(ldpen) * fuzz::count(ncol);
    fuzz::Array<double> x(nx, 0.0);
    fuzz::Array<double> fcoef(nrec, 0.0);
    in.fill(x.data(), x.size());
    for (std::size_t k = 0; k < nrec; k += 4) in.fill(fcoef.data() + k, 4);
    fuzz::Array<double> xd(nxd, fuzz::sentinel());
    fuzz::Array<double> pen(npen, fuzz::sentinel());
    fuzz::Array<double> hval(nx, fuzz::sentinel());
    fuzz::Array<double> fval(nx, fuzz::sentinel());
    fuzz::Array<double> gval(nx, fuzz::sentinel());
    fuzz::Array<int32_t> info(1, fuzz::isentinel);
    x.snapshot();
    fcoef.snapshot();
    xd.snapshot();
    pen.snapshot();

    mkxys_(&nfour, &n, &ncol, &mord, x.data(), fcoef.data(), xd.data(), &ldxd, hval.data(),
           pen.data(), &ldpen, fval.data(), gval.data(), info.data());

    FUZZ_CHECK(info[0] == code);
    FUZZ_CHECK(x.unchanged() && fcoef.unchanged());
    if (refused) return 0;

    const std::size_t rows = std::size_t(n), ld = std::size_t(ldxd);
    for (std::size_t j = 0; j < std::size_t(ncol); ++j) {
        for (std::size_t i = 0; i < rows; ++i) FUZZ_CHECK(!fuzz::is_sentinel(xd[j * ld + i]));
        FUZZ_CHECK(xd.unchanged(j * ld + rows, ld - rows));
    }
    for (std::size_t i = 0; i < rows; ++i) {
        FUZZ_CHECK(!fuzz::is_sentinel(hval[i]) && !fuzz::is_sentinel(fval[i]) &&
                   !fuzz::is_sentinel(gval[i]));
    }
    const std::size_t nc = std::size_t(ncol), lp = std::size_t(ldpen);
    for (std::size_t j = 0; j < nc; ++j) {
        for (std::size_t i = 0; i < nc; ++i) {
            const double p = pen[j * lp + i];
            FUZZ_CHECK(!fuzz::is_sentinel(p));
            if (i != j || i == 0) FUZZ_CHECK(p == 0.0);
        }
        FUZZ_CHECK(pen.unchanged(j * lp + nc, lp - nc));
    }
    // The cosine and the sine column of a frequency carry the same weight.
    const std::size_t m = ncol == nfour ? std::size_t(nfour / 2 - 1) : (nc - 1) / 2;
    const std::size_t last = ncol == nfour ? m + 1 : m; // 0-based column before the sines
    for (std::size_t k = 1; k <= m; ++k) {
        const double wc = pen[k * lp + k], ws = pen[(last + k) * lp + last + k];
        FUZZ_CHECK(std::memcmp(&wc, &ws, sizeof wc) == 0);
    }
    return 0;
}
