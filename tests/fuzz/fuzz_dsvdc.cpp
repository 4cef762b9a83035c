// fuzz_dsvdc: the singular value decomposition dsvdc_ on decoded matrices
// of up to 7 x 7 (empty, wide and tall ones included) with padded leading
// dimensions, any job (digits beyond the two it reads, negative values),
// and data with not-a-number, infinite, huge, tiny, duplicate and constant
// entries. Vectors that job does not ask for get arrays of no element. The
// call must end (within its budget of QR steps), keep to the rows
// its dimensions name, and, for finite data of moderate size that
// converge, return non-negative decreasing values with U*S*V' = A and
// orthonormal vectors.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>

namespace {
// Entries, 0 or of magnitude in [1/big, big], whose products and sums of
// squares neither overflow nor lose all their digits to underflow.
bool moderate(const fuzz::Array<double>& a, std::size_t ld, std::size_t rows, std::size_t cols,
              double big)
{
    for (std::size_t j = 0; j < cols; ++j) {
        for (std::size_t i = 0; i < rows; ++i) {
            const double v = std::fabs(a[j * ld + i]);
            if (!(v <= big) || (v != 0.0 && v < 1.0 / big)) return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int32_t nrow = in.in(0, 7);
    const int32_t ncol = in.in(0, 7);
    const int32_t lda = std::max(nrow, 1) + in.in(0, 2);
    const uint8_t jb = in.byte();
    int32_t job = 10 * (jb % 4) + (jb / 4) % 3; // the two digits read
    if (jb >= 192) job += 100 * in.in(-3, 3);   // digits beyond them, or a negative job
    const int32_t du = job % 100 / 10, dv = job % 10;
    const int32_t k = std::min(nrow, ncol);
    const int32_t nu = du == 0 ? 0 : (du == 1 ? nrow : k);
    const int32_t lduvec = nrow + in.in(0, 2);
    const int32_t ldvvec = ncol + in.in(0, 2);
    const int32_t mn = std::min(nrow + 1, ncol);

    const std::size_t ur = std::size_t(nrow), uc = std::size_t(ncol);
    const std::size_t ula = std::size_t(lda), ulu = std::size_t(lduvec), ulv = std::size_t(ldvvec);
    fuzz::Array<double> a(ula * uc, fuzz::sentinel());
    in.matrix(a.data(), lda, nrow, ncol);
    fuzz::Array<double> a0(a.size(), 0.0);
    std::copy(a.data(), a.data() + a.size(), a0.data());
    fuzz::Array<double> sval(fuzz::count(mn), fuzz::sentinel());
    fuzz::Array<double> esup(uc, fuzz::sentinel());
    fuzz::Array<double> uvec(du == 0 ? 0 : ulu * std::size_t(nu), fuzz::sentinel());
    fuzz::Array<double> vvec(dv == 0 ? 0 : ulv * uc, fuzz::sentinel());
    fuzz::Array<double> work(ur, fuzz::sentinel());
    fuzz::Array<int32_t> info(1, fuzz::isentinel);
    a.snapshot();
    uvec.snapshot();
    vvec.snapshot();

    dsvdc_(a.data(), &lda, &nrow, &ncol, sval.data(), esup.data(), uvec.data(), &lduvec,
           vvec.data(), &ldvvec, work.data(), &job, info.data());

    FUZZ_CHECK(info[0] >= 0 && info[0] <= std::max(mn, 0));
    for (std::size_t j = 0; j < uc; ++j) FUZZ_CHECK(a.unchanged(j * ula + ur, ula - ur));
    for (std::size_t j = 0; j < std::size_t(nu); ++j) {
        FUZZ_CHECK(uvec.unchanged(j * ulu + ur, ulu - ur));
    }
    if (dv != 0) {
        for (std::size_t j = 0; j < uc; ++j) FUZZ_CHECK(vvec.unchanged(j * ulv + uc, ulv - uc));
    }
    for (std::size_t i = 0; i < sval.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(sval[i]));
    for (std::size_t i = 0; i < uc; ++i) FUZZ_CHECK(!fuzz::is_sentinel(esup[i]));
    if (info[0] != 0) return 0;
    for (std::size_t i = std::size_t(k); i < sval.size(); ++i) FUZZ_CHECK(sval[i] == 0.0);
    for (std::size_t i = 0; i < uc; ++i) FUZZ_CHECK(esup[i] == 0.0);
    if (!moderate(a0, ula, ur, uc, 1e100)) return 0;

    // Finite data of moderate size: the values are ordered and reproduce A.
    double anorm = 0.0;
    for (std::size_t j = 0; j < uc; ++j) {
        for (std::size_t i = 0; i < ur; ++i) anorm = std::max(anorm, std::fabs(a0[j * ula + i]));
    }
    for (std::size_t i = 0; i < std::size_t(k); ++i) {
        FUZZ_CHECK(sval[i] >= 0.0 && (i == 0 || sval[i] <= sval[i - 1]));
    }
    if (nu < k || dv == 0) return 0;
    const double tol = 1e-12 * double(std::max(nrow, ncol) + 1);
    for (std::size_t j = 0; j < uc; ++j) {
        for (std::size_t i = 0; i < ur; ++i) {
            double s = 0.0;
            for (std::size_t l = 0; l < std::size_t(k); ++l) {
                s += uvec[l * ulu + i] * sval[l] * vvec[l * ulv + j];
            }
            FUZZ_CHECK(std::fabs(s - a0[j * ula + i]) <= tol * anorm);
        }
    }
    // Orthonormal vectors: rank-deficient matrices of tiny entries drive the
    // norms of some reflections into the subnormal range, where they lose
    // their orthogonality (U*S*V' = A still holds), so the entries are
    // limited further here.
    if (!moderate(a0, ula, ur, uc, 1e30)) return 0;
    for (std::size_t p = 0; p < std::size_t(nu); ++p) {
        for (std::size_t q = 0; q < std::size_t(nu); ++q) {
            double s = 0.0;
            for (std::size_t i = 0; i < ur; ++i) s += uvec[p * ulu + i] * uvec[q * ulu + i];
            FUZZ_CHECK(std::fabs(s - (p == q ? 1.0 : 0.0)) <= tol);
        }
    }
    for (std::size_t p = 0; p < uc; ++p) {
        for (std::size_t q = 0; q < uc; ++q) {
            double s = 0.0;
            for (std::size_t i = 0; i < uc; ++i) s += vvec[p * ulv + i] * vvec[q * ulv + i];
            FUZZ_CHECK(std::fabs(s - (p == q ? 1.0 : 0.0)) <= tol);
        }
    }
    return 0;
}
