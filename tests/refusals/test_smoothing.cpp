// Refusal tables of the smoothing drivers dsnsm_, dsnsm1_, dtpss_ and
// dptpss_ and of the prediction dpred_. Each validation code writes only
// what the header lists for it (info, and the counts of iout that are known
// by then); a failure of a later stage writes what the stages before it
// wrote and nothing of the stages after it.
//
// Codes that no input can produce are not in the tables: dsnsm_'s 131 to
// 133 (as for ddcom_), 212 and 222 (the reduction returns non-negative
// singular values and a penalty triangle without a zero on its diagonal); dtpss_'s 11 and dptpss_'s
// 5 (the monomial guard), dtpss_'s 101 (the work length checked covers the decomposition's
// scratch), 103 (a penalised block that passed the rank test decomposes) and 211, 212, 214 (the
// singular values of a positive definite block are positive); dpred_'s 4 (the monomial guard).

#include "refusals.hpp"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace {
using refusals::check_baseline;
using refusals::check_table;
using refusals::isentinel;
using refusals::nan;
using refusals::region;
using refusals::Region;
using refusals::Row;
using refusals::sentinel;
using Dvec = std::vector<double>;
using Ivec = std::vector<int32_t>;

// The block is global and shared by the three smoothing drivers, so the constructors of their call
// structs run this to remove what the previous call left.
void clear_block()
{
    gcvcom_ = tarn_gcvcom{sentinel, sentinel, sentinel, isentinel, isentinel};
}

// ---------------------------------------------------------------- dsnsm_, dsnsm1_

constexpr int32_t plain = -100; // dsnsm_ rather than dsnsm1_

// 8 observations, 4 coefficients, the penalty diag(4, 1, 2.25, 0): nnull =
// 1, w = 3, ldec = 16, lwork = 16 + 8 + 3*8, liwork = 7.
struct SeminormCall {
    int32_t imeth = plain;
    // ldx = nobs, ldsig = npar and a work length with nothing to spare: taking one from any of
    // them is enough for a refusal. ngrid = 5 leaves one spare row below ldcrit = 6.
    int32_t ldx = 8, ldsig = 4, nobs = 8, npar = 4, nnull = 1, ngrid = 5, ldcrit = 6;
    int32_t liwork = 7, lwork = 48, job = 0, info = isentinel;
    double trtol = 0.0;
    Dvec x = tarn_test::high_entropy(32, 51), y = tarn_test::high_entropy(8, 52);
    Dvec sig = Dvec(16, 0.0);
    Dvec hatd = Dvec(8, sentinel), lgrange = Dvec(2, sentinel), fitsum = Dvec(5, sentinel);
    // One singular value for each of the w = 3 penalised columns, and 6 rows by 3 columns of
    // crittab.
    Dvec coef = Dvec(4, sentinel), sv = Dvec(3, sentinel), crittab = Dvec(18, sentinel);
    Dvec srchsum = Dvec(9, sentinel), work = Dvec(48, sentinel);
    Ivec iout = Ivec(3, isentinel), iwork = Ivec(7, isentinel);

    SeminormCall()
    {
        // The diagonal of a 4 by 4 matrix is 5 entries apart: 0, 5, 10 and 15. Entry 15 stays
        // zero, which gives rank 3 and agrees with nnull = 1.
        sig[0] = 4.0;
        sig[5] = 1.0;
        sig[10] = 2.25;
        clear_block();
    }

    // Rank zero, while nnull still says 1. What comes of it depends on the shape: 201 with 8
    // observations, 138 with 3.
    void zero_penalty() { sig.assign(16, 0.0); }

    // The penalty of order 5 of ddcom_'s table that is not semidefinite, for
    // 3 observations (w = 4, ldec = 25).
    void indefinite()
    {
        // Order, lengths and arrays have to change together, or a length check would refuse first.
        // lwork becomes 25 + 3 + 12 = 40 and liwork 5 + 4 = 9. The output arrays are refilled with
        // sentinels at their new sizes, so the comparison covers them whole; y keeps 8 values, of
        // which nobs = 3 are in use.
        sig = refusals::indefinite_penalty();
        ldsig = 5;
        npar = 5;
        nobs = 3;
        ldx = 5;
        lwork = 25 + 3 + 4 * 3;
        liwork = 9;
        x = tarn_test::high_entropy(25, 57);
        coef.assign(5, sentinel);
        sv.assign(4, sentinel);
        work.assign(std::size_t(lwork), sentinel);
        iwork.assign(9, isentinel);
    }

