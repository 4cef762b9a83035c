// Golden cases of the dense decompositions: QR with and without pivoting on
// many shapes (column classes, equal norms, zero columns, rank deficiency,
// graded and extreme scales, padded leading dimensions), its application
// with every job digit and the aliasings the interface allows, the four
// triangular solves and the condition estimate, pivoted Cholesky (ties,
// semidefinite and indefinite matrices, position classes), and the SVD for
// every job on tall, square and wide shapes, including bidiagonal matrices
// with exact zeros that force the deflation and split steps, the iteration
// limit and non-finite input.

#include "golden.hpp"

#include <cmath>

namespace {
using golden::Hash;
using golden::Matrix;

// ---- matrices --------------------------------------------------------------

enum class Kind { random, low_rank, signed_copies, zero_columns, graded, extreme, integer };

// The rank is read by the low_rank kind alone. Rows between rows and ld are padding, and the seed
// also picks the right-hand side in qrsl_case (4000 + seed).
struct Shape {
    const char* name;
    int rows, cols, ld;
    Kind kind;
    int rank;
    std::uint64_t seed;
};

// Starts from a dense random matrix, which each kind then replaces, overwrites or rescales. The
// loops stop at s.rows, so the padding rows keep what the generator left there.
Matrix build(const Shape& s)
{
    Matrix a = golden::random_matrix(s.rows, s.cols, s.seed, s.ld);
    switch (s.kind) {
    case Kind::random:
        break;
    case Kind::low_rank:
        a = golden::low_rank(s.rows, s.cols, s.rank, s.seed, s.ld);
        break;
    case Kind::signed_copies: // every column is +-column 1: equal norms everywhere
        // The sign depends on i * j, so a column whose number is a multiple of 3 is exactly
        // -column 1, while the others flip just rows 3, 6, 9 and so on. Flipping signs leaves the
        // squares unchanged, so the norms tie exactly; the 9x9 matrix has only two independent
        // columns.
        for (int j = 2; j <= s.cols; ++j)
            for (int i = 1; i <= s.rows; ++i) a(i, j) = ((i * j) % 3 == 0 ? -1.0 : 1.0) * a(i, 1);
        break;
    case Kind::zero_columns:
        // Clears columns 2, 5, 8 and 11 of the 13x11 shape, so zero columns sit between nonzero
        // ones and the last column is zero too.
        for (int j = 2; j <= s.cols; j += 3)
            for (int i = 1; i <= s.rows; ++i) a(i, j) = 0.0;
        break;
    case Kind::graded:
        // Powers of two change the exponent and leave the digits alone. With 25 columns the factor
        // 7 shares no divisor with 25, so each even exponent from 0 to 48 occurs once in scrambled
        // order: column 1 gets 2^20, column 2 gets 2^34, column 3 gets 2^48 and column 4 gets
        // 2^12.
        for (int j = 1; j <= s.cols; ++j)
            for (int i = 1; i <= s.rows; ++i)
                a(i, j) = std::ldexp(a(i, j), 2 * ((j * 7 + 3) % s.cols));
        break;
    case Kind::extreme:
        // For entries near 1 the squares lie near 1e300 and 1e-300, just inside the range of a
        // double, and neighbouring columns differ by a factor of about 1e300. Larger exponents
        // would make plain sums of squares overflow or underflow.
        for (int j = 1; j <= s.cols; ++j)
            for (int i = 1; i <= s.rows; ++i) a(i, j) *= j % 2 == 0 ? 1e150 : 1e-150;
        break;
    case Kind::integer: // small integers: exact arithmetic early on, ties among the norms
        // The values run from -3 to 3 and repeat with period 7 in both directions: (1,1) gives 8 %
        // 7 - 3 = -2. In the 12x10 shape columns 8, 9 and 10 therefore equal columns 1, 2 and 3,
        // which gives exact ties and a rank below 10.
        for (int j = 1; j <= s.cols; ++j)
            for (int i = 1; i <= s.rows; ++i) a(i, j) = double((i * 3 + j * 5) % 7 - 3);
        break;
    }
    return a;
}

// linalg_cases picks entries by position (11 and 12 for the class cases, a list of indices for
// dqrsl_), so a new shape belongs at the end unless those indices are changed as well.
const Shape qr_shapes[] = {
    {"empty_rows", 0, 4, 1, Kind::random, 0, 1},
    {"empty_cols", 4, 0, 4, Kind::random, 0, 2},
    {"1x1", 1, 1, 1, Kind::random, 0, 3},
    {"1x6", 1, 6, 1, Kind::random, 0, 4},
    {"6x1", 6, 1, 6, Kind::random, 0, 5},
    {"2x2", 2, 2, 2, Kind::random, 0, 6},
    {"3x7", 3, 7, 5, Kind::random, 0, 7},
    {"7x3", 7, 3, 7, Kind::random, 0, 8},
    {"9x9_signed_copies", 9, 9, 9, Kind::signed_copies, 0, 9},
    {"12x10_integer", 12, 10, 12, Kind::integer, 0, 10},
    {"13x11_zero_columns", 13, 11, 13, Kind::zero_columns, 0, 11},
    {"37x29", 37, 29, 37, Kind::random, 0, 12},
    {"29x37", 29, 37, 31, Kind::random, 0, 13},
    {"40x25_graded", 40, 25, 40, Kind::graded, 0, 14},
    {"30x30_extreme", 30, 30, 30, Kind::extreme, 0, 15},
    {"60x50_rank20", 60, 50, 60, Kind::low_rank, 20, 16},
    {"50x60_rank10", 50, 60, 50, Kind::low_rank, 10, 17},
    {"64x64", 64, 64, 64, Kind::random, 0, 18},
    {"100x100_rank33", 100, 100, 103, Kind::low_rank, 33, 19},
    {"150x97", 150, 97, 153, Kind::random, 0, 20},
    {"97x150", 97, 150, 97, Kind::random, 0, 21},
    {"203x180", 203, 180, 203, Kind::random, 0, 22},
    // Beyond the widths of the blocked reduction without pivoting (ranges
    // halved down to 16 columns, batches of 256 reflections).
    {"300x280", 300, 280, 300, Kind::random, 0, 23},
    {"260x300", 260, 300, 263, Kind::random, 0, 24},
};

// Column classes: 0 all free; 1 some initial, some final; 2 all initial;
// 3 all final.
std::vector<int32_t> classes(int ncol, int pattern)
{
    // Keeps one element even when ncol is 0, so that data() points at real storage.
    std::vector<int32_t> piv(std::size_t(ncol > 0 ? ncol : 1), 0);
    for (int j = 1; j <= ncol; ++j) {
        int32_t v = 0;
        // Columns 2, 7, 12 become initial and 3, 10, 24 final. Column 17 meets both conditions and
        // is initial, because that test comes first.
        if (pattern == 1) v = j % 5 == 2 ? 3 : (j % 7 == 3 ? -1 : 0);
        // A positive entry marks an initial column and a negative one a final column. The patterns
        // use different magnitudes (3 and 1, -1 and -2), so a routine that looked at more than the
        // sign would show up.
        if (pattern == 2) v = 1;
        if (pattern == 3) v = -2;
        piv[std::size_t(j - 1)] = v;
    }
    return piv;
}

// dqrdc_; returns the factored matrix, aux and piv.
struct Qr {
    Matrix a;
    std::vector<double> aux;
    std::vector<int32_t> piv;
};

// Fills aux and work with fixed marker values before the call. An aux entry the routine leaves
// alone then hashes as -1.5 rather than as something that varies between runs.
Qr factor(const Shape& s, int32_t job, int pattern)
{
    Qr q{build(s), std::vector<double>(std::size_t(s.cols > 0 ? s.cols : 1), -1.5),
         classes(s.cols, pattern)};
    std::vector<double> work(q.aux.size(), -2.5);
    // Arguments go by address in the Fortran manner. A job of 0 means no pivoting and any other
    // value asks for it, which is why the cases use 1 as well as -4.
    dqrdc_(q.a.data(), &q.a.ld, &s.rows, &s.cols, q.aux.data(), q.piv.data(), work.data(), &job);
    return q;
}

void qr_case(Hash& h, const Shape& s, int32_t job, int pattern)
{
    const Qr q = factor(s, job, pattern);
    // Hashes the whole storage, padding rows included, so a write below row s.rows changes the
    // result too.
    h.doubles(q.a.v);
    h.doubles(q.aux);
    // Without pivoting the class array plays no part in the factorisation, so it stays out of the
    // hash.
    if (job != 0) h.ints(q.piv);
}

// dqrsl_ with every job digit for several k, then the in-place forms.
void qrsl_case(Hash& h, const Shape& s, int32_t fjob)
{
    // One factorisation serves every call below. dqrsl_ may alter the diagonal of q.a while it
    // works, hence the non-const copy and the hash of q.a at the end.
    Qr q = factor(s, fjob, 0);
    const int nrow = s.rows, kmax = std::min(s.rows, s.cols);
    const auto y = golden::vec(std::size_t(nrow), 4000 + s.seed);
    // Each decimal digit of job requests one output: 10000 is qy, 1000 qty, 100 coef, 10 resid and
    // 1 fitted. 110, for instance, asks for coef and resid together.
    const int32_t jobs[] = {10000, 1000, 100, 10, 1, 11111, 1110, 110, 111, 10001, 11};
    // Uses one reflection, about half of them, and all: kmax = 29 gives 1, 15 and 29. Small shapes
    // repeat a value (kmax = 1 gives 1, 1, 1). Since k = 1 always runs, a shape needs at least one
    // row and one column.
    for (int k : {1, (kmax + 1) / 2, kmax}) {
        for (int32_t job : jobs) {
            // The arrays are fresh for every job and all five are hashed, so an output that was
            // not requested must still hold 9.5 throughout.
            std::vector<double> qy(std::size_t(nrow), 9.5), qty(qy), coef(std::size_t(k), 9.5),
                resid(qy), fitted(qy);
            int32_t info = -7;
            dqrsl_(q.a.data(), &q.a.ld, &nrow, &k, q.aux.data(), y.data(), qy.data(), qty.data(),
                   coef.data(), resid.data(), fitted.data(), &job, &info);
            h.doubles(qy);
            h.doubles(qty);
            h.doubles(coef);
            h.doubles(resid);
            h.doubles(fitted);
            h.value(info);
        }
        // In place: y as qtyv, then coef, resid and fitted sharing qtyv.
        int32_t info = -7, job = 1000;
        std::vector<double> z = y;
        // Outputs that job does not request are passed as null, so touching one of them would fail
        // at once.
        dqrsl_(q.a.data(), &q.a.ld, &nrow, &k, q.aux.data(), z.data(), nullptr, z.data(), nullptr,
               nullptr, nullptr, &job, &info);
        h.doubles(z);
        job = 10000;
        // Carries on from the previous result in z: that call left Q'y there and this one applies
        // Q, so z returns to y up to rounding. The two calls cannot be swapped without changing
        // both hashes.
        dqrsl_(q.a.data(), &q.a.ld, &nrow, &k, q.aux.data(), z.data(), z.data(), nullptr, nullptr,
               nullptr, nullptr, &job, &info);
        h.doubles(z);
        // coef, resid or fitted sharing the array of qtyv.
        for (int32_t shared : {100, 10, 1}) {
            // w receives qty and doubles as one of the three outputs. It has nrow elements, enough
            // for coef too, since k never exceeds nrow. The separate array of the shared output is
            // not passed and must still be 9.5 when hashed.
            std::vector<double> w(std::size_t(nrow), 9.5), c2(std::size_t(k), 9.5),
                r2(std::size_t(nrow), 9.5), f2(r2);
            double* c = shared == 100 ? w.data() : c2.data();
            double* r = shared == 10 ? w.data() : r2.data();
            double* f = shared == 1 ? w.data() : f2.data();
            job = 111;
            dqrsl_(q.a.data(), &q.a.ld, &nrow, &k, q.aux.data(), y.data(), nullptr, w.data(), c, r,
                   f, &job, &info);
            h.doubles(w);
            h.doubles(c2);
            h.doubles(r2);
            h.doubles(f2);
            h.value(info);
        }
    }
    h.doubles(q.a.v); // the diagonal is restored
}

// ---- triangular systems ----------------------------------------------------

struct TriCase {
    // In zero_diagonal the positions count from 1. A negative boost is only a switch to the graded
    // diagonal in triangle(); its size is not used.
    const char* name;
    int n, ld;
    std::vector<int> zero_diagonal; // positions set to 0
    double boost;                   // added to |T(i,i)|
    std::uint64_t seed;
};

const TriCase tri_cases[] = {
    {"n0", 0, 1, {}, 0.0, 1},
    {"n1", 1, 1, {}, 0.5, 2},
    {"n2", 2, 2, {}, 1.0, 3},
    {"n5", 5, 7, {}, 2.0, 4},
    {"n17", 17, 17, {}, 3.0, 5},
    {"n64", 64, 66, {}, 4.0, 6},
    {"n130", 130, 130, {}, 6.0, 7},
    {"n40_nearly_singular", 40, 40, {}, -9.0, 8},
    {"n9_zero_3_5", 9, 9, {3, 5}, 1.0, 9},
    {"n9_zero_last", 9, 9, {9}, 1.0, 10},
};

// Both triangles hold random values. The solvers should read just the one that job selects, so a
// read from the other side changes the hash.
Matrix triangle(const TriCase& c)
{
    Matrix t = golden::random_matrix(c.n, c.n, 5000 + c.seed, c.ld);
    for (int i = 1; i <= c.n; ++i) {
        if (c.boost >= 0.0) {
            // Pushes the diagonal away from zero without changing its sign: with a boost of 2,
            // -0.3 becomes -2.3 and 0.3 becomes 2.3.
            t(i, i) += t(i, i) < 0 ? -c.boost : c.boost;
        } else {
            // The factor is 2^-2 in the first row and 2^-80 in row 40.
            t(i, i) *= std::ldexp(1.0, -2 * i); // graded towards singularity
        }
    }
    // Must follow the scaling above, or the boost would turn the zeros back into nonzero values.
    // Zeros at 3 and 5 show whether info names the first of them.
    for (int i : c.zero_diagonal) t(i, i) = 0.0;
    return t;
}

void tri_case(Hash& h, const TriCase& c)
{
    const Matrix t = triangle(c);
    const auto b = golden::vec(std::size_t(c.n > 0 ? c.n : 1), 5100 + c.seed);
    // The units digit selects the upper triangle (1) or the lower (0), and the tens digit the
    // transposed system.
    for (int32_t job : {0, 1, 10, 11}) {
        // dtrsl_ writes the solution over the right-hand side, so each job starts from its own
        // copy of b.
        auto x = b;
        int32_t info = -3;
        dtrsl_(t.v.data(), &t.ld, &c.n, x.data(), &job, &info);
        h.doubles(x);
        h.value(info);
    }
    // The condition estimate has no transposed form; here 0 means lower and 1 means upper.
    for (int32_t job : {0, 1}) {
        std::vector<double> z(std::size_t(c.n > 0 ? c.n : 1), 7.5);
        double rcest = -1.0;
        dtrco_(t.v.data(), &t.ld, &c.n, &rcest, z.data(), &job);
        h.value(rcest);
        h.doubles(z);
    }
}

// ---- pivoted Cholesky ------------------------------------------------------

enum class Spd { definite, semidefinite, tridiagonal_ties, indefinite, with_nan, zero, late_zero };

// As in Shape, ld may exceed n to leave padding rows.
struct CholCase {
    const char* name;
    int n, ld;
    Spd kind;
    int rank; // of the semidefinite matrices
    std::uint64_t seed;
};

const CholCase chol_cases[] = {
    {"n0", 0, 1, Spd::definite, 0, 1},
    {"n1", 1, 1, Spd::definite, 0, 2},
    {"n2", 2, 3, Spd::definite, 0, 3},
    {"n5", 5, 5, Spd::definite, 0, 4},
    {"n16", 16, 16, Spd::definite, 0, 5},
    {"n33_padded", 33, 37, Spd::definite, 0, 6},
    {"n100", 100, 100, Spd::definite, 0, 7},
    {"n157", 157, 157, Spd::definite, 0, 8},
    {"n40_rank13", 40, 40, Spd::semidefinite, 13, 9},
    {"n90_rank60", 90, 91, Spd::semidefinite, 60, 10},
    {"n12_ties", 12, 12, Spd::tridiagonal_ties, 0, 11},
    {"n20_indefinite", 20, 20, Spd::indefinite, 0, 12},
    {"n8_nan", 8, 8, Spd::with_nan, 0, 13},
    {"n6_zero", 6, 6, Spd::zero, 0, 14},
    {"n49_blocks", 49, 49, Spd::definite, 0, 15},
    {"n73_rank30", 73, 75, Spd::semidefinite, 30, 16},
    {"n50_late_zero", 50, 50, Spd::late_zero, 0, 17},
};

// The Cholesky routine works on the upper triangle. The kinds that fill a by hand write only i <=
// j and leave random values below the diagonal, so a stray read from there shows in the hash.
Matrix spd(const CholCase& c)
{
    Matrix a;
    switch (c.kind) {
    case Spd::definite:
        // The second argument bounds the rank: n + 3 allows full rank and a definite matrix, while
        // the semidefinite kind passes c.rank, smaller than n.
        a = golden::gram(c.n, c.n + 3, 6000 + c.seed, 0.0, c.ld);
        break;
    case Spd::semidefinite:
        a = golden::gram(c.n, c.rank, 6000 + c.seed, 0.0, c.ld);
        break;
    case Spd::tridiagonal_ties:
        a = golden::random_matrix(c.n, c.n, 6000 + c.seed, c.ld);
        // Every diagonal element is 4, so the first pivot choice is a tie across all columns. The
        // neighbours add up to at most 2 in a row, which keeps the matrix definite.
        for (int j = 1; j <= c.n; ++j)
            for (int i = 1; i <= j; ++i) a(i, j) = i == j ? 4.0 : (j - i == 1 ? 1.0 : 0.0);
        break;
    case Spd::indefinite:
        a = golden::gram(c.n, c.n + 3, 6000 + c.seed, 0.0, c.ld);
        // A gram diagonal is a sum of squares, so negating element 10 of the 20x20 matrix makes it
        // negative and rules out a complete factorisation.
        a(c.n / 2, c.n / 2) = -a(c.n / 2, c.n / 2);
        // Scales the diagonal by 1.01 up to 1.20, a different factor for each position.
        for (int j = 1; j <= c.n; ++j) a(j, j) *= 1.0 + 0.01 * j;
        break;
    case Spd::with_nan:
        a = golden::gram(c.n, c.n + 3, 6000 + c.seed, 0.0, c.ld);
        // Sits off the diagonal in the upper triangle, so the diagonal is still finite when the
        // first pivot is chosen. Needs n >= 5.
        a(3, 5) = std::nan("");
        break;
    case Spd::zero:
        a = golden::random_matrix(c.n, c.n, 6000 + c.seed, c.ld);
        for (int j = 1; j <= c.n; ++j)
            for (int i = 1; i <= j; ++i) a(i, j) = 0.0;
        break;
    case Spd::late_zero: {
        // A = R'R for an integer R with a unit diagonal: without pivoting the
        // factorisation is exact, and its first zero element is R(30,40).
        Matrix r(c.n, c.n);
        // Since j * 3 is divisible by 3, the value depends on the row alone: 1 + i % 3 to the
        // right of the diagonal, so 2 in row 1, 3 in row 2 and 1 in row 3.
        for (int j = 1; j <= c.n; ++j)
            for (int i = 1; i <= j; ++i) r(i, j) = i == j ? 1.0 : double(1 + (i * 7 + j * 3) % 3);
        // Needs n >= 40. It replaces a 1, as row 30 gives 1 + 30 % 3.
        r(30, 40) = 0.0;
        a = golden::random_matrix(c.n, c.n, 6000 + c.seed, c.ld);
        for (int j = 1; j <= c.n; ++j)
            for (int i = 1; i <= j; ++i) {
                double sum = 0.0;
                // Stops at i because column i of R ends at its diagonal. No product exceeds 9 and
                // there are at most 50 of them, so each sum is a small integer held exactly.
                for (int k = 1; k <= i; ++k) sum += r(k, i) * r(k, j);
                a(i, j) = sum;
            }
        break;
    }
    }
    return a;
}

// Takes the classes from the same patterns as the QR cases. The starting info of -9 shows whether
// the routine sets it.
void chol_case(Hash& h, const CholCase& c, int32_t job, int pattern)
{
    Matrix a = spd(c);
    std::vector<double> work(std::size_t(c.n > 0 ? c.n : 1), -4.5);
    std::vector<int32_t> piv = classes(c.n, pattern);
    int32_t info = -9;
    dchdc_(a.data(), &a.ld, &c.n, work.data(), piv.data(), &job, &info);
    h.doubles(a.v);
    if (job != 0) h.ints(piv);
    h.value(info);
}

// ---- singular value decomposition -------------------------------------------

enum class SvdKind {
    random,
    low_rank,
    bidiagonal_split,
    bidiagonal_deflate,
    zero,
    diag_signs,
    negligible,
    underflow,
    with_nan,
    graded,
    geometric
};

// The jobs are listed per case so that large matrices can run fewer of them.
struct SvdCase {
    const char* name;
    int rows, cols, ld;
    SvdKind kind;
    int rank;
    std::uint64_t seed;
    std::vector<int32_t> jobs;
};

// The tens digit asks for left vectors (0 none, 1 a full square set, 2 the first min(rows, cols))
// and the units digit for right vectors. This must stay above svd_cases, whose entries copy it
// during start-up.
const std::vector<int32_t> all_jobs = {0, 1, 10, 11, 20, 21};

const SvdCase svd_cases[] = {
    {"empty_rows", 0, 3, 1, SvdKind::random, 0, 1, all_jobs},
    {"empty_cols", 3, 0, 3, SvdKind::random, 0, 2, all_jobs},
    {"1x1", 1, 1, 1, SvdKind::random, 0, 3, all_jobs},
    {"1x6", 1, 6, 1, SvdKind::random, 0, 4, all_jobs},
    {"6x1", 6, 1, 6, SvdKind::random, 0, 5, all_jobs},
    {"2x2", 2, 2, 2, SvdKind::random, 0, 6, all_jobs},
    {"5x3", 5, 3, 6, SvdKind::random, 0, 7, all_jobs},
    {"3x5", 3, 5, 3, SvdKind::random, 0, 8, all_jobs},
    {"4x5_wide_by_one", 4, 5, 4, SvdKind::random, 0, 9, all_jobs},
    {"4x6_wide_by_two", 4, 6, 4, SvdKind::random, 0, 10, all_jobs},
    {"9x9", 9, 9, 9, SvdKind::random, 0, 11, all_jobs},
    {"30x20", 30, 20, 32, SvdKind::random, 0, 12, all_jobs},
    {"20x30", 20, 30, 20, SvdKind::random, 0, 13, all_jobs},
    {"40x30_rank10", 40, 30, 40, SvdKind::low_rank, 10, 14, all_jobs},
    {"30x40_rank7", 30, 40, 30, SvdKind::low_rank, 7, 15, all_jobs},
    {"60x60", 60, 60, 60, SvdKind::random, 0, 16, {0, 11, 21}},
    {"101x87", 101, 87, 101, SvdKind::random, 0, 17, {0, 10, 21}},
    {"87x101", 87, 101, 89, SvdKind::random, 0, 18, {0, 11, 20}},
    {"120x120_graded", 120, 120, 120, SvdKind::graded, 0, 19, {0, 21}},
    {"8x8_bidiagonal_split", 8, 8, 8, SvdKind::bidiagonal_split, 0, 20, all_jobs},
    {"8x8_bidiagonal_deflate", 8, 8, 8, SvdKind::bidiagonal_deflate, 0, 21, all_jobs},
    {"40x40_bidiagonal_split", 40, 40, 40, SvdKind::bidiagonal_split, 0, 22, {0, 11, 21}},
    {"40x40_bidiagonal_deflate", 40, 40, 40, SvdKind::bidiagonal_deflate, 0, 23, {0, 11, 21}},
    {"5x4_zero", 5, 4, 5, SvdKind::zero, 0, 24, all_jobs},
    {"3x3_diag_signs", 3, 3, 3, SvdKind::diag_signs, 0, 25, all_jobs},
    {"3x3_negligible", 3, 3, 3, SvdKind::negligible, 0, 26, all_jobs},
    {"3x3_underflow_limit", 3, 3, 3, SvdKind::underflow, 0, 9, {0, 11}},
    {"6x4_nan", 6, 4, 6, SvdKind::with_nan, 0, 27, {0, 11}},
    {"4x2100", 4, 2100, 4, SvdKind::random, 0, 28, {0, 11}},
    {"30x2049", 30, 2049, 30, SvdKind::random, 0, 29, {0, 21}},
    {"2060x3", 2060, 3, 2060, SvdKind::random, 0, 30, {0, 11}},
    // Matrices whose first singular value takes more than 30 QR steps: 54
    // (near underflow) and 57 (columns graded from 1 to 1e-15); and one that
    // never converges and spends the budget of 30 steps a value.
    {"3x3_underflow_54_steps", 3, 3, 3, SvdKind::underflow, 0, 7, {0, 11}},
    {"3x3_underflow_stalls", 3, 3, 3, SvdKind::underflow, 0, 75, {0, 11}},
    {"150x150_geometric", 150, 150, 150, SvdKind::geometric, 0, 31, {0, 21}},
    // Beyond the widths of the blocked vectors and the record of rotations
    // (batches of 256 reflections, several passes over each row block).
    {"300x280", 300, 280, 300, SvdKind::random, 0, 32, {0, 10, 21}},
    {"280x300", 280, 300, 283, SvdKind::random, 0, 33, {1, 20}},
};

Matrix svd_matrix(const SvdCase& c)
{
    Matrix a = golden::random_matrix(c.rows, c.cols, 7000 + c.seed, c.ld);
    // Zeroes the matrix proper and leaves the padding rows as generated.
    auto clear = [&] {
        for (int j = 1; j <= c.cols; ++j)
            for (int i = 1; i <= c.rows; ++i) a(i, j) = 0.0;
    };
    switch (c.kind) {
    case SvdKind::random:
        break;
    case SvdKind::low_rank:
        a = golden::low_rank(c.rows, c.cols, c.rank, 7000 + c.seed, c.ld);
        break;
    case SvdKind::bidiagonal_split:
    case SvdKind::bidiagonal_deflate: {
        const auto d = golden::vec(std::size_t(c.rows), 7100 + c.seed);
        const auto e = golden::vec(std::size_t(c.rows), 7200 + c.seed);
        clear();
        // Writes a(i, i) for every row, so these kinds need rows <= cols; the shapes in use are
        // square.
        for (int i = 1; i <= c.rows; ++i) {
            a(i, i) = d[std::size_t(i - 1)];
            if (i < c.cols) a(i, i + 1) = e[std::size_t(i - 1)];
        }
        if (c.kind == SvdKind::bidiagonal_split) {
            // The zeros fall inside the diagonal: at 4 and 3 for n = 8, at 20 and 11 for n = 40.
            // The superdiagonal beside them stays, so the problem has to be split there.
            a(c.rows / 2, c.rows / 2) = 0.0;
            a(c.rows / 4 + 1, c.rows / 4 + 1) = 0.0;
        } else {
            // A zero in the last diagonal position leads to the deflation step instead of a split.
            a(c.rows, c.rows) = 0.0;
        }
        break;
    }
    case SvdKind::zero:
        clear();
        break;
    case SvdKind::diag_signs:
        clear();
        // The singular values are 5, 3 and 1, so the routine has to flip the sign of the second
        // value and also swap the first two.
        a(1, 1) = 3.0;
        a(2, 2) = -5.0;
        a(3, 3) = 1.0;
        break;
    case SvdKind::negligible:
        clear();
        a(1, 1) = 1.0;
        a(1, 2) = 1.0;
        // Added to 1.0, 1e-20 is lost in rounding, so this diagonal element counts as zero without
        // being zero. The 1e-10 next to it is far above the rounding unit of about 1e-16 and still
        // counts.
        a(2, 2) = 1e-20;
        a(2, 3) = 1e-10;
        a(3, 3) = 1.0;
        break;
    case SvdKind::underflow: {
        // Uses the bare seed, not 7000 + seed. The step counts noted in svd_cases belong to these
        // exact matrices, so neither the seeds nor this call can change without losing them.
        Matrix r = golden::random_matrix(3, 3, c.seed, c.ld);
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i) a(i, j) = std::ldexp(r(i, j), -1020);
        break;
    }
    case SvdKind::with_nan:
        // Needs at least 5 rows and 2 columns.
        a(5, 2) = std::nan("");
        break;
    case SvdKind::graded:
        // The scale falls to 2^-39 at column 39 and jumps back to 1 at columns 40, 80 and 120, so
        // large and tiny columns alternate in blocks.
        for (int j = 1; j <= c.cols; ++j)
            for (int i = 1; i <= c.rows; ++i) a(i, j) = std::ldexp(a(i, j), -(j % 40));
        break;
    case SvdKind::geometric:
        // With 150 columns the factor is 10^-0.1, about 0.79, in column 1 and 1e-15 in the last.
        // The constant -15.0 keeps the division in floating point.
        for (int j = 1; j <= c.cols; ++j)
            for (int i = 1; i <= c.rows; ++i) a(i, j) *= std::pow(10.0, -15.0 * j / c.cols);
        break;
    }
    return a;
}

