// fuzz_ddcom: the reduction of a semi-norm problem, ddcom_, and its last
// stage dzdc_ called on its own, on decoded problems of up to 10
// observations and 8 coefficients: any null-space dimension, leading
// dimension and length argument around its bound (now and then far outside
// it), any truncation flag and tolerance (negative and not a number
// included), designs with duplicate, dependent, constant and zero columns,
// penalties that are semidefinite of any rank, diagonal, zero or not
// semidefinite at all, and data with not-a-number, infinite, huge and tiny
// entries. The refusal each call must give follows from the documented
// order of its checks; a refused call writes info and nothing else (its
// arrays have no element when the claimed lengths are too large to
// allocate, so that any access is out of bounds). An accepted call returns
// a documented code, keeps to the rows its dimensions name, returns a pivot
// that is a permutation and a null-space dimension no smaller than declared,
// and singular values in decreasing order, zero beyond the kept ones.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
using i64 = std::int64_t;

// ddcom_'s checks, in their order; 0 when accepted.
int32_t ddcom_refusal(i64 nobs, i64 npar, i64 nnull, i64 ldx, double trtol, i64 ldec, i64 lwork,
                      i64 liwork, i64 ldsig)
{
    const i64 w = npar - nnull, np = nobs - nnull;
    if (nobs <= 0 || npar <= 0 || nnull < 0 || w <= 0 || ldx < nobs || npar > ldx || trtol < 0.0 ||
        np < 0)
        return 1;
    if (ldec < 2 * npar - nnull + w * w) return 2;
    if (lwork < nobs + w * (np + 1)) return 3;
    if (liwork < w) return 4;
    if (ldsig < npar) return 5;
    return 0;
}

// dzdc_'s checks, in their order; 0 when accepted.
int32_t dzdc_refusal(i64 nobs, i64 npar, i64 nrank, i64 ldx, double trtol, i64 lwork, i64 ldv)
{
    const i64 w = nrank, np = nobs - (npar - nrank);
    if (lwork < w + nobs + w * std::min(std::max(np, i64(0)), w)) return 1;
    if (trtol < 0.0) return 2;
    if (np < w && npar > ldx) return 3;
    if (nrank < 0 || nrank > npar || np < 0) return 8;
    if ((nobs > 0 && npar > 0 && ldx < nobs) || (std::min(np, w) > 0 && ldv < w)) return 9;
    return 0;
}

// Entries 0 or of magnitude in [1e-30, 1e30]: no overflow or loss of every
// digit to underflow in the products the reduction forms.
bool moderate(const double* a, std::ptrdiff_t ld, int32_t rows, int32_t cols)
{
    for (int32_t j = 0; j < cols; ++j) {
        for (int32_t i = 0; i < rows; ++i) {
            const double v = std::fabs(a[j * ld + i]);
            if (!(v <= 1e30) || (v != 0.0 && v < 1e-30)) return false;
        }
    }
    return true;
}

// Rows beyond `rows` of every column of a (ld, cols) are as snapshot() saw.
bool rows_kept(const fuzz::Array<double>& a, i64 ld, i64 rows, i64 cols)
{
    if (a.size() == 0 || rows >= ld) return true;
    for (i64 j = 0; j < cols; ++j) {
        if (!a.unchanged(std::size_t(j * ld + rows), std::size_t(ld - rows))) return false;
    }
    return true;
}

// Singular values sv(1..kept) non-negative and decreasing.
bool ordered(const fuzz::Array<double>& sv, i64 kept)
{
    for (i64 j = 0; j < kept; ++j) {
        const double s = sv[std::size_t(j)];
        if (!(s >= 0.0) || (j > 0 && s > sv[std::size_t(j - 1)])) return false;
    }
    return true;
}

// sv(from+1..upto) are zero.
bool zero_beyond(const fuzz::Array<double>& sv, i64 from, i64 upto)
{
    for (i64 j = from; j < upto; ++j) {
        if (sv[std::size_t(j)] != 0.0) return false;
    }
    return true;
}

