// Golden cases of the smoothing-parameter selection: the four criterion
// functions over a range of t, the minimisers with grids of several sizes
// and both orientations, and the search drivers with derived and given
// intervals for every criterion code. The criterion block is hashed after
// each call, since the routines leave their last evaluation in it.

#include "golden.hpp"

#include <algorithm>
#include <cmath>

namespace {
using golden::Hash;
using golden::Matrix;

// The input of one criterion evaluation. Only sv, zr and nsv travel as arguments of the criterion
// functions; nobs, nnull and rssfix reach them through gcvcom_, so load must copy them there
// first.
struct Reduced {
    int32_t nobs, nnull, nsv;
    double rssfix;
    std::vector<double> sv, zr;
};

// Builds a problem from its size and seed alone, so that the same call gives the same numbers in
// every run. With nsv = 0 both vectors stay empty and the criteria have only the fixed part to
// work on.
Reduced reduced(int32_t nsv, std::uint64_t seed)
{
    // nobs exceeds nnull + nsv by 10 whatever nsv is, since nsv + 12 - 2 - nsv = 10. The residual
    // degrees of freedom outside the singular values are therefore never zero, even at nsv = 0.
    Reduced p{nsv + 12, 2, nsv, 0.7, {}, {}};
    const auto noise = golden::vec(std::size_t(nsv), seed, 0.3);
    // The singular values fall geometrically and stay in descending order: 50, 35, 24.5 and so on,
    // down to about 0.0016 at the thirtieth. They are thus spread on both sides of the weights
    // 10^t that the range of t covers.
    double s = 50.0;
    for (int i = 0; i < nsv; ++i) {
        p.sv.push_back(s);
        p.zr.push_back(4.0 * std::pow(0.8, i) + noise[std::size_t(i)]);
        s *= 0.7;
    }
    return p;
}

// Sets the shared criterion block for the problem p. It has to run before a criterion function or
// minimiser is called directly, because whatever an earlier case left in gcvcom_ would otherwise
// enter the result.
void load(const Reduced& p)
{
    gcvcom_.nobs = p.nobs;
    gcvcom_.nnull = p.nnull;
    gcvcom_.rssfix = p.rssfix;
    // A sum of squares or a trace cannot be negative, so a -1 that survives into the hash marks a
    // field the routine did not write.
    gcvcom_.rsscur = -1.0;
    gcvcom_.trcur = -1.0;
}

// Hashes the inputs of the block along with the last evaluation, so that a routine that changes
// nobs, nnull or rssfix on its way also changes the hash.
void block(Hash& h)
{
    h.value(gcvcom_.rssfix);
    h.value(gcvcom_.rsscur);
    h.value(gcvcom_.trcur);
    h.value(gcvcom_.nobs);
    h.value(gcvcom_.nnull);
}

// The block is loaded once for each nsv and not for each t, so rsscur and trcur pass from one
// evaluation to the next. The order of the four calls is therefore part of the golden result.
void functions(Hash& h)
{
    for (int32_t nsv : {0, 1, 5, 30}) {
        const Reduced p = reduced(nsv, 11000 + std::uint64_t(nsv));
        load(p);
        // The step 0.625 is 5/8, which binary floating point holds exactly. The sum has no
        // rounding error, the loop ends on 6.0 itself, and there are 25 values of t on every
        // platform; a step such as 0.1 could gain or lose the last one.
        for (double t = -9.0; t <= 6.0; t += 0.625) {
            h.value(dvl_(&t, p.sv.data(), p.zr.data(), &p.nsv));
            block(h);
            h.value(dvl1_(&t, p.sv.data(), p.zr.data(), &p.nsv));
            h.value(dvl21_(&t, p.sv.data(), p.zr.data(), &p.nsv));
            block(h);
            h.value(dvl31_(&t, p.sv.data(), p.zr.data(), &p.nsv));
            block(h);
        }
    }
}

// Runs each minimiser over every pair of interval and grid size, 4 x 4 x 5 = 80 calls on one
// problem. The returned value is hashed before the table, the minimum and info, so the order of
// these lines is fixed by the stored hash.
void minimisers(Hash& h)
{
    const Reduced p = reduced(30, 11100);
    using Min =
        double (*)(const double*, const double*, const double*, const double*, const int32_t*,
                   const int32_t*, double*, const int32_t*, double*, int32_t*) noexcept;
    // One pointer type serves the four because their signatures agree. Since noexcept belongs to
    // the function type, a routine declared without it would not convert to Min.
    const Min mins[] = {dvmin_, dvmin1_, dumin1_, dgmin1_};
    // An ordinary interval, the same one reversed, one of zero width, and one from -20 to 20 whose
    // ends push the weights to extremes.
    const double ends[][2] = {{-7.5, 5.4}, {5.4, -7.5}, {-1.0, -1.0}, {-20.0, 20.0}};
    for (Min f : mins)
        for (const auto& e : ends)
            for (int32_t ngrid : {0, 1, 2, 17, 80}) {
                // Loading again before each call removes the evaluation left by the previous
                // minimiser, so rsscur and trcur in the hash belong to this call.
                load(p);
                // The leading dimension is at least one more than the grid: 81 for 80 points and 2
                // for none. The spare row of both columns starts at -1 and is hashed too, so a
                // write beyond the grid shows up, and the table is not empty at ngrid = 0.
                const int32_t ld = std::max(ngrid, 1) + 1;
                std::vector<double> tab(std::size_t(ld) * 2, -1.0);
                double critmin = -1.0;
                int32_t info = -9;
                h.value(f(&e[0], &e[1], p.sv.data(), p.zr.data(), &p.nsv, &ngrid, tab.data(), &ld,
                          &critmin, &info));
                h.doubles(tab);
                h.value(critmin);
                h.value(info);
                block(h);
            }
}

// The drivers take the sizes and sums of squares as arguments, so load is not called here. The
// block is hashed after the call all the same, as the drivers leave their last evaluation in it.
void searches(Hash& h)
{
    for (int32_t nsv : {1, 8, 30}) {
        const Reduced p = reduced(nsv, 11200 + std::uint64_t(nsv));
        // Both values of keep start from the same lgrange, which is hashed after the call. An
        // interval that the driver puts in place of -3 to 4 is therefore part of the result.
        for (int32_t keep : {0, 1})
            for (int32_t imeth : {-1, 0, 1, 2, 3}) {
                const int32_t ngrid = 25, ld = 26;
                double lgrange[2] = {-3.0, 4.0};
                double nlam = -1.0, srch[9], rsstr[2] = {-1.0, -1.0};
                for (double& x : srch) x = -1.0;
                std::vector<double> tab(std::size_t(ld) * 2, -1.0);
                int32_t info = -9;
                const double ssfix = 0.7, ssnull = 40.0;
                // A negative imeth stands for the older entry point, which has no criterion
                // argument; the codes 0 to 3 are passed on to dvlop1_ as they are.
                if (imeth < 0) {
                    dvlop_(p.zr.data(), p.sv.data(), &p.nobs, &p.nnull, &p.nsv, &ssfix, &ssnull,
                           lgrange, &ngrid, &nlam, tab.data(), &ld, srch, rsstr, &keep, &info);
                } else {
                    dvlop1_(p.zr.data(), p.sv.data(), &p.nobs, &p.nnull, &p.nsv, &ssfix, &ssnull,
                            lgrange, &ngrid, &nlam, tab.data(), &ld, srch, rsstr, &keep, &info,
                            &imeth);
                }
                h.doubles(lgrange, 2);
                h.value(nlam);
                h.doubles(tab);
                h.doubles(srch, 9);
                h.doubles(rsstr, 2);
                h.value(info);
                block(h);
            }
    }
}

// ---- the diagnostics, the coefficient recovery and the criterion drivers ----

// A semi-norm problem in the canonical form of ddcom_, with its response and
// true values.
struct Canonical {
    // w is npar - nnull, the number of penalised coefficients. The leading dimensions are larger
    // than the matrices need, so that a routine that confuses ldx or ldsig with a row count gives
    // different numbers.
    int32_t nobs, npar, nnull, w, ldx, ldsig, ldec, nsv;
    Matrix x, sig;
    std::vector<double> dec, y, ftrue;
    std::vector<int32_t> ipvt;
};

// Decomposes a random design and penalty once with ddcom_ and adds a response. The design, dec and
// ipvt then hold the factors that diagnostics and semi_norm_drivers pass on.
Canonical canonical(int32_t nobs, int32_t npar, int32_t nnull, std::uint64_t seed)
{
    Canonical c{nobs,
                npar,
                nnull,
                npar - nnull,
                std::max(nobs, npar) + 1,
                npar + 2,
                0,
                0,
                golden::random_matrix(nobs, npar, seed, std::max(nobs, npar) + 1),
                golden::penalty(npar, nnull, 0, seed + 1, npar + 2),
                {},
                {},
                {},
                {}};
    // The store holds four pieces in a row: w entries, the nnull entries of tqraux, the w singular
    // values and a w by w matrix. For npar = 15 and nnull = 3 that is 12 + 3 + 12 + 144 = 171, the
    // same as 2 * 15 - 3 + 144. The offsets used in diagnostics depend on this layout.
    c.ldec = 2 * npar - nnull + c.w * c.w;
    // Fill values that are easy to recognise, so entries the decomposition leaves alone are the
    // same in every run.
    c.dec.assign(std::size_t(c.ldec), -2.5);
    c.ipvt.assign(std::size_t(npar), -3);
    const int32_t lwork = nobs + c.w * (nobs - nnull + 1), liwork = c.w, trunc = 0;
    std::vector<double> sv(static_cast<std::size_t>(c.w)), work(static_cast<std::size_t>(lwork));
    std::vector<int32_t> iwork(static_cast<std::size_t>(liwork));
    const double trtol = 1.0;
    double ssqtr = 0.0;
    int32_t info = 0;
    ddcom_(c.x.data(), &c.ldx, c.sig.data(), &c.ldsig, &nobs, &npar, &c.nnull, &trtol, &c.nsv,
           sv.data(), c.ipvt.data(), c.dec.data(), &c.ldec, &ssqtr, work.data(), &lwork,
           iwork.data(), &liwork, &trunc, &info);
    // A smooth truth (a combination of the first columns) and a noisy response.
    const Matrix x0 = golden::random_matrix(nobs, npar, seed);
    const auto noise = golden::vec(std::size_t(nobs), seed + 2, 0.4);
    for (int i = 1; i <= nobs; ++i) {
        double f = 0.0;
        // The truth of observation i is x1 + x2/2 + x3/3 + x4/4, with fewer terms if npar is below
        // 4. It uses x0, drawn again from the seed, because c.x has been overwritten by its
        // factors.
        for (int j = 1; j <= std::min(npar, 4); ++j) f += x0(i, j) / j;
        c.ftrue.push_back(f);
        c.y.push_back(f + noise[std::size_t(i - 1)]);
    }
    return c;
}

// drsap_, dpmse_, dcfcr_, dpdcr_ and ddiag_ in the drivers' order, at two nlam.
void diagnostics(Hash& h, int32_t nobs, int32_t npar, int32_t nnull, std::uint64_t seed)
{
    // One decomposition serves both values of nlam. Only the response and the work arrays are
    // renewed in the loop.
    Canonical c = canonical(nobs, npar, nnull, seed);
    for (double nlam : {0.0, 0.37}) {
        // drsap_ rotates the response in place, so each nlam needs a fresh copy; a second rotation
        // of the same vector would give other values.
        auto y = c.y;
        double ssnull = -1.0, ssfix = -1.0;
        const int32_t nu = nobs - c.nnull;
        std::vector<double> work(std::size_t(nobs + npar) + 1, -4.5);
        // Columns count from 1, so the null space factor starts right after the first w columns.
        // With nnull = 0 this is one past the last column and stands for a factor of no columns.
        double* tq = c.x.col(c.w + 1);
        const double* tqraux = c.dec.data() + c.w;
        // The left singular vectors share the first w columns of x but start below the first nnull
        // rows, hence nu = nobs - nnull rows and the unchanged leading dimension.
        const double* u = c.x.data() + c.nnull;
        const double* sv = c.dec.data() + npar;
        drsap_(tq, &c.ldx, &nobs, &c.nnull, tqraux, u, &c.ldx, &nu, &c.nsv, y.data(), &ssnull,
               &ssfix, work.data());
        h.doubles(y);
        h.value(ssnull);
        h.value(ssfix);

        const int32_t ngrid = 9, ldcrit = 10;
        std::vector<double> crittab(std::size_t(ldcrit) * 3, -1.0), srchsum(9, -1.0);
        // No search runs here, so the grid column is filled by hand with -3, -2.25 up to 3, and
        // srchsum[0] gets a value as well. One row of each column remains unused because ldcrit is
        // 10.
        for (int i = 0; i < ngrid; ++i) crittab[std::size_t(i)] = -3.0 + 0.75 * i;
        srchsum[0] = 0.125;
        auto ftrue = c.ftrue;
        // The nsv entries after the first nnull of the rotated response. They are kept apart
        // because dcfcr_ works on the copy zr, and dpdcr_ below then takes zr as dcfcr_ left it;
        // exchanging the two calls would change the input.
        const std::vector<double> zr0(y.begin() + c.nnull, y.begin() + c.nnull + c.nsv);
        dpmse_(tq, &c.ldx, &nobs, &nobs, &c.nnull, tqraux, sv, &c.nsv, u, &c.ldx, y.data(),
               zr0.data(), &ngrid, ftrue.data(), crittab.data(), &ldcrit, srchsum.data(),
               work.data());
        h.doubles(ftrue);
        h.doubles(crittab);
        h.doubles(srchsum);

        std::vector<double> coef(std::size_t(npar), -1.0), zr = zr0;
        double pval = -1.0;
        int32_t info = -9;
        const int32_t ldv = c.w;
        dcfcr_(tq, &c.ldx, &c.nnull, c.sig.data(), &c.ldsig, &npar, &c.w, c.dec.data(),
               c.ipvt.data(), c.x.data(), &c.ldx, sv, &c.nsv, c.dec.data() + npar + c.w, &ldv,
               &nlam, y.data(), zr.data(), coef.data(), &pval, work.data(), &info);
        h.doubles(zr);
        h.doubles(coef);
        h.value(pval);
        h.value(info);
        h.ints(c.ipvt);

        std::vector<double> yhat(std::size_t(nobs), -1.0);
        dpdcr_(tq, &c.ldx, &nobs, &c.nnull, tqraux, sv, &c.nsv, u, &c.ldx, &nlam, y.data(),
               zr.data(), yhat.data(), work.data());
        h.doubles(yhat);
        std::vector<double> hatd(std::size_t(nobs), -1.0);
        ddiag_(tq, &c.ldx, &nobs, &c.nnull, tqraux, sv, &c.nsv, u, &c.ldx, &nlam, hatd.data(),
               work.data());
        h.doubles(hatd);
    }
}

// dgcv_ and dgcvnew_ with every job digit, a fixed and an inverted interval.
void semi_norm_drivers(Hash& h, int32_t nobs, int32_t npar, int32_t nnull, std::uint64_t seed)
{
    // The decomposition is made once and copied for each run, so nothing that a driver writes into
    // its arguments reaches the next run.
    const Canonical c0 = canonical(nobs, npar, nnull, seed);
    struct Run {
        int32_t job, imeth; // imeth < 0: dgcv_
        double lo, hi;
    };
    // Equal ends such as 0.5, 0.5 fix the parameter, and 2.0, -1.0 is the inverted interval.
    const Run runs[] = {{0, -1, 0, 0},       {1, -1, 0, 0},      {111, -1, 0, 0},
                        {11, -1, -2.0, 3.0}, {10, -1, 0.5, 0.5}, {10, -1, 2.0, -1.0},
                        {0, 0, 0, 0},        {101, 0, 0, 0},     {1, 1, 0, 0},
                        {111, 2, 0, 0},      {11, 2, -4.0, 1.0}};
    for (const Run& r : runs) {
        Canonical c = c0;
        auto y = c.y;
        // With a nonzero hundreds digit hatd carries the true values in. Job 111 gives 111 / 100 =
        // 1 and job 11 gives 0, in which case the array starts at -1.
        auto hatd = r.job / 100 != 0 ? c.ftrue : std::vector<double>(std::size_t(nobs), -1.0);
        double lgrange[2] = {r.lo, r.hi};
        const int32_t ngrid = 15, ldcrit = 16, lwork = c.w + nobs;
        std::vector<double> fitsum(5, -1.0), coef(std::size_t(npar), -1.0),
            crittab(std::size_t(ldcrit) * 3, -1.0), srchsum(9, -1.0),
            work(static_cast<std::size_t>(lwork));
        int32_t info = -9;
        if (r.imeth < 0) {
            dgcv_(c.x.data(), &c.ldx, y.data(), c.sig.data(), &c.ldsig, &nobs, &npar, &c.nnull,
                  c.ipvt.data(), c.dec.data(), &c.ldec, hatd.data(), lgrange, &ngrid, fitsum.data(),
                  coef.data(), crittab.data(), &ldcrit, srchsum.data(), work.data(), &lwork, &r.job,
                  &info);
        } else {
            dgcvnew_(c.x.data(), &c.ldx, y.data(), c.sig.data(), &c.ldsig, &nobs, &npar, &c.nnull,
                     c.ipvt.data(), c.dec.data(), &c.ldec, hatd.data(), lgrange, &ngrid,
                     fitsum.data(), coef.data(), crittab.data(), &ldcrit, srchsum.data(),
                     work.data(), &lwork, &r.job, &info, &r.imeth);
        }
        h.doubles(y);
        h.doubles(hatd);
        h.doubles(lgrange, 2);
        h.doubles(fitsum);
        h.doubles(coef);
        h.doubles(crittab);
        h.doubles(srchsum);
        h.ints(c.ipvt);
        h.value(info);
        block(h);
    }
}

// The thin plate layout of dsetup_ and dsgdc1_ at nu distinct points, with
// the response of nobs observations collapsed by hand (weights 1: nu - 1
// groups of one, the last holding nobs - nu + 1 replicates) and its pure
// error ssrep; dcfcr1_ on its own, then dgcv1_ with every job digit.
void thin_plate_drivers(Hash& h, int32_t nu, int32_t nobs, int32_t dim, std::uint64_t seed)
{
    const int32_t m = 2, ncov = 0;
    const auto des = golden::unit_points(nu, dim, seed);
    std::vector<double> s(1), wt(std::size_t(nu), 0.0);
    const int32_t npoly = mkpoly_(&m, &dim);
    Matrix t(nu, npoly), k(nu, nu);
    std::vector<double> tqraux(static_cast<std::size_t>(npoly)),
        work(static_cast<std::size_t>(3 * nu));
    std::vector<int32_t> ptr(std::size_t(std::max(dim, nu)));
    int32_t nnull = 0, info = 0;
    dsetup_(des.data(), &nu, s.data(), &nu, &dim, &m, &ncov, &nu, wt.data(), t.data(), &t.ld,
            &nnull, tqraux.data(), k.data(), &k.ld, work.data(), ptr.data(), &info);
    // This must follow dsetup_, which sets nnull. The order of the penalised block is what remains
    // of the nu points.
    int32_t nk = nu - nnull;
    const int32_t lw = 2 * nk;
    std::vector<double> sv(static_cast<std::size_t>(nk));
    // The block starts at row and column nnull + 1 of k. With nu = 40 and nnull = 3 it is the
    // trailing 37 by 37 part, decomposed in place with the leading dimension of the whole matrix.
    dsgdc1_(k.col(nnull + 1) + nnull, &k.ld, &nk, sv.data(), ptr.data(), work.data(), &lw, &info);
    h.doubles(k.v);
    h.doubles(sv);
    h.value(info);

    const auto ytrue = golden::vec(std::size_t(nu), seed + 1, 1.5);
    const auto noise = golden::vec(std::size_t(nu), seed + 2, 0.3);
    std::vector<double> y0(static_cast<std::size_t>(nu));
    for (int i = 0; i < nu; ++i) y0[std::size_t(i)] = ytrue[std::size_t(i)] + noise[std::size_t(i)];
    // The pure error grows with the number of extra observations: 75 observations at 60 points
    // give 0.0625 * 15 = 0.9375. Without replicates it is zero.
    const double ssrep = nobs > nu ? 0.0625 * (nobs - nu) : 0.0;

    // dcfcr1_ after the rotation of drsap_.
    {
        auto y = y0;
        Matrix tq = t;
        double ssnull = 0.0, ssfix = 0.0;
        const int32_t nr = nu - nnull, nsv = nr;
        std::vector<double> wk(std::size_t(2 * nu), -4.5);
        const double* u = k.col(nnull + 1) + nnull;
        drsap_(tq.data(), &tq.ld, &nu, &nnull, tqraux.data(), u, &k.ld, &nr, &nsv, y.data(),
               &ssnull, &ssfix, wk.data());
        // The rotation is done once before the loop, while zr is cut out of y again for each nlam
        // because dcfcr1_ may write to it.
        for (double nlam : {0.0, 2.5e-3}) {
            std::vector<double> zr(y.begin() + nnull, y.begin() + nnull + nsv);
            std::vector<double> coef(std::size_t(nnull + nu), -1.0);
            double pval = -1.0;
            int32_t cinfo = -9;
            // The same columns of k are passed twice, from row nnull + 1 as u and from row 1 as
            // the next matrix, which also takes in the nnull rows above.
            dcfcr1_(tq.data(), &tq.ld, &nnull, tqraux.data(), u, &k.ld, k.col(nnull + 1), &k.ld,
                    &nu, sv.data(), &nsv, &nlam, y.data(), zr.data(), coef.data(), &pval, wk.data(),
                    &cinfo);
            h.doubles(zr);
            h.doubles(coef);
            h.value(pval);
            h.value(cinfo);
        }
    }

    for (int32_t job : {0, 1, 11, 111, 100, 10}) {
        Matrix tq = t;
        auto y = y0;
        auto hatd = job / 100 != 0 ? ytrue : std::vector<double>(std::size_t(nu), -1.0);
        double lgrange[2] = {-5.0, 0.5};
        // Job 10 gets an interval of zero width at -5, so the fixed parameter is covered as well;
        // the other jobs keep -5 to 0.5.
        if (job == 10) lgrange[1] = lgrange[0];
        // Here ldcrit equals ngrid, so the table has no spare row, unlike those of the semi-norm
        // drivers.
        const int32_t ngrid = 12, ldcrit = 12, lwork = 2 * nu;
        std::vector<double> fitsum(5, -1.0), coef(std::size_t(nnull + nu), -1.0),
            crittab(std::size_t(ldcrit) * 3, -1.0), srchsum(9, -1.0),
            wk(static_cast<std::size_t>(lwork));
        int32_t dinfo = -9;
        dgcv1_(k.data(), &k.ld, y.data(), &nu, &nobs, tq.data(), &tq.ld, &nnull, tqraux.data(),
               sv.data(), hatd.data(), lgrange, &ssrep, &ngrid, fitsum.data(), coef.data(),
               crittab.data(), &ldcrit, srchsum.data(), wk.data(), &lwork, &job, &dinfo);
        h.doubles(y);
        h.doubles(hatd);
        h.doubles(lgrange, 2);
        h.doubles(fitsum);
        h.doubles(coef);
        h.doubles(crittab);
        h.doubles(srchsum);
        h.value(dinfo);
        block(h);
    }
}

// The case names repeat the arguments of their lambdas and must be changed together with them.
// Each case uses its seed and the two after it, so the steps of 10 between seeds keep the random
// inputs of different cases apart.
const golden::Register criteria(
    "criteria",
    {{"functions", functions},
     {"minimisers", minimisers},
     {"searches", searches},
     {"drsap_dpmse_dcfcr_dpdcr_ddiag.n40_p15_null3",
      [](Hash& h) { diagnostics(h, 40, 15, 3, 11300); }},
     {"drsap_dpmse_dcfcr_dpdcr_ddiag.n30_p12_null0",
      [](Hash& h) { diagnostics(h, 30, 12, 0, 11310); }},
     {"drsap_dpmse_dcfcr_dpdcr_ddiag.n130_p90_null4",
      [](Hash& h) { diagnostics(h, 130, 90, 4, 11320); }},
     {"drsap_dpmse_dcfcr_dpdcr_ddiag.n300_p270_null3",
      [](Hash& h) { diagnostics(h, 300, 270, 3, 11330); }},
     {"dgcv_dgcvnew.n40_p15_null3", [](Hash& h) { semi_norm_drivers(h, 40, 15, 3, 11400); }},
     {"dgcv_dgcvnew.n12_p20_null2", [](Hash& h) { semi_norm_drivers(h, 12, 20, 2, 11410); }},
     {"dgcv_dgcvnew.n90_p60_null1", [](Hash& h) { semi_norm_drivers(h, 90, 60, 1, 11420); }},
     {"dcfcr1_dgcv1.2d_nu40", [](Hash& h) { thin_plate_drivers(h, 40, 40, 2, 11500); }},
     {"dcfcr1_dgcv1.2d_nu60_n75", [](Hash& h) { thin_plate_drivers(h, 60, 75, 2, 11510); }},
     {"dcfcr1_dgcv1.1d_nu35_n50", [](Hash& h) { thin_plate_drivers(h, 35, 50, 1, 11520); }},
     {"dcfcr1_dgcv1.2d_nu150", [](Hash& h) { thin_plate_drivers(h, 150, 150, 2, 11530); }}});
} // namespace
