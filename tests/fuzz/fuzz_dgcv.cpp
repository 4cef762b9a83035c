// fuzz_dgcv: the criterion drivers dgcv_, dgcvnew_ and dgcv1_ on decoded
// decomposed problems of up to 10 rows: either the canonical form that
// ddcom_ leaves for a decoded semi-norm problem, or factors decoded as they
// stand (a compact QR form of any matrix, any singular values, zero,
// negative, unordered or not a number, any left and right vectors, leading
// dimensions now and then one short), with any counts, grid, job digits,
// criterion code, interval, data and work length around its bound or far
// outside it. The refusal each call must give follows from the documented
// order of its checks (data that are not finite last) and writes info alone.
// An accepted call gives a documented code, leaves its factors (xd, sig,
// ipvt, dec, tq) as they were, never writes fitsum(5), writes hatd,
// crittab's third column and srchsum(7..9) only when the job asks for them,
// keeps the caller's interval when it is given, after a refused search
// writes nothing but y and the block's input fields, and succeeds exactly
// when its fit is finite.

#include "fuzz.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {
using i64 = std::int64_t;
using W = fuzz::wide_int;

enum class Driver { gcv, gcvnew, gcv1 };

int32_t seminorm_refusal(bool chosen, int32_t imeth, i64 n, i64 npar, i64 nnull, i64 ngrid,
                         i64 ldcrit, i64 ldec, i64 lwork, bool keep, const double* lgrange,
                         i64 ldxd, i64 ldsig)
{
    const i64 nfree = npar - nnull;
    if (n <= 0 || npar <= 0 || nnull < 0 || nfree <= 0 || n < nnull) return 1;
    if (ngrid < 0 || ldcrit < ngrid) return 2;
    if (ldec < 2 * npar - nnull + nfree * nfree) return 3;
    if (lwork < nfree + n) return 4;
    if (keep && lgrange[0] > lgrange[1]) return 5;
    if (chosen && (imeth < 0 || imeth > 2)) return 6;
    if (keep && !fuzz::usable_interval(lgrange[0], lgrange[1])) return 5;
    if (ldxd < n || ldsig < npar) return 7;
    return 0;
}

int32_t thinplate_refusal(i64 nuniq, i64 n, i64 nnull, i64 ngrid, i64 ldcrit, i64 lwork, bool keep,
                          const double* lgrange, i64 ldxd, i64 ldtq)
{
    if (nuniq <= 0 || nnull <= 0 || nuniq - nnull <= 0) return 1;
    if (ngrid < 0 || ldcrit < ngrid) return 2;
    if (lwork < n + nnull || lwork < 2 * nuniq - nnull) return 3;
    if (keep && !fuzz::usable_interval(lgrange[0], lgrange[1])) return 4;
    if (ldxd < nuniq || ldtq < nuniq) return 5;
    return 0;
}

// The components the drivers use: the largest j <= jmax with sv(j)^2 > 0.
i64 components(const double* sv, i64 jmax)
{
    for (i64 j = jmax; j >= 1; --j) {
        if (sv[j - 1] * sv[j - 1] > 0.0) return j;
    }
    return 0;
}

struct Digits {
    bool mse, keep, hat;
};
Digits digits(int32_t job)
{
    return {job / 100 != 0, job % 100 / 10 != 0, job % 10 != 0};
}

// The compact QR form of a decoded rows x cols matrix, in storage of leading
// dimension ld, with its auxiliary vector; or any entries at all.
void qr_form(fuzz::Input& in, double* a, std::ptrdiff_t ld, int32_t rows, int32_t cols, double* aux)
{
    in.matrix(a, ld, rows, cols);
    if (in.byte() % 4 == 0) {
        in.fill(aux, std::size_t(std::max(cols, 0)));
        return;
    }
    const int32_t lda = int32_t(ld), job = 0;
    dqrdc_(a, &lda, &rows, &cols, aux, nullptr, nullptr, &job);
}

// What every accepted call must respect, given the outputs before the call.
struct Outputs {
    fuzz::Array<double> y, hatd, lgrange, fitsum, coef, crittab, srchsum;
    Outputs(std::size_t ny, std::size_t ncoef, std::size_t ncrit)
        : y(ny, fuzz::sentinel()), hatd(ny, fuzz::sentinel()), lgrange(2, 0.0),
          fitsum(5, fuzz::sentinel()), coef(ncoef, fuzz::sentinel()),
          crittab(ncrit, fuzz::sentinel()), srchsum(9, fuzz::sentinel())
    {
    }
    void snapshot()
    {
        for (auto* a : {&y, &hatd, &lgrange, &fitsum, &coef, &crittab, &srchsum}) a->snapshot();
    }
    bool unchanged() const
    {
        for (const auto* a : {&y, &hatd, &lgrange, &fitsum, &coef, &crittab, &srchsum}) {
            if (!a->unchanged()) return false;
        }
        return true;
    }
};