    // Which regions may change depends on the stage that refused, so the flags are worked out from
    // info. They are meaningful only in a list built after the call; before it, info still holds
    // isentinel.
    std::vector<Region> regions()
    {
        // 101 to 138: the reduction's arrays; 201 to 208: the criterion
        // driver refused and wrote nothing; 211 and on: y and the block's
        // input fields (a refused search), then the search results (217
        // and from 221 on), lambda (from 221 on) and the recovery's (from
        // 221 on but not on 223).
        const bool reduced = info > 100, searched = info >= 211;
        // 217 stops inside the search: its results may be written, but not lambda. So 216 frees y
        // and the block's input fields alone, 217 adds the search results, and 221 adds lambda as
        // well.
        const bool found = info == 217 || info >= 221, lambda = info >= 221;
        // 223 is the exception among the late codes: lambda may be there, but coef and fitsum(2)
        // must still hold their sentinels.
        const bool recovered = info >= 221 && info != 223;
        return {
            region("x", x, reduced),
            region("y", y, searched),
            region("sig", sig, reduced),
            region("nnull", nnull, reduced),
            region("hatd", hatd, false),
            region("lgrange", lgrange, found),
            {"fitsum(1)", fitsum.data(), 8, lambda},
            {"fitsum(2)", fitsum.data() + 1, 8, recovered},
            {"fitsum(3..4)", fitsum.data() + 2, 16, found},
            {"fitsum(5)", fitsum.data() + 4, 8, reduced},
            {"iout(1)", iout.data(), 4, reduced},
            {"iout(2)", iout.data() + 1, 4, true},
            {"iout(3)", iout.data() + 2, 4, reduced},
            region("coef", coef, recovered),
            region("sv", sv, reduced),
            region("crittab", crittab, found),
            region("srchsum", srchsum, found),
            region("iwork", iwork, reduced),
            region("work", work, reduced),
            {"gcvcom_.rsscur, trcur", &gcvcom_.rsscur, 16, found},
            {"gcvcom_ input fields", &gcvcom_.rssfix, 16, searched},
            region("info", info, true),
        };
    }

    // The arguments are the same for both drivers, apart from the criterion code that dsnsm1_
    // takes last.
    void call()
    {
        if (imeth == plain) {
            dsnsm_(x.data(), &ldx, y.data(), sig.data(), &ldsig, &nobs, &npar, &nnull, hatd.data(),
                   &trtol, lgrange.data(), &ngrid, fitsum.data(), iout.data(), coef.data(),
                   sv.data(), crittab.data(), &ldcrit, srchsum.data(), iwork.data(), &liwork,
                   work.data(), &lwork, &job, &info);
        } else {
            dsnsm1_(x.data(), &ldx, y.data(), sig.data(), &ldsig, &nobs, &npar, &nnull, hatd.data(),
                    &trtol, lgrange.data(), &ngrid, fitsum.data(), iout.data(), coef.data(),
                    sv.data(), crittab.data(), &ldcrit, srchsum.data(), iwork.data(), &liwork,
                    work.data(), &lwork, &job, &info, &imeth);
        }
        // iout(2) is expected to be npar after every call, even when npar = 0 is what is refused;
        // regions() therefore marks it as changeable for all codes.
        EXPECT_EQ(iout[1], npar);
    }
};

