// Every documented refusal code of every validating routine, from one table
// per routine: each row turns a valid call into a refused one, names the
// code it must give, and the runner checks, byte for byte against sentinel
// fills, that the call changed nothing but what a refusal may change (info,
// and for the search drivers the input fields of gcvcom_). Rows where two
// conditions hold pin the order of the checks. A table must produce every
// code its routine documents, so a new code without a row fails here.
// Adding a routine: a Call struct (valid baseline, its argument regions, the
// call) and a table.

#include "refusals.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {
using refusals::check_table;
using refusals::inf;
using refusals::isentinel;
using refusals::nan;
using refusals::Region;
using refusals::Row;
using refusals::sentinel;

// ---------------------------------------------------------------- dvlop_, dvlop1_

constexpr int32_t plain = -100; // dvlop_ rather than dvlop1_

// A valid call of dvlop_ or, when imeth is not plain, of dvlop1_. Inputs hold accepted values and
// outputs hold sentinels, so that a stray write shows. A row edits the fields before the call;
// regions() takes addresses and sizes afresh, because a row may replace a vector, as c.sv = {0.0}
// does.
struct SearchCall {
    int32_t imeth = plain;
    int32_t n = 9, nnull = 2, nsv = 4, ngrid = 5, ldcrit = 7, keeprange = 0;
    double ssfix = 0.75, ssnull = 6.5;
    std::vector<double> zr = {1.5, -0.25, 0.625, 2.0};
    std::vector<double> sv = {8.0, 4.0, 2.0, 0.5};
    double lgrange[2] = {-1.0, 3.0};
    // Two values for each of ldcrit = 7 rows, 14 in all; ngrid = 5 stays below ldcrit.
    std::vector<double> crittab = std::vector<double>(14, sentinel);
    double nlam = sentinel;
    double srchsum[9] = {sentinel, sentinel, sentinel, sentinel, sentinel,
                         sentinel, sentinel, sentinel, sentinel};
    double rsstr[2] = {sentinel, sentinel};
    int32_t info = isentinel;

    // gcvcom_ is one global block and would still hold the values of the previous call. Building a
    // SearchCall refills it, copying one does not, and building a second object between a call and
    // its checks would wipe the results.
    SearchCall() { gcvcom_ = tarn_gcvcom{sentinel, sentinel, sentinel, isentinel, isentinel}; }

    // Sizes are in bytes, and the last field says whether a refusal may change the region. A
    // region marked false must keep its sentinel or input bits.
    std::vector<Region> regions()
    {
        return {
            {"zr", zr.data(), zr.size() * 8, false},
            {"sv", sv.data(), sv.size() * 8, false},
            {"lgrange", lgrange, sizeof lgrange, false},
            {"crittab", crittab.data(), crittab.size() * 8, false},
            {"nlam", &nlam, 8, false},
            {"srchsum", srchsum, sizeof srchsum, false},
            {"rsstr", rsstr, sizeof rsstr, false},
            {"gcvcom_.rsscur, trcur", &gcvcom_.rsscur, 16, false},
            {"gcvcom_ input fields", &gcvcom_.rssfix, 8, true},
            {"info", &info, 4, true},
        };
    }

    // The criterion code is passed to dvlop1_ alone, as its last argument. The expectations at the
    // end run after accepted and refused calls alike.
    void call()
    {
        if (imeth == plain) {
            dvlop_(zr.data(), sv.data(), &n, &nnull, &nsv, &ssfix, &ssnull, lgrange, &ngrid, &nlam,
                   crittab.data(), &ldcrit, srchsum, rsstr, &keeprange, &info);
        } else {
            dvlop1_(zr.data(), sv.data(), &n, &nnull, &nsv, &ssfix, &ssnull, lgrange, &ngrid, &nlam,
                    crittab.data(), &ldcrit, srchsum, rsstr, &keeprange, &info, &imeth);
        }
        // The block's input fields are loaded before any check.
        EXPECT_EQ(gcvcom_.nobs, n);
        EXPECT_EQ(gcvcom_.nnull, nnull);
        // Compared by bits because a row sets ssfix to a NaN, which compares unequal to itself.
        EXPECT_SAME_BITS(gcvcom_.rssfix, ssfix);
    }
};

