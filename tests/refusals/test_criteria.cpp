// Refusal tables of the criterion drivers dgcv_, dgcvnew_ and dgcv1_ and of
// the coefficient recovery dcfcr_ and dcfcr1_. The drivers' validation codes
// (data that are not finite included) write info alone; a refused search
// (11, 12, 14, 16) writes y (the rotated response) and the block's input
// fields; a search without a finite result (17) also the search results,
// RSS and trace; sv(1)^2 overflowing (23) also lambda; a refused recovery
// (21, 22) and a fit that is not finite (31) the search results,
// fitsum(1..4), y, coef and the work array; none writes hatd (the job asks
// for no diagnostics), fitsum(5) or the factors. The recovery routines'
// refusals leave zr shrunk, pval set and coef with intermediate values, and
// every factor as it was (replaced diagonals and pivots are restored).

#include "refusals.hpp"

#include <cstdint>
#include <vector>

namespace {
using refusals::check_baseline;
using refusals::check_table;
using refusals::isentinel;
using refusals::region;
using refusals::Region;
using refusals::Row;
using refusals::sentinel;
using Dvec = std::vector<double>;
using Ivec = std::vector<int32_t>;

// The canonical form ddcom_ leaves for 8 observations, 4 coefficients and
// the penalty diag(4, 1, 2.25, 0): nnull = 1, nfree = 3, ldx = 8.
struct Canonical {
    // The fourth column of xd, from offset 3 * 8 = 24, holds the 1 x 1 null-space triangle, which
    // is why rows below spoil xd[24]. ldec = 16 is exactly what dec needs: 4 entries for the
    // pivoted factor, 3 singular values and a 3 x 3 matrix v.
    int32_t n = 8, npar = 4, nnull = 1, nfree = 3, ldx = 8, ldsig = 4, ldec = 16;
    Dvec xd = tarn_test::high_entropy(32, 41);
    Dvec sig = Dvec(16, 0.0), dec = Dvec(16, 0.0);
    Ivec ipvt = Ivec(4, 0);