// The numbers do not give the order of the checks. The paired rows pin 1 before 2, 2 before 3, 3
// before 4, 5 before 101 and 101 before 6: y is scanned before the leading dimension is tested,
// the design after it. Codes from 101 belong to the reduction and codes from 201 to the criterion
// driver and the recovery.
const std::vector<Row<SeminormCall>> seminorm_rows = {
    {"nobs = 0", [](SeminormCall& c) { c.nobs = 0; }, 1},
    {"npar = 0", [](SeminormCall& c) { c.npar = 0; }, 1},
    {"nnull = -1", [](SeminormCall& c) { c.nnull = -1; }, 1},
    {"nnull = npar", [](SeminormCall& c) { c.nnull = 4; }, 1},
    {"nobs = 0 before a short work",
     [](SeminormCall& c) {
         // A work length of 0 would give 2, so the sizes must be tested before any length is
         // worked out from them.
         c.nobs = 0;
         c.lwork = 0;
     },
     1},
    {"work one short", [](SeminormCall& c) { c.lwork = 47; }, 2},
    {"work short before a short iwork",
     [](SeminormCall& c) {
         c.lwork = 47;
         c.liwork = 0;
     },
     2},
    {"iwork one short", [](SeminormCall& c) { c.liwork = 6; }, 3},
    {"iwork short before a bad grid",
     [](SeminormCall& c) {
         c.liwork = 6;
         c.ngrid = -1;
     },
     3},
    {"ngrid < 0", [](SeminormCall& c) { c.ngrid = -1; }, 4},
    {"ngrid > ldcrit", [](SeminormCall& c) { c.ngrid = 7; }, 4},
    {"trtol < 0", [](SeminormCall& c) { c.trtol = -0.25; }, 4},
    {"ldx < nobs", [](SeminormCall& c) { c.ldx = 7; }, 101},
    {"nnull > nobs",
     [](SeminormCall& c) {
         // One penalised column is left, and the lengths are those of this smaller shape: 10 + 2 +
         // 0 = 12 and 4 + 1 = 5. They must be long enough, or 2 or 3 would come instead of 101.
         c.nobs = 2;
         c.nnull = 3;
         c.lwork = 10 + 2 + 1 * 0;
         c.liwork = 5;
     },
     101},
    {"penalty of rank 4 with nnull = 1", [](SeminormCall& c) { c.sig[15] = 9.0; }, 111},
    {"a penalty that is not semidefinite: U_S singular", [](SeminormCall& c) { c.indefinite(); },
     121},
    {"a NaN in y", [](SeminormCall& c) { c.y[3] = nan; }, 5},
    {"an infinity in y", [](SeminormCall& c) { c.y[7] = -refusals::inf; }, 5},
    {"a NaN true value with the diagnostics",
     [](SeminormCall& c) {
         // The hundreds digit of job asks for the diagnostics, which makes hatd an input holding
         // the true values. It is filled with finite numbers first, so that the NaN is the one
         // thing to refuse.
         c.job = 100;
         c.hatd.assign(8, 0.5);
         c.hatd[0] = nan;
     },
     5},
    {"a NaN in y before a short ldx",
     [](SeminormCall& c) {
         // ldx = 7 alone gives 101. The response is checked by the driver itself, before the
         // reduction tests its dimensions.
         c.y[0] = nan;
         c.ldx = 7;
     },
     5},
    {"a NaN in the design", [](SeminormCall& c) { c.x[2] = nan; }, 6},
    {"a short ldx before a NaN in the design",
     [](SeminormCall& c) {
         // The reverse of the case above: the NaN in the design would give 6, but the design can
         // be scanned only once its leading dimension is known to fit.
         c.ldx = 7;
         c.x[2] = nan;
     },
     101},
    {"ldsig < npar", [](SeminormCall& c) { c.ldsig = 3; }, 105},
    // A design at the limits of double: the decomposition meets the
    // overflow of its products.
    {"a design entry of DBL_MAX", [](SeminormCall& c) { c.x[2] = DBL_MAX; }, 137},
    {"a design entry of DBL_MAX, truncated",
     [](SeminormCall& c) {
         c.x[2] = DBL_MAX;
         // The thousands digit of job selects the truncated decomposition, which reports the same
         // overflow as 136 where the plain one gives 137.
         c.job = 1000;
     },
     136},
    {"a design entry of DBL_MAX, more penalised columns than observations",
     [](SeminormCall& c) {
         c.nobs = 3; // n' = 2 < w = 3
         c.x[1] = DBL_MAX;
     },
     135},
    {"a design entry of DBL_MAX, more penalised columns than observations, truncated",
     [](SeminormCall& c) {
         c.nobs = 3;
         // Same shape as the row before; truncation changes the code from 135 to 134.
         c.x[1] = DBL_MAX;
         c.job = 1000;
     },
     134},
    {"a zero penalty with npar > nobs",
     [](SeminormCall& c) {
         // The order of the two changes is free. Four coefficients against three observations give
         // 138; with the baseline's eight observations the reduction gets through and the
         // criterion driver refuses with 201.
         c.zero_penalty();
         c.nobs = 3;
     },
     138},
    {"a zero penalty: nothing penalised", [](SeminormCall& c) { c.zero_penalty(); }, 201},
    {"caller's interval inverted",
     [](SeminormCall& c) {
         // The tens digit of job makes lgrange an input. Without it the interval is computed and
         // these two values would not be refused.
         c.job = 10;
         c.lgrange = {1.0, 0.0};
     },
     205},
    {"penalised columns zero: every singular value zero",
     [](SeminormCall& c) {
         // x is stored by columns of ldx = 8, so entries 0 to 23 are columns 1 to 3, the penalised
         // ones. Column 4 keeps its values, and the null-space part stays regular.
         for (std::size_t i = 0; i < 24; ++i) c.x[i] = 0.0;
     },
     211},
    {"penalised columns tiny: sv(1)^2 underflows",
     [](SeminormCall& c) {
         // Singular values near 1e-200 are still positive, but their squares near 1e-400 lie below
         // the smallest double and become zero. That separates 214 from the 211 of the row above.
         for (std::size_t i = 0; i < 24; ++i) c.x[i] = c.x[i] * 1e-200;
     },
     214},
    {"a response whose sum of squares overflows", [](SeminormCall& c) { c.y[0] = 1e200; }, 216},
    {"penalised columns huge: the search ends where n lambda overflows",
     [](SeminormCall& c) {
         // The squares are of the order 1e320 and overflow. The search has begun by then, so
         // regions() lets its results change, but not lambda.
         for (std::size_t i = 0; i < 24; ++i) c.x[i] = c.x[i] * 1e160;
     },
     217},
    {"penalised columns huge: sv(1)^2 overflows",
     [](SeminormCall& c) {
         // 1e154 squared is 1e308, just under the largest double of about 1.8e308, so this scale
         // sits at the edge: the search finishes and a later stage meets the overflow. A change of
         // scale here can turn 223 into another code.
         for (std::size_t i = 0; i < 24; ++i) c.x[i] = c.x[i] * 1e154;
     },
     223},
    {"penalised columns small: the penalty value overflows",
     [](SeminormCall& c) {
         // 1e-160 squared is about 1e-320, a subnormal but not zero, so 214 does not come.
         // Coefficients must grow to about 1e160 to fit y, and their squares overflow.
         for (std::size_t i = 0; i < 24; ++i) c.x[i] = c.x[i] * 1e-160;
     },
     231},
    {"the unpenalised column zero: a singular null-space triangle",
     [](SeminormCall& c) {
         // Entries 24 to 31 are column 4, the one without a penalty. With nnull = 1 the null-space
         // triangle is a single number, and it becomes zero.
         for (std::size_t i = 24; i < 32; ++i) c.x[i] = 0.0;
     },
     221},
};