// Refusals every search driver gives (codes 1 to 4 and 6).
const std::vector<Row<SearchCall>> search_rows = {
    {"sv(1) = 0", [](SearchCall& c) { c.sv[0] = 0.0; }, 1},
    {"sv(1) = -0", [](SearchCall& c) { c.sv[0] = -0.0; }, 1},
    {"sv(1) = 0 with nsv = 0 (sv(1) is still read)",
     [](SearchCall& c) {
         // The vector shrinks to the single value that is still read. With a positive sv(1), nsv =
         // 0 gives 4, so the 1 here shows that sv(1) is tested before the count.
         c.sv = {0.0};
         c.nsv = 0;
     },
     1},
    {"sv(1) = 0 before a non-positive last value",
     [](SearchCall& c) {
         c.sv[0] = 0.0;
         c.sv[3] = -1.0;
     },
     1},
    {"sv(nsv) = 0", [](SearchCall& c) { c.sv[3] = 0.0; }, 2},
    {"sv(nsv) negative", [](SearchCall& c) { c.sv[3] = -0.5; }, 2},
    {"sv(nsv) not a number", [](SearchCall& c) { c.sv[3] = nan; }, 2},
    {"sv(nsv) = -infinity", [](SearchCall& c) { c.sv[3] = -inf; }, 2},
    {"nsv negative", [](SearchCall& c) { c.nsv = -1; }, 2},
    {"nsv = INT32_MIN", [](SearchCall& c) { c.nsv = std::numeric_limits<int32_t>::min(); }, 2},
    {"sv(nsv) = 0 before an inverted caller's interval",
     [](SearchCall& c) {
         // The interval from 4 down to 3 would give 3 by itself; the last singular value is tested
         // earlier and gives 2.
         c.sv[3] = 0.0;
         c.keeprange = 1;
         c.lgrange[0] = 4.0;
     },
     2},
    {"caller's interval inverted",
     [](SearchCall& c) {
         c.keeprange = 1;
         c.lgrange[0] = 3.5;
     },
     3},
    {"caller's interval inverted by a hair",
     [](SearchCall& c) {
         // One step of double above the upper end 3.0, so the ends must be compared without a
         // tolerance. The -7 shows that a nonzero keeprange need not be 1, or even positive, to
         // select the caller's interval.
         c.keeprange = -7;
         c.lgrange[0] = std::nextafter(3.0, inf);
     },
     3},
    {"caller's interval from +infinity down",
     [](SearchCall& c) {
         c.keeprange = 1;
         c.lgrange[0] = inf;
     },
     3},
    {"caller's interval with an end not a number",
     [](SearchCall& c) {
         c.keeprange = 1;
         // Comparisons with a NaN are false, so a check that merely asks whether the lower end
         // exceeds the upper would let this interval through.
         c.lgrange[1] = nan;
     },
     3},
    {"caller's interval whose 10^t overflows at the top",
     [](SearchCall& c) {
         c.keeprange = 1;
         // 10^308.5 is about 3.2e308, above the largest double, about 1.8e308; the interval
         // itself, -1 to 308.5, is in order.
         c.lgrange[1] = 308.5;
     },
     3},
    {"caller's interval from below the range of 10^t is accepted up to a data refusal",
     [](SearchCall& c) {
         c.keeprange = 1;
         // 10^t underflows to zero here, which is no reason to refuse. The table holds refused
         // calls, so the NaN in ssfix supplies a later refusal: getting 6 and not 3 proves that
         // the interval passed.
         c.lgrange[0] = -1e308;
         c.ssfix = nan;
     },
     6},
    {"a component not finite", [](SearchCall& c) { c.zr[2] = inf; }, 6},
    {"a singular value not a number", [](SearchCall& c) { c.sv[1] = nan; }, 6},
    {"ssnull infinite", [](SearchCall& c) { c.ssnull = -inf; }, 6},
    {"an inverted interval before data not finite",
     [](SearchCall& c) {
         // The interval is tested before the data are scanned, so 3 wins over the 6 that the NaN
         // would give.
         c.keeprange = 1;
         c.lgrange[0] = 3.5;
         c.zr[0] = nan;
     },
     3},
    {"computed interval with nsv = 0", [](SearchCall& c) { c.nsv = 0; }, 4},
    {"computed interval with nsv = 0, other counts extreme",
     [](SearchCall& c) {
         c.nsv = 0;
         // n - nnull would overflow int32_t with these counts, so the refusal must not depend on
         // such a difference. call() still expects both counts in the block.
         c.n = std::numeric_limits<int32_t>::min();
         c.nnull = std::numeric_limits<int32_t>::max();
     },
     4},
};