    // Runs the real reduction, so each table row starts from factors that belong together and
    // damages one of them afterwards. xd and sig are overwritten in place.
    Canonical()
    {
        // In column-major storage with leading dimension 4 the diagonal sits at 0, 5, 10 and 15.
        // Entry 15 stays zero, which gives the penalty rank 3 and agrees with nnull = 1.
        sig[0] = 4.0;
        sig[5] = 1.0;
        sig[10] = 2.25;
        // Work is 8 + 3 * 8 = 32 long and iwork has one entry for each of the nfree = 3 penalised
        // directions. With trunc = 0 and a zero tolerance the full decomposition is taken.
        const int32_t lwork = 8 + 3 * 8, liwork = 3, trunc = 0;
        const double trtol = 0.0;
        Dvec sv(3), work(static_cast<std::size_t>(lwork));
        Ivec iwork(3);
        // Starting info at -1 means the check for 0 below passes only if ddcom_ has set it.
        int32_t nsv = 0, info = -1;
        double ssqtr = 0.0;
        ddcom_(xd.data(), &ldx, sig.data(), &ldsig, &n, &npar, &nnull, &trtol, &nsv, sv.data(),
               ipvt.data(), dec.data(), &ldec, &ssqtr, work.data(), &lwork, iwork.data(), &liwork,
               &trunc, &info);
        EXPECT_EQ(info, 0);
    }
    // The singular values follow the npar = 4 leading entries of dec, so sv()[0..2] are dec[4..6]
    // and v starts at dec[7]. Rows change them through this pointer after construction.
    double* sv() { return dec.data() + npar; }
};

// What a criterion driver's code lets it write: from 11 on y (rotated) and
// the block's input fields; a search that ran (17, and from 21 on) its
// results, RSS and trace; from 21 on (and on 23) lambda; from 21 on, but
// not on 23, the penalty value and coef.
struct Stages {
    // Each flag opens a group of regions. Examples: 11 gives search alone; 17 gives search and
    // found; 23 adds lambda but not recovered; 21, 22 and 31 give all four. A code below 11, and
    // the sentinel held before the call, gives none, so every output must then keep its bytes.
    bool search, found, lambda, recovered;
    explicit Stages(int32_t info)
        : search(info >= 11), found(info == 17 || info >= 21), lambda(info >= 21),
          recovered(info >= 21 && info != 23)
    {
    }
};

// 1e160 squared is 1e320, beyond the largest double of about 1.8e308, while the value itself is
// finite and so passes the check of the data.
const double huge_sv = 1e160; // its square overflows

// ---------------------------------------------------------------- dgcv_, dgcvnew_

constexpr int32_t plain = -100; // dgcv_ rather than dgcvnew_

// One baseline serves both drivers, with imeth choosing between them, so the same rows can be run
// through each. The lengths passed to the driver are separate from the vectors' sizes: a row that
// declares an array too short leaves the real storage at full size.
struct GcvCall {
    Canonical f;
    int32_t imeth = plain;
    // These are copies, so a row can pass a wrong n, npar, nnull or ldec without disturbing the
    // canonical form. The leading dimensions are passed straight from f; changing them after
    // construction affects the call alone. ngrid = 5 is below ldcrit = 6, and the row with ngrid =
    // 7 crosses that limit.
    int32_t n = f.n, npar = f.npar, nnull = f.nnull, ldec = f.ldec, ngrid = 5, ldcrit = 6;
    // A work length of 11 is the least accepted: the row that passes 10 expects code 4. With job =
    // 0 the driver computes its own interval, so the sentinels in lgrange are not taken as input.
    int32_t lwork = 11, job = 0, info = isentinel;
    Dvec y = tarn_test::high_entropy(8, 42);
    Dvec hatd = Dvec(8, sentinel), lgrange = Dvec(2, sentinel), fitsum = Dvec(5, sentinel);
    Dvec coef = Dvec(4, sentinel), crittab = Dvec(18, sentinel), srchsum = Dvec(9, sentinel);
    Dvec work = Dvec(11, sentinel);

    // gcvcom_ is global and would otherwise carry the results of the previous row into this one.
    // Each call must therefore be constructed just before it is used; building another one in
    // between resets the shared block.
    GcvCall() { gcvcom_ = tarn_gcvcom{sentinel, sentinel, sentinel, isentinel, isentinel}; }

    std::vector<Region> regions()
    {
        // This is evaluated twice for a row. Before the call info is still the sentinel and the
        // bytes are what matter; after it the flags follow from the returned code.
        const Stages st(info);
        // check_table pairs the regions before and after the call by index, so their number, order
        // and sizes must not depend on info; only the flags may. fitsum is split because its
        // entries are written at different stages: after 23, fitsum(1) may have changed but
        // fitsum(2) may not. Both gcvcom_ regions cover 16 bytes from a member's address and so
        // rely on the order in which the block's members are laid out.
        return {
            region("xd", f.xd, false),
            region("sig", f.sig, false),
            region("ipvt", f.ipvt, false),
            region("dec", f.dec, false),
            region("y", y, st.search),
            region("hatd", hatd, false),
            region("lgrange", lgrange, st.found),
            {"fitsum(1)", fitsum.data(), 8, st.lambda},
            {"fitsum(2)", fitsum.data() + 1, 8, st.recovered},
            {"fitsum(3..4)", fitsum.data() + 2, 16, st.found},
            {"fitsum(5)", fitsum.data() + 4, 8, false},
            region("coef", coef, st.recovered),
            region("crittab", crittab, st.found),
            region("srchsum", srchsum, st.found),
            region("work", work, st.search),
            {"gcvcom_.rsscur, trcur", &gcvcom_.rsscur, 16, st.found},
            {"gcvcom_ input fields", &gcvcom_.rssfix, 16, st.search},
            region("info", info, true),
        };
    }