TEST(Refusals, SemiNormDrivers)
{
    const std::set<int32_t> codes = {1,   2,   3,   4,   5,   6,   101, 105, 111, 121, 134, 135,
                                     136, 137, 138, 201, 205, 211, 214, 216, 217, 221, 223, 231};
    // Checked first, so that the refusals below can be put down to the rows' changes and not to
    // the call they start from.
    check_baseline(SeminormCall{});
    check_table(
        seminorm_rows, [] { return SeminormCall{}; }, codes);
    for (const int32_t imeth : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "dsnsm1_ imeth " << imeth);
        std::vector<Row<SeminormCall>> rows = seminorm_rows;
        // Unlike dvlop1_ called directly, a bad criterion code surfaces here only after the
        // reduction: 206 is above 100, so the reduction's arrays may have changed, while y and the
        // block may not.
        rows.push_back({"imeth = 3", [](SeminormCall& c) { c.imeth = 3; }, 206});
        rows.push_back({"imeth = -1", [](SeminormCall& c) { c.imeth = -1; }, 206});
        // Builds a new object each time, which also refills gcvcom_ through the constructor.
        const auto make = [imeth] {
            SeminormCall c;
            c.imeth = imeth;
            return c;
        };
        // 206 is required here and not for dsnsm_, which takes no criterion code.
        std::set<int32_t> all = codes;
        all.insert(206);
        check_baseline(make());
        check_table(rows, make, all);
    }
}

// ---------------------------------------------------------------- dtpss_

// 8 observations at distinct points in one variable, order 2 (nnull = 2),
// with the replicate search: lwork = 8 (2 + 8 + 2) + 8, liwork = 16 + 6.
struct ThinPlateCall {
    int32_t lddes = 8, nobs = 8, dim = 1, m = 2, lds = 8, ncov = 0, ngrid = 5, ldcrit = 6;
    // The units digit of job turns the replicate search on. lwork is 8 * 12 + 8 = 104 and liwork
    // is 16 + 6 = 22, both exact.
    int32_t lwork = 104, liwork = 22, job = 1, info = isentinel;
    Dvec des = {0.31, -0.72, 0.05, 0.94, -0.28, 0.66, -0.97, 0.47};
    Dvec s = Dvec(8, 0.0);
    Dvec y = tarn_test::high_entropy(8, 53);
    Dvec hatd = Dvec(8, sentinel), lgrange = Dvec(2, sentinel), fitsum = Dvec(5, sentinel);
    // coef holds nnull + nobs = 2 + 8 values and sv holds nobs - nnull = 6.
    Dvec coef = Dvec(10, sentinel), sv = Dvec(6, sentinel), crittab = Dvec(18, sentinel);
    Dvec srchsum = Dvec(9, sentinel), work = Dvec(104, sentinel);
    Ivec iout = Ivec(4, isentinel), iwork = Ivec(22, isentinel);

    ThinPlateCall() { clear_block(); }

    // One covariate (zero): nnull = 3, and the lengths for it.
    void covariate()
    {
        // nnull goes from 2 to 3, so lwork grows to 8 * 13 + 8 = 112, liwork drops to 16 + 5 = 21
        // and coef grows to 3 + 8 = 11. Rows call this first and then spoil one thing.
        ncov = 1;
        lwork = 8 * (3 + 8 + 2) + 8;
        liwork = 16 + 5;
        work.assign(std::size_t(lwork), sentinel);
        iwork.assign(std::size_t(liwork), isentinel);
        coef.assign(11, sentinel);
    }

    std::vector<Region> regions()
    {
        // 1 and the early 3 to 6: info and iout(3). 2: des and s sorted,
        // work(1..nobs), iwork(1..2 nobs). The later 3, 4: also iout(2),
        // iout(4). From 11 on the set-up's work; from 101 iout(1); from 201
        // fitsum(5) and y (compacted); from 211 the search's results.
        const bool replicates = job % 10 != 0;
        // Codes 3 and 4 can come before or after the replicate search, so info alone does not tell
        // which. lwork = 7 is below nobs and stops the call before des is sorted; lwork = 103 lets
        // the search run and is refused afterwards with the same 3.
        const bool early =
            info == 1 ||
            (replicates && (lwork < nobs || liwork < 2 * nobs || info == 5 || info == 6));
        const bool searched = replicates && !early; // the replicate search ran
        // Without the replicate search a refusal other than 1 counts as not early, so iout(2) and
        // iout(4) may be written although des and s must stay as they were.
        const bool counted = !early && info != 2, setup = info >= 11, decomposed = info >= 101;
        // 204 lets y and the block change, but not the search results; those are free from 221 on.
        const bool criterion = info >= 201, found = info >= 221;
        // Kept at zero or above because a negative nobs turned into std::size_t would be huge and
        // push the offsets below out of the arrays. For nobs = 0 the first part of work is empty
        // and the second covers all of it.
        const std::size_t n = std::size_t(nobs > 0 ? nobs : 0);
        return {
            region("des", des, searched),
            region("s", s, searched),
            region("y", y, criterion),
            region("hatd", hatd, false),
            region("lgrange", lgrange, found),
            {"fitsum(1..4)", fitsum.data(), 32, found},
            {"fitsum(5)", fitsum.data() + 4, 8, criterion},
            {"iout(1)", iout.data(), 4, decomposed},
            {"iout(2)", iout.data() + 1, 4, counted},
            {"iout(3)", iout.data() + 2, 4, true},
            {"iout(4)", iout.data() + 3, 4, counted},
            region("coef", coef, found),
            region("sv", sv, decomposed),
            region("crittab", crittab, found),
            region("srchsum", srchsum, found),
            {"work(1..nobs)", work.data(), 8 * n, searched || setup},
            {"work(nobs+1..)", work.data() + n, 8 * (work.size() - n), setup},
            {"iwork(1..2 nobs)", iwork.data(), 8 * n, searched},
            {"iwork(2 nobs+1..)", iwork.data() + 2 * n, 4 * (iwork.size() - 2 * n), setup},
            {"gcvcom_", &gcvcom_, sizeof gcvcom_, criterion},
            region("info", info, true),
        };
    }