void fuzz_ddcom(fuzz::Input& in)
{
    const int32_t nobs = in.wide(-1, 10);
    const int32_t npar = in.wide(-1, 8);
    const int32_t nnull = in.byte() < 240 ? in.in(-1, 8) : in.wide(-1, 8);
    const i64 rows = std::max<i64>({nobs, npar, 1});
    const int32_t ldx = fuzz::plus(rows, in.in(-1, 2));
    const int32_t ldsig = fuzz::plus(std::max(npar, 1), in.in(-1, 2)); // one short now and then
    const uint8_t tb = in.byte();
    const double trtol = tb < 160 ? double(tb) / 8.0 : in.real();
    const int32_t trunc = in.byte() % 2 == 0 ? 0 : in.wide(1, 3);
    const i64 w = i64(npar) - nnull, np = i64(nobs) - nnull;
    using W = fuzz::wide_int;
    const i64 ldec_need = fuzz::saturate(2 * W(npar) - nnull + W(w) * w);
    const i64 lwork_need = fuzz::saturate(nobs + W(w) * (np + 1));
    const int32_t ldec = in.length(ldec_need);
    const int32_t lwork = in.length(lwork_need);
    const int32_t liwork = in.length(w);
    const int32_t want = ddcom_refusal(nobs, npar, nnull, ldx, trtol, ldec, lwork, liwork, ldsig);
    const bool refused = want != 0;
    if (!refused && (nobs > 10 || npar > 8)) return; // accepted calls stay small

    const i64 nx = fuzz::times(ldx, npar), ns = fuzz::times(ldsig, npar);
    fuzz::Array<double> x(fuzz::claimed(nx, nx, refused), fuzz::sentinel());
    fuzz::Array<double> sig(fuzz::claimed(ns, ns, refused), fuzz::sentinel());
    if (!refused) {
        in.matrix(x.data(), ldx, nobs, npar);
        in.symmetric(sig.data(), ldsig, npar);
    }
    const bool finite =
        !refused && moderate(x.data(), ldx, nobs, npar) && moderate(sig.data(), ldsig, npar, npar);
    fuzz::Array<double> sv(fuzz::claimed(w, w, refused), fuzz::sentinel());
    fuzz::Array<int32_t> ipvt(fuzz::claimed(npar, npar, refused), fuzz::isentinel);
    fuzz::Array<double> dec(fuzz::claimed(ldec, ldec_need, refused), fuzz::sentinel());
    fuzz::Array<double> work(fuzz::claimed(lwork, lwork_need, refused), fuzz::sentinel());
    fuzz::Array<int32_t> iwork(fuzz::claimed(liwork, w, refused), fuzz::isentinel);
    int32_t nn = nnull, nsv = fuzz::isentinel, info = fuzz::isentinel;
    double ssqtr = fuzz::sentinel();
    x.snapshot();
    sig.snapshot();
    sv.snapshot();
    ipvt.snapshot();
    dec.snapshot();
    work.snapshot();
    iwork.snapshot();

    ddcom_(x.data(), &ldx, sig.data(), &ldsig, &nobs, &npar, &nn, &trtol, &nsv, sv.data(),
           ipvt.data(), dec.data(), &ldec, &ssqtr, work.data(), &lwork, iwork.data(), &liwork,
           &trunc, &info);

    if (refused) {
        FUZZ_CHECK(info == want);
        FUZZ_CHECK(nn == nnull && nsv == fuzz::isentinel && fuzz::is_sentinel(ssqtr));
        FUZZ_CHECK(x.unchanged() && sig.unchanged() && sv.unchanged() && ipvt.unchanged());
        FUZZ_CHECK(dec.unchanged() && work.unchanged() && iwork.unchanged());
        return;
    }
    // Codes 31 to 33 cannot follow checks that passed.
    FUZZ_CHECK(info == 0 || info == -3 || info == 11 || info == 21 || (info >= 34 && info <= 38));
    FUZZ_CHECK(rows_kept(x, ldx, std::max(nobs, npar), npar));
    FUZZ_CHECK(rows_kept(sig, ldsig, npar, npar));
    FUZZ_CHECK(nn >= nnull && nn <= npar);
    FUZZ_CHECK((info == -3) == (nn > nnull) || info > 0);
    if (info == 11) FUZZ_CHECK(nn == nnull);
    if (info > 0) return;

    std::vector<int> seen(std::size_t(npar), 0);
    for (int32_t j = 0; j < npar; ++j) {
        const int32_t p = ipvt[std::size_t(j)];
        FUZZ_CHECK(p >= 1 && p <= npar && seen[std::size_t(p - 1)]++ == 0);
    }
    const i64 wr = i64(npar) - nn, npr = i64(nobs) - nn;
    FUZZ_CHECK(nsv >= 0 && nsv <= std::min(wr, npr));
    if (trunc == 0) FUZZ_CHECK(nsv == std::min(wr, npr) && ssqtr == 0.0);
    FUZZ_CHECK(sv.unchanged(std::size_t(wr), std::size_t(w - wr)));
    for (i64 j = 0; j < wr; ++j)
        FUZZ_CHECK(std::memcmp(&sv[std::size_t(j)], &dec[std::size_t(npar + j)], 8) == 0);
    FUZZ_CHECK(zero_beyond(sv, nsv, wr));
    if (finite) FUZZ_CHECK(ordered(sv, nsv));
}