    void call()
    {
        // Rows use invalid methods such as -1, which must still reach dgcvnew_; that is why the
        // marker for dgcv_ is a value no row uses. The two argument lists agree except for imeth,
        // appended after info.
        if (imeth == plain) {
            dgcv_(f.xd.data(), &f.ldx, y.data(), f.sig.data(), &f.ldsig, &n, &npar, &nnull,
                  f.ipvt.data(), f.dec.data(), &ldec, hatd.data(), lgrange.data(), &ngrid,
                  fitsum.data(), coef.data(), crittab.data(), &ldcrit, srchsum.data(), work.data(),
                  &lwork, &job, &info);
        } else {
            dgcvnew_(f.xd.data(), &f.ldx, y.data(), f.sig.data(), &f.ldsig, &n, &npar, &nnull,
                     f.ipvt.data(), f.dec.data(), &ldec, hatd.data(), lgrange.data(), &ngrid,
                     fitsum.data(), coef.data(), crittab.data(), &ldcrit, srchsum.data(),
                     work.data(), &lwork, &job, &info, &imeth);
        }
    }
};

// A row named "X before Y" has two faults and expects the code of the first, which fixes the order
// of the checks as well as their codes. The changes are lambdas without captures, since Row stores
// a plain function pointer.
const std::vector<Row<GcvCall>> gcv_rows = {
    {"n = 0", [](GcvCall& c) { c.n = 0; }, 1},
    {"npar = 0", [](GcvCall& c) { c.npar = 0; }, 1},
    {"nnull = -1", [](GcvCall& c) { c.nnull = -1; }, 1},
    {"nnull = npar", [](GcvCall& c) { c.nnull = 4; }, 1},
    {"n < nnull",
     [](GcvCall& c) {
         // nnull = 3 is still below npar = 4, so n = 2 < 3 is the one fault here.
         c.nnull = 3;
         c.n = 2;
     },
     1},
    {"n = 0 before a bad grid",
     [](GcvCall& c) {
         c.n = 0;
         c.ngrid = -1;
     },
     1},
    {"ngrid < 0", [](GcvCall& c) { c.ngrid = -1; }, 2},
    {"ldcrit < ngrid", [](GcvCall& c) { c.ngrid = 7; }, 2},
    {"ldcrit < ngrid before a short dec",
     [](GcvCall& c) {
         c.ngrid = 7;
         c.ldec = 0;
     },
     2},
    {"dec one short", [](GcvCall& c) { c.ldec = 15; }, 3},
    {"dec short before a short work",
     [](GcvCall& c) {
         c.ldec = 15;
         c.lwork = 0;
     },
     3},
    {"work one short", [](GcvCall& c) { c.lwork = 10; }, 4},
    {"work short before an inverted interval",
     [](GcvCall& c) {
         c.lwork = 10;
         c.job = 10;
         c.lgrange = {2.0, 1.0};
     },
     4},
    {"caller's interval inverted",
     [](GcvCall& c) {
         // The tens digit of job makes lgrange an input; without it the inverted ends would not be
         // looked at. The ends are exponents t of 10^t.
         c.job = 10;
         c.lgrange = {2.0, 1.0};
     },
     5},
    {"all singular values zero", [](GcvCall& c) { c.f.sv()[0] = c.f.sv()[1] = c.f.sv()[2] = 0.0; },
     11},
    {"the last singular value used negative", [](GcvCall& c) { c.f.sv()[2] = -0.5; }, 12},
    {"sv(1)^2 underflows: no component with a computed interval",
     [](GcvCall& c) {
         // 1e-200 squared is 1e-400, which rounds to zero in double precision. Unlike the row for
         // 11, the singular value itself is not zero, and the other two are cleared so that no
         // component is left.
         c.f.sv()[0] = 1e-200;
         c.f.sv()[1] = c.f.sv()[2] = 0.0;
     },
     14},
    {"the null-space triangle singular", [](GcvCall& c) { c.f.xd[std::size_t(3 * 8)] = 0.0; }, 21},
    {"the penalty triangle with a zero diagonal element", [](GcvCall& c) { c.f.sig[0] = 0.0; }, 22},
    {"caller's interval with an end not a number",
     [](GcvCall& c) {
         // Every ordered comparison with a NaN is false, so testing whether the lower end exceeds
         // the upper one would not detect this interval.
         c.job = 10;
         c.lgrange = {refusals::nan, 1.0};
     },
     5},
    {"caller's interval with an infinite end",
     [](GcvCall& c) {
         c.job = 10;
         c.lgrange = {-refusals::inf, 1.0};
     },
     5},
    {"caller's interval whose 10^t overflows at the top",
     [](GcvCall& c) {
         // Both ends are finite and in order, yet 10^1e308 overflows, and so does the width of
         // 2e308.
         c.job = 10;
         c.lgrange = {-1e308, 1e308};
     },
     5},
    {"ldxd < n", [](GcvCall& c) { c.f.ldx = 7; }, 7},
    {"ldsig < npar", [](GcvCall& c) { c.f.ldsig = 3; }, 7},
    {"ldsig short before a NaN in y",
     [](GcvCall& c) {
         // Both a dimension and the data are wrong; 7 shows that the dimensions are checked before
         // y.
         c.f.ldsig = 3;
         c.y[2] = refusals::nan;
     },
     7},
    {"a NaN in y", [](GcvCall& c) { c.y[4] = refusals::nan; }, 8},
    {"an infinite singular value", [](GcvCall& c) { c.f.sv()[0] = refusals::inf; }, 8},
    {"a NaN true value with the diagnostics",
     [](GcvCall& c) {
         // The hundreds digit asks for the diagnostics, for which hatd brings in the true values.
         // Replacing the sentinels by 0.5 leaves the NaN as the one bad entry, and putting it last
         // requires the check to reach the end of the array. The region comparison works on bytes,
         // so the NaN there does not count as a change.
         c.job = 100;
         c.hatd.assign(8, 0.5);
         c.hatd[7] = refusals::nan;
     },
     8},
    {"a response whose sum of squares overflows", [](GcvCall& c) { c.y[0] = 1e200; }, 16},
    {"the search ends where n lambda overflows",
     [](GcvCall& c) {
         // The computed interval reaches 2 log10(1e154) + 2 = 310, and the
         // criterion keeps falling beyond 10^308.25.
         c.f.sv()[0] = 1e154;
         c.ngrid = 2;
     },
     17},
    {"sv(1)^2 overflows: the recovery would lose its component",
     [](GcvCall& c) {
         // By the rule quoted in the row above, a computed interval would reach 2 * 160 + 2 = 322.
         // The caller's interval keeps lambda moderate, so the search finishes and the refusal
         // comes from the recovery.
         c.f.sv()[0] = huge_sv;
         c.job = 10;
         c.lgrange = {-1.0, 1.0};
     },
     23},
    {"a subnormal null-space triangle: coefficients overflow",
     [](GcvCall& c) { c.f.xd[std::size_t(3 * 8)] = 1e-310; }, 31},
};

// Code 5 comes from two places on either side of the check of imeth. With imeth = 7, the inverted
// interval {2, 1} gives 5, but {0, 400}, which is in order and fails only because 10^400
// overflows, gives 6.
const std::vector<Row<GcvCall>> gcvnew_rows = {
    {"imeth = 3", [](GcvCall& c) { c.imeth = 3; }, 6},
    {"imeth = -1", [](GcvCall& c) { c.imeth = -1; }, 6},
    {"inverted interval before imeth",
     [](GcvCall& c) {
         c.imeth = 7;
         c.job = 10;
         c.lgrange = {2.0, 1.0};
     },
     5},
    {"imeth before an interval whose 10^t overflows",
     [](GcvCall& c) {
         c.imeth = 7;
         c.job = 10;
         c.lgrange = {0.0, 400.0};
     },
     6},
};

TEST(Refusals, SemiNormCriterionDrivers)
{
    // If the unchanged call were refused, a row could produce its code for a reason other than its
    // own change, so the baseline is checked first.
    check_baseline(GcvCall{});
    check_table(gcv_rows, [] { return GcvCall{}; },
                {1, 2, 3, 4, 5, 7, 8, 11, 12, 14, 16, 17, 21, 22, 23, 31});
    for (const int32_t imeth : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "dgcvnew_ imeth " << imeth);
        // The shared rows are copied and extended for dgcvnew_; code 6 therefore appears in the
        // expected set below but not in the one for dgcv_.
        std::vector<Row<GcvCall>> rows = gcv_rows;
        rows.insert(rows.end(), gcvnew_rows.begin(), gcvnew_rows.end());
        // The row's change runs after make, so rows that set imeth themselves override the
        // captured value. check_table takes the maker as a template argument, which is why this
        // lambda may capture.
        const auto make = [imeth] {
            GcvCall c;
            c.imeth = imeth;
            return c;
        };
        check_baseline(make());
        check_table(rows, make, {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 16, 17, 21, 22, 23, 31});
    }
}