// Refusals of the criterion code, dvlop1_ only (code 5, checked first).
const std::vector<Row<SearchCall>> criterion_rows = {
    {"imeth 3", [](SearchCall& c) { c.imeth = 3; }, 5},
    {"imeth -1", [](SearchCall& c) { c.imeth = -1; }, 5},
    {"imeth INT32_MAX", [](SearchCall& c) { c.imeth = std::numeric_limits<int32_t>::max(); }, 5},
    {"imeth 3 before sv(1) = 0",
     [](SearchCall& c) {
         // With imeth = 1 the zero would give 1. This row and the next two set the criterion code
         // against codes 1, 2 and 3 in turn, and 5 wins each time.
         c.imeth = 3;
         c.sv[0] = 0.0;
     },
     5},
    {"imeth -2 before nsv < 0",
     [](SearchCall& c) {
         c.imeth = -2;
         c.nsv = -3;
     },
     5},
    {"imeth 7 before an inverted interval",
     [](SearchCall& c) {
         c.imeth = 7;
         c.keeprange = 1;
         c.lgrange[0] = 9.0;
     },
     5},
};

// Runs the common rows through dvlop_, then through dvlop1_ once for each valid criterion code.
// The last argument lists the codes the table has to produce.
TEST(Refusals, SearchDrivers)
{
    check_table(search_rows, [] { return SearchCall{}; }, {1, 2, 3, 4, 6});
    for (const int32_t imeth : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "dvlop1_ imeth " << imeth);
        std::vector<Row<SearchCall>> rows = search_rows;
        // Appended for dvlop1_ alone, since dvlop_ has no criterion code and cannot give 5. These
        // rows overwrite the imeth set by the maker below.
        rows.insert(rows.end(), criterion_rows.begin(), criterion_rows.end());
        check_table(rows,
                    [imeth] {
                        SearchCall c;
                        c.imeth = imeth;
                        return c;
                    },
                    {1, 2, 3, 4, 5, 6});
    }
}

// The baseline of the table is a call that succeeds.
TEST(Refusals, SearchBaselineIsAccepted)
{
    // If the baseline itself were refused, a row could pass for the wrong reason. Zero and
    // negative info count as accepted, since the refusal codes are positive.
    for (const int32_t imeth : {plain, 0, 1, 2}) {
        SearchCall c;
        c.imeth = imeth;
        c.call();
        EXPECT_LE(c.info, 0);
    }
}

// ---------------------------------------------------------------- mkxys_

struct DesignCall {
    // Each leading dimension is one above its minimum: ldxd = 5 for n = 4 and ldpen = 6 for ncol =
    // 5. The rows for code 5 therefore go down to 3 and 4.
    int32_t nfour = 8, n = 4, ncol = 5, mord = 2, ldxd = 5, ldpen = 6;
    std::vector<double> x = tarn_test::high_entropy(4, 11, 0.5);
    std::vector<double> fcoef = tarn_test::high_entropy(20, 12);
    std::vector<double> xd = std::vector<double>(40, sentinel);
    std::vector<double> pen = std::vector<double>(48, sentinel);
    std::vector<double> hval = std::vector<double>(4, sentinel);
    std::vector<double> fval = std::vector<double>(4, sentinel);
    std::vector<double> gval = std::vector<double>(4, sentinel);
    int32_t info = isentinel;