    void call()
    {
        dtpss_(des.data(), &lddes, &nobs, &dim, &m, s.data(), &lds, &ncov, y.data(), &ngrid,
               hatd.data(), lgrange.data(), fitsum.data(), iout.data(), coef.data(), sv.data(),
               crittab.data(), &ldcrit, srchsum.data(), work.data(), &lwork, iwork.data(), &liwork,
               &job, &info);
        // iout(3) is the number of null-space terms, 2 + 0 for the baseline, and is expected on
        // refusals too, with the row's own m, dim and ncov.
        EXPECT_EQ(iout[2], mkpoly_(&m, &dim) + ncov);
    }
};

// With the replicate search the order is 1, the short tests of 3 and 4, 5, 6, then the search with
// 2, then the full tests of 3 and 4. Without it the full length tests come before 5. Several rows
// exist only to hold that order.
const std::vector<Row<ThinPlateCall>> thinplate_rows = {
    {"nobs = 0", [](ThinPlateCall& c) { c.nobs = 0; }, 1},
    {"m = 0", [](ThinPlateCall& c) { c.m = 0; }, 1},
    {"dim = 0", [](ThinPlateCall& c) { c.dim = 0; }, 1},
    {"ncov = -1", [](ThinPlateCall& c) { c.ncov = -1; }, 1},
    {"ngrid < 0", [](ThinPlateCall& c) { c.ngrid = -1; }, 1},
    {"ngrid > ldcrit", [](ThinPlateCall& c) { c.ngrid = 7; }, 1},
    {"2m = dim",
     [](ThinPlateCall& c) {
         // 2m must exceed dim, so equality is the closest refused case: 2 * 1 = 2.
         c.m = 1;
         c.dim = 2;
     },
     1},
    {"work shorter than nobs before the replicate search", [](ThinPlateCall& c) { c.lwork = 7; },
     3},
    {"iwork shorter than 2 nobs before the replicate search",
     [](ThinPlateCall& c) { c.liwork = 15; }, 4},
    {"a shared point with two covariate values",
     [](ThinPlateCall& c) {
         // Observations 3 and 6 now share a point but have covariate values 0 and 1, so they
         // cannot be treated as replicates.
         c.covariate();
         c.des[5] = c.des[2];
         c.s[5] = 1.0;
     },
     2},
    {"work one short", [](ThinPlateCall& c) { c.lwork = 103; }, 3},
    {"work one short of what 7 distinct points need",
     [](ThinPlateCall& c) {
         c.des[5] = c.des[2];
         // The length needed follows the distinct points found by the search, not nobs: 7 * 11 + 8
         // = 85, and 84 is refused. It is still at least nobs = 8, so the search does run.
         c.lwork = 7 * (2 + 7 + 2) + 8 - 1;
     },
     3},
    {"iwork one short", [](ThinPlateCall& c) { c.liwork = 21; }, 4},
    {"every observation at one point without the replicate search: no positive direction",
     [](ThinPlateCall& c) {
         // With the search off, the eight equal points are not merged and all of them reach the
         // decomposition, which finds nothing positive.
         c.job = 0;
         c.des.assign(8, c.des[2]);
     },
     102},
    {"no more distinct points than null-space terms",
     [](ThinPlateCall& c) {
         // Order 3 in one variable has three null-space terms, so three points leave 3 - 3 = 0
         // penalised directions.
         c.nobs = 3;
         c.m = 3;
     },
     201},
    {"caller's interval inverted",
     [](ThinPlateCall& c) {
         // Units digit for the replicate search, hundreds digit for the caller's interval. The
         // semi-norm driver reads the interval choice from the tens digit instead.
         c.job = 101;
         c.lgrange = {1.0, 0.0};
     },
     204},
    {"a covariate equal to the constant: a singular null-space triangle",
     [](ThinPlateCall& c) {
         c.covariate();
         // The covariate column repeats the constant term, so the three null-space columns have
         // rank 2.
         c.s.assign(8, 1.0);
     },
     221},
    {"lddes < nobs", [](ThinPlateCall& c) { c.lddes = 7; }, 5},
    {"lds < nobs with a covariate",
     [](ThinPlateCall& c) {
         c.covariate();
         // lds matters only with a covariate; the test below accepts lds = 0 without one.
         c.lds = 7;
     },
     5},
    {"iwork short before a short lddes",
     [](ThinPlateCall& c) {
         c.liwork = 15;
         c.lddes = 7;
     },
     4},
    {"lddes short before a NaN point",
     [](ThinPlateCall& c) {
         // A short leading dimension makes the positions of the points meaningless, so it is
         // refused before their values are looked at.
         c.lddes = 7;
         c.des[1] = nan;
     },
     5},
    {"a NaN design point", [](ThinPlateCall& c) { c.des[3] = nan; }, 6},
    {"an infinite response", [](ThinPlateCall& c) { c.y[2] = refusals::inf; }, 6},
    {"a NaN covariate",
     [](ThinPlateCall& c) {
         c.covariate();
         c.s[4] = nan;
     },
     6},
    {"a NaN true value with the diagnostics",
     [](ThinPlateCall& c) {
         // The thousands digit asks for the diagnostics, the units digit keeps the replicate
         // search on.
         c.job = 1001;
         c.hatd.assign(8, 0.5);
         c.hatd[6] = nan;
     },
     6},
    {"without the replicate search: the lengths before lddes",
     [](ThinPlateCall& c) {
         c.job = 0;
         // 103 would pass the short test against nobs, but without the search the full length of
         // 104 is known at once and tested before lddes.
         c.lwork = 103;
         c.lddes = 7;
     },
     3},
    {"without the replicate search: lddes < nobs",
     [](ThinPlateCall& c) {
         c.job = 0;
         c.lddes = 7;
     },
     5},
    {"without the replicate search: a NaN in y",
     [](ThinPlateCall& c) {
         c.job = 0;
         c.y[0] = nan;
     },
     6},
    {"caller's interval with an end not a number",
     [](ThinPlateCall& c) {
         c.job = 101;
         c.lgrange = {nan, 0.0};
     },
     204},
};

