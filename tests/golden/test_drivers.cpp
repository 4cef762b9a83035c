// Golden cases of the smoothing drivers: the semi-norm drivers with every
// criterion and job digit (full and truncated decompositions, a raised null
// space, fewer observations than penalised coefficients), the thin plate
// driver in one, two and three variables with and without the replicate
// search, the hat diagonal, the diagnostics, a caller's and a fixed
// interval, covariates and its refusals, the partial thin plate driver with
// both covariate groups, prediction from both fits, and the hybrid adaptive
// fit. The larger problems reach the blocked paths of the decompositions.

#include "golden.hpp"

#include <algorithm>
#include <cmath>

namespace {
using golden::Hash;
using golden::Matrix;

// Has the same name as the helper of the criterion cases, which is possible because both have
// internal linkage through their unnamed namespaces.
void block(Hash& h)
{
    h.value(gcvcom_.rssfix);
    h.value(gcvcom_.rsscur);
    h.value(gcvcom_.trcur);
    h.value(gcvcom_.nobs);
    h.value(gcvcom_.nnull);
}

// ---- the semi-norm drivers -------------------------------------------------------

struct SemiNorm {
    // A semi-norm problem by its sizes. extra goes to the penalty generator and is 1 in the raised
    // case; near_dependent turns on the change to the first two columns of the design.
    const char* name;
    int nobs, npar, nnull, extra;
    int near_dependent;
    std::uint64_t seed;
};

// The n14_p20 case has 20 - 2 = 18 penalised coefficients for 14 observations. The last case is
// the large one, with 118 of them.
const SemiNorm seminorm_cases[] = {
    {"n40_p15_null3", 40, 15, 3, 0, 0, 1},     {"n40_p15_null3_raised", 40, 15, 3, 1, 0, 2},
    {"n14_p20_null2", 14, 20, 2, 0, 0, 3},     {"n60_p30_null4_near_dependent", 60, 30, 4, 0, 1, 4},
    {"n150_p120_null2", 150, 120, 2, 0, 0, 5},
};

// Calls the drivers with every criterion and job on one problem. The inputs are built anew inside
// the loops, since the drivers overwrite x, y and sig, and the same seeds give each call identical
// data.
void seminorm(Hash& h, const SemiNorm& c)
{
    const int32_t jobs[] = {0, 1, 11, 111, 1001, 1111};
    for (int32_t imeth : {-1, 0, 1, 2})
        for (int32_t job : jobs) {
            if (imeth >= 0 && job % 2 == 0 && job != 0) continue; // keep the guard short
            const int32_t nobs = c.nobs, npar = c.npar, ldx = std::max(nobs, npar) + 1,
                          ldsig = npar + 1;
            Matrix x = golden::random_matrix(nobs, npar, 40000 + c.seed, ldx);
            if (c.near_dependent != 0) {
                // One draw supplies both columns: the first nobs values perturb column 1 and the
                // next nobs column 2.
                const auto noise = golden::vec(std::size_t(2 * nobs), 40100 + c.seed, 1e-7);
                for (int i = 1; i <= nobs; ++i) {
                    // Column 1 becomes column 5 minus half of column 6, up to the tiny noise, and
                    // column 2 a combination of 6 and 7. The sources are not themselves altered,
                    // so the order of the two assignments does not matter. The design is left just
                    // short of exact rank deficiency.
                    x(i, 1) = x(i, 5) - 0.5 * x(i, 6) + noise[std::size_t(i - 1)];
                    x(i, 2) = x(i, 6) + 0.25 * x(i, 7) + noise[std::size_t(nobs + i - 1)];
                }
            }
            Matrix sig = golden::penalty(npar, c.nnull, c.extra, 40200 + c.seed, ldsig);
            const auto ftrue = golden::vec(std::size_t(nobs), 40300 + c.seed, 2.0);
            const auto noise = golden::vec(std::size_t(nobs), 40400 + c.seed, 0.3);
            std::vector<double> y(static_cast<std::size_t>(nobs));
            for (int i = 0; i < nobs; ++i)
                y[std::size_t(i)] = ftrue[std::size_t(i)] + noise[std::size_t(i)];
            // The thousands digit has to be removed before the hundreds digit is read: 1111 % 1000
            // / 100 is 1, while 1001 % 1000 / 100 is 0 and hatd then starts at -1.
            auto hatd =
                job % 1000 / 100 != 0 ? ftrue : std::vector<double>(std::size_t(nobs), -1.0);
            // A copy, because the driver can change the dimension of the null space and the value
            // is hashed afterwards. The lengths below come from the value before the call.
            int32_t nnull = c.nnull;
            const int32_t w = npar - nnull, ldec = 2 * npar - nnull + w * w;
            // For nobs = 40, npar = 15 and nnull = 3, w is 12 and ldec 171, so lwork is 171 + 40 +
            // 12 * 38 = 667 and liwork 15 + 12 = 27. Of these, the first 171 and the first 15
            // entries are results and are hashed below.
            const int32_t lwork = ldec + nobs + w * (nobs - nnull + 1), liwork = npar + w;
            const int32_t ngrid = 17, ldcrit = 18;
            const double trtol = 1e5;
            double lgrange[2] = {-4.0, 2.0};
            std::vector<double> fitsum(5, -1.0), coef(std::size_t(npar), -1.0),
                sv(std::size_t(w), -1.0), crittab(std::size_t(ldcrit) * 3, -1.0), srchsum(9, -1.0),
                work(std::size_t(lwork), -1.0);
            std::vector<int32_t> iout(3, -1), iwork(std::size_t(liwork), -1);
            int32_t info = -9;
            // A negative imeth selects dsnsm_, which has no criterion argument; the other codes go
            // to dsnsm1_. Both take the remaining arguments in the same order.
            if (imeth < 0) {
                dsnsm_(x.data(), &ldx, y.data(), sig.data(), &ldsig, &nobs, &npar, &nnull,
                       hatd.data(), &trtol, lgrange, &ngrid, fitsum.data(), iout.data(),
                       coef.data(), sv.data(), crittab.data(), &ldcrit, srchsum.data(),
                       iwork.data(), &liwork, work.data(), &lwork, &job, &info);
            } else {
                dsnsm1_(x.data(), &ldx, y.data(), sig.data(), &ldsig, &nobs, &npar, &nnull,
                        hatd.data(), &trtol, lgrange, &ngrid, fitsum.data(), iout.data(),
                        coef.data(), sv.data(), crittab.data(), &ldcrit, srchsum.data(),
                        iwork.data(), &liwork, work.data(), &lwork, &job, &info, &imeth);
            }
            h.doubles(x.v);
            h.doubles(y);
            h.doubles(sig.v);
            h.value(nnull);
            h.doubles(hatd);
            h.doubles(lgrange, 2);
            h.doubles(fitsum);
            h.ints(iout);
            h.doubles(coef);
            h.doubles(sv);
            h.doubles(crittab);
            h.doubles(srchsum);
            // The pivot and the canonical store; the rest is scratch.
            h.ints(iwork.data(), std::size_t(npar));
            h.doubles(work.data(), std::size_t(ldec));
            h.value(info);
            block(h);
        }
}

// ---- the thin plate driver ------------------------------------------------------

struct ThinPlate {
    // nu is the number of distinct points among the nobs observations; replicates exist where nu
    // is smaller. The units digit of job asks for the replicate search, and the thousands digit
    // says that hatd brings in the true values.
    const char* name;
    int nu, nobs, dim, m, ncov;
    int32_t job;
    int ngrid;
    double lo, hi; // the caller's interval (hundreds digit)
    std::uint64_t seed;
    bool cluster = false; // 1-D: observations 1 to 3 within 3e-6 of observation 0
};

// Observations 1, 2 and 3 moved to 1e-6, 2e-6 and 3e-6 beyond observation
// 0 (1-D): too far apart to be near replicates, close enough to leave the
// penalised block numerically singular.
void make_cluster(golden::Smoothing& p)
{
    for (int q = 1; q <= 3; ++q) p.des[std::size_t(q)] = p.des[0] + q * 1e-6;
}

// Cases with equal sizes and equal seeds, such as the nu90_n130 ones with seed 3, fit the same
// data under different jobs. An interval with equal ends, as in -3.5, -3.5, fixes the parameter,
// and 0, 0 stands where the job does not ask for the caller's interval.
const ThinPlate tps_cases[] = {
    {"2d_n120_job0", 120, 120, 2, 2, 0, 0, 20, 0, 0, 1},
    {"2d_n120_job1_sorted", 120, 120, 2, 2, 0, 1, 20, 0, 0, 2},
    {"2d_nu90_n130_job1", 90, 130, 2, 2, 0, 1, 20, 0, 0, 3},
    {"2d_nu90_n130_job11", 90, 130, 2, 2, 0, 11, 20, 0, 0, 3},
    {"2d_nu90_n130_job1011", 90, 130, 2, 2, 0, 1011, 20, 0, 0, 3},
    {"2d_nu90_n130_job1001", 90, 130, 2, 2, 0, 1001, 20, 0, 0, 3},
    {"2d_n60_job1000", 60, 60, 2, 2, 0, 1000, 20, 0, 0, 4},
    {"2d_n60_job110", 60, 60, 2, 2, 0, 110, 11, -6.0, -1.0, 5},
    {"2d_n60_job100_fixed", 60, 60, 2, 2, 0, 100, 5, -3.5, -3.5, 6},
    {"2d_n50_ngrid0", 50, 50, 2, 2, 0, 0, 0, 0, 0, 7},
    {"2d_m3_nu70_n80_job11", 70, 80, 2, 3, 0, 11, 15, 0, 0, 8},
    {"1d_n80_job10", 80, 80, 1, 2, 0, 10, 20, 0, 0, 9},
    {"1d_m1_nu50_n70_job11", 50, 70, 1, 1, 0, 11, 20, 0, 0, 10},
    {"1d_m3_n60_job0", 60, 60, 1, 3, 0, 0, 20, 0, 0, 11},
    {"3d_ncov1_nu70_n90_job111", 70, 90, 3, 2, 1, 111, 14, -5.0, 0.0, 12},
    {"2d_ncov2_nu60_n75_job1", 60, 75, 2, 2, 2, 1, 20, 0, 0, 13},
    {"2d_n300_job10", 300, 300, 2, 2, 0, 10, 30, 0, 0, 14},
    {"1d_n250_job0", 250, 250, 1, 2, 0, 0, 30, 0, 0, 15},
    // Blocks that are not numerically positive definite, which the fit
    // leaves their null directions out of: points shared without the
    // replicate search, and a cluster of four points.
    {"1d_nu50_n70_job0_shared_points", 50, 70, 1, 2, 0, 0, 20, 0, 0, 16},
    {"2d_nu90_n130_job10_shared_points", 90, 130, 2, 2, 0, 10, 20, 0, 0, 3},
    {"1d_n60_job1_cluster", 60, 60, 1, 2, 0, 1, 20, 0, 0, 17, true},
    {"1d_ncov1_n60_job111_cluster", 60, 60, 1, 2, 1, 111, 14, -6.0, -1.0, 21, true},
};

// Keeps the data, the results and the declared lengths of one fit together, so that tpss can be
// called a second time on the same arrays after some of them have been changed.
struct TpsRun {
    golden::Smoothing p;
    std::vector<double> hatd, lgrange, fitsum, coef, sv, crittab, srchsum, work;
    std::vector<int32_t> iout, iwork;
    int32_t lwork = 0, liwork = 0, ldcrit = 0, info = -9;
};

// Makes the call alone and prepares nothing: the vectors must have their sizes and info its start
// value beforehand. The design and the covariates both have leading dimension nobs.
void tpss(TpsRun& r, const ThinPlate& c)
{
    const int32_t ld = c.nobs, nobs = c.nobs, dim = c.dim, m = c.m, ncov = c.ncov, ngrid = c.ngrid,
                  job = c.job;
    dtpss_(r.p.des.data(), &ld, &nobs, &dim, &m, r.p.s.data(), &ld, &ncov, r.p.y.data(), &ngrid,
           r.hatd.data(), r.lgrange.data(), r.fitsum.data(), r.iout.data(), r.coef.data(),
           r.sv.data(), r.crittab.data(), &r.ldcrit, r.srchsum.data(), r.work.data(), &r.lwork,
           r.iwork.data(), &r.liwork, &job, &r.info);
}

// lwork: the declared length, 0 for enough.
TpsRun run_tps(const ThinPlate& c, int32_t lwork = 0)
{
    TpsRun r;
    // The last count is zero because this driver takes a single group of covariates.
    r.p = golden::smoothing(c.nu, c.nobs, c.dim, c.ncov, 0, 41000 + c.seed);
    if (c.cluster) make_cluster(r.p);
    const int32_t nobs = c.nobs, dim = c.dim, m = c.m, ncov = c.ncov, ngrid = c.ngrid, job = c.job;
    const int32_t npoly = mkpoly_(&m, &dim), nnull = npoly + ncov;
    // One row more than the grid, and still two rows for ngrid = 0, so the table is never empty.
    r.ldcrit = std::max(ngrid, 1) + 1;
    r.hatd = job / 1000 != 0 ? r.p.ftrue : std::vector<double>(std::size_t(nobs), -1.0);
    r.lgrange = {c.lo, c.hi};
    r.fitsum.assign(5, -1.0);
    r.coef.assign(std::size_t(nnull + nobs), -1.0);
    r.sv.assign(std::size_t(nobs), -1.0);
    r.crittab.assign(std::size_t(r.ldcrit) * 3, -1.0);
    r.srchsum.assign(9, -1.0);
    // The number of distinct points is known only after the fit, so nobs takes its place as an
    // upper bound. With 120 observations and nnull = 3 this gives 120 + 120 * 125 + 6 = 15126.
    r.lwork = lwork > 0 ? lwork : nobs + nobs * (nnull + nobs + 2) + 2 * nnull;
    r.liwork = 2 * nobs + std::max(nobs, dim);
    // The array has its full length even when a shorter one is declared. A driver that went beyond
    // the declared length would therefore still write inside the allocation, and the test would
    // show a changed result instead of corrupting memory.
    r.work.assign(std::size_t(nobs + nobs * (nnull + nobs + 2) + 2 * nnull), -1.0);
    r.iout.assign(4, -1);
    r.iwork.assign(std::size_t(r.liwork), -1);
    tpss(r, c);
    return r;
}

// The design, covariates and response are hashed after the fit along with the results, as the
// driver may rearrange them.
void hash_tps(Hash& h, const TpsRun& r, const ThinPlate& c)
{
    h.doubles(r.p.des);
    if (c.ncov > 0) h.doubles(r.p.s);
    h.doubles(r.p.y);
    h.doubles(r.hatd);
    h.doubles(r.lgrange);
    h.doubles(r.fitsum);
    h.ints(r.iout);
    h.doubles(r.coef);
    h.doubles(r.sv);
    h.doubles(r.crittab);
    h.doubles(r.srchsum);
    h.value(r.info);
    block(h);
    // After a failure the sizes in iout need not be set, and they are needed to find the parts of
    // work. A negative info does not end the hash here.
    if (r.info > 0) return;
    // The layout of work: weights, T and its QR form, F'KF with G, the QR
    // auxiliary vector (the scratch after it is not a result).
    const std::size_t nu = std::size_t(r.iout[3]), nnull = std::size_t(r.iout[2]);
    // With nu = 90 and nnull = 3 the hashed part is 90 + 270 + 8100 + 3 = 8463 elements long.
    h.doubles(r.work.data(), nu + nu * nnull + nu * nu + nnull);
}

// The fit, then the spline at new points and at the design points.
void thin_plate(Hash& h, const ThinPlate& c)
{
    TpsRun r = run_tps(c);
    hash_tps(h, r, c);
    // Prediction needs the coefficients and the sizes in iout, so a failed fit ends the case with
    // its hash alone.
    if (r.info > 0) return;
    // The sizes come from the fit and not from the case, since nu can differ from c.nu: without
    // the replicate search shared points are not merged.
    const int32_t dim = c.dim, m = c.m, nu = r.iout[3], ncov1 = c.ncov, ncov2 = 0,
                  ncoef = r.iout[1], npred = 23 + nu;
    const auto fresh = golden::unit_points(23, dim, 42000 + c.seed);
    std::vector<double> xpred(std::size_t(npred) * std::size_t(dim)),
        spred(std::size_t(npred) * std::size_t(std::max(ncov1, 1)));
    // The first 23 rows are new points and the rest are design points, so row 23 is design row 0.
    // The three arrays have different strides: npred for the target, 23 for the new points and
    // nobs for the design, which keeps its leading dimension although only its first nu rows are
    // read.
    for (int l = 0; l < dim; ++l)
        for (int i = 0; i < npred; ++i)
            xpred[std::size_t(i + l * npred)] =
                i < 23 ? fresh[std::size_t(i + l * 23)] : r.p.des[std::size_t(i - 23 + l * c.nobs)];
    // The covariates are random for every row, including those at design points. In the cases with
    // covariates the predictions there are thus not the fitted values.
    const auto sp = golden::vec(spred.size(), 42100 + c.seed);
    spred = sp;
    // One row per prediction and one column for each polynomial and each design point. For nu =
    // 120 in two dimensions that is (3 + 120) * 143 = 17589.
    const int32_t npoly = mkpoly_(&m, &dim), lwork = (npoly + nu) * npred, ld = c.nobs;
    std::vector<double> ypred(std::size_t(npred), -1.0), work(static_cast<std::size_t>(lwork));
    std::vector<int32_t> iwork(static_cast<std::size_t>(dim));
    int32_t info = -9;
    dpred_(xpred.data(), &npred, &npred, &dim, &m, r.p.des.data(), &ld, &nu, spred.data(), &npred,
           &ncov1, &ncov2, r.coef.data(), &ncoef, ypred.data(), work.data(), &lwork, iwork.data(),
           &info);
    h.doubles(ypred);
    h.value(info);
}

// Refusals and failures: covariates that differ on a shared point, work one
// element short; and observations that share points without the replicate
// search (a fit that leaves the singular block's null directions out).
void thin_plate_refusals(Hash& h)
{
    // Has ten replicates and one covariate, so that each of the blocks below can change a single
    // condition and leave the rest as it is.
    const ThinPlate base{"", 30, 40, 2, 2, 1, 1, 10, 0, 0, 16};
    {
        TpsRun r = run_tps(base);
        hash_tps(h, r, base); // success, for the sizes
    }
    {
        ThinPlate c = base;
        c.job = 0; // the replicates are then a singular kernel block (left out of the fit)
        TpsRun r = run_tps(c);
        hash_tps(h, r, c);
    }
    {
        // nu (nnull + nu + 2) + nobs, less one, for nu = 30, nnull = 4.
        TpsRun r = run_tps(base, 30 * 36 + 40 - 1);
        // The declared length is 1119, while the array behind it holds 40 + 40 * 46 + 8 = 1888
        // elements.
        hash_tps(h, r, base);
    }
    {
        ThinPlate c = base;
        // The first fit only fills r with arrays of the right sizes. The data it may have
        // rearranged are then replaced by a fresh draw before the covariates are changed.
        TpsRun r = run_tps(c);
        // The observations of a shared point no longer share their covariate.
        r.p = golden::smoothing(c.nu, c.nobs, c.dim, c.ncov, 0, 41000 + c.seed);
        // The shift depends on the observation, so two that shared a covariate now differ: numbers
        // 5 and 12 get 0.005 and 0.012 added.
        for (int i = 0; i < c.nobs; ++i) r.p.s[std::size_t(i)] += 0.001 * i;
        // Only info is reset. The other outputs still hold the first fit, so the hash also records
        // which of them the refused call leaves untouched.
        r.info = -9;
        tpss(r, c);
        hash_tps(h, r, c);
    }
}

// ---- the partial thin plate driver -----------------------------------------------

struct Partial {
    // The two covariate groups are counted apart because they take different places in the
    // workspace: ncov1 adds columns to the polynomial part, and ncov2 adds to the parameters of
    // the semi-norm problem.
    const char* name;
    int nu, nobs, dim, ncov1, ncov2;
    int32_t job;
    std::uint64_t seed;
    bool cluster = false; // as for the thin plate cases
};

// The three c1_1 cases share seed 2 and differ only in job. The case without covariates sends both
// groups through as empty.
const Partial partial_cases[] = {
    {"2d_n50_job0", 50, 50, 2, 0, 0, 0, 1},
    {"2d_nu40_n60_c1_1_job1", 40, 60, 2, 1, 1, 1, 2},
    {"2d_nu40_n60_c1_1_job111", 40, 60, 2, 1, 1, 111, 2},
    {"2d_nu40_n60_c1_1_job1001", 40, 60, 2, 1, 1, 1001, 2},
    {"1d_nu45_n55_c0_2_job11", 45, 55, 1, 0, 2, 11, 3},
    {"2d_n40_c0_2_job0", 40, 40, 2, 0, 2, 0, 4},
    {"2d_nu150_n170_c1_0_job1", 150, 170, 2, 1, 0, 1, 5},
    // A penalty that is not numerically positive definite (a cluster of four
    // points), with a covariate of either group.
    {"1d_n60_c1_0_job1_cluster", 60, 60, 1, 1, 0, 1, 6, true},
    {"1d_n60_c0_1_job11_cluster", 60, 60, 1, 0, 1, 11, 7, true},
};

void partial(Hash& h, const Partial& c)
{
    golden::Smoothing p = golden::smoothing(c.nu, c.nobs, c.dim, c.ncov1, c.ncov2, 43000 + c.seed);
    if (c.cluster) make_cluster(p);
    const int32_t nobs = c.nobs, dim = c.dim, m = 2, ncov1 = c.ncov1, ncov2 = c.ncov2, job = c.job,
                  ld = nobs, ngrid = 16, ldcrit = 17;
    // nt counts the polynomials and the first group, and nnull adds the second group. In two
    // dimensions with one covariate in each they are 4 and 5.
    const int32_t npoly = mkpoly_(&m, &dim), nt = npoly + ncov1, nnull = nt + ncov2;
    // Lengths for nu = nobs, which bound those of any nu.
    const int32_t npar = ncov2 + nobs, L = std::max(npar, nobs), w = nobs - nt;
    // U bounds the matrices and V the decomposition's own workspace. For 60 observations with nt =
    // 4, nnull = 5, npar = 61 and w = 56, U is 3721 + 3721 + 480 + 4 = 7926 and V is 121 + 56 *
    // 113 = 6449, which makes lwork 14375.
    const int32_t U = L * npar + npar * npar + nt * (2 * nobs) + nt;
    const int32_t V = npar + nobs + w * (npar + nobs - 2 * nnull + 2);
    const int32_t lwork = U + std::max(V, nobs), liwork = 2 * nobs + std::max(npar + w, dim);
    auto hatd = job % 1000 / 100 != 0 ? p.ftrue : std::vector<double>(std::size_t(nobs), -1.0);
    double lgrange[2] = {-4.0, 1.0};
    std::vector<double> fitsum(5, -1.0), coef(std::size_t(nnull + nobs), -1.0),
        sv(std::size_t(nobs), -1.0), crittab(std::size_t(ldcrit) * 3, -1.0), srchsum(9, -1.0),
        work(std::size_t(lwork), -1.0);
    std::vector<int32_t> iout(4, -1), iwork(std::size_t(liwork), -1);
    int32_t info = -9;
    // The covariates in their original order, copied before the driver can rearrange or scale p.s;
    // the prediction below takes its rows from here.
    const auto s0 = p.s;
    dptpss_(p.des.data(), &ld, &nobs, &dim, &m, p.s.data(), &ld, &ncov1, &ncov2, p.y.data(), &ngrid,
            hatd.data(), lgrange, fitsum.data(), iout.data(), coef.data(), sv.data(),
            crittab.data(), &ldcrit, srchsum.data(), work.data(), &lwork, iwork.data(), &liwork,
            &job, &info);
    h.doubles(p.des);
    h.doubles(p.s);
    h.doubles(p.y);
    h.doubles(hatd);
    h.doubles(lgrange, 2);
    h.doubles(fitsum);
    h.ints(iout);
    h.doubles(coef);
    h.doubles(sv);
    h.doubles(crittab);
    h.doubles(srchsum);
    h.value(info);
    block(h);
    // The prediction reads its sizes from iout and its coefficients from coef, so it is left out
    // if the fit failed.
    if (info > 0) return;

    // The spline at the first observations, with their covariates.
    const int32_t nu = iout[3], ncoef = iout[1], npred = 17;
    std::vector<double> xpred(std::size_t(npred) * std::size_t(dim)),
        spred(std::size_t(npred) * std::size_t(std::max(ncov1 + ncov2, 1)));
    // The prediction points are new draws, with coordinates unrelated to the design. Only their
    // covariates come from the data.
    const auto fresh = golden::unit_points(npred, dim, 43100 + c.seed);
    for (int l = 0; l < dim; ++l)
        for (int i = 0; i < npred; ++i)
            xpred[std::size_t(i + l * npred)] = fresh[std::size_t(i + l * npred)];
    // Both groups lie side by side in s0, the first group's columns first. Rows 0 to 16 are taken
    // with stride nobs and stored with stride npred.
    for (int l = 0; l < ncov1 + ncov2; ++l)
        for (int i = 0; i < npred; ++i)
            spred[std::size_t(i + l * npred)] = s0[std::size_t(i + l * nobs)];
    const int32_t plwork = (npoly + nu) * npred;
    std::vector<double> ypred(std::size_t(npred), -1.0), pwork(static_cast<std::size_t>(plwork));
    std::vector<int32_t> piwork(static_cast<std::size_t>(dim));
    int32_t pinfo = -9;
    dpred_(xpred.data(), &npred, &npred, &dim, &m, p.des.data(), &ld, &nu, spred.data(), &npred,
           &ncov1, &ncov2, coef.data(), &ncoef, ypred.data(), pwork.data(), &plwork, piwork.data(),
           &pinfo);
    h.doubles(ypred);
    h.value(pinfo);
}

// ---- the hybrid adaptive fit -------------------------------------------------------

struct Hybrid {
    // nforce columns are always in the model, ncenters is the number of further candidates, and
    // nmax limits the size of the selected model. It also sets the size of most result arrays.
    const char* name;
    int n, nforce, ncenters, nmax;
    int32_t method, iselonly, job, imeth;
    double cost, ridge, trtol;
    std::uint64_t seed;
};

const Hybrid hybrid_cases[] = {
    {"n80_f2_gcv_only", 80, 2, 60, 20, 1, 1, 1, 1, 2.0, 1e-3, 0.0, 1},
    {"n80_f2_gcv", 80, 2, 60, 20, 1, 0, 1, 1, 2.0, 1e-3, 0.0, 1},
    {"n80_f2_aic_gml", 80, 2, 60, 20, 2, 0, 0, 0, 1.5, 1e-3, 0.0, 2},
    {"n80_f1_bic_ubr", 80, 1, 60, 20, 3, 0, 11, 2, 1.0, 1e-2, 0.0, 3},
    {"n80_f0_cp_truncated", 80, 0, 60, 15, 4, 0, 1001, 1, 2.0, 1e-4, 1e3, 4},
    {"n200_f2_gcv", 200, 2, 150, 50, 1, 0, 1, 1, 2.0, 1e-3, 0.0, 5},
};

// Builds the data and the candidate columns, runs has1_ once, and hashes its results together with
// most of its workspace.
void hybrid(Hash& h, const Hybrid& c)
{
    const int32_t n = c.n, nforce0 = c.nforce, ncand = c.nforce + c.ncenters, nmax = c.nmax;
    const double root2pi = std::sqrt(6.283185307179586), bw = 0.15;
    const auto x = golden::unit_points(n, 1, 44000 + c.seed);
    const auto noise = golden::vec(std::size_t(n), 44100 + c.seed, 0.5);
    std::vector<double> y(static_cast<std::size_t>(n)),
        xcand(std::size_t(n) * std::size_t(ncand), 0.0);
    // Chooses the test function from the seed: seeds 1 to 5 give kinds 2, 3, 1, 2 and 3. A changed
    // seed can thus change the curve as well as the noise.
    const int32_t kind = int32_t(c.seed % 3) + 1;
    for (int i = 0; i < n; ++i) {
        const double xi = x[std::size_t(i)];
        y[std::size_t(i)] = f00_(&xi, &kind, &root2pi) + noise[std::size_t(i)];
        // The forced columns come first, a constant and then x itself. With nforce = 0 neither is
        // written and the kernels start in column 0, so the offset nforce0 + cc holds in every
        // case.
        if (nforce0 >= 1) xcand[std::size_t(i)] = 1.0;
        if (nforce0 >= 2) xcand[std::size_t(i + n)] = xi;
        for (int cc = 0; cc < c.ncenters; ++cc) {
            // The centres are the first ncenters observations, which requires ncenters <= n. The
            // distance is zero where an observation is its own centre.
            const double dist = std::fabs(xi - x[std::size_t(cc)]);
            xcand[std::size_t(i + (nforce0 + cc) * n)] = k00_(&dist, &bw, &root2pi);
        }
    }
    // Passed as a writable copy and hashed afterwards, while the array sizes use the constant
    // nforce0.
    int32_t nforce = nforce0, nsel = -1, info = -9;
    const int32_t ldcrit = 15, ngrid = 14;
    // For n = 80, nmax = 20 and two forced columns this is 100 + 18 * (80 + 20 - 4 + 2) = 1864.
    // The whole array is hashed below, so another length would change the result even if the fit
    // were the same.
    const int32_t lwork = n + nmax + (nmax - nforce0) * (n + nmax - 2 * nforce0 + 2);
    const std::size_t nn = std::size_t(n), mm = std::size_t(nmax);
    double sighat = -1.0, edf = -1.0, lgrange[2] = {-6.0, 1.0};
    // The arrays that start at -1 are hashed in full, so entries beyond the selected model count
    // as well. w1 and w2 are plain scratch and stay out of the hash.
    std::vector<double> coef(mm, -1.0), yfit(nn, -1.0), crit(mm, -1.0), rss(mm, -1.0),
        ywork(nn, -1.0), xwork(nn * std::size_t(ncand), -1.0), hvec(nn * mm, -1.0),
        xsel(nn * mm, -1.0), sig(mm * mm, -1.0), hatd(nn, -1.0), sv(mm, -1.0),
        crittab(std::size_t(ldcrit) * 3, -1.0), work(std::size_t(lwork), -1.0), hdiag(mm, -1.0),
        ycomp(mm, -1.0), fitv(nn * mm, -1.0), w1(nn), w2(nn);
    std::vector<int32_t> isel(mm, -1), iused(std::size_t(ncand), -1),
        iwork(std::size_t(2 * nmax - nforce0), -1);
    has1_(&n, y.data(), xcand.data(), &nforce, &ncand, &nmax, &c.method, &c.cost, &c.ridge,
          &c.iselonly, &nsel, isel.data(), coef.data(), yfit.data(), &sighat, &edf, crit.data(),
          rss.data(), &info, lgrange, &ldcrit, &ngrid, &c.job, &c.trtol, iused.data(), iwork.data(),
          ywork.data(), xwork.data(), hvec.data(), xsel.data(), sig.data(), hatd.data(), sv.data(),
          crittab.data(), work.data(), &c.imeth, hdiag.data(), ycomp.data(), fitv.data(), w1.data(),
          w2.data());
    h.value(nforce);
    h.value(nsel);
    h.ints(isel);
    h.doubles(coef);
    h.doubles(yfit);
    h.value(sighat);
    h.value(edf);
    h.doubles(crit);
    h.doubles(rss);
    h.value(info);
    h.doubles(lgrange, 2);
    h.ints(iused);
    h.ints(iwork);
    // The braces make a list of pointers, which avoids copying the vectors and needs them all to
    // have the same type. Their order is part of the stored hash.
    for (const auto* v :
         {&ywork, &xwork, &hvec, &xsel, &sig, &hatd, &sv, &crittab, &work, &hdiag, &ycomp, &fitv})
        h.doubles(*v);
}

// The lambdas hold references to the table entries, not copies. This is valid because the tables
// have static storage and outlive the registered cases; a table local to this function would leave
// them dangling.
std::vector<golden::Case> driver_cases()
{
    std::vector<golden::Case> cases;
    for (const auto& c : seminorm_cases)
        cases.push_back({std::string("dsnsm_dsnsm1.") + c.name, [&c](Hash& h) { seminorm(h, c); }});
    for (const auto& c : tps_cases)
        cases.push_back(
            {std::string("dtpss_dpred.") + c.name, [&c](Hash& h) { thin_plate(h, c); }});
    cases.push_back({"dtpss.refusals", thin_plate_refusals});
    for (const auto& c : partial_cases)
        cases.push_back({std::string("dptpss_dpred.") + c.name, [&c](Hash& h) { partial(h, c); }});
    for (const auto& c : hybrid_cases)
        cases.push_back({std::string("has1.") + c.name, [&c](Hash& h) { hybrid(h, c); }});
    return cases;
}

// Has to stay below the case tables: objects in one source file are initialised in order of
// definition, and driver_cases reads the tables while this one is being constructed.
const golden::Register drivers("drivers", driver_cases());
} // namespace