    std::vector<Region> regions()
    {
        return {
            {"x", x.data(), x.size() * 8, false},
            {"fcoef", fcoef.data(), fcoef.size() * 8, false},
            {"xd", xd.data(), xd.size() * 8, false},
            {"pen", pen.data(), pen.size() * 8, false},
            {"hval", hval.data(), hval.size() * 8, false},
            {"fval", fval.data(), fval.size() * 8, false},
            {"gval", gval.data(), gval.size() * 8, false},
            {"info", &info, 4, true},
        };
    }

    void call()
    {
        mkxys_(&nfour, &n, &ncol, &mord, x.data(), fcoef.data(), xd.data(), &ldxd, hval.data(),
               pen.data(), &ldpen, fval.data(), gval.data(), &info);
    }
};

// The checks run in the order of their codes: sizes too small, nfour odd, ncol even, ncol out of
// range, leading dimensions. Parity comes before range, so ncol = 10 gives 3 while 9 gives 4. A
// negative odd ncol must also reach 4, although -1 % 2 is -1 and not 1 in C++.
const std::vector<Row<DesignCall>> design_rows = {
    {"nfour = 0", [](DesignCall& c) { c.nfour = 0; }, 1},
    {"nfour = -2", [](DesignCall& c) { c.nfour = -2; }, 1},
    {"nfour = INT32_MIN", [](DesignCall& c) { c.nfour = std::numeric_limits<int32_t>::min(); }, 1},
    {"n = 1", [](DesignCall& c) { c.n = 1; }, 1},
    {"n = INT32_MIN", [](DesignCall& c) { c.n = std::numeric_limits<int32_t>::min(); }, 1},
    {"n = 1 before nfour odd",
     [](DesignCall& c) {
         c.n = 1;
         c.nfour = 7;
     },
     1},
    {"nfour = 1 is too small before it is odd", [](DesignCall& c) { c.nfour = 1; }, 1},
    {"nfour odd", [](DesignCall& c) { c.nfour = 9; }, 2},
    {"nfour = INT32_MAX", [](DesignCall& c) { c.nfour = std::numeric_limits<int32_t>::max(); }, 2},
    {"nfour odd before ncol even",
     [](DesignCall& c) {
         c.nfour = 7;
         c.ncol = 4;
     },
     2},
    {"ncol even", [](DesignCall& c) { c.ncol = 6; }, 3},
    {"ncol = 0", [](DesignCall& c) { c.ncol = 0; }, 3},
    {"ncol even above nfour", [](DesignCall& c) { c.ncol = 10; }, 3},
    {"ncol = INT32_MIN", [](DesignCall& c) { c.ncol = std::numeric_limits<int32_t>::min(); }, 3},
    {"ncol odd above nfour", [](DesignCall& c) { c.ncol = 9; }, 4},
    {"ncol = INT32_MAX", [](DesignCall& c) { c.ncol = std::numeric_limits<int32_t>::max(); }, 4},
    {"ncol odd negative", [](DesignCall& c) { c.ncol = -1; }, 4},
    {"ncol = -INT32_MAX", [](DesignCall& c) { c.ncol = -std::numeric_limits<int32_t>::max(); }, 4},
    {"n huge, ncol odd above nfour",
     [](DesignCall& c) {
         // ldxd = 5 is also short of this n, which would give 5. The refusal has to come before x
         // is read, as x holds four values.
         c.n = std::numeric_limits<int32_t>::max();
         c.ncol = 11;
     },
     4},
    {"ldxd < n", [](DesignCall& c) { c.ldxd = 3; }, 5},
    {"ldpen < ncol", [](DesignCall& c) { c.ldpen = 4; }, 5},
    {"n huge: ldxd short", [](DesignCall& c) { c.n = std::numeric_limits<int32_t>::max(); }, 5},
    {"ncol odd above nfour before a short ldxd",
     [](DesignCall& c) {
         c.ncol = 9;
         c.ldxd = 3;
     },
     4},
};

TEST(Refusals, PeriodicDesign)
{
    check_table(design_rows, [] { return DesignCall{}; }, {1, 2, 3, 4, 5});
}

TEST(Refusals, DesignBaselineIsAccepted)
{
    DesignCall c;
    c.call();
    EXPECT_EQ(c.info, 0);
}
} // namespace