TEST(Refusals, ThinPlateDriver)
{
    check_baseline(ThinPlateCall{});
    {
        // Without covariates s is not read, whatever lds says.
        ThinPlateCall c;
        c.lds = 0;
        check_baseline(c);
    }
    check_table(thinplate_rows, [] { return ThinPlateCall{}; },
                {1, 2, 3, 4, 5, 6, 102, 201, 204, 221});
}

// ---------------------------------------------------------------- dptpss_

// The same 8 observations, order 2, no covariates: nt = nnull = 2, nu = npar
// = 8, w = 6; lwork = U + V = 162 + 100, liwork = 16 + 14.
struct PartialCall {
    int32_t lddes = 8, nobs = 8, dim = 1, m = 2, lds = 8, ncov1 = 0, ncov2 = 0, ngrid = 5;
    int32_t ldcrit = 6, lwork = 262, liwork = 30, job = 0, info = isentinel;
    Dvec des = {0.31, -0.72, 0.05, 0.94, -0.28, 0.66, -0.97, 0.47};
    // Eight columns of eight, enough for the row with seven covariates. work and iwork are
    // likewise larger than lwork and liwork say, so a row can raise the lengths without
    // reallocating.
    Dvec s = Dvec(64, 0.5);
    Dvec y = tarn_test::high_entropy(8, 54);
    Dvec hatd = Dvec(8, sentinel), lgrange = Dvec(2, sentinel), fitsum = Dvec(5, sentinel);
    Dvec coef = Dvec(18, sentinel), sv = Dvec(8, sentinel), crittab = Dvec(18, sentinel);
    Dvec srchsum = Dvec(9, sentinel), work = Dvec(600, sentinel);
    Ivec iout = Ivec(4, isentinel), iwork = Ivec(40, isentinel);

    PartialCall() { clear_block(); }

    std::vector<Region> regions()
    {
        // 1, the early 4, 7 and 8: info and iout(3). 2, 1001, 3, 4: iout(2),
        // iout(4) and the search's iwork(1..2 nobs); des as on entry. From
        // 1101 (and on 1006) the design is assembled and the semi-norm
        // driver's arrays written; 1201 to 1206 its criterion driver refused.
        const bool searched = info != 1 && info != 7 && info != 8 && liwork >= 2 * nobs;
        const bool counted = searched;
        // 1006 has to be named because a threshold cannot separate it from 1001: 1001 comes before
        // the design is assembled, 1006 after. Codes 1201 to 1206 leave y and the block alone, so
        // criterion starts at 1211.
        const bool fitted = info == 1006 || info >= 1101, criterion = info >= 1211;
        const std::size_t n = std::size_t(nobs > 0 ? nobs : 0);
        return {
            region("des", des, fitted),
            region("s", s, false),
            region("y", y, criterion),
            region("hatd", hatd, false),
            region("lgrange", lgrange, criterion),
            {"fitsum(1..4)", fitsum.data(), 32, criterion},
            {"fitsum(5)", fitsum.data() + 4, 8, fitted},
            {"iout(1)", iout.data(), 4, fitted},
            {"iout(2)", iout.data() + 1, 4, counted},
            {"iout(3)", iout.data() + 2, 4, true},
            {"iout(4)", iout.data() + 3, 4, counted},
            region("coef", coef, criterion),
            region("sv", sv, fitted),
            region("crittab", crittab, criterion),
            region("srchsum", srchsum, criterion),
            region("work", work, fitted),
            {"iwork(1..2 nobs)", iwork.data(), 8 * n, searched},
            {"iwork(2 nobs+1..)", iwork.data() + 2 * n, 4 * (iwork.size() - 2 * n), fitted},
            {"gcvcom_", &gcvcom_, sizeof gcvcom_, criterion},
            region("info", info, true),
        };
    }

