// fuzz_has1: the hybrid adaptive spline fit has1_ on decoded problems of up
// to 10 observations. The sizes keep to the preconditions of the selection
// (0 <= nforce <= nmax <= n, nforce <= ncand, ncand - nforce <= n), which
// are the caller's; everything the refit validates may be anything: the
// model-size criterion and its cost, the ridge, the grid and its leading
// dimension, the job digits, the tolerance, the search criterion and the
// interval, with data that have not-a-number, infinite, huge and tiny
// entries and duplicate, dependent, constant and zero candidates. Every
// array is exactly as long as the header asks. The inputs are never
// written; without a refit (iselonly = 1, or nsel = nforce) nothing of the
// refit is written; a refit returns a code of dsnsm_'s list, a null-space
// dimension no smaller than the forced one, writes sighat and edf exactly
// when it succeeds, and on success (any info <= 0) a finite fit.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>

namespace {
bool documented(int32_t info)
{
    if (info >= -3 && info <= 6) return true;
    if (info == 101 || info == 111 || info == 121 || (info >= 131 && info <= 138)) return true;
    if (info == 201 || info == 205 || info == 206 || info == 208 || info == 211 || info == 212)
        return true;
    return info == 214 || info == 216 || info == 217 || info == 221 || info == 222 || info == 223 ||
           info == 231;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int32_t n = in.in(1, 10);
    const int32_t nmax = in.in(0, n);
    const int32_t nforce0 = in.in(0, nmax);
    const int32_t ncand = nforce0 + in.in(0, n);
    const int32_t method = in.wide(0, 5);
    const double cost = in.byte() % 2 == 0 ? double(in.in(1, 24)) / 8.0 : in.real();
    const double ridge = in.byte() % 2 == 0 ? double(in.in(0, 16)) / 16.0 : in.real();
    const int32_t iselonly = in.byte() % 4 == 0 ? 1 : in.wide(0, 2);
    const int32_t ngrid = in.byte() < 240 ? in.in(0, 10) : in.wide(-1, 10);
    const int32_t ldcrit =
        fuzz::plus(std::max(ngrid, 0), in.in(0, 2) - (in.byte() % 8 == 0 ? 1 : 0));
    const uint8_t jb = in.byte();
    int32_t job = 1000 * (jb % 2) + 100 * ((jb / 2) % 2) + 10 * ((jb / 4) % 2) + (jb / 8) % 2;
    if (jb >= 240) job = in.wide(-1, 9999);
    const uint8_t tb = in.byte();
    const double trtol = tb < 200 ? double(tb) / 8.0 : in.real();
    const int32_t imeth = in.byte() < 240 ? in.in(0, 2) : in.wide(-1, 3);
    if (ldcrit < 0 || ldcrit > 64) return 0;

    const std::size_t un = std::size_t(n), uc = std::size_t(ncand), um = std::size_t(nmax);
    fuzz::Array<double> y(un, 0.0);
    in.fill(y.data(), un);
    fuzz::Array<double> xcand(un * uc, 0.0);
    in.matrix(xcand.data(), n, n, ncand);
    fuzz::Array<double> lgrange(2, 0.0);
    lgrange[0] = in.real();
    lgrange[1] = in.byte() % 4 == 0 ? lgrange[0] : in.real();
    fuzz::Array<double> hatd(un, fuzz::sentinel());
    if (in.byte() % 2 == 0) in.fill(hatd.data(), un);

    const std::size_t liwork = std::size_t(2 * nmax - nforce0);
    const std::size_t lwork =
        std::size_t(n + nmax + (nmax - nforce0) * (n + nmax - 2 * nforce0 + 2));
    fuzz::Array<int32_t> isel(um, fuzz::isentinel), iused(uc, fuzz::isentinel);
    fuzz::Array<int32_t> iwork(liwork, fuzz::isentinel);
    fuzz::Array<double> coef(um, fuzz::sentinel()), yfit(un, fuzz::sentinel());
    fuzz::Array<double> crit(um, fuzz::sentinel()), rss(um, fuzz::sentinel());
    fuzz::Array<double> ywork(un, fuzz::sentinel()), xwork(un * uc, fuzz::sentinel());
    fuzz::Array<double> hvec(un * std::max<std::size_t>(um, 1), fuzz::sentinel());
    fuzz::Array<double> xsel(un * um, fuzz::sentinel()), sig(um * um, fuzz::sentinel());
    fuzz::Array<double> sv(um, fuzz::sentinel());
    fuzz::Array<double> crittab(std::size_t(ldcrit) * 3, fuzz::sentinel());
    fuzz::Array<double> work(lwork, fuzz::sentinel());
    fuzz::Array<double> hdiag(um, fuzz::sentinel()), ycomp(um, fuzz::sentinel());
    fuzz::Array<double> fitv(un * um, fuzz::sentinel());
    fuzz::Array<double> w1(un, fuzz::sentinel()), w2(un, fuzz::sentinel());
    int32_t nforce = nforce0, nsel = fuzz::isentinel, info = fuzz::isentinel;
    double sighat = fuzz::sentinel(), edf = fuzz::sentinel();
    for (auto* a : {&y, &xcand, &lgrange, &hatd, &coef, &yfit, &xsel, &sig, &sv, &crittab, &work})
        a->snapshot();
    iwork.snapshot();

    has1_(&n, y.data(), xcand.data(), &nforce, &ncand, &nmax, &method, &cost, &ridge, &iselonly,
          &nsel, isel.data(), coef.data(), yfit.data(), &sighat, &edf, crit.data(), rss.data(),
          &info, lgrange.data(), &ldcrit, &ngrid, &job, &trtol, iused.data(), iwork.data(),
          ywork.data(), xwork.data(), hvec.data(), xsel.data(), sig.data(), hatd.data(), sv.data(),
          crittab.data(), work.data(), &imeth, hdiag.data(), ycomp.data(), fitv.data(), w1.data(),
          w2.data());

    FUZZ_CHECK(y.unchanged() && xcand.unchanged());
    FUZZ_CHECK(nsel >= nforce0 - 1 && nsel <= nmax);
    if (iselonly == 1 || nsel == nforce0) {
        FUZZ_CHECK(nforce == nforce0 && info == fuzz::isentinel);
        FUZZ_CHECK(fuzz::is_sentinel(sighat) && fuzz::is_sentinel(edf));
        for (auto* a : {&lgrange, &hatd, &coef, &yfit, &xsel, &sig, &sv, &crittab, &work})
            FUZZ_CHECK(a->unchanged());
        FUZZ_CHECK(iwork.unchanged());
        return 0;
    }
    FUZZ_CHECK(documented(info));
    FUZZ_CHECK(nforce >= nforce0 && nforce <= std::max(nsel, nforce0));
    if (nsel < nforce0) FUZZ_CHECK(info == 1);
    // The refit's design has n rows and nsel columns, its penalty nsel.
    FUZZ_CHECK(xsel.unchanged(un * std::size_t(std::max(nsel, 0)),
                              un * (um - std::size_t(std::max(nsel, 0)))));
    FUZZ_CHECK(coef.unchanged(std::size_t(std::max(nsel, 0)), um - std::size_t(std::max(nsel, 0))));
    FUZZ_CHECK(fuzz::is_sentinel(sighat) == (info > 0) && fuzz::is_sentinel(edf) == (info > 0));
    if (info <= 0) {
        for (std::size_t i = 0; i < un; ++i) FUZZ_CHECK(!fuzz::is_sentinel(yfit[i]));
        for (std::size_t k = 0; k < std::size_t(nsel); ++k) FUZZ_CHECK(!fuzz::is_sentinel(coef[k]));
        // Success means a finite refit: its coefficients, fitted values and
        // degrees of freedom (sighat is what IEEE arithmetic gives).
        FUZZ_CHECK(fuzz::finite(yfit.data(), n) && fuzz::finite(coef.data(), nsel));
        FUZZ_CHECK(std::isfinite(edf));
    }
    return 0;
}