void check_accepted(int32_t info, const Outputs& o, int32_t job, int32_t ngrid, int32_t ldcrit,
                    bool recovery_22)
{
    FUZZ_CHECK(info == 0 || info == -1 || info == -2 || info == 11 || info == 12 || info == 14 ||
               info == 16 || info == 17 || info == 21 || (recovery_22 && info == 22) ||
               info == 23 || info == 31);
    const Digits d = digits(job);
    FUZZ_CHECK(o.fitsum.unchanged(4, 1));
    const std::size_t g = std::size_t(ngrid), ld = std::size_t(ldcrit);
    for (std::size_t c = 0; c < 3; ++c) FUZZ_CHECK(o.crittab.unchanged(c * ld + g, ld - g));
    if (!d.mse) FUZZ_CHECK(o.crittab.unchanged(2 * ld, g) && o.srchsum.unchanged(6, 3));
    if (!d.mse && !d.hat) FUZZ_CHECK(o.hatd.unchanged());
    if (d.keep) FUZZ_CHECK(o.lgrange.unchanged());
    if (info >= 11 && info <= 16) {
        // A refused search: y holds the rotated response, nothing else moves.
        FUZZ_CHECK(o.hatd.unchanged() && o.lgrange.unchanged() && o.fitsum.unchanged());
        FUZZ_CHECK(o.coef.unchanged() && o.crittab.unchanged() && o.srchsum.unchanged());
        return;
    }
    // The search ran: its table, summary, RSS and trace.
    FUZZ_CHECK(!fuzz::is_sentinel(o.fitsum[2]) && !fuzz::is_sentinel(o.fitsum[3]));
    for (std::size_t i = 0; i < 6; ++i) FUZZ_CHECK(!fuzz::is_sentinel(o.srchsum[i]));
    for (std::size_t i = 0; i < g; ++i) {
        FUZZ_CHECK(!fuzz::is_sentinel(o.crittab[i]) && !fuzz::is_sentinel(o.crittab[ld + i]));
    }
    if (info == 17) { // no finite fit at the chosen t: nothing after the search
        FUZZ_CHECK(o.fitsum.unchanged(0, 2) && o.coef.unchanged());
        return;
    }
    FUZZ_CHECK(!fuzz::is_sentinel(o.fitsum[0]));
    if (info == 23) { // sv(1)^2 overflows: the recovery does not run
        FUZZ_CHECK(o.fitsum.unchanged(1, 1) && o.coef.unchanged());
        return;
    }
    FUZZ_CHECK(!fuzz::is_sentinel(o.fitsum[1]));
    if (info > 0 && info != 31) return;
    for (std::size_t i = 0; i < o.y.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(o.y[i]));
    for (std::size_t i = 0; i < o.coef.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(o.coef[i]));
    if (d.hat) {
        for (std::size_t i = 0; i < o.hatd.size(); ++i) FUZZ_CHECK(!fuzz::is_sentinel(o.hatd[i]));
    }
    // Success means a finite fit: lambda, the penalty, RSS, trace, t, the
    // coefficients, the fitted values and the hat values asked for; a fit
    // with any of them not finite is failure 31.
    const bool fit_finite =
        fuzz::fit_is_finite(o.fitsum.data(), 4, o.srchsum.data(), o.coef.data(), i64(o.coef.size()),
                            o.y.data(), i64(o.y.size()), d.hat ? o.hatd.data() : nullptr);
    FUZZ_CHECK((info == 31) == !fit_finite);
}

void decode_interval(fuzz::Input& in, Outputs& o)
{
    o.lgrange[0] = in.real();
    o.lgrange[1] = in.byte() % 4 == 0 ? o.lgrange[0] : in.real();
}