// ---------------------------------------------------------------- dgcv1_

// A thin plate problem at 6 distinct points of 8 observations with nnull =
// 2: tq the QR form of a random 6 x 2 matrix, u and xr random.
struct Gcv1Call {
    int32_t ldxd = 6, nuniq = 6, n = 8, ldtq = 6, nnull = 2, ngrid = 5, ldcrit = 6;
    // lwork = 10 meets two bounds that coincide here: n + nnull = 8 + 2 and 2 nuniq - nnull = 12 -
    // 2.
    int32_t lwork = 10, job = 0, info = isentinel;
    double ssrep = 0.5;
    Dvec xd = tarn_test::high_entropy(36, 43), tq = tarn_test::high_entropy(12, 44);
    // There are nuniq - nnull = 4 singular values, in decreasing order; the rows rely on sv[0]
    // being the largest and sv[3] the last.
    Dvec tqraux = Dvec(2, 0.0), sv = {4.0, 2.0, 1.0, 0.5};
    Dvec y = tarn_test::high_entropy(6, 45);
    Dvec hatd = Dvec(6, sentinel), lgrange = Dvec(2, sentinel), fitsum = Dvec(5, sentinel);
    Dvec coef = Dvec(8, sentinel), crittab = Dvec(18, sentinel), srchsum = Dvec(9, sentinel);
    Dvec work = Dvec(10, sentinel);