void svd_case(Hash& h, const SvdCase& c)
{
    for (int32_t job : c.jobs) {
        // Rebuilt for every job because dsvdc_ destroys its input.
        Matrix a = svd_matrix(c);
        // Job 21 gives du = 2 and dv = 1.
        const int du = job % 100 / 10, dv = job % 10;
        const int nu = du == 1 ? c.rows : std::min(c.rows, c.cols);
        // dsvdc_ may use one value more than there are rows when the matrix is wide: 4x6 gives 5
        // and 4x5 also gives 5. The outer max keeps one element for empty shapes.
        const int mn = std::max(1, std::min(c.rows + 1, c.cols));
        std::vector<double> sval(std::size_t(mn), -8.5),
            esup(std::size_t(std::max(c.cols, 1)), -8.5),
            work(std::size_t(std::max(c.rows, 1)), -8.5);
        // Pads each leading dimension by a different amount, so a mix-up of strides shows, and so
        // does a write into the padding, which should stay at -6.5.
        const int32_t ldu = std::max(c.rows, 1) + 1, ldv = std::max(c.cols, 1) + 2;
        std::vector<double> u(std::size_t(ldu) * std::size_t(std::max(nu, 1)), -6.5),
            v(std::size_t(ldv) * std::size_t(std::max(c.cols, 1)), -6.5);
        int32_t info = -5;
        dsvdc_(a.data(), &a.ld, &c.rows, &c.cols, sval.data(), esup.data(), u.data(), &ldu,
               v.data(), &ldv, work.data(), &job, &info);
        h.doubles(a.v);
        h.doubles(sval);
        h.doubles(esup);
        // Vectors that were not requested stay out of the hash.
        if (du != 0) h.doubles(u);
        if (dv != 0) h.doubles(v);
        h.value(info);
    }
}