void fuzz_seminorm(fuzz::Input& in, bool chosen)
{
    const int32_t imeth = in.byte() < 240 ? in.in(0, 2) : in.wide(-1, 3);
    const bool reduced = in.byte() % 2 == 0; // the canonical form of ddcom_
    int32_t n = in.wide(-1, 10);
    int32_t npar = in.wide(-1, 8);
    int32_t nnull = in.byte() < 240 ? in.in(-1, 8) : in.wide(-1, 8);
    const int32_t ngrid = in.byte() < 240 ? in.in(0, 12) : in.wide(-1, 12);
    const int32_t ldcrit = fuzz::plus(std::max(ngrid, 0), in.in(-1, 2));
    const uint8_t jb = in.byte();
    int32_t job = 100 * (jb % 2) + 10 * ((jb / 2) % 2) + (jb / 4) % 2;
    if (jb >= 224) job = in.wide(-1, 9999);
    // Factors decoded as they stand may come with a leading dimension one
    // short of their rows.
    const int32_t ldxd = fuzz::plus(std::max<i64>({n, npar, 1}), in.in(reduced ? 0 : -1, 2));
    const int32_t ldsig = fuzz::plus(std::max(npar, 1), in.in(reduced ? 0 : -1, 2));

    // A canonical form from the reduction, with the null space it leaves.
    std::vector<double> x, sig, dec0;
    std::vector<int32_t> ipvt0;
    if (reduced) {
        if (n < 1 || n > 10 || npar < 1 || npar > 8 || nnull < 0 || nnull >= npar || nnull > n)
            return;
        x.assign(std::size_t(ldxd) * std::size_t(npar), 0.0);
        sig.assign(std::size_t(ldsig) * std::size_t(npar), 0.0);
        in.matrix(x.data(), ldxd, n, npar);
        in.symmetric(sig.data(), ldsig, npar);
        const i64 w = npar - nnull;
        const int32_t ldec = int32_t(2 * npar - nnull + w * w);
        const int32_t lwork = int32_t(n + w * (n - nnull + 1)), liwork = int32_t(w);
        const int32_t trunc = in.byte() % 2;
        const double trtol = double(in.byte()) / 4.0;
        dec0.assign(std::size_t(ldec), 0.0);
        ipvt0.assign(std::size_t(npar), 0);
        std::vector<double> sv(static_cast<std::size_t>(w)), work(static_cast<std::size_t>(lwork));
        std::vector<int32_t> iwork(static_cast<std::size_t>(liwork));
        int32_t nsv = 0, info = 0;
        double ssqtr = 0.0;
        ddcom_(x.data(), &ldxd, sig.data(), &ldsig, &n, &npar, &nnull, &trtol, &nsv, sv.data(),
               ipvt0.data(), dec0.data(), &ldec, &ssqtr, work.data(), &lwork, iwork.data(), &liwork,
               &trunc, &info);
        if (info > 0) return;
    }

    const i64 nfree = i64(npar) - nnull;
    const i64 ldec_need = fuzz::saturate(2 * W(npar) - nnull + W(nfree) * nfree);
    const int32_t ldec = reduced ? int32_t(dec0.size()) : in.length(ldec_need);
    const int32_t lwork = in.length(fuzz::saturate(W(nfree) + n));
    Outputs probe(0, 0, 0);
    decode_interval(in, probe);
    const Digits d = digits(job);
    int32_t want = seminorm_refusal(chosen, imeth, n, npar, nnull, ngrid, ldcrit, ldec, lwork,
                                    d.keep, probe.lgrange.data(), ldxd, ldsig);
    const bool refused = want != 0;
    if (!refused && (n > 10 || npar > 8 || ldcrit > 64)) return; // accepted calls stay small

    const i64 nx = fuzz::times(ldxd, npar), ns = fuzz::times(ldsig, npar);
    fuzz::Array<double> xd(fuzz::claimed(nx, nx, refused), fuzz::sentinel());
    fuzz::Array<double> sg(fuzz::claimed(ns, ns, refused), fuzz::sentinel());
    fuzz::Array<int32_t> ipvt(fuzz::claimed(npar, npar, refused), fuzz::isentinel);
    fuzz::Array<double> dec(fuzz::claimed(ldec, ldec_need, refused), fuzz::sentinel());
    if (reduced) {
        std::copy(x.begin(), x.end(), xd.data());
        std::copy(sig.begin(), sig.end(), sg.data());
        std::copy(ipvt0.begin(), ipvt0.end(), ipvt.data());
        std::copy(dec0.begin(), dec0.end(), dec.data());
    } else if (!refused) {
        // xd: QR form of the null-space part in columns nfree+1..npar, its
        // auxiliary vector in dec(nfree+1..npar); sig: the QR form of a
        // penalty factor, its auxiliary vector in dec(1..nfree); any
        // singular values and right vectors after them.
        qr_form(in, xd.data() + nfree * ldxd, ldxd, n, nnull, dec.data() + nfree);
        in.matrix(xd.data(), ldxd, n, int32_t(nfree));
        qr_form(in, sg.data(), ldsig, npar, int32_t(nfree), dec.data());
        in.fill(dec.data() + npar, std::size_t(nfree));
        if (in.byte() % 4 != 0) { // the usual order: decreasing magnitude
            double* s = dec.data() + npar;
            for (i64 j = 0; j < nfree; ++j) s[j] = std::fabs(s[j]);
            std::sort(s, s + nfree, [](double a, double b) { return a > b; });
        }
        in.fill(dec.data() + npar + nfree, std::size_t(nfree * nfree));
        std::iota(ipvt.data(), ipvt.data() + npar, 1);
        for (int32_t j = npar - 1; j > 0; --j)
            std::swap(ipvt[std::size_t(j)], ipvt[std::size_t(in.in(0, j))]);
    }
    const i64 nc = fuzz::times(ldcrit, 3);
    Outputs o(fuzz::claimed(n, n, refused), fuzz::claimed(npar, npar, refused),
              fuzz::claimed(nc, nc, refused));
    o.lgrange[0] = probe.lgrange[0];
    o.lgrange[1] = probe.lgrange[1];
    if (!refused) {
        in.fill(o.y.data(), o.y.size());
        if (in.byte() % 2 == 0) in.fill(o.hatd.data(), o.hatd.size());
        // The data must be finite: y, the singular values used, the true values.
        const i64 nsv = components(dec.data() + npar, std::min<i64>(n - nnull, nfree));
        if (!fuzz::finite(o.y.data(), n) || !fuzz::finite(dec.data() + npar, nsv) ||
            (d.mse && !fuzz::finite(o.hatd.data(), n)))
            want = 8;
    }
    fuzz::Array<double> work(fuzz::claimed(lwork, nfree + n, refused), fuzz::sentinel());
    int32_t info = fuzz::isentinel;
    o.snapshot();
    xd.snapshot();
    sg.snapshot();
    ipvt.snapshot();
    dec.snapshot();
    work.snapshot();

    if (chosen) {
        dgcvnew_(xd.data(), &ldxd, o.y.data(), sg.data(), &ldsig, &n, &npar, &nnull, ipvt.data(),
                 dec.data(), &ldec, o.hatd.data(), o.lgrange.data(), &ngrid, o.fitsum.data(),
                 o.coef.data(), o.crittab.data(), &ldcrit, o.srchsum.data(), work.data(), &lwork,
                 &job, &info, &imeth);
    } else {
        dgcv_(xd.data(), &ldxd, o.y.data(), sg.data(), &ldsig, &n, &npar, &nnull, ipvt.data(),
              dec.data(), &ldec, o.hatd.data(), o.lgrange.data(), &ngrid, o.fitsum.data(),
              o.coef.data(), o.crittab.data(), &ldcrit, o.srchsum.data(), work.data(), &lwork, &job,
              &info);
    }

    // The factors are read, or replaced and restored, never changed.
    FUZZ_CHECK(xd.unchanged() && sg.unchanged() && ipvt.unchanged() && dec.unchanged());
    if (want != 0) {
        FUZZ_CHECK(info == want && o.unchanged() && work.unchanged());
        return;
    }
    check_accepted(info, o, job, ngrid, ldcrit, true);
}