void fuzz_dzdc(fuzz::Input& in)
{
    const int32_t nobs = in.wide(0, 10);
    const int32_t npar = in.wide(0, 8);
    const int32_t nrank = in.byte() < 240 ? in.in(-1, 8) : in.wide(-1, 8);
    const i64 w = nrank, np = i64(nobs) - (i64(npar) - nrank);
    // The leading dimension must be >= nobs, and >= npar where the wide
    // path needs it; either, and ldv, now and then one short.
    const i64 base = in.byte() % 2 == 0 ? std::max<i64>(nobs, 1) : std::max<i64>({nobs, npar, 1});
    const int32_t ldx = fuzz::plus(base, in.in(-1, 2));
    const int32_t ldv = fuzz::plus(std::max<i64>(w, 1), in.in(-1, 2));
    const uint8_t tb = in.byte();
    const double trtol = tb < 160 ? double(tb) / 8.0 : in.real();
    const int32_t trunc = in.byte() % 2 == 0 ? 0 : in.wide(1, 3);
    const i64 lwork_need =
        fuzz::saturate(w + nobs + fuzz::wide_int(w) * std::min(std::max(np, i64(0)), w));
    const int32_t lwork = in.length(lwork_need);
    const int32_t liwork = in.wide(0, 8); // not read
    const int32_t want = dzdc_refusal(nobs, npar, nrank, ldx, trtol, lwork, ldv);
    const bool refused = want != 0;
    if (!refused && (nobs > 10 || npar > 8)) return; // accepted calls stay small

    const i64 nx = fuzz::times(ldx, npar);
    fuzz::Array<double> x(fuzz::claimed(nx, nx, refused), fuzz::sentinel());
    if (!refused) in.matrix(x.data(), ldx, nobs, npar);
    const bool finite = !refused && moderate(x.data(), ldx, nobs, npar);
    const i64 nnull = i64(npar) - w;
    fuzz::Array<double> qrv(fuzz::claimed(nnull, nnull, refused), fuzz::sentinel());
    fuzz::Array<double> sv(fuzz::claimed(w, w, refused), fuzz::sentinel());
    const i64 nv = fuzz::times(ldv, w);
    fuzz::Array<double> v(fuzz::claimed(nv, nv, refused), fuzz::sentinel());
    fuzz::Array<double> work(fuzz::claimed(lwork, lwork_need, refused), fuzz::sentinel());
    fuzz::Array<int32_t> iwork(fuzz::claimed(w, w, refused), fuzz::isentinel);
    int32_t nsv = fuzz::isentinel, info = fuzz::isentinel;
    double ssqtr = fuzz::sentinel();
    x.snapshot();
    qrv.snapshot();
    sv.snapshot();
    v.snapshot();
    work.snapshot();
    iwork.snapshot();

    dzdc_(x.data(), &ldx, &nobs, &npar, &nrank, &trtol, qrv.data(), sv.data(), &nsv, v.data(), &ldv,
          &ssqtr, work.data(), &lwork, iwork.data(), &liwork, &trunc, &info);

    if (refused) {
        FUZZ_CHECK(info == want);
        FUZZ_CHECK(nsv == fuzz::isentinel && fuzz::is_sentinel(ssqtr));
        FUZZ_CHECK(x.unchanged() && qrv.unchanged() && sv.unchanged() && v.unchanged());
        FUZZ_CHECK(work.unchanged() && iwork.unchanged());
        return;
    }
    FUZZ_CHECK(info == 0 || (info >= 4 && info <= 7));
    FUZZ_CHECK((info == 4 || info == 5) == (np < w && info != 0));
    FUZZ_CHECK(rows_kept(x, ldx, np < w ? std::max(nobs, npar) : nobs, npar));
    FUZZ_CHECK(rows_kept(v, ldv, w, w));
    if (info != 0) return;
    const i64 mn = std::min(np, w);
    FUZZ_CHECK(nsv >= 0 && nsv <= mn);
    if (trunc == 0) FUZZ_CHECK(nsv == mn && ssqtr == 0.0);
    FUZZ_CHECK(zero_beyond(sv, nsv, w));
    if (finite) FUZZ_CHECK(ordered(sv, nsv));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    if (in.byte() % 4 == 0) {
        fuzz_dzdc(in);
    } else {
        fuzz_ddcom(in);
    }
    return 0;
}
