// Golden cases of the reduction of a semi-norm problem: the penalty
// factorisations (full and raised null space, a rank above the declared
// one, the positive definite form with its refusals), the change of
// coefficients, the truncated singular value decomposition with every job
// and tolerances from none to all, the split into null-space QR and
// decomposed rest (tall and transposed paths, truncated or not), and the
// whole reduction, with sizes that reach the blocked paths of the
// decompositions.

#include "golden.hpp"

#include <algorithm>

namespace {
using golden::Hash;
using golden::Matrix;

// Checks the reduction routines by hashing what they leave in their arguments. A table row gives
// sizes and a seed; a driver builds the matrices from that seed, fills the result arrays with
// negative marks, makes the call and hashes the results, so an entry the routine leaves alone
// shows up as its mark. Inputs are rebuilt for each call because the routines get writable
// pointers, except in factor_penalty, which hands the factor of its first call to its second.
// reduction_cases_all binds the rows to their drivers, and the static object at the end registers
// the list.
struct PenaltyCase {
    const char* name;
    int npar, nnull, extra, declared;
    std::uint64_t seed;
};

// declared: the null-space dimension passed in (the true one is nnull + extra).
const PenaltyCase penalty_cases[] = {
    {"n1", 1, 0, 0, 0, 1},
    {"n12_null3", 12, 3, 0, 3, 2},
    {"n12_null3_raised", 12, 3, 1, 3, 3},
    {"n12_rank_too_large", 12, 3, 0, 5, 4},
    {"n40_null2", 40, 2, 0, 2, 5},
    {"n97_null5_raised", 97, 3, 2, 3, 6},
    {"n30_zero", 30, 0, 30, 0, 7},
};

// Two chained calls: dsgdc_ leaves its result in sig, qrv and ipvt, and dcrtz_ then takes those
// same arrays, so they must not be rebuilt in between.
void factor_penalty(Hash& h, const PenaltyCase& c)
{
    Matrix sig = golden::penalty(c.npar, c.nnull, c.extra, 30000 + c.seed, c.npar + 2);
    // nnull goes in as the declared dimension and is hashed afterwards, so a change made by the
    // call counts. In n97_null5_raised it starts at 3 while the matrix is built with 3 + 2 = 5.
    int32_t nnull = c.declared, info = -9;
    std::vector<double> qrv(std::size_t(c.npar), -1.5);
    std::vector<int32_t> ipvt(std::size_t(c.npar), -3);
    dsgdc_(sig.data(), &sig.ld, &c.npar, &nnull, qrv.data(), ipvt.data(), &info);
    h.doubles(sig.v);
    h.value(nnull);
    h.doubles(qrv);
    h.ints(ipvt);
    h.value(info);
    // A positive info ends the case with the hashes above, and the factor is not passed on. Zero
    // or a negative value continues to dcrtz_.
    if (info > 0) return;

    // The change of coefficients on a random design.
    const int32_t nobs = c.npar + 7, nrank = c.npar - nnull;
    // nrank above uses the nnull that came back from dsgdc_, not c.declared: a returned 5 with 97
    // columns makes it 92.
    Matrix x = golden::random_matrix(nobs, c.npar, 30100 + c.seed, nobs + 1);
    std::vector<double> work(std::size_t(c.npar), -2.5);
    int32_t cinfo = -9;
    dcrtz_(x.data(), &x.ld, &nobs, &c.npar, &nrank, sig.data(), &sig.ld, qrv.data(), ipvt.data(),
           work.data(), &cinfo);
    h.doubles(x.v);
    // Hashed a second time, so a change that dcrtz_ makes to the pivots would show.
    h.ints(ipvt);
    h.value(cinfo);
}

struct DefiniteCase {
    const char* name;
    int n;
    int rank; // < n: semidefinite
    // Subtracted from the workspace length 2 * n: n9_short_work passes 18 - 1 = 17.
    int lwork_short;
    std::uint64_t seed;
};

const DefiniteCase definite_cases[] = {
    {"n1", 1, 1, 0, 1},       {"n5", 5, 5, 0, 2},           {"n33", 33, 33, 0, 3},
    {"n130", 130, 130, 0, 4}, {"n20_rank12", 20, 12, 0, 5}, {"n9_short_work", 9, 9, 1, 6},
};

void definite(Hash& h, const DefiniteCase& c)
{
    // A rank below n gets 0.0 as the fourth argument and a full rank gets 0.25, so n20_rank12
    // keeps its deficient rank.
    Matrix sig = golden::gram(c.n, c.rank, 30200 + c.seed, c.rank < c.n ? 0.0 : 0.25, c.n + 3);
    int32_t npar = c.n, info = -9;
    // Only the stated length shrinks. The work vector keeps 2 * n elements, so the short case
    // still hands over the full memory.
    const int32_t lwork = 2 * c.n - c.lwork_short;
    std::vector<double> sv(std::size_t(c.n), -1.5), work(std::size_t(2 * c.n), -2.5);
    std::vector<int32_t> ipvt(std::size_t(c.n), -3);
    dsgdc1_(sig.data(), &sig.ld, &npar, sv.data(), ipvt.data(), work.data(), &lwork, &info);
    h.doubles(sig.v);
    h.value(npar);
    h.doubles(sv);
    h.ints(ipvt);
    h.value(info);
}

// ---- the truncated singular value decomposition ------------------------------

struct TsvdCase {
    const char* name;
    int rows, cols, rank; // rank 0: full
    std::uint64_t seed;
};

const TsvdCase tsvd_cases[] = {
    {"1x1", 1, 1, 0, 1},
    {"7x3", 7, 3, 0, 2},
    {"30x12", 30, 12, 0, 3},
    {"40x40", 40, 40, 0, 4},
    {"60x45_rank20", 60, 45, 20, 5},
    {"150x100", 150, 100, 0, 6},
    {"90x90_rank30", 90, 90, 30, 7},
};

// Runs 5 tolerances times 6 jobs, so each table row stands for 30 calls hashed into one case.
void truncated(Hash& h, const TsvdCase& c)
{
    for (double tol : {0.0, 1e-12, 1e-3, 0.3, 2.0})
        for (int32_t job : {0, 1, 10, 11, 20, 21}) {
            // Built anew from the same seed for each pair of tolerance and job; reusing the matrix
            // would feed the output of one call to the next.
            Matrix a = c.rank > 0
                           ? golden::low_rank(c.rows, c.cols, c.rank, 31000 + c.seed, c.rows + 1)
                           : golden::random_matrix(c.rows, c.cols, 31000 + c.seed, c.rows + 1);
            const int32_t ldu = c.rows + 2, ldv = c.cols + 1;
            // u has room for a full square factor of c.rows columns. work holds cols + rows + cols
            // * cols + 1 elements, which is 3 + 7 + 9 + 1 = 20 for the 7x3 case.
            std::vector<double> sv(std::size_t(c.cols), -1.5), u(std::size_t(ldu) * c.rows, -2.5),
                v(std::size_t(ldv) * c.cols, -3.5),
                work(std::size_t(c.cols + c.rows + c.cols * c.cols) + 1, -4.5);
            std::vector<int32_t> ipvt(std::size_t(c.cols), -3);
            const int32_t lwork = int32_t(work.size()), lipvt = c.cols;
            int32_t rank = -1, info = -9;
            double ssqtr = -1.0;
            dtsvdc_(a.data(), &a.ld, &c.rows, &c.cols, &tol, &rank, sv.data(), u.data(), &ldu,
                    v.data(), &ldv, &ssqtr, work.data(), &lwork, ipvt.data(), &lipvt, &job, &info);
            h.doubles(a.v);
            h.value(rank);
            h.doubles(sv);
            // The tens digit of job decides whether u is hashed and the units digit whether v is:
            // job 20 hashes u alone, job 1 v alone, job 0 neither.
            if (job / 10 != 0) h.doubles(u);
            if (job % 10 != 0) h.doubles(v);
            h.value(ssqtr);
            h.value(info);
        }
}

// ---- the split and the whole reduction ----------------------------------------

struct SplitCase {
    const char* name;
    int nobs, npar, nrank;
    double trtol;
    std::uint64_t seed;
};

const SplitCase split_cases[] = {
    {"n30_p12_w9", 30, 12, 9, 1.0, 1},
    {"n30_p12_w12", 30, 12, 12, 1.0, 2},
    {"n12_p20_w18_transposed", 12, 20, 18, 1.0, 3},
    {"n120_p80_w75", 120, 80, 75, 1e6, 4},
    {"n8_p8_w5", 8, 8, 5, 0.0, 5},
};

void split(Hash& h, const SplitCase& c)
{
    for (int32_t trunc : {0, 1}) {
        // The leading dimension covers the larger of both sizes: 12 rows and 20 columns give 21,
        // which leaves room for columns of length 20.
        const int32_t ldx = std::max(c.nobs, c.npar) + 1, w = c.nrank;
        Matrix x = golden::random_matrix(c.nobs, c.npar, 32000 + c.seed, ldx);
        // With 30 rows and w = 9, lwork is 9 + 30 + 81 + 270 = 390.
        const int32_t ldv = w + 1, lwork = w + c.nobs + w * w + c.nobs * w, liwork = w;
        // The extra element keeps qrv from being empty when w equals npar: n30_p12_w12 gets 12 -
        // 12 + 1 = 1. A new row must keep nrank at or below npar.
        std::vector<double> qrv(std::size_t(c.npar - w + 1), -1.5), sv(std::size_t(w), -2.5),
            v(std::size_t(ldv) * w, -3.5), work(std::size_t(lwork), -4.5);
        std::vector<int32_t> iwork(std::size_t(w), -3);
        int32_t nsv = -1, info = -9;
        double ssqtr = -1.0;
        dzdc_(x.data(), &ldx, &c.nobs, &c.npar, &w, &c.trtol, qrv.data(), sv.data(), &nsv, v.data(),
              &ldv, &ssqtr, work.data(), &lwork, iwork.data(), &liwork, &trunc, &info);
        h.doubles(x.v);
        h.doubles(qrv);
        h.doubles(sv);
        h.value(nsv);
        h.doubles(v);
        h.value(ssqtr);
        h.value(info);
    }
}

struct ReductionCase {
    const char* name;
    int nobs, npar, nnull, extra;
    double trtol;
    // Works as a flag: any positive value makes reduce rewrite columns 1 and 2, whatever its size.
    int near_dependent;
    std::uint64_t seed;
};

const ReductionCase reduction_cases[] = {
    {"n40_p15_null3", 40, 15, 3, 0, 1.0, 0, 1},
    {"n40_p15_null0", 40, 15, 0, 0, 1.0, 0, 2},
    {"n40_p15_null3_raised", 40, 15, 3, 1, 1.0, 0, 3},
    {"n14_p20_null2_transposed", 14, 20, 2, 0, 1.0, 0, 4},
    {"n50_p30_null4_near_dependent", 50, 30, 4, 0, 1e6, 2, 5},
    {"n160_p110_null3", 160, 110, 3, 0, 1.0, 0, 6},
};

void reduce(Hash& h, const ReductionCase& c)
{
    for (int32_t trunc : {0, 1}) {
        const int32_t ldx = std::max(c.nobs, c.npar) + 2, ldsig = c.npar + 1;
        Matrix x = golden::random_matrix(c.nobs, c.npar, 33000 + c.seed, ldx);
        if (c.near_dependent > 0) {
            // One noise value per row for each of the two rewritten columns: the first nobs go to
            // column 1, the rest to column 2. Columns 5 to 7 are only read, so such a case needs
            // npar of at least 7.
            const auto noise = golden::vec(std::size_t(2 * c.nobs), 33100 + c.seed, 1e-7);
            for (int i = 1; i <= c.nobs; ++i) {
                x(i, 1) = x(i, 5) - 0.5 * x(i, 6) + noise[std::size_t(i - 1)];
                x(i, 2) = x(i, 6) + 0.25 * x(i, 7) + noise[std::size_t(c.nobs + i - 1)];
            }
        }
        Matrix sig = golden::penalty(c.npar, c.nnull, c.extra, 33200 + c.seed, ldsig);
        int32_t nnull = c.nnull, nsv = -1, info = -9;
        // w comes from the table's nnull and is fixed before the call, so the arrays stay large
        // enough if the call raises nnull and the rank drops.
        const int32_t w = c.npar - c.nnull;
        // For n40_p15_null3, w is 12, so ldec is 30 - 3 + 144 = 171 and lwork is 40 + 12 * 38 =
        // 496.
        const int32_t ldec = 2 * c.npar - c.nnull + w * w;
        const int32_t lwork = c.nobs + w * (c.nobs - c.nnull + 1), liwork = w;
        std::vector<double> sv(std::size_t(w), -1.5), dec(std::size_t(ldec), -2.5),
            work(std::size_t(lwork), -3.5);
        std::vector<int32_t> ipvt(std::size_t(c.npar), -3), iwork(std::size_t(w), -4);
        double ssqtr = -1.0;
        ddcom_(x.data(), &ldx, sig.data(), &ldsig, &c.nobs, &c.npar, &nnull, &c.trtol, &nsv,
               sv.data(), ipvt.data(), dec.data(), &ldec, &ssqtr, work.data(), &lwork, iwork.data(),
               &liwork, &trunc, &info);
        h.doubles(x.v);
        h.doubles(sig.v);
        h.value(nnull);
        h.value(nsv);
        h.doubles(sv);
        h.ints(ipvt);
        h.doubles(dec);
        h.value(ssqtr);
        h.value(info);
    }
}

std::vector<golden::Case> reduction_cases_all()
{
    std::vector<golden::Case> cases;
    // The lambdas keep a reference to the table row, not a copy. That holds because the tables are
    // namespace-scope arrays that live as long as the program; a local table would leave the
    // references dangling.
    for (const auto& c : penalty_cases)
        cases.push_back(
            {std::string("dsgdc_dcrtz.") + c.name, [&c](Hash& h) { factor_penalty(h, c); }});
    for (const auto& c : definite_cases)
        cases.push_back({std::string("dsgdc1.") + c.name, [&c](Hash& h) { definite(h, c); }});
    for (const auto& c : tsvd_cases)
        cases.push_back({std::string("dtsvdc.") + c.name, [&c](Hash& h) { truncated(h, c); }});
    for (const auto& c : split_cases)
        cases.push_back({std::string("dzdc.") + c.name, [&c](Hash& h) { split(h, c); }});
    for (const auto& c : reduction_cases)
        cases.push_back({std::string("ddcom.") + c.name, [&c](Hash& h) { reduce(h, c); }});
    return cases;
}

const golden::Register reduction("reduction", reduction_cases_all());
} // namespace
