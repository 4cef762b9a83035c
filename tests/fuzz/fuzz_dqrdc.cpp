// fuzz_dqrdc: the QR decomposition dqrdc_ on decoded matrices of up to
// 8 x 8 with padded leading dimensions, with or without pivoting, with any
// mix of initial, final and free columns, and data with not-a-number,
// infinite, huge, tiny, duplicate, constant and zero entries. Without
// pivoting piv and work get arrays of no element (they must not be
// referenced). The call must keep to the rows its dimensions name; with
// pivoting piv is a permutation with the initial columns in front, in their
// order of entry, and the final ones at the back; for finite data of
// moderate size every reflection has 1 <= aux(l) <= 2 or is the identity,
// and Q*R reproduces A*P.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int32_t nrow = in.in(0, 8);
    const int32_t ncol = in.in(0, 8);
    const int32_t lda = std::max(nrow, 1) + in.in(0, 2);
    const int32_t job = in.byte() % 3 == 0 ? 0 : in.wide(1, 2);
    const bool pivots = job != 0;
    const std::size_t ur = std::size_t(nrow), uc = std::size_t(ncol), ul = std::size_t(lda);

    fuzz::Array<double> a(ul * uc, fuzz::sentinel());
    in.matrix(a.data(), lda, nrow, ncol);
    std::vector<double> a0(a.data(), a.data() + a.size());
    fuzz::Array<double> aux(uc, fuzz::sentinel());
    fuzz::Array<int32_t> piv(pivots ? uc : 0, 0);
    fuzz::Array<double> work(pivots ? uc : 0, fuzz::sentinel());
    std::vector<int32_t> cls(uc, 0); // > 0 initial, < 0 final, 0 free
    for (std::size_t j = 0; j < piv.size(); ++j) {
        const uint8_t b = in.byte();
        piv[j] = b < 64 ? int32_t(b % 5) - 2 : 0; // any sign, also values other than +-1
        if (b >= 250) piv[j] = b == 250 ? 2147483647 : -2147483647 - 1;
        cls[j] = piv[j] > 0 ? 1 : piv[j] < 0 ? -1 : 0;
    }
    a.snapshot();

    dqrdc_(a.data(), &lda, &nrow, &ncol, aux.data(), piv.data(), work.data(), &job);

    for (std::size_t j = 0; j < uc; ++j) FUZZ_CHECK(a.unchanged(j * ul + ur, ul - ur));
    const std::size_t k = std::min(ur, uc);
    for (std::size_t l = 0; l < k; ++l) FUZZ_CHECK(!fuzz::is_sentinel(aux[l]));

    std::vector<int32_t> perm(uc);
    for (std::size_t j = 0; j < uc; ++j) perm[j] = pivots ? piv[j] : int32_t(j + 1);
    if (pivots) {
        std::vector<bool> seen(uc, false);
        for (const int32_t p : perm) {
            FUZZ_CHECK(p >= 1 && std::size_t(p) <= uc && !seen[std::size_t(p - 1)]);
            seen[std::size_t(p - 1)] = true;
        }
        // Initial columns first, in their order of entry, and final ones last.
        std::vector<int32_t> front, back;
        for (std::size_t j = 0; j < uc; ++j) {
            if (cls[j] > 0) front.push_back(int32_t(j + 1));
            if (cls[j] < 0) back.push_back(int32_t(j + 1));
        }
        FUZZ_CHECK(std::equal(front.begin(), front.end(), perm.begin()));
        // (A final column displaced by an initial one comes back last, so
        // the final ones keep their set but not always their order.)
        std::vector<int32_t> tail(perm.end() - std::ptrdiff_t(back.size()), perm.end());
        std::sort(tail.begin(), tail.end());
        FUZZ_CHECK(tail == back);
    }

    // Finite data of moderate size: no entry beyond 1e100, no nonzero one
    // below 1e-100 (tiny entries among large ones still leave reduced columns
    // whose norms are subnormal, and their reflections must stay accurate).
    double amax = 0.0;
    for (std::size_t j = 0; j < uc; ++j) {
        for (std::size_t i = 0; i < ur; ++i) {
            const double v = std::fabs(a0[j * ul + i]);
            if (!(v <= 1e100) || (v != 0.0 && v < 1e-100)) return 0;
            amax = std::max(amax, v);
        }
    }
    for (std::size_t l = 0; l < k; ++l) FUZZ_CHECK(aux[l] == 0.0 || (aux[l] >= 1 && aux[l] <= 2));

    // Q*R, column by column: R(:,j) with H(kk) applied first and H(1) last.
    const double tol = 1e-12 * double(std::max(nrow, ncol) + 1) * amax;
    std::vector<double> z(ur);
    for (std::size_t j = 0; j < uc; ++j) {
        for (std::size_t i = 0; i < ur; ++i) z[i] = i <= j ? a[j * ul + i] : 0.0;
        for (std::size_t l = k; l-- > 0;) {
            if (aux[l] == 0.0) continue;
            // u(l) = aux(l), u(i) = a(i,l) below; H = I - u*u'/u(l).
            double t = aux[l] * z[l];
            for (std::size_t i = l + 1; i < ur; ++i) t += a[l * ul + i] * z[i];
            t /= aux[l];
            z[l] -= t * aux[l];
            for (std::size_t i = l + 1; i < ur; ++i) z[i] -= t * a[l * ul + i];
        }
        const std::size_t src = std::size_t(perm[j] - 1);
        for (std::size_t i = 0; i < ur; ++i) FUZZ_CHECK(std::fabs(z[i] - a0[src * ul + i]) <= tol);
    }
    return 0;
}