    Gcv1Call()
    {
        // With no pivoting requested, dqrdc_ does not reference its pivot and work arrays, so null
        // pointers may be passed for them. Afterwards the 2 x 2 triangle is in tq[0], tq[6] and
        // tq[7], the entries that rows change.
        const int32_t pivot = 0;
        dqrdc_(tq.data(), &ldtq, &nuniq, &nnull, tqraux.data(), nullptr, nullptr, &pivot);
        gcvcom_ = tarn_gcvcom{sentinel, sentinel, sentinel, isentinel, isentinel};
    }

    std::vector<Region> regions()
    {
        // The stage codes from 11 on have the same meaning as in dgcv_, so the same flags apply,
        // although the validation codes below 11 are numbered differently.
        const Stages st(info);
        return {
            region("xd", xd, false),
            region("tq", tq, false),
            region("tqraux", tqraux, false),
            region("sv", sv, false),
            region("y", y, st.search),
            region("hatd", hatd, false),
            region("lgrange", lgrange, st.found),
            {"fitsum(1)", fitsum.data(), 8, st.lambda},
            {"fitsum(2)", fitsum.data() + 1, 8, st.recovered},
            {"fitsum(3..4)", fitsum.data() + 2, 16, st.found},
            {"fitsum(5)", fitsum.data() + 4, 8, false},
            region("coef", coef, st.recovered),
            region("crittab", crittab, st.found),
            region("srchsum", srchsum, st.found),
            region("work", work, st.search),
            {"gcvcom_.rsscur, trcur", &gcvcom_.rsscur, 16, st.found},
            {"gcvcom_ input fields", &gcvcom_.rssfix, 16, st.search},
            region("info", info, true),
        };
    }