    void call()
    {
        dptpss_(des.data(), &lddes, &nobs, &dim, &m, s.data(), &lds, &ncov1, &ncov2, y.data(),
                &ngrid, hatd.data(), lgrange.data(), fitsum.data(), iout.data(), coef.data(),
                sv.data(), crittab.data(), &ldcrit, srchsum.data(), work.data(), &lwork,
                iwork.data(), &liwork, &job, &info);
    }
};

// Codes above 1000 are those of the semi-norm driver plus 1000: its 101, 205 and 6 come back as
// 1101, 1205 and 1006.
const std::vector<Row<PartialCall>> partial_rows = {
    {"nobs = 0", [](PartialCall& c) { c.nobs = 0; }, 1},
    {"m = 0", [](PartialCall& c) { c.m = 0; }, 1},
    {"dim = 0", [](PartialCall& c) { c.dim = 0; }, 1},
    {"ncov1 = -1", [](PartialCall& c) { c.ncov1 = -1; }, 1},
    {"ncov2 = -1", [](PartialCall& c) { c.ncov2 = -1; }, 1},
    {"ngrid > ldcrit", [](PartialCall& c) { c.ngrid = 7; }, 1},
    {"2m = dim",
     [](PartialCall& c) {
         c.m = 1;
         c.dim = 2;
     },
     1},
    {"iwork shorter than 2 nobs before the replicate search", [](PartialCall& c) { c.liwork = 15; },
     4},
    {"a shared point with two first-group covariate values",
     [](PartialCall& c) {
         // Observations 3 and 6 share a point while the covariate is 0.5 for one and 1.0 for the
         // other. The first group takes part in deciding what is a replicate.
         c.ncov1 = 1;
         c.des[5] = c.des[2];
         c.s[5] = 1.0;
     },
     2},
    {"one distinct point: nothing penalised", [](PartialCall& c) { c.des.assign(8, 0.25); }, 1001},
    {"work one short", [](PartialCall& c) { c.lwork = 261; }, 3},
    {"iwork one short", [](PartialCall& c) { c.liwork = 29; }, 4},
    {"more unpenalised terms than observations",
     [](PartialCall& c) {
         // The lengths go up to the full size of the arrays, so that 3 and 4 cannot come before
         // the semi-norm driver sees nnull = 2 + 7 = 9 against 8 observations.
         c.ncov2 = 7; // nnull = 9 > nobs
         c.lwork = 600;
         c.liwork = 40;
     },
     1101},
    {"caller's interval inverted",
     [](PartialCall& c) {
         c.job = 10;
         c.lgrange = {1.0, 0.0};
     },
     1205},
    {"caller's interval whose 10^t overflows",
     [](PartialCall& c) {
         // The interval is in order, but 10^400 is beyond double; the code is the same as for an
         // inverted one.
         c.job = 10;
         c.lgrange = {0.0, 400.0};
     },
     1205},
    {"lddes < nobs", [](PartialCall& c) { c.lddes = 7; }, 7},
    {"lds < nobs with a covariate",
     [](PartialCall& c) {
         // A covariate of the second group is enough to make lds count.
         c.ncov2 = 1;
         c.lds = 7;
     },
     7},
    {"iwork short before a short lddes",
     [](PartialCall& c) {
         c.liwork = 15;
         c.lddes = 7;
     },
     4},
    {"a NaN design point", [](PartialCall& c) { c.des[0] = nan; }, 8},
    {"an infinite response", [](PartialCall& c) { c.y[1] = -refusals::inf; }, 8},
    {"a NaN covariate of the second group",
     [](PartialCall& c) {
         c.ncov2 = 1;
         c.s[3] = nan;
     },
     8},
    {"a NaN true value with the diagnostics",
     [](PartialCall& c) {
         // The diagnostics are the hundreds digit here, as in the semi-norm driver, not the
         // thousands digit of dtpss_.
         c.job = 100;
         c.hatd.assign(8, 0.5);
         c.hatd[4] = nan;
     },
     8},
    {"a design whose kernel overflows: the assembled design is not finite",
     [](PartialCall& c) {
         // The points stay finite at about 1e120, so the scan behind code 8 accepts them. For
         // order 2 in one variable the kernel grows with the cube of the distance, about 1e360,
         // which overflows; the design is therefore checked again once assembled.
         for (auto& x : c.des) x = x * 1e120;
     },
     1006},
};

