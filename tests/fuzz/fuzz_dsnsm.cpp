// fuzz_dsnsm: the semi-norm smoothing drivers dsnsm_ and dsnsm1_ on decoded
// problems of up to 10 observations and 8 coefficients: any null-space
// dimension, leading dimension, grid, job digits (truncation, diagnostics,
// the caller's interval, the hat diagonal, digits beyond them), criterion
// code, tolerance and work length around its bound or far outside it;
// designs with duplicate, dependent, constant and zero columns, penalties
// semidefinite of any rank, diagonal, zero or not semidefinite, and data
// with not-a-number, infinite, huge and tiny entries. A refusal (1 to 6, in
// the documented order, 5 and 6 exactly when the data hold a value that is
// not finite) writes info and iout(2) and nothing else. An accepted call
// gives a documented code, keeps to the rows and the table rows its
// arguments name, writes hatd, crittab's third column and srchsum(7..9)
// only when the job asks for them, keeps the caller's interval when it is
// given, reports in iout what the reduction left, and on success (any info
// <= 0) reports finite values.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>

namespace {
using i64 = std::int64_t;
using W = fuzz::wide_int;

int32_t refusal(i64 nobs, i64 npar, i64 nnull, i64 lwork, i64 liwork, i64 ngrid, i64 ldcrit,
                double trtol)
{
    const i64 w = npar - nnull;
    if (nobs <= 0 || npar <= 0 || nnull < 0 || w <= 0) return 1;
    if (lwork < (2 * npar - nnull + w * w) + nobs + w * (nobs - nnull + 1)) return 2;
    if (liwork < npar + w) return 3;
    if (ngrid < 0 || ldcrit < ngrid || trtol < 0.0) return 4;
    return 0;
}

// The codes an accepted call may return.
bool documented(int32_t info, bool chosen)
{
    if (info == 0 || info == -1 || info == -2 || info == -3) return true;
    if (info == 101 || info == 105 || info == 111 || info == 121 || (info >= 131 && info <= 138))
        return true;
    if (info == 201 || info == 205 || info == 208 || info == 211 || info == 212 || info == 214)
        return true;
    if (info == 216 || info == 217 || info == 221 || info == 222 || info == 223 || info == 231)
        return true;
    return chosen && info == 206;
}

// Whether rows 1..rows of columns 1..cols of a are finite.
bool finite(const double* a, std::ptrdiff_t ld, i64 rows, i64 cols)
{
    for (i64 j = 0; j < cols; ++j) {
        if (!fuzz::finite(a + j * ld, rows)) return false;
    }
    return true;
}

bool rows_kept(const fuzz::Array<double>& a, i64 ld, i64 rows, i64 cols)
{
    if (a.size() == 0 || rows >= ld) return true;
    for (i64 j = 0; j < cols; ++j) {
        if (!a.unchanged(std::size_t(j * ld + rows), std::size_t(ld - rows))) return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const bool chosen = in.byte() % 2 == 1; // dsnsm1_
    const int32_t imeth = in.byte() < 240 ? in.in(0, 2) : in.wide(-1, 3);
    const int32_t nobs = in.wide(-1, 10);
    const int32_t npar = in.wide(-1, 8);
    const int32_t nnull = in.byte() < 240 ? in.in(-1, 8) : in.wide(-1, 8);
    const i64 rows = std::max<i64>({nobs, npar, 1});
    const int32_t ldx = fuzz::plus(rows, in.byte() < 220 ? in.in(0, 2) : -1);
    const int32_t ldsig = fuzz::plus(std::max(npar, 1), in.in(-1, 2)); // one short now and then
    const uint8_t tb = in.byte();
    const double trtol = tb < 160 ? double(tb) / 8.0 : in.real();
    const uint8_t jb = in.byte();
    // Thousands: truncation; hundreds, tens, units: the criterion driver's
    // digits; now and then a larger or negative job.
    int32_t job = 1000 * (jb % 2) + 100 * ((jb / 2) % 2) + 10 * ((jb / 4) % 2) + (jb / 8) % 2;
    if (jb >= 224) job = in.wide(-1, 99999);
    const int32_t ngrid = in.byte() < 240 ? in.in(0, 12) : in.wide(-1, 12);
    const int32_t ldcrit = fuzz::plus(std::max(ngrid, 0), in.in(-1, 2));
    const i64 w = i64(npar) - nnull;
    const i64 lwork_need =
        fuzz::saturate(2 * W(npar) - nnull + W(w) * w + nobs + W(w) * (W(nobs) - nnull + 1));
    const int32_t lwork = in.length(lwork_need);
    const int32_t liwork = in.length(fuzz::saturate(W(npar) + w));
    int32_t want = refusal(nobs, npar, nnull, lwork, liwork, ngrid, ldcrit, trtol);
    const bool refused = want != 0;
    if (!refused && (nobs > 10 || npar > 8 || ldcrit > 64)) return 0; // accepted calls stay small

    const i64 nx = fuzz::times(ldx, npar), ns = fuzz::times(ldsig, npar);
    fuzz::Array<double> x(fuzz::claimed(nx, nx, refused), fuzz::sentinel());
    fuzz::Array<double> sig(fuzz::claimed(ns, ns, refused), fuzz::sentinel());
    fuzz::Array<double> y(fuzz::claimed(nobs, nobs, refused), fuzz::sentinel());
    fuzz::Array<double> hatd(fuzz::claimed(nobs, nobs, refused), fuzz::sentinel());
    if (!refused) {
        in.matrix(x.data(), ldx, std::min(nobs, ldx), npar); // ldx < nobs: refused later
        if (ldsig >= npar) in.symmetric(sig.data(), ldsig, npar); // else refused unread
        in.fill(y.data(), y.size());
        if (in.byte() % 2 == 0) in.fill(hatd.data(), hatd.size());
    }
    const int32_t cjob = job - 1000 * (job / 1000);
    const bool mse = cjob / 100 != 0, keep = cjob % 100 / 10 != 0, hat = cjob % 10 != 0;
    // Data that are not finite are refused before anything is written: y and
    // the true values (5), then X once the leading dimensions hold it (6);
    // Sigma is not scanned.
    if (!refused) {
        if (!fuzz::finite(y.data(), nobs) || (mse && !fuzz::finite(hatd.data(), nobs)))
            want = 5;
        else if (ldx >= nobs && ldsig >= npar && !finite(x.data(), ldx, nobs, npar))
            want = 6;
    }
    const bool moderate = !refused && ldx >= nobs &&
                          fuzz::moderate(x.data(), ldx, nobs, npar, 1e6) && ldsig >= npar &&
                          fuzz::moderate(sig.data(), ldsig, npar, npar, 1e6) &&
                          fuzz::moderate(y.data(), nobs, nobs, 1, 1e6);
    fuzz::Array<double> lgrange(2, 0.0);
    lgrange[0] = in.real();
    lgrange[1] = in.byte() % 4 == 0 ? lgrange[0] : in.real();
    fuzz::Array<double> fitsum(5, fuzz::sentinel());
    fuzz::Array<int32_t> iout(3, fuzz::isentinel);
    fuzz::Array<double> coef(fuzz::claimed(npar, npar, refused), fuzz::sentinel());
    fuzz::Array<double> sv(fuzz::claimed(w, w, refused), fuzz::sentinel());
    const i64 nc = fuzz::times(ldcrit, 3);
    fuzz::Array<double> crittab(fuzz::claimed(nc, nc, refused), fuzz::sentinel());
    fuzz::Array<double> srchsum(9, fuzz::sentinel());
    fuzz::Array<int32_t> iwork(fuzz::claimed(liwork, npar + w, refused), fuzz::isentinel);
    fuzz::Array<double> work(fuzz::claimed(lwork, lwork_need, refused), fuzz::sentinel());
    int32_t nn = nnull, info = fuzz::isentinel;
    for (auto* a : {&x, &sig, &y, &hatd, &lgrange, &fitsum, &coef, &sv, &crittab, &srchsum, &work})
        a->snapshot();
    iwork.snapshot();

    if (chosen) {
        dsnsm1_(x.data(), &ldx, y.data(), sig.data(), &ldsig, &nobs, &npar, &nn, hatd.data(),
                &trtol, lgrange.data(), &ngrid, fitsum.data(), iout.data(), coef.data(), sv.data(),
                crittab.data(), &ldcrit, srchsum.data(), iwork.data(), &liwork, work.data(), &lwork,
                &job, &info, &imeth);
    } else {
        dsnsm_(x.data(), &ldx, y.data(), sig.data(), &ldsig, &nobs, &npar, &nn, hatd.data(), &trtol,
               lgrange.data(), &ngrid, fitsum.data(), iout.data(), coef.data(), sv.data(),
               crittab.data(), &ldcrit, srchsum.data(), iwork.data(), &liwork, work.data(), &lwork,
               &job, &info);
    }

    FUZZ_CHECK(iout[1] == npar);
    if (want != 0) {
        FUZZ_CHECK(info == want && nn == nnull);
        FUZZ_CHECK(iout[0] == fuzz::isentinel && iout[2] == fuzz::isentinel);
        for (auto* a :
             {&x, &sig, &y, &hatd, &lgrange, &fitsum, &coef, &sv, &crittab, &srchsum, &work})
            FUZZ_CHECK(a->unchanged());
        FUZZ_CHECK(iwork.unchanged());
        return 0;
    }
    FUZZ_CHECK(documented(info, chosen));
    FUZZ_CHECK(iout[2] == nn && nn >= nnull && nn <= npar);
    FUZZ_CHECK(rows_kept(x, ldx, std::max(nobs, npar), npar));
    FUZZ_CHECK(rows_kept(sig, ldsig, npar, npar));
    FUZZ_CHECK(sv.unchanged(std::size_t(npar - nn), std::size_t(w - (npar - nn))));

    // Rows below ngrid are never written; the third column only with the
    // diagnostics.
    const std::size_t g = std::size_t(ngrid), ld = std::size_t(ldcrit);
    for (std::size_t c = 0; c < 3; ++c) FUZZ_CHECK(crittab.unchanged(c * ld + g, ld - g));
    if (!mse) FUZZ_CHECK(crittab.unchanged(2 * ld, g) && srchsum.unchanged(6, 3));
    if (!mse && !hat) FUZZ_CHECK(hatd.unchanged());
    if (keep) FUZZ_CHECK(lgrange.unchanged());
    if (info > 0) return 0;

    // Success: the summaries, the fit and the coefficients are written.
    FUZZ_CHECK(iout[0] >= 0 && iout[0] <= std::min(npar - nn, nobs - nn));
    for (std::size_t i = 0; i < 5; ++i) FUZZ_CHECK(!fuzz::is_sentinel(fitsum[i]));
    for (std::size_t i = 0; i < 6; ++i) FUZZ_CHECK(!fuzz::is_sentinel(srchsum[i]));
    for (std::size_t i = 0; i < y.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(y[i]));
    for (std::size_t i = 0; i < coef.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(coef[i]));
    if (hat) {
        for (std::size_t i = 0; i < hatd.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(hatd[i]));
        if (moderate) FUZZ_CHECK(fuzz::trace_matches(fitsum[3], hatd.data(), nobs));
    }
    FUZZ_CHECK(fuzz::fit_is_finite(fitsum.data(), 5, srchsum.data(), coef.data(), npar, y.data(),
                                   nobs, hat ? hatd.data() : nullptr));
    for (std::size_t i = 0; i < g; ++i) {
        FUZZ_CHECK(!fuzz::is_sentinel(crittab[i]) && !fuzz::is_sentinel(crittab[ld + i]));
    }
    // Without truncation the share of fitsum(5) is exactly 1.
    if (job / 1000 == 0) FUZZ_CHECK(fitsum[4] == 1.0);
    return 0;
}
