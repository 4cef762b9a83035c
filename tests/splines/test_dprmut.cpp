// dprmut_, prmut_, dcpmut_: gather and scatter against a brute-force copy,
// the round trip, perm given back unchanged, the quick returns, and vectors
// that are not permutations of 1..n.

#include "tarn.h"
#include "testing.hpp"

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {
using tarn_test::high_entropy;
using tarn_test::image;
using Perm = std::vector<int32_t>;

// The permuted copy by the definition: gather y(j) = x(perm(j)), scatter
// y(perm(j)) = x(j).
template <class T> std::vector<T> permuted(const std::vector<T> &x, const Perm &perm, int32_t job)
{
    // Writing into a separate vector means no entry is overwritten before it is read, so this
    // reference needs none of the cycle handling an in-place permutation does. The entries of perm
    // must lie in 1..n, since they index without a check.
    std::vector<T> y(x.size());
    for (std::size_t j = 0; j < perm.size(); ++j) {
        if (job == 0) {
            y[j] = x[std::size_t(perm[j] - 1)];
        } else {
            y[std::size_t(perm[j] - 1)] = x[j];
        }
    }
    return y;
}

Perm shuffled(int32_t n, unsigned seed)
{
    Perm p(static_cast<std::size_t>(n));
    // Entries start at 1 because the routines under test take 1-based positions. The fixed seed
    // makes a case repeatable from run to run.
    std::iota(p.begin(), p.end(), 1);
    std::mt19937 gen(seed);
    std::shuffle(p.begin(), p.end(), gen);
    return p;
}

Perm one_cycle(int32_t n) // 1 -> 2 -> ... -> n -> 1 after a shuffle of the labels
{
    const Perm lab = shuffled(n, 11);
    Perm p(static_cast<std::size_t>(n));
    // Each label points to the next one, and the modulo sends the last back to the first, which
    // closes a single cycle through all n entries. Labels {2, 3, 1} give p(2) = 3, p(3) = 1 and
    // p(1) = 2, so p is {2, 3, 1}.
    for (int32_t i = 0; i < n; ++i)
        p[std::size_t(lab[std::size_t(i)] - 1)] = lab[std::size_t((i + 1) % n)];
    return p;
}

// A named permutation of 1..n, where n is the length of perm.
struct PermCase {
    const char *name;
    Perm perm;
};

std::vector<PermCase> permutation_cases()
{
    // The transposition, identity, reversal and two-cycle cases are their own inverses, so gather
    // and scatter agree on them. The three-cycle and the long cycle are what tell the two
    // directions apart. The fixed points 1, 3 and 6 sit between the swaps 2-5 and 4-7, so a search
    // for the next cycle has to step over them.
    return {
        {"three-cycle", {2, 3, 1}},
        {"transposition", {2, 1}},
        {"identity", {1, 2, 3, 4, 5, 6}},
        {"reversal", {8, 7, 6, 5, 4, 3, 2, 1}},
        {"fixed points and two-cycles", {1, 5, 3, 7, 2, 6, 4}},
        {"one long cycle", one_cycle(23)},
        {"random 40", shuffled(40, 5)},
        {"random 97", shuffled(97, 6)},
    };
}

const int32_t jobs[] = {0, 1, -3, 7}; // every job other than 0 scatters

TEST(Permutations, VectorsMatchTheBruteForceCopy)
{
    for (const auto &c : permutation_cases()) {
        const int32_t n = int32_t(c.perm.size());
        const auto x = high_entropy(c.perm.size(), 21);
        std::vector<int32_t> ix(c.perm.size());
        // The values are all distinct, so an entry that lands in the wrong place cannot go
        // unnoticed.
        for (std::size_t i = 0; i < ix.size(); ++i) ix[i] = int32_t(1000 + 37 * i);
        for (int32_t job : jobs) {
            SCOPED_TRACE(std::string(c.name) + ", job " + std::to_string(job));
            // The routines permute in place, so every job starts from a fresh copy of both the
            // data and perm.
            auto y = x;
            auto perm = c.perm;
            dprmut_(y.data(), &n, perm.data(), &job);
            EXPECT_SAME_BITS(y, permuted(x, c.perm, job));
            EXPECT_EQ(perm, c.perm);

            auto iy = ix;
            // This reuses the perm that dprmut_ has just handed back, so it also depends on that
            // vector having been restored.
            prmut_(iy.data(), &n, perm.data(), &job);
            EXPECT_EQ(iy, permuted(ix, c.perm, job));
            EXPECT_EQ(perm, c.perm);
        }
    }
}

TEST(Permutations, ColumnsMatchTheBruteForceCopyAndRowsBelowStay)
{
    // ldx exceeds nrow, which leaves three rows under each column that must not move.
    const int32_t nrow = 5, ldx = 8;
    for (const auto &c : permutation_cases()) {
        const int32_t ncol = int32_t(c.perm.size());
        const auto x = high_entropy(std::size_t(ldx) * c.perm.size(), 22);
        for (int32_t job : jobs) {
            SCOPED_TRACE(std::string(c.name) + ", job " + std::to_string(job));
            auto y = x;
            auto perm = c.perm;
            dcpmut_(y.data(), &ldx, &nrow, &ncol, perm.data(), &job);
            EXPECT_EQ(perm, c.perm);
            // The loop runs to ldx rather than nrow to include those spare rows. Each row is
            // pulled out with stride ldx and checked as a vector of its own, because permuting
            // columns permutes every moved row in the same way.
            for (int32_t i = 0; i < ldx; ++i) {
                std::vector<double> row(c.perm.size()), got(c.perm.size());
                for (std::size_t j = 0; j < c.perm.size(); ++j) {
                    row[j] = x[std::size_t(i) + j * ldx];
                    got[j] = y[std::size_t(i) + j * ldx];
                }
                // Rows 1..nrow move with their columns, the rows below do not.
                EXPECT_SAME_BITS(got, i < nrow ? permuted(row, c.perm, job) : row);
            }
        }
    }
}

TEST(Permutations, StatedThreeCycle)
{
    const int32_t n = 3, gather = 0, scatter = 1;
    // Gather reads positions 2, 3, 1 in turn and gives 20, 30, 10. Scatter sends 10 to position 2,
    // 20 to 3 and 30 to 1, which gives 30, 10, 20.
    Perm perm = {2, 3, 1};
    std::vector<double> x = {10, 20, 30};
    dprmut_(x.data(), &n, perm.data(), &gather);
    EXPECT_EQ(x, (std::vector<double>{20, 30, 10}));
    x = {10, 20, 30};
    dprmut_(x.data(), &n, perm.data(), &scatter);
    EXPECT_EQ(x, (std::vector<double>{30, 10, 20}));
    EXPECT_EQ(perm, (Perm{2, 3, 1}));
}

TEST(Permutations, GatherThenScatterIsTheIdentity)
{
    for (const auto &c : permutation_cases()) {
        SCOPED_TRACE(c.name);
        const int32_t n = int32_t(c.perm.size()), gather = 0, scatter = 1, nrow = 3;
        // The buffer holds three values per entry of perm. The vector calls may move only the
        // first n of them, while the column calls treat the whole as a 3 by n matrix, and both
        // comparisons cover the full buffer.
        const auto x = high_entropy(c.perm.size() * 3, 23);
        auto perm = c.perm;
        // Both orders are tried, since each direction must undo the other. Comparing addresses
        // picks the partner of the current one.
        for (const int32_t *order : {&gather, &scatter}) {
            const int32_t *other = order == &gather ? &scatter : &gather;
            auto y = x;
            dprmut_(y.data(), &n, perm.data(), order);
            dprmut_(y.data(), &n, perm.data(), other);
            EXPECT_SAME_BITS(y, x);
            y = x;
            dcpmut_(y.data(), &nrow, &nrow, &n, perm.data(), order);
            dcpmut_(y.data(), &nrow, &nrow, &n, perm.data(), other);
            EXPECT_SAME_BITS(y, x);
        }
        EXPECT_EQ(perm, c.perm);
    }
}

// Nothing moves and perm is not touched: too short a vector, no rows to move,
// or a perm that is not a permutation of 1..n (the last case has its
// repeated value late, after the marking has passed three entries).
struct UntouchedCase {
    // n is kept apart from the length of perm because some cases pass a zero or negative n along
    // with a non-empty vector.
    const char *name;
    int32_t n;
    Perm perm;
    int32_t nrow; // for dcpmut_
};

TEST(Permutations, CasesThatMoveNothing)
{
    // The first three cases have n below 2 and hold an entry that would be out of range, so they
    // show that perm comes back as it was even when its content is no permutation.
    const UntouchedCase cases[] = {
        {"n = 1", 1, {7}, 4},
        {"n = 0", 0, {-2}, 4},
        {"n negative", -3, {0}, 4},
        {"repeated entry", 3, {1, 1, 3}, 4},
        {"zero entry", 3, {0, 1, 2}, 4},
        {"negative entry", 3, {-1, 2, 3}, 4},
        {"entry above n", 3, {2, 3, 4}, 4},
        {"repeat found after marking", 4, {2, 3, 1, 3}, 4},
    };
    const int32_t ldx = 4;
    for (const auto &c : cases) {
        for (int32_t job : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", job " + std::to_string(job));
            const std::size_t len = std::max<std::size_t>(c.perm.size(), 1);
            // One buffer serves all calls: dprmut_ sees a vector at its start, dcpmut_ sees
            // columns of ldx values.
            const auto x0 = high_entropy(len * ldx, 24);
            auto x = x0;
            std::vector<int32_t> ix0(len * ldx);
            for (std::size_t i = 0; i < ix0.size(); ++i) ix0[i] = int32_t(i * 3 + 1);
            auto ix = ix0;
            auto perm = c.perm;
            // The snapshot is taken before the first call and all three routines are held to it,
            // so a change left behind by any of them shows up.
            const auto p0 = image(perm.data(), perm.size());
            dprmut_(x.data(), &c.n, perm.data(), &job);
            EXPECT_EQ(image(x.data(), x.size()), image(x0.data(), x0.size()));
            EXPECT_EQ(image(perm.data(), perm.size()), p0);
            prmut_(ix.data(), &c.n, perm.data(), &job);
            EXPECT_EQ(ix, ix0);
            EXPECT_EQ(image(perm.data(), perm.size()), p0);
            // nrow equals ldx here, so there are rows to move and only n or perm can be the reason
            // that nothing does.
            dcpmut_(x.data(), &ldx, &c.nrow, &c.n, perm.data(), &job);
            EXPECT_EQ(image(x.data(), x.size()), image(x0.data(), x0.size()));
            EXPECT_EQ(image(perm.data(), perm.size()), p0);
        }
    }
}

TEST(Permutations, ColumnsWithoutRowsStayAndPermIsGivenBack)
{
    const int32_t ldx = 2, ncol = 3, job = 0;
    for (int32_t nrow : {0, -1}) {
        SCOPED_TRACE("nrow " + std::to_string(nrow));
        const auto x0 = high_entropy(6, 25);
        auto x = x0;
        // A valid permutation with no fixed point: had there been rows, every column would have
        // moved, so the missing rows alone keep x in place.
        Perm perm = {3, 1, 2};
        dcpmut_(x.data(), &ldx, &nrow, &ncol, perm.data(), &job);
        EXPECT_SAME_BITS(x, x0);
        EXPECT_EQ(perm, (Perm{3, 1, 2}));
    }
}
} // namespace