// The vectors written over A itself, as callers may do: the left vectors
// (nu <= ncol columns) or, without left vectors, the right ones (ncol <= lda).
void svd_aliased(Hash& h, int rows, int cols, int32_t job, bool over_v, std::uint64_t seed)
{
    // The leading dimension covers the larger side, so the storage of A can take the cols x cols
    // right vectors as well as left vectors of length rows. For 25x40 it is 40.
    Matrix a = golden::random_matrix(rows, cols, 7500 + seed, std::max(rows, cols));
    const int mn = std::max(1, std::min(rows + 1, cols));
    std::vector<double> sval(std::size_t(mn), -8.5), esup(std::size_t(cols), -8.5),
        work(std::size_t(rows), -8.5);
    // True when the left vectors go over A. Jobs used this way need a tens digit of 2: a full set
    // for 30x20 would take 30 columns where A has 20.
    const bool left = job / 10 != 0 && !over_v;
    // The other array holds whichever set is not written over A: left vectors of length rows when
    // over_v is set, otherwise the cols x cols right ones.
    const int32_t ldo = over_v ? std::max(rows, cols) : cols;
    std::vector<double> other(std::size_t(ldo) * std::size_t(ldo) + 1, -6.5);
    int32_t info = -5;
    if (left) {
        dsvdc_(a.data(), &a.ld, &rows, &cols, sval.data(), esup.data(), a.data(), &a.ld,
               other.data(), &ldo, work.data(), &job, &info);
    } else {
        dsvdc_(a.data(), &a.ld, &rows, &cols, sval.data(), esup.data(), other.data(), &ldo,
               a.data(), &a.ld, work.data(), &job, &info);
    }
    h.doubles(a.v);
    h.doubles(sval);
    h.doubles(esup);
    // The other array counts only if job asked for the set it holds: the right vectors when left
    // is true, the left vectors otherwise.
    if ((job % 10 != 0 && left) || (job / 10 != 0 && !left)) h.doubles(other);
    h.value(info);
}

