// Refusal tables of the reduction of a semi-norm problem: ddcom_, dzdc_,
// dtsvdc_, dsgdc_ and dsgdc1_. The validation codes write info alone; the
// codes of a later stage may write what the stages before it wrote, and
// nothing a later stage would have (for example ddcom_'s 11 leaves the
// design alone, since the change of coefficients never ran).
//
// Codes that no input can produce are not in the tables: ddcom_'s 31 to 33
// (its own checks of lwork, trtol and ldx cover what dzdc_ would refuse),
// and dsgdc1_'s 3 (the decomposition of the Cholesky factor of a penalty
// that passed the rank test has finite entries and converges). ddcom_'s 21
// needs a penalty that is not semidefinite: the row is one the fuzz target
// of dsnsm_ found.

#include "refusals.hpp"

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

// A diagonal penalty of order 4 in storage of leading dimension 4.
Dvec diagonal(double a, double b, double c, double d)
{
    Dvec s(16, 0.0);
    s[0] = a;
    s[5] = b;
    s[10] = c;
    s[15] = d;
    return s;
}

// ---------------------------------------------------------------- ddcom_

struct ReduceCall {
    // 6 observations, 4 coefficients, a penalty of rank 3: nnull = 1, w = 3.
    int32_t ldx = 6, ldsig = 4, nobs = 6, npar = 4, nnull = 1, ldec = 16, lwork = 24, liwork = 3;
    int32_t trunc = 0, nsv = isentinel, info = isentinel;
    double trtol = 0.0, ssqtr = sentinel;
    Dvec x = tarn_test::high_entropy(24, 31);
    Dvec sig = diagonal(4.0, 1.0, 2.25, 0.0);
    Dvec sv = Dvec(3, sentinel), dec = Dvec(16, sentinel), work = Dvec(24, sentinel);
    Ivec ipvt = Ivec(4, isentinel), iwork = Ivec(3, isentinel);

    // A symmetric penalty of order 5 that is not semidefinite, with two
    // huge entries, for 3 observations: U_S meets a zero on its diagonal.
    void indefinite()
    {
        sig = refusals::indefinite_penalty();
        ldsig = 5;
        npar = 5;
        nobs = 3;
        ldx = 5;
        ldec = 2 * 5 - 1 + 16;
        lwork = 3 + 4 * 3;
        liwork = 4;
        x = tarn_test::high_entropy(25, 34);
        sv.assign(4, sentinel);
        dec.assign(std::size_t(ldec), sentinel);
        work.assign(std::size_t(lwork), sentinel);
        ipvt.assign(5, isentinel);
        iwork.assign(4, isentinel);
    }

    std::vector<Region> regions()
    {
        // After a failure of a stage, what that stage and the ones before
        // it wrote: the penalty factorisation (11 on), the change of
        // coefficients (21 on: x is permuted, the rows before a failing one
        // transformed, nnull possibly raised), the decomposition (34 to 37).
        const bool penalty = info >= 11, changed = info >= 21,
                   decomposed = info >= 34 && info <= 37;
        return {
            region("x", x, changed),         region("sig", sig, penalty),
            region("nnull", nnull, changed), region("nsv", nsv, decomposed),
            region("sv", sv, decomposed),    region("ipvt", ipvt, penalty),
            region("dec", dec, penalty),     region("ssqtr", ssqtr, decomposed),
            region("work", work, changed),   region("iwork", iwork, decomposed),
            region("info", info, true),
        };
    }

    void call()
    {
        ddcom_(x.data(), &ldx, sig.data(), &ldsig, &nobs, &npar, &nnull, &trtol, &nsv, sv.data(),
               ipvt.data(), dec.data(), &ldec, &ssqtr, work.data(), &lwork, iwork.data(), &liwork,
               &trunc, &info);
    }
};