    void call()
    {
        dgcv1_(xd.data(), &ldxd, y.data(), &nuniq, &n, tq.data(), &ldtq, &nnull, tqraux.data(),
               sv.data(), hatd.data(), lgrange.data(), &ssrep, &ngrid, fitsum.data(), coef.data(),
               crittab.data(), &ldcrit, srchsum.data(), work.data(), &lwork, &job, &info);
    }
};

// dgcv1_ has its own numbering: an invalid interval is 4, a short dimension 5 and data that are
// not finite 6, where dgcv_ uses 5, 7 and 8.
const std::vector<Row<Gcv1Call>> gcv1_rows = {
    {"nuniq = 0", [](Gcv1Call& c) { c.nuniq = 0; }, 1},
    {"nnull = 0", [](Gcv1Call& c) { c.nnull = 0; }, 1},
    {"nnull = nuniq", [](Gcv1Call& c) { c.nnull = 6; }, 1},
    {"nnull = 0 before a bad grid",
     [](Gcv1Call& c) {
         c.nnull = 0;
         c.ngrid = -2;
     },
     1},
    {"ngrid < 0", [](Gcv1Call& c) { c.ngrid = -1; }, 2},
    {"ldcrit < ngrid", [](Gcv1Call& c) { c.ldcrit = 4; }, 2},
    {"ldcrit < ngrid before a short work",
     [](Gcv1Call& c) {
         c.ldcrit = 4;
         c.lwork = 0;
     },
     2},
    {"work shorter than n + nnull", [](Gcv1Call& c) { c.lwork = 9; }, 3},
    {"work shorter than 2 nuniq - nnull",
     [](Gcv1Call& c) {
         // Lowering n to 6 separates the two bounds on work: n + nnull drops to 8, which 9
         // satisfies, while 2 nuniq - nnull stays at 10. With n = 8 a length of 9 would break
         // both.
         c.n = 6;
         c.lwork = 9;
     },
     3},
    {"work short before an inverted interval",
     [](Gcv1Call& c) {
         c.lwork = 9;
         c.job = 10;
         c.lgrange = {1.0, -1.0};
     },
     3},
    {"caller's interval inverted",
     [](Gcv1Call& c) {
         c.job = 10;
         c.lgrange = {1.0, -1.0};
     },
     4},
    {"all singular values zero",
     [](Gcv1Call& c) {
         c.sv = {0.0, 0.0, 0.0, 0.0};
     },
     11},
    {"the last singular value used negative", [](Gcv1Call& c) { c.sv[3] = -0.5; }, 12},
    {"sv(1)^2 underflows: no component with a computed interval",
     [](Gcv1Call& c) {
         c.sv = {1e-200, 0.0, 0.0, 0.0};
     },
     14},
    {"the null-space triangle singular", [](Gcv1Call& c) { c.tq[7] = 0.0; }, 21},
    {"caller's interval with an end not a number",
     [](Gcv1Call& c) {
         c.job = 10;
         c.lgrange = {0.0, refusals::nan};
     },
     4},
    {"caller's interval whose 10^t overflows at the top",
     [](Gcv1Call& c) {
         // 10^309 is just past the largest double, about 1.8 * 10^308, so only the upper end is at
         // fault.
         c.job = 10;
         c.lgrange = {0.0, 309.0};
     },
     4},
    {"ldxd < nuniq", [](Gcv1Call& c) { c.ldxd = 5; }, 5},
    {"ldtq < nuniq", [](Gcv1Call& c) { c.ldtq = 5; }, 5},
    {"a NaN in y", [](Gcv1Call& c) { c.y[1] = refusals::nan; }, 6},
    {"an infinite singular value", [](Gcv1Call& c) { c.sv[0] = refusals::inf; }, 6},
    {"ssrep not a number", [](Gcv1Call& c) { c.ssrep = refusals::nan; }, 6},
    {"a response whose sum of squares overflows", [](Gcv1Call& c) { c.y[5] = 1e200; }, 16},
    {"ssrep infinite", [](Gcv1Call& c) { c.ssrep = 1e308 * 10.0; }, 6},
    {"sv(1)^2 overflows: the recovery would lose its component",
     [](Gcv1Call& c) {
         c.sv[0] = huge_sv;
         c.job = 10;
         c.lgrange = {-1.0, 1.0};
     },
     23},
    {"a subnormal null-space triangle: coefficients overflow",
     [](Gcv1Call& c) {
         // The triangle becomes 1e-310 times the identity: tiny but perfectly conditioned, so it
         // is not refused as singular. Dividing by 1e-310 overflows for any value above about
         // 0.018, and the fit is then not finite.
         c.tq[0] = 1e-310;
         c.tq[6] = 0.0;
         c.tq[7] = 1e-310;
     },
     31},
};