// The lambdas capture references to table entries, not copies. That works because the tables have
// static storage and outlive this function.
std::vector<golden::Case> linalg_cases()
{
    std::vector<golden::Case> cases;
    for (const auto& s : qr_shapes) {
        cases.push_back(
            {std::string("dqrdc.nopivot.") + s.name, [&s](Hash& h) { qr_case(h, s, 0, 0); }});
        cases.push_back(
            {std::string("dqrdc.pivot.") + s.name, [&s](Hash& h) { qr_case(h, s, 1, 0); }});
        // Job -4 is nonzero and so asks for pivoting, this time with initial and final columns
        // marked by pattern 1.
        cases.push_back(
            {std::string("dqrdc.classes.") + s.name, [&s](Hash& h) { qr_case(h, s, -4, 1); }});
    }
    cases.push_back({"dqrdc.all_initial.37x29", [](Hash& h) { qr_case(h, qr_shapes[11], 1, 2); }});
    cases.push_back({"dqrdc.all_final.29x37", [](Hash& h) { qr_case(h, qr_shapes[12], 1, 3); }});
    // Leaves out the two empty shapes, since qrsl_case always applies at least one reflection.
    for (int i : {3, 5, 6, 7, 9, 10, 11, 12, 15, 17, 19}) {
        const Shape& s = qr_shapes[i];
        cases.push_back(
            {std::string("dqrsl.nopivot.") + s.name, [&s](Hash& h) { qrsl_case(h, s, 0); }});
        cases.push_back(
            {std::string("dqrsl.pivot.") + s.name, [&s](Hash& h) { qrsl_case(h, s, 1); }});
    }
    for (const auto& c : tri_cases) {
        cases.push_back({std::string("dtrsl_dtrco.") + c.name, [&c](Hash& h) { tri_case(h, c); }});
    }
    for (const auto& c : chol_cases) {
        cases.push_back(
            {std::string("dchdc.nopivot.") + c.name, [&c](Hash& h) { chol_case(h, c, 0, 0); }});
        cases.push_back(
            {std::string("dchdc.pivot.") + c.name, [&c](Hash& h) { chol_case(h, c, 1, 0); }});
        cases.push_back(
            {std::string("dchdc.classes.") + c.name, [&c](Hash& h) { chol_case(h, c, 7, 1); }});
    }
    for (const auto& c : svd_cases) {
        cases.push_back({std::string("dsvdc.") + c.name, [&c](Hash& h) { svd_case(h, c); }});
    }
    struct Aliased {
        const char* name;
        int rows, cols;
        int32_t job;
        bool over_v;
    };
    // Must be static: the lambdas below keep references to these entries after the function has
    // returned.
    static const Aliased aliased[] = {
        {"u_over_a.30x20_job20", 30, 20, 20, false}, {"u_over_a.30x20_job21", 30, 20, 21, false},
        {"u_over_a.20x20_job21", 20, 20, 21, false}, {"u_over_a.25x40_job20", 25, 40, 20, false},
        {"v_over_a.30x20_job1", 30, 20, 1, true},    {"v_over_a.20x20_job1", 20, 20, 1, true},
        {"v_over_a.60x45_job1", 60, 45, 1, true},    {"v_over_a.30x20_job21", 30, 20, 21, true},
    };
    std::uint64_t seed = 1;
    for (const auto& c : aliased) {
        // Copied into the lambda by value because seed moves on with each entry. Seeds follow the
        // table order, so inserting a row in the middle changes the matrices of all later ones.
        const std::uint64_t sd = seed++;
        cases.push_back({std::string("dsvdc.") + c.name, [&c, sd](Hash& h) {
                             svd_aliased(h, c.rows, c.cols, c.job, c.over_v, sd);
                         }});
    }
    return cases;
}

// Runs during start-up and has to stay below the tables: they hold vectors that are built at run
// time, in order of definition, and linalg_cases() reads them.
const golden::Register linalg("linalg", linalg_cases());
} // namespace