const std::vector<Row<ReduceCall>> reduce_rows = {
    {"nobs = 0", [](ReduceCall& c) { c.nobs = 0; }, 1},
    {"npar = 0", [](ReduceCall& c) { c.npar = 0; }, 1},
    {"nnull = -1", [](ReduceCall& c) { c.nnull = -1; }, 1},
    {"nnull = npar (w = 0)", [](ReduceCall& c) { c.nnull = 4; }, 1},
    {"nnull > nobs",
     [](ReduceCall& c) {
         c.nobs = 2;
         c.nnull = 3;
     },
     1},
    {"ldx < nobs", [](ReduceCall& c) { c.ldx = 5; }, 1},
    {"ldx < npar",
     [](ReduceCall& c) {
         c.nobs = 3;
         c.ldx = 3;
     },
     1},
    {"trtol < 0", [](ReduceCall& c) { c.trtol = -0.5; }, 1},
    {"nobs = 0 before a short dec",
     [](ReduceCall& c) {
         c.nobs = 0;
         c.ldec = 0;
     },
     1},
    {"dec one short", [](ReduceCall& c) { c.ldec = 15; }, 2},
    {"dec short before a short work",
     [](ReduceCall& c) {
         c.ldec = 15;
         c.lwork = 0;
     },
     2},
    {"work one short", [](ReduceCall& c) { c.lwork = 23; }, 3},
    {"work short before a short iwork",
     [](ReduceCall& c) {
         c.lwork = 23;
         c.liwork = 0;
     },
     3},
    {"iwork one short", [](ReduceCall& c) { c.liwork = 2; }, 4},
    {"ldsig < npar", [](ReduceCall& c) { c.ldsig = 3; }, 5},
    {"iwork short before a short ldsig",
     [](ReduceCall& c) {
         c.liwork = 2;
         c.ldsig = 3;
     },
     4},
    {"penalty of rank 4 with nnull = 1", [](ReduceCall& c) { c.sig[15] = 9.0; }, 11},
    {"a penalty that is not semidefinite: U_S singular", [](ReduceCall& c) { c.indefinite(); }, 21},
    {"a NaN in the design, full decomposition of a tall B", [](ReduceCall& c) { c.x[3] = nan; },
     37},
    {"a NaN in the design, truncated decomposition of a tall B",
     [](ReduceCall& c) {
         c.x[3] = nan;
         c.trunc = 1;
     },
     36},
    {"a NaN in the design, full decomposition of a wide B",
     [](ReduceCall& c) {
         c.nobs = 3;
         c.x[1] = nan;
     },
     35},
    {"a NaN in the design, truncated decomposition of a wide B",
     [](ReduceCall& c) {
         c.nobs = 3;
         c.x[1] = nan;
         c.trunc = 2;
     },
     34},
    {"a zero penalty raises nnull to npar > nobs",
     [](ReduceCall& c) {
         c.sig = diagonal(0.0, 0.0, 0.0, 0.0);
         c.nobs = 3;
         c.nnull = 0;
         c.ldec = 2 * 4 + 16;
         c.lwork = 3 + 4 * 4;
         c.liwork = 4;
         c.sv.assign(4, sentinel);
         c.dec.assign(std::size_t(c.ldec), sentinel);
         c.work.assign(std::size_t(c.lwork), sentinel);
         c.iwork.assign(4, isentinel);
     },
     38},
};

TEST(Refusals, Reduction)
{
    check_baseline(ReduceCall{});
    check_table(reduce_rows, [] { return ReduceCall{}; },
                {1, 2, 3, 4, 5, 11, 21, 34, 35, 36, 37, 38});
}

// ---------------------------------------------------------------- dzdc_

struct SplitCall {
    // 6 rows, 4 columns, 3 penalised: n' = 5 >= w = 3.
    int32_t ldx = 6, nobs = 6, npar = 4, nrank = 3, ldv = 3, lwork = 3 + 6 + 9, liwork = 3;
    int32_t trunc = 0, nsv = isentinel, info = isentinel;
    double trtol = 0.0, ssqtr = sentinel;
    Dvec x = tarn_test::high_entropy(24, 32);
    Dvec qrv = Dvec(1, sentinel), sv = Dvec(3, sentinel), v = Dvec(9, sentinel);
    Dvec work = Dvec(18, sentinel);
    Ivec iwork = Ivec(3, isentinel);