TEST(Refusals, ThinPlateCriterionDriver)
{
    // The expected set has no 22, because dgcv1_ takes no penalty triangle, and no 17, for which
    // this table has no row.
    check_baseline(Gcv1Call{});
    check_table(gcv1_rows, [] { return Gcv1Call{}; },
                {1, 2, 3, 4, 5, 6, 11, 12, 14, 16, 21, 23, 31});
}

// ---------------------------------------------------------------- dcfcr_, dcfcr1_

struct RecoveryCall {
    Canonical f;
    int32_t nsv = 3, info = isentinel;
    double nlam = 0.75, pval = sentinel;
    // y has nnull = 1 entry and zr nfree = 3, one for each singular value in use.
    Dvec y = {0.5};
    Dvec zr = {1.25, -0.5, 0.75};
    Dvec coef = Dvec(4, sentinel), work = Dvec(1, sentinel);

    std::vector<Region> regions()
    {
        // The flags are constant because a refusal may come after zr, coef, pval and work have
        // been used. The factors stay protected for every code, so a routine that alters a
        // diagonal or the pivots while solving has to put them back before it returns.
        return {
            region("tq, xr (xd)", f.xd, false),
            region("sig", f.sig, false),
            region("ipvt", f.ipvt, false),
            region("sqraux, sv, v (dec)", f.dec, false),
            region("y", y, false),
            region("zr", zr, true),
            region("coef", coef, true),
            region("pval", pval, true),
            region("work", work, true),
            region("info", info, true),
        };
    }

    void call()
    {
        const int32_t ldv = f.nfree;
        // One canonical form supplies several arguments by offset. In xd, xr starts at column 1
        // and tq at column 4, offset 24; in dec, the factor's extra entries are at 0..3, the
        // singular values at 4..6 and v at 7..15 with leading dimension 3.
        dcfcr_(f.xd.data() + 3 * 8, &f.ldx, &f.nnull, f.sig.data(), &f.ldsig, &f.npar, &f.nfree,
               f.dec.data(), f.ipvt.data(), f.xd.data(), &f.ldx, f.sv(), &nsv, f.dec.data() + 7,
               &ldv, &nlam, y.data(), zr.data(), coef.data(), &pval, work.data(), &info);
    }
};