void fuzz_thinplate(fuzz::Input& in)
{
    const int32_t nuniq = in.wide(-1, 10);
    const int32_t nnull = in.byte() < 240 ? in.in(-1, 6) : in.wide(-1, 6);
    const uint8_t nb = in.byte();
    const int32_t n = nb < 224 ? fuzz::plus(nuniq, nb % 4) : in.wide(-2, 12);
    const int32_t ngrid = in.byte() < 240 ? in.in(0, 12) : in.wide(-1, 12);
    const int32_t ldcrit = fuzz::plus(std::max(ngrid, 0), in.in(-1, 2));
    const uint8_t jb = in.byte();
    int32_t job = 100 * (jb % 2) + 10 * ((jb / 2) % 2) + (jb / 4) % 2;
    if (jb >= 224) job = in.wide(-1, 9999);
    const int32_t ldxd = fuzz::plus(std::max(nuniq, 1), in.in(-1, 2)); // one short now and then
    const int32_t ldtq = fuzz::plus(std::max(nuniq, 1), in.in(-1, 2));
    const double ssrep = in.byte() % 2 == 0 ? 0.0 : in.real();
    const i64 nk = i64(nuniq) - nnull;
    const i64 lwork_need = std::max<i64>(i64(n) + nnull, 2 * i64(nuniq) - nnull);
    const int32_t lwork = in.length(lwork_need);
    Outputs probe(0, 0, 0);
    decode_interval(in, probe);
    int32_t want = thinplate_refusal(nuniq, n, nnull, ngrid, ldcrit, lwork, digits(job).keep,
                                     probe.lgrange.data(), ldxd, ldtq);
    const bool refused = want != 0;
    if (!refused && (nuniq > 10 || ldcrit > 64)) return; // accepted calls stay small

    const i64 nx = fuzz::times(ldxd, nuniq), nt = fuzz::times(ldtq, nnull);
    fuzz::Array<double> xd(fuzz::claimed(nx, nx, refused), fuzz::sentinel());
    fuzz::Array<double> tq(fuzz::claimed(nt, nt, refused), fuzz::sentinel());
    fuzz::Array<double> tqraux(fuzz::claimed(nnull, nnull, refused), fuzz::sentinel());
    fuzz::Array<double> sv(fuzz::claimed(nk, nk, refused), fuzz::sentinel());
    if (!refused) {
        in.matrix(xd.data() + i64(nnull) * ldxd, ldxd, nuniq, int32_t(nk));
        qr_form(in, tq.data(), ldtq, nuniq, nnull, tqraux.data());
        in.fill(sv.data(), sv.size());
        if (in.byte() % 4 != 0) {
            for (std::size_t j = 0; j < sv.size(); ++j) sv[j] = std::fabs(sv[j]);
            std::sort(sv.data(), sv.data() + sv.size(), [](double a, double b) { return a > b; });
        }
    }
    const i64 nc = fuzz::times(ldcrit, 3);
    const i64 ncoef = i64(nnull) + nuniq;
    Outputs o(fuzz::claimed(nuniq, nuniq, refused), fuzz::claimed(ncoef, ncoef, refused),
              fuzz::claimed(nc, nc, refused));
    o.lgrange[0] = probe.lgrange[0];
    o.lgrange[1] = probe.lgrange[1];
    if (!refused) {
        in.fill(o.y.data(), o.y.size());
        if (in.byte() % 2 == 0) in.fill(o.hatd.data(), o.hatd.size());
        // The data must be finite: y, the singular values used, ssrep, the true values.
        const i64 nsv = components(sv.data(), nk);
        if (!fuzz::finite(o.y.data(), nuniq) || !fuzz::finite(sv.data(), nsv) ||
            !std::isfinite(ssrep) || (digits(job).mse && !fuzz::finite(o.hatd.data(), nuniq)))
            want = 6;
    }
    // n is not bounded by nuniq; what the driver uses of work is.
    const i64 used = 2 * i64(nuniq) - nnull;
    fuzz::Array<double> work(fuzz::claimed(lwork, used, refused), fuzz::sentinel());
    int32_t info = fuzz::isentinel;
    o.snapshot();
    xd.snapshot();
    tq.snapshot();
    tqraux.snapshot();
    sv.snapshot();
    work.snapshot();

    dgcv1_(xd.data(), &ldxd, o.y.data(), &nuniq, &n, tq.data(), &ldtq, &nnull, tqraux.data(),
           sv.data(), o.hatd.data(), o.lgrange.data(), &ssrep, &ngrid, o.fitsum.data(),
           o.coef.data(), o.crittab.data(), &ldcrit, o.srchsum.data(), work.data(), &lwork, &job,
           &info);

    FUZZ_CHECK(xd.unchanged() && tq.unchanged() && tqraux.unchanged() && sv.unchanged());
    if (want != 0) {
        FUZZ_CHECK(info == want && o.unchanged() && work.unchanged());
        return;
    }
    check_accepted(info, o, job, ngrid, ldcrit, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    switch (in.byte() % 3) {
    case 0:
        fuzz_seminorm(in, false);
        break;
    case 1:
        fuzz_seminorm(in, true);
        break;
    default:
        fuzz_thinplate(in);
        break;
    }
    return 0;
}