    std::vector<Region> regions()
    {
        // A failed decomposition leaves what the steps before it wrote.
        const bool done = info >= 4 && info <= 7;
        return {
            region("x", x, done),       region("qrv", qrv, done),     region("sv", sv, done),
            region("nsv", nsv, done),   region("v", v, done),         region("ssqtr", ssqtr, done),
            region("work", work, done), region("iwork", iwork, done), region("info", info, true),
        };
    }

    void call()
    {
        dzdc_(x.data(), &ldx, &nobs, &npar, &nrank, &trtol, qrv.data(), sv.data(), &nsv, v.data(),
              &ldv, &ssqtr, work.data(), &lwork, iwork.data(), &liwork, &trunc, &info);
    }
};

const std::vector<Row<SplitCall>> split_rows = {
    {"work one short", [](SplitCall& c) { c.lwork = 17; }, 1},
    {"work short before a negative tolerance",
     [](SplitCall& c) {
         c.lwork = 17;
         c.trtol = -1.0;
     },
     1},
    {"trtol < 0", [](SplitCall& c) { c.trtol = -1.0; }, 2},
    {"wide B with ldx < npar",
     [](SplitCall& c) {
         c.nobs = 3; // n' = 2 < w = 3
         c.ldx = 3;
         c.lwork = 3 + 3 + 6;
     },
     3},
    {"wide B with ldx < npar before nrank > npar",
     [](SplitCall& c) {
         c.nobs = 3;
         c.ldx = 3;
         c.nrank = 5; // w = 5 > npar, n' = 4
         c.lwork = 5 + 3 + 20;
     },
     3},
    {"nrank < 0", [](SplitCall& c) { c.nrank = -1; }, 8},
    {"nrank > npar",
     [](SplitCall& c) {
         c.nrank = 5;
         c.lwork = 5 + 6 + 25;
     },
     8},
    {"fewer observations than unpenalised columns",
     [](SplitCall& c) {
         c.nobs = 2;
         c.nrank = 1; // nnull = 3 > nobs
         c.lwork = 1 + 2;
     },
     8},
    {"ldx < nobs", [](SplitCall& c) { c.ldx = 5; }, 9},
    {"ldv < nrank", [](SplitCall& c) { c.ldv = 2; }, 9},
    {"nrank < 0 before a short ldx",
     [](SplitCall& c) {
         c.nrank = -1;
         c.ldx = 5;
     },
     8},
    {"a NaN, full decomposition of a tall B", [](SplitCall& c) { c.x[2] = nan; }, 7},
    {"a NaN, truncated decomposition of a tall B",
     [](SplitCall& c) {
         c.x[2] = nan;
         c.trunc = 1;
     },
     6},
    {"a NaN, full decomposition of a wide B",
     [](SplitCall& c) {
         c.nobs = 3;
         c.x[1] = nan;
     },
     5},
    {"a NaN, truncated decomposition of a wide B",
     [](SplitCall& c) {
         c.nobs = 3;
         c.x[1] = nan;
         c.trunc = 1;
     },
     4},
};

TEST(Refusals, Split)
{
    check_baseline(SplitCall{});
    check_table(split_rows, [] { return SplitCall{}; }, {1, 2, 3, 4, 5, 6, 7, 8, 9});
}

// ---------------------------------------------------------------- dtsvdc_

struct TruncatedCall {
    int32_t lda = 5, nrow = 5, ncol = 3, ldu = 5, ldv = 3, lwork = 3 + 5 + 9, lipvt = 3;
    int32_t job = 21, rank = isentinel, info = isentinel;
    double tol = 1e-3, ssqtr = sentinel;
    Dvec a = tarn_test::high_entropy(15, 33);
    Dvec sv = Dvec(3, sentinel), u = Dvec(25, sentinel), v = Dvec(9, sentinel);
    Dvec work = Dvec(17, sentinel);
    Ivec ipvt = Ivec(3, isentinel);