// Setting xd[24] to a NaN must give the same code as zero, and an equality test against zero would
// miss it. sig[5] is the second diagonal element of the penalty triangle.
const std::vector<Row<RecoveryCall>> recovery_rows = {
    {"the null-space triangle singular", [](RecoveryCall& c) { c.f.xd[24] = 0.0; }, 1},
    {"the null-space triangle not a number", [](RecoveryCall& c) { c.f.xd[24] = refusals::nan; },
     1},
    {"the penalty triangle with a zero diagonal element", [](RecoveryCall& c) { c.f.sig[5] = 0.0; },
     2},
};

TEST(Refusals, SemiNormCoefficients)
{
    check_baseline(RecoveryCall{});
    // These codes match the driver's 21 and 22: the same two faults are reported there with 20
    // added.
    check_table(recovery_rows, [] { return RecoveryCall{}; }, {1, 2});
}

struct Recovery1Call {
    // Used for its factors and dimensions alone; its own constructor has already formed the QR
    // decomposition that tq and tqraux hold. The outputs checked are the members declared below.
    Gcv1Call p;
    int32_t nsv = 4, info = isentinel;
    double nlam = 0.75, pval = sentinel;
    Dvec y = {0.5, -1.5};
    Dvec zr = {1.25, -0.5, 0.75, 2.0};
    // Work needs max(nuniq - nnull, nnull) = max(4, 2) = 4 entries.
    Dvec coef = Dvec(8, sentinel), work = Dvec(4, sentinel);

    std::vector<Region> regions()
    {
        return {
            region("tq", p.tq, false),    region("tqraux", p.tqraux, false),
            region("u, xr", p.xd, false), region("sv", p.sv, false),
            region("y", y, false),        region("zr", zr, true),
            region("coef", coef, true),   region("pval", pval, true),
            region("work", work, true),   region("info", info, true),
        };
    }

    void call()
    {
        // u and xr share the columns of xd from the third on, offset 12: xr is the top nnull = 2
        // rows and u the 4 rows beneath, hence the extra 2. The last element of u is 14 + 3 * 6 +
        // 3 = 35, the end of the 36 entries.
        dcfcr1_(p.tq.data(), &p.ldtq, &p.nnull, p.tqraux.data(), p.xd.data() + 2 * 6 + 2, &p.ldxd,
                p.xd.data() + 2 * 6, &p.ldxd, &p.nuniq, p.sv.data(), &nsv, &nlam, y.data(),
                zr.data(), coef.data(), &pval, work.data(), &info);
    }
};

// The singularity test is relative: 1e-15 times the first diagonal element is refused, whereas the
// dgcv1_ row with both diagonal elements at 1e-310 gets past it.
const std::vector<Row<Recovery1Call>> recovery1_rows = {
    {"the null-space triangle singular", [](Recovery1Call& c) { c.p.tq[7] = 0.0; }, 1},
    {"the null-space triangle nearly singular",
     [](Recovery1Call& c) { c.p.tq[7] = 1e-15 * c.p.tq[0]; }, 1},
    {"nnull = 0: no triangle",
     [](Recovery1Call& c) {
         // The pointers in call() keep their offsets when nnull becomes 0. Four columns of 6 rows
         // from offset 14 reach 14 + 3 * 6 + 5 = 37, beyond the original 36 entries, so xd has to
         // grow before the call.
         c.p.nnull = 0;
         c.work.assign(6, sentinel); // max(nuniq - nnull, nnull)
         c.p.xd.resize(48, 0.25);    // u reads nuniq - nnull = 6 rows
     },
     1},
};

TEST(Refusals, ThinPlateCoefficients)
{
    check_baseline(Recovery1Call{});
    // Code 1 is the whole set, since this recovery has no penalty triangle that could give a 2.
    check_table(recovery1_rows, [] { return Recovery1Call{}; }, {1});
}
} // namespace
