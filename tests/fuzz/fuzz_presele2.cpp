// fuzz_presele2: forward pre-selection presele2_ followed by the choice of
// the model size nbsele_ on its residual sums of squares, as the hybrid fit
// chains them. Sizes keep to the documented ranges (0 <= nforce <= nmax <= n,
// nforce <= ncand); the data do not have to: duplicate, dependent, constant
// and zero columns, not-a-number and infinite entries. The selection must end
// and keep to its layouts: isel(k) = k for the forced steps, distinct
// available candidates after them, then zeros for the steps not made, whose
// sizes receive nothing in rss, hvec, hdiag, ycomp and fitv; rss below
// nforce is never written; the fit of size 1 agrees with rss(1) at any scale
// of its column. nbsele_ writes crit on one run of sizes starting
// at lo (up to nmax, or its documented bound for code 1) and returns lo - 1
// plus the first position of the smallest value there.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The last size the cost-charged criterion of code 1 may reach.
std::int64_t bounded_hi(int32_t n, int32_t lo, int32_t nmax, double cost)
{
    const double q = double(std::int64_t(n) - lo) / cost;
    std::int64_t b = 0;
    if (q >= 2147483647.0) {
        b = 2147483647;
    } else if (q <= -2147483648.0) {
        b = -2147483647 - 1;
    } else if (q == q) {
        b = std::int64_t(q);
    }
    return std::min<std::int64_t>(nmax, lo + b);
}