TEST(Refusals, PartialThinPlateDriver)
{
    check_baseline(PartialCall{});
    {
        PartialCall c;
        c.lds = 0; // no covariates: s is not read
        check_baseline(c);
    }
    check_table(partial_rows, [] { return PartialCall{}; },
                {1, 2, 3, 4, 7, 8, 1001, 1006, 1101, 1205});
}

// ---------------------------------------------------------------- dpred_

// 3 new points in one variable, order 2 (npoly = 2), 4 distinct points, one
// covariate of each group: ncoef = 8, lwork = (2 + 4) 3.
struct PredictCall {
    // ncoef = 2 + 4 + 1 + 1 = 8 must match exactly, and lwork = 6 * 3 = 18 is the minimum. The
    // leading dimensions equal the counts they serve.
    int32_t ldxpred = 3, npred = 3, dim = 1, m = 2, ldxu = 4, nuobs = 4, ldspred = 3;
    int32_t ncov1 = 1, ncov2 = 1, ncoef = 8, lwork = 18, info = isentinel;
    Dvec xpred = {0.1, -0.4, 0.8}, xu = {0.3, -0.6, 0.9, 0.0};
    Dvec spred = tarn_test::high_entropy(6, 55), coef = tarn_test::high_entropy(8, 56);
    Dvec ypred = Dvec(3, sentinel), work = Dvec(18, sentinel);
    Ivec iwork = Ivec(1, isentinel);

    // Validation comes before any output, so info is the one region a refusal may change. This
    // routine's regions do not include gcvcom_.
    std::vector<Region> regions()
    {
        return {
            region("xpred", xpred, false), region("xu", xu, false),
            region("spred", spred, false), region("coef", coef, false),
            region("ypred", ypred, false), region("work", work, false),
            region("iwork", iwork, false), region("info", info, true),
        };
    }

    void call()
    {
        dpred_(xpred.data(), &ldxpred, &npred, &dim, &m, xu.data(), &ldxu, &nuobs, spred.data(),
               &ldspred, &ncov1, &ncov2, coef.data(), &ncoef, ypred.data(), work.data(), &lwork,
               iwork.data(), &info);
    }
};

const std::vector<Row<PredictCall>> predict_rows = {
    {"nuobs = 0", [](PredictCall& c) { c.nuobs = 0; }, 1},
    {"m = 0", [](PredictCall& c) { c.m = 0; }, 1},
    {"dim = 0", [](PredictCall& c) { c.dim = 0; }, 1},
    {"2m = dim",
     [](PredictCall& c) {
         c.m = 1;
         c.dim = 2;
     },
     1},
    {"ncov1 = -1 with ncoef to match",
     [](PredictCall& c) {
         // 2 + 4 - 1 + 1 = 6, so ncoef agrees with the negative count and the consistency check
         // cannot catch it. The sign needs a test of its own; the next row does the same with 2 +
         // 4 + 1 - 3 = 4.
         c.ncov1 = -1;
         c.ncoef = 6;
     },
     1},
    {"ncov2 = -3 with ncoef to match",
     [](PredictCall& c) {
         c.ncov2 = -3;
         c.ncoef = 4;
     },
     1},
    {"nuobs = 0 before an inconsistent ncoef",
     [](PredictCall& c) {
         c.nuobs = 0;
         c.ncoef = 1;
     },
     1},
    {"ncoef one short", [](PredictCall& c) { c.ncoef = 7; }, 2},
    {"ncoef one over", [](PredictCall& c) { c.ncoef = 9; }, 2},
    {"ncoef inconsistent before a short work",
     [](PredictCall& c) {
         // A work length of 0 would give 3, but ncoef is compared first.
         c.ncoef = 9;
         c.lwork = 0;
     },
     2},
    {"work one short", [](PredictCall& c) { c.lwork = 17; }, 3},
    {"ldxpred < npred", [](PredictCall& c) { c.ldxpred = 2; }, 5},
    {"ldxu < nuobs", [](PredictCall& c) { c.ldxu = 3; }, 5},
    {"ldspred < npred", [](PredictCall& c) { c.ldspred = 2; }, 5},
    {"work short before a short ldxpred",
     [](PredictCall& c) {
         // The work length is tested before the leading dimensions, although 5 follows 3 only
         // because 4 cannot be produced.
         c.lwork = 17;
         c.ldxpred = 2;
     },
     3},
};

TEST(Refusals, Prediction)
{
    check_baseline(PredictCall{});
    {
        // No point to predict at: no array is read, whatever the leading
        // dimensions say.
        PredictCall c;
        // With no points asked for, the leading dimensions of 0 must not be refused, even though
        // ldxu = 0 is below nuobs = 4.
        c.npred = 0;
        c.ldxpred = c.ldxu = c.ldspred = 0;
        check_baseline(c);
    }
    check_table(predict_rows, [] { return PredictCall{}; }, {1, 2, 3, 5});
}
} // namespace