    std::vector<Region> regions()
    {
        // The decomposition of R1' failing (a positive code below ncol when
        // nrow >= ncol) leaves the outputs partly written.
        const bool partial = info > 0 && nrow >= ncol;
        return {
            region("a", a, partial),       region("rank", rank, partial),
            region("sv", sv, partial),     region("u", u, partial),
            region("v", v, partial),       region("ssqtr", ssqtr, partial),
            region("work", work, partial), region("ipvt", ipvt, partial),
            region("info", info, true),
        };
    }

    void call()
    {
        dtsvdc_(a.data(), &lda, &nrow, &ncol, &tol, &rank, sv.data(), u.data(), &ldu, v.data(),
                &ldv, &ssqtr, work.data(), &lwork, ipvt.data(), &lipvt, &job, &info);
    }
};

// The refusal of a wide matrix gives info = ncol; a failed decomposition
// the code the decomposition of R1' reports (here 3 = ncol as well, then
// 2 for a matrix of two columns).
const std::vector<Row<TruncatedCall>> truncated_rows = {
    {"nrow < ncol", [](TruncatedCall& c) { c.nrow = 2; }, 3},
    {"nrow = 0 < ncol = 1",
     [](TruncatedCall& c) {
         c.nrow = 0;
         c.ncol = 1;
     },
     1},
    {"nrow < ncol = 5",
     [](TruncatedCall& c) {
         c.nrow = 4;
         c.ncol = 5;
         c.lda = 4;
     },
     5},
    {"a NaN: the decomposition of R1' fails", [](TruncatedCall& c) { c.a[4] = nan; }, 3},
    {"a NaN in a matrix of two columns",
     [](TruncatedCall& c) {
         c.ncol = 2;
         c.a[1] = nan;
     },
     2},
};

TEST(Refusals, TruncatedDecomposition)
{
    check_baseline(TruncatedCall{});
    check_table(truncated_rows, [] { return TruncatedCall{}; }, {1, 2, 3, 5});
}

// ---------------------------------------------------------------- dsgdc_, dsgdc1_

struct PenaltyCall {
    int32_t ldsig = 4, npar = 4, nnull = 1, info = isentinel;
    Dvec sig = diagonal(4.0, 1.0, 2.25, 0.0);
    Dvec qrv = Dvec(4, sentinel);
    Ivec ipvt = Ivec(4, isentinel);

    std::vector<Region> regions()
    {
        // Code 1: the Cholesky step is done, R1' is not formed.
        return {
            region("sig", sig, true),   region("nnull", nnull, false), region("qrv", qrv, true),
            region("ipvt", ipvt, true), region("info", info, true),
        };
    }

    void call() { dsgdc_(sig.data(), &ldsig, &npar, &nnull, qrv.data(), ipvt.data(), &info); }
};

const std::vector<Row<PenaltyCall>> penalty_rows = {
    {"rank 4 with nnull = 1", [](PenaltyCall& c) { c.sig[15] = 0.5; }, 1},
    {"rank 3 with nnull = 2", [](PenaltyCall& c) { c.nnull = 2; }, 1},
    {"ldsig < npar", [](PenaltyCall& c) { c.ldsig = 3; }, 2},
};

TEST(Refusals, PenaltyFactorisation)
{
    check_baseline(PenaltyCall{});
    check_table(penalty_rows, [] { return PenaltyCall{}; }, {1, 2});
}

// ---------------------------------------------------------------- dcrtz_

