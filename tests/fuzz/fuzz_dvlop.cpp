// fuzz_dvlop: the search drivers dvlop_ and dvlop1_ on decoded reduced
// problems: any counts (the observation count over the whole 32-bit range),
// singular values mostly decreasing but also unordered, zero, negative or
// not a number, any data, interval, grid and criterion code. The refusal the
// driver must give follows from the documented order of its checks; a
// refusal writes only the block's input fields, an accepted call writes the
// table rows 1..ngrid and nothing beyond them, srchsum(1..6) and no further
// slot (the array has six elements), reports the criterion's own values at
// the points it reports and the warning of where its t lies, succeeds
// exactly when its t, n lambda, RSS and trace are finite, and ends after
// its fixed number of criterion evaluations.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
constexpr int32_t sv_first_zero = 1, sv_last_nonpos = 2, bad_range = 3, no_components = 4,
                  bad_criterion = 5, data_not_finite = 6, result_not_finite = 7;

// The code the documented checks give, in their order; 0 when accepted.
int32_t expected_refusal(bool plain, int32_t imeth, const double* zr, const double* sv, int32_t nsv,
                         double ssfix, double ssnull, int32_t keeprange, const double* lgrange)
{
    if (!plain && (imeth < 0 || imeth > 2)) return bad_criterion;
    if (sv[0] == 0.0) return sv_first_zero;
    if (nsv < 0 || (nsv >= 1 && !(sv[nsv - 1] > 0.0))) return sv_last_nonpos;
    if (keeprange == 0 && nsv < 1) return no_components;
    // A caller's interval: ordered, finite ends, a finite 10^t at the top.
    if (keeprange != 0 && !fuzz::usable_interval(lgrange[0], lgrange[1])) return bad_range;
    if (!(std::isfinite(ssfix) && std::isfinite(ssnull) && fuzz::finite(zr, nsv) &&
          fuzz::finite(sv, nsv)))
        return data_not_finite;
    return 0;
}

bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const bool plain = in.byte() % 2 == 0;
    const int32_t imeth = in.wide(0, 2);
    const int32_t n = in.wide(-2, 40);
    const int32_t nnull = in.wide(-2, 6);
    const int32_t nsv = in.byte() == 255 ? -1 : in.in(0, 12);
    const double ssfix = in.real();
    const double ssnull = in.real();
    const int32_t keeprange = in.byte() % 3 == 0 ? 0 : in.wide(1, 3);
    const int32_t ngrid = in.wide(-2, 30) % 64; // rows the caller must provide
    const int32_t ldcrit = std::max(ngrid, 0) + in.in(0, 2);

    fuzz::Array<double> zr(fuzz::count(nsv), 0.0);
    fuzz::Array<double> sv(fuzz::count(std::max(nsv, 1)), 0.0);
    in.fill(zr.data(), zr.size());
    in.fill(sv.data(), sv.size());
    if (in.byte() % 4 != 0) { // the usual order: decreasing magnitude
        for (std::size_t i = 0; i < sv.size(); ++i) sv[i] = std::fabs(sv[i]);
        std::sort(sv.data(), sv.data() + sv.size(), std::greater<double>());
    }

    fuzz::Array<double> lgrange(2, 0.0);
    lgrange[0] = in.real();
    lgrange[1] = in.byte() % 4 == 0 ? lgrange[0] : in.real();
    fuzz::Array<double> crittab(fuzz::count(ldcrit) * 2, fuzz::sentinel());
    fuzz::Array<double> srchsum(6, fuzz::sentinel());
    fuzz::Array<double> rsstr(2, fuzz::sentinel());
    fuzz::Array<double> nlam(1, fuzz::sentinel());
    fuzz::Array<int32_t> info(1, fuzz::isentinel);
    zr.snapshot();
    sv.snapshot();
    lgrange.snapshot();
    crittab.snapshot();
    srchsum.snapshot();
    rsstr.snapshot();
    nlam.snapshot();
    const double before[2] = {fuzz::sentinel(), -fuzz::sentinel()};
    gcvcom_.rsscur = before[0];
    gcvcom_.trcur = before[1];
    const int32_t want = expected_refusal(plain, imeth, zr.data(), sv.data(), nsv, ssfix, ssnull,
                                          keeprange, lgrange.data());

    if (plain) {
        dvlop_(zr.data(), sv.data(), &n, &nnull, &nsv, &ssfix, &ssnull, lgrange.data(), &ngrid,
               nlam.data(), crittab.data(), &ldcrit, srchsum.data(), rsstr.data(), &keeprange,
               info.data());
    } else {
        dvlop1_(zr.data(), sv.data(), &n, &nnull, &nsv, &ssfix, &ssnull, lgrange.data(), &ngrid,
                nlam.data(), crittab.data(), &ldcrit, srchsum.data(), rsstr.data(), &keeprange,
                info.data(), &imeth);
    }

    // The block is loaded on every path; the inputs are never written.
    FUZZ_CHECK(gcvcom_.nobs == n && gcvcom_.nnull == nnull && same(gcvcom_.rssfix, ssfix));
    FUZZ_CHECK(zr.unchanged() && sv.unchanged());

    if (want != 0) {
        FUZZ_CHECK(info[0] == want);
        FUZZ_CHECK(lgrange.unchanged() && crittab.unchanged() && srchsum.unchanged());
        FUZZ_CHECK(rsstr.unchanged() && nlam.unchanged());
        FUZZ_CHECK(same(gcvcom_.rsscur, before[0]) && same(gcvcom_.trcur, before[1]));
        return 0;
    }

    FUZZ_CHECK(info[0] == 0 || info[0] == -1 || info[0] == -2 || info[0] == result_not_finite);
    // Success means finite results: a t, n lambda, RSS and trace that are
    // not all finite fail the search, after everything is written.
    const bool results_finite = std::isfinite(srchsum[0]) && std::isfinite(nlam[0]) &&
                                std::isfinite(rsstr[0]) && std::isfinite(rsstr[1]);
    FUZZ_CHECK((info[0] == result_not_finite) == !results_finite);
    if (keeprange != 0) FUZZ_CHECK(lgrange.unchanged());
    if (lgrange[0] == lgrange[1] && results_finite) FUZZ_CHECK(info[0] == -1);
    // Rows 1..ngrid of both columns are the table; the rows below stay.
    const std::size_t rows = fuzz::count(ngrid);
    const std::size_t ld = fuzz::count(ldcrit);
    FUZZ_CHECK(crittab.unchanged(rows, ld - rows) && crittab.unchanged(ld + rows, ld - rows));
    for (std::size_t i = 0; i < rows; ++i) {
        FUZZ_CHECK(!fuzz::is_sentinel(crittab[i]) && !fuzz::is_sentinel(crittab[ld + i]));
    }
    for (std::size_t i = 0; i < 6; ++i) FUZZ_CHECK(!fuzz::is_sentinel(srchsum[i]));
    FUZZ_CHECK(srchsum[1] == 0.0 && srchsum[2] == 0.0);
    // The summary belongs to the last evaluation, which is at the chosen t.
    FUZZ_CHECK(same(rsstr[0], gcvcom_.rsscur) && same(rsstr[1], gcvcom_.trcur));
    FUZZ_CHECK(same(nlam[0], std::pow(10.0, srchsum[0])));

    // The warning follows from where the chosen t lies in the interval.
    const double t = srchsum[0], lo = lgrange[0], hi = lgrange[1];
    if (lo == hi) {
        FUZZ_CHECK(same(t, lo));
    } else if (results_finite) {
        const int32_t at = t >= hi ? -2 : (t <= lo || std::isnan(t)) ? -1 : 0;
        FUZZ_CHECK(info[0] == at);
    }
    // The reported values are the criterion's at the reported points: the
    // value at t (re-evaluated here, leaving the block as the search left
    // it) and every table row.
    const double sums[2] = {gcvcom_.rsscur, gcvcom_.trcur};
    const auto crit = plain ? dvl_ : imeth == 0 ? dvl21_ : imeth == 1 ? dvl1_ : dvl31_;
    FUZZ_CHECK(same(crit(&t, sv.data(), zr.data(), &nsv), srchsum[3]));
    FUZZ_CHECK(same(gcvcom_.rsscur, sums[0]) && same(gcvcom_.trcur, sums[1]));
    for (std::size_t i = 0; i < rows; ++i) {
        FUZZ_CHECK(same(crit(&crittab[i], sv.data(), zr.data(), &nsv), crittab[ld + i]));
    }
    return 0;
}