void check_nbsele(int32_t n, int32_t nforce, fuzz::Array<double>& rss, int32_t nmax, int32_t method,
                  double cost)
{
    fuzz::Array<double> crit(rss.size(), fuzz::sentinel());
    fuzz::Array<int32_t> nsel(1, fuzz::isentinel);
    crit.snapshot();
    rss.snapshot();
    nbsele_(&n, &nforce, rss.data(), &nmax, &method, &cost, nsel.data(), crit.data());
    FUZZ_CHECK(rss.unchanged());

    const int32_t lo = nforce == 0 ? 1 : nforce;
    const std::int64_t hi = method == 1 ? bounded_hi(n, lo, nmax, cost) : nmax;
    const std::size_t first = std::size_t(lo - 1);
    if (hi < lo) {
        FUZZ_CHECK(crit.unchanged());
        FUZZ_CHECK(nsel[0] == lo - 1);
        return;
    }
    const std::size_t count = std::size_t(hi - lo + 1);
    FUZZ_CHECK(crit.unchanged(0, first));
    FUZZ_CHECK(crit.unchanged(first + count, crit.size() - first - count));
    bool ordered = true;
    for (std::size_t i = first; i < first + count; ++i) {
        FUZZ_CHECK(!fuzz::is_sentinel(crit[i]));
        ordered = ordered && !std::isnan(crit[i]);
    }
    FUZZ_CHECK(nsel[0] >= lo && nsel[0] <= hi);
    if (ordered) { // the first position of the smallest value
        const std::size_t s = std::size_t(nsel[0] - 1);
        for (std::size_t i = first; i < first + count; ++i) {
            FUZZ_CHECK(i < s ? crit[s] < crit[i] : crit[s] <= crit[i]);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int32_t n = in.in(0, 10);
    const int32_t ncand = in.in(0, 8);
    const int32_t nmax = in.in(0, n);
    const int32_t nforce = in.in(0, std::min(nmax, ncand));
    const std::size_t un = std::size_t(n), uc = std::size_t(ncand), um = std::size_t(nmax);

    fuzz::Array<double> xcand(un * uc, 0.0);
    in.matrix(xcand.data(), n, n, ncand);
    fuzz::Array<double> xwork(un * uc, 0.0);
    std::copy(xcand.data(), xcand.data() + xcand.size(), xwork.data());
    fuzz::Array<double> ywork(un, 0.0);
    in.fill(ywork.data(), un);
    const std::vector<double> y0(ywork.data(), ywork.data() + un);

    fuzz::Array<int32_t> isel(um, fuzz::isentinel);
    fuzz::Array<double> rss(um, fuzz::sentinel());
    fuzz::Array<int32_t> iused(uc, fuzz::isentinel);
    fuzz::Array<double> hvec(un * std::max<std::size_t>(um, 1), fuzz::sentinel());
    fuzz::Array<double> hdiag(um, fuzz::sentinel());
    fuzz::Array<double> ycomp(um, fuzz::sentinel());
    fuzz::Array<double> fitv(un * um, fuzz::sentinel());
    fuzz::Array<double> w1(un, fuzz::sentinel());
    fuzz::Array<double> w2(un, fuzz::sentinel());
    xcand.snapshot();
    rss.snapshot();
    hvec.snapshot();
    hdiag.snapshot();
    ycomp.snapshot();
    fitv.snapshot();

    presele2_(xwork.data(), &n, &ncand, ywork.data(), &nforce, &nmax, isel.data(), rss.data(),
              iused.data(), hvec.data(), hdiag.data(), ycomp.data(), fitv.data(), w1.data(),
              w2.data(), xcand.data());

    FUZZ_CHECK(xcand.unchanged());
    for (std::size_t j = 0; j < uc; ++j) FUZZ_CHECK(iused[j] == 0 || iused[j] == 1);
    for (int32_t k = 1; k <= nforce; ++k) FUZZ_CHECK(isel[k - 1] == k && iused[k - 1] == 1);
    // Steps made, then the steps not made (isel = 0).
    int32_t made = nforce;
    while (made < nmax && isel[std::size_t(made)] != 0) {
        const int32_t c = isel[std::size_t(made)];
        FUZZ_CHECK(c > nforce && c <= ncand && iused[std::size_t(c - 1)] == 1);
        for (int32_t j = nforce; j < made; ++j) FUZZ_CHECK(isel[std::size_t(j)] != c);
        ++made;
    }
    for (int32_t k = made + 1; k <= nmax; ++k) FUZZ_CHECK(isel[std::size_t(k - 1)] == 0);

    const std::size_t um_made = std::size_t(made);
    const std::size_t low = std::size_t(std::max(nforce, 1) - 1); // rss(1..nforce-1) stay
    FUZZ_CHECK(rss.unchanged(0, std::min(low, um)));
    for (std::size_t k = low; k < um_made; ++k) {
        FUZZ_CHECK(!fuzz::is_sentinel(rss[k]) && !(rss[k] < 0.0));
    }
    FUZZ_CHECK(rss.unchanged(um_made, um - um_made));
    FUZZ_CHECK(hdiag.unchanged(um_made, um - um_made) && ycomp.unchanged(um_made, um - um_made));
    for (std::size_t k = 0; k < um_made; ++k) {
        FUZZ_CHECK(!fuzz::is_sentinel(hdiag[k]) && !fuzz::is_sentinel(ycomp[k]));
    }
    // hvec(:,1) is cleared on entry; columns of steps not made stay.
    for (std::size_t i = 0; i < un; ++i) {
        FUZZ_CHECK(um_made > 0 || hvec[i] == 0.0);
    }
    const std::size_t from = std::max<std::size_t>(um_made, 1);
    if (from < um) FUZZ_CHECK(hvec.unchanged(un * from, un * (um - from)));
    FUZZ_CHECK(fitv.unchanged(un * um_made, un * (um - um_made)));
    for (std::size_t i = 0; i < un * um_made; ++i) FUZZ_CHECK(!fuzz::is_sentinel(fitv[i]));

    // The fit of size 1 agrees with rss(1) at any scale of the column from
    // DBL_MIN to 1e300 (its x'x may overflow or underflow), for a finite
    // response whose sum of squares is a normal number.
    if (nforce <= 1 && made >= 1) {
        const double* x = xcand.data() + std::size_t(isel[0] - 1) * un;
        double yy = 0.0, r = 0.0, big = 0.0;
        bool finite = true;
        for (std::size_t i = 0; i < un; ++i) {
            yy += y0[i] * y0[i];
            const double d = y0[i] - fitv[i];
            r += d * d;
            finite = finite && std::isfinite(x[i]);
            big = std::max(big, std::fabs(x[i]));
        }
        // (a forced column of zeros or subnormal numbers breaks the caller's
        // precondition; the reflection of a column near DBL_MAX overflows,
        // x(1) + ||x||)
        if (finite && big >= DBL_MIN && big <= 1e300 && yy >= 1e-300 && yy <= 1e300)
            FUZZ_CHECK(std::fabs(r - rss[0]) <= 1e-12 * yy);
    }

    // The size choice on these sums, with the sample size of the selection
    // or any other, any criterion code and any charge.
    const int32_t nobs = in.byte() % 4 == 0 ? in.wide(-2, 12) : n;
    const int32_t method = in.wide(0, 5);
    const double cost = in.real();
    check_nbsele(nobs, nforce, rss, nmax, method, cost);
    return 0;
}