// The change of coefficients after dsgdc_ of diag(4, 1, 2.25, 0) (w = 3) on
// a design of 6 rows.
struct ChangeCall {
    int32_t ldx = 6, nobs = 6, npar = 4, nrank = 3, ldsig = 4, info = isentinel;
    Dvec x = tarn_test::high_entropy(24, 35);
    Dvec sig = diagonal(4.0, 1.0, 2.25, 0.0), qrv = Dvec(4, 0.0), work = Dvec(4, sentinel);
    Ivec ipvt = Ivec(4, 0);

    ChangeCall()
    {
        int32_t nnull = 1, code = isentinel;
        dsgdc_(sig.data(), &ldsig, &npar, &nnull, qrv.data(), ipvt.data(), &code);
        EXPECT_EQ(code, 0);
    }

    std::vector<Region> regions()
    {
        const bool changed = info == 0 || info == 1;
        return {
            region("x", x, changed),     region("sig", sig, false),     region("qrv", qrv, false),
            region("ipvt", ipvt, false), region("work", work, changed), region("info", info, true),
        };
    }

    void call()
    {
        dcrtz_(x.data(), &ldx, &nobs, &npar, &nrank, sig.data(), &ldsig, qrv.data(), ipvt.data(),
               work.data(), &info);
    }
};

const std::vector<Row<ChangeCall>> change_rows = {
    {"ldx < nobs", [](ChangeCall& c) { c.ldx = 5; }, 2},
    {"ldsig < npar", [](ChangeCall& c) { c.ldsig = 3; }, 2},
    {"U_S with a zero diagonal element", [](ChangeCall& c) { c.sig[0] = 0.0; }, 1},
};

TEST(Refusals, ChangeOfCoefficients)
{
    check_baseline(ChangeCall{});
    {
        ChangeCall c; // no row to transform: x is not read, whatever ldx says
        c.nobs = 0;
        c.ldx = 0;
        check_baseline(c);
    }
    check_table(change_rows, [] { return ChangeCall{}; }, {1, 2});
}

struct EigenCall {
    int32_t ldsig = 4, npar = 4, lwork = 8, info = isentinel;
    Dvec sig = diagonal(4.0, 1.0, 2.25, 9.0);
    Dvec sv = Dvec(4, sentinel), work = Dvec(8, sentinel);
    Ivec ipvt = Ivec(4, isentinel);

    std::vector<Region> regions()
    {
        // Code 2: sv is cleared, sig and ipvt hold the Cholesky step.
        const bool cholesky = info == 2;
        return {
            region("sig", sig, cholesky),   region("npar", npar, false),
            region("sv", sv, cholesky),     region("ipvt", ipvt, cholesky),
            region("work", work, cholesky), region("info", info, true),
        };
    }

    void call()
    {
        dsgdc1_(sig.data(), &ldsig, &npar, sv.data(), ipvt.data(), work.data(), &lwork, &info);
    }
};

const std::vector<Row<EigenCall>> eigen_rows = {
    {"work one short", [](EigenCall& c) { c.lwork = 7; }, 1},
    {"work short before a singular penalty",
     [](EigenCall& c) {
         c.lwork = 0;
         c.sig[15] = 0.0;
     },
     1},
    {"ldsig < npar", [](EigenCall& c) { c.ldsig = 3; }, 4},
    {"work short before a short ldsig",
     [](EigenCall& c) {
         c.lwork = 7;
         c.ldsig = 3;
     },
     1},
    {"ldsig short before a singular penalty",
     [](EigenCall& c) {
         c.ldsig = 3;
         c.sig[15] = 0.0;
     },
     4},
    {"a zero eigenvalue", [](EigenCall& c) { c.sig[15] = 0.0; }, 2},
    {"a negative diagonal element", [](EigenCall& c) { c.sig[5] = -1.0; }, 2},
    {"a NaN on the diagonal", [](EigenCall& c) { c.sig[10] = nan; }, 2},
};

TEST(Refusals, Eigendecomposition)
{
    check_baseline(EigenCall{});
    check_table(eigen_rows, [] { return EigenCall{}; }, {1, 2, 4});
}
} // namespace
