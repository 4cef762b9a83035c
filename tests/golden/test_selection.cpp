// Golden cases of basis selection: the reflection and its application at
// every row and sign, forward pre-selection over forced and free columns
// (ties at step 1 and later, a zero column, a selection that runs out of
// candidates, a larger problem), the model-size criteria, and the selection
// cost routines, each after seeding the generators it draws from.

#include "golden.hpp"

#include <cmath>

namespace {
using golden::Hash;

// Drives the selection routines on generated data and hashes the arrays they fill. A SelCase
// describes the sizes, problem turns it into a design and a response, and select runs presele2_ on
// copies of them and returns the whole state. presele2_case hashes that state, while next_step
// carries parts of it into presele3_ for one more column. The two cost drivers use the same
// generated problems but seed the generators right before their call, and they size by hand the
// many arrays these routines take.
void reflection(Hash& h)
{
    // lead replaces element k only when set_lead is true. The flag is needed because 0.0 is itself
    // a value under test and cannot also mean "leave the generated one".
    struct Col {
        int n, k;
        double scale, lead;
        bool set_lead;
    };
    // The two n = 9 rows differ only in the sign of a zero lead. The scales 1e-160 and 1e160 have
    // squares that fall into the subnormal range or overflow a double, so a plain sum of squares
    // would lose accuracy or become infinite.
    const Col cols[] = {
        {1, 1, 1.0, 0, false},     {7, 1, 1.0, 0, false},    {7, 4, 1.0, 0, false},
        {7, 7, 1.0, 0, false},     {9, 3, 1.0, -0.0, true},  {9, 3, 1.0, 0.0, true},
        {12, 2, 1e-160, 0, false}, {12, 5, 1e160, 0, false}, {300, 17, 1.0, 0, false}};
    std::uint64_t seed = 1;
    for (const auto& c : cols) {
        // seed is advanced here, so the vector z below uses the new value: the first column draws
        // x from 8001 and z from 8102.
        auto x = golden::vec(std::size_t(c.n), 8000 + seed++, 2.385 * c.scale);
        if (c.set_lead) x[std::size_t(c.k - 1)] = c.lead;
        std::vector<double> hcol(std::size_t(c.n), -1.25), hdiag(std::size_t(c.k), -1.25);
        householder_(&c.n, &c.k, x.data(), hcol.data(), hdiag.data());
        h.doubles(hcol);
        h.doubles(hdiag);
        auto z = golden::vec(std::size_t(c.n), 8100 + seed);
        applyhouseholder_(&c.n, hcol.data(), z.data());
        h.doubles(z);
        // The reflection is now applied in place to the vector it was built from. This comes last
        // because it overwrites x.
        applyhouseholder_(&c.n, hcol.data(), x.data());
        h.doubles(x);
    }
}

// Says how problem alters the random columns. few alters nothing: its case runs out because 3
// candidates cannot fill nmax = 5.
enum class Cands { random, dup_step1, dup_later, zero_column, few };

struct SelCase {
    const char* name;
    int n, ncand, nforce, nmax;
    Cands kind;
    std::uint64_t seed;
};

// The rows include the edges of the sizes: nmax = 0, nforce equal to nmax, so no free choice is
// left, and nmax equal to ncand, so the columns can all be used.
const SelCase sel_cases[] = {
    {"n30_c20_f0_m10", 30, 20, 0, 10, Cands::random, 1},
    {"n30_c20_f3_m8", 30, 20, 3, 8, Cands::random, 2},
    {"n30_c20_f5_m5", 30, 20, 5, 5, Cands::random, 3},
    {"n25_c25_f0_m25", 25, 25, 0, 25, Cands::random, 4},
    {"n12_c8_f0_m0", 12, 8, 0, 0, Cands::random, 5},
    {"n20_c10_ties_step1", 20, 10, 0, 6, Cands::dup_step1, 6},
    {"n20_c10_ties_later", 20, 10, 1, 6, Cands::dup_later, 7},
    {"n20_c10_zero_column", 20, 10, 1, 6, Cands::zero_column, 8},
    {"n10_c3_runs_out", 10, 3, 0, 5, Cands::few, 9},
    {"n200_c150_f2_m40", 200, 150, 2, 40, Cands::random, 10},
    {"n333_c257_f0_m60", 333, 257, 0, 60, Cands::random, 11},
};

// x holds ncand columns of length n one after the other, and y holds n responses.
struct Problem {
    std::vector<double> x, y;
};

// y leans on a few columns, so the selection has something to find.
Problem problem(const SelCase& c)
{
    Problem p;
    const std::size_t n = std::size_t(c.n);
    p.x = golden::vec(n * std::size_t(c.ncand), 8200 + c.seed);
    p.y = golden::vec(n, 8300 + c.seed, 0.1);
    // j counts from 1, like the column numbers in the cases below.
    auto col = [&](int j) { return p.x.data() + std::size_t(j - 1) * n; };
    for (std::size_t i = 0; i < n; ++i) {
        // min keeps the index valid for small problems. With ncand = 3 both terms read column 3,
        // and y leans on it with 1.5 - 0.75 = 0.75.
        p.y[i] += 1.5 * col(std::min(3, c.ncand))[i] - 0.75 * col(c.ncand)[i];
    }
    // Must follow the loop that completes y, because both duplicate kinds derive their columns
    // from the finished response.
    switch (c.kind) {
    case Cands::random:
    case Cands::few:
        break;
    case Cands::dup_step1: // columns 4 and 7 equal: both reach the best score at step 1
        // The right side reads the old column 4 before either column is overwritten, so both
        // receive the same bits and the tie is exact.
        for (std::size_t i = 0; i < n; ++i) col(4)[i] = col(7)[i] = p.y[i] * 0.5 + 0.01 * col(4)[i];
        break;
    case Cands::dup_later: // columns 5 and 8 equal and best at step 2
        // An exact multiple of y, so either column alone fits the response up to rounding. The
        // case forces one column first, which puts this choice at step 2.
        for (std::size_t i = 0; i < n; ++i) col(5)[i] = col(8)[i] = p.y[i] * 2.0;
        break;
    case Cands::zero_column:
        for (std::size_t i = 0; i < n; ++i) col(6)[i] = 0.0;
        break;
    }
    return p;
}

// Every array of presele2_ after one call; rss holds a sentinel below nforce.
struct Sel {
    int n, ncand, nforce, nmax;
    std::vector<double> xwork, ywork, rss, hvec, hdiag, ycomp, fitv, w1, w2;
    std::vector<int32_t> isel, iused;
    // w1 and w2 are left out; the other arrays go in whole, marks included.
    void hash(Hash& h) const
    {
        h.doubles(xwork);
        h.doubles(ywork);
        h.ints(isel);
        h.doubles(rss);
        h.ints(iused);
        h.doubles(hvec);
        h.doubles(hdiag);
        h.doubles(ycomp);
        h.doubles(fitv);
    }
};

Sel select(const Problem& p, int n, int ncand, int nforce, int nmax)
{
    // At least one column is allocated even for nmax = 0, so the pointers passed on refer to real
    // elements.
    const std::size_t m = std::size_t(nmax > 0 ? nmax : 1), nn = std::size_t(n);
    // The values are matched to the members of Sel by position. Many share a type, so a changed
    // order in the struct would still compile and give arrays the wrong lengths.
    Sel s{n,
          ncand,
          nforce,
          nmax,
          p.x,
          p.y,
          std::vector<double>(m, -3.5),
          std::vector<double>(nn * m, -3.5),
          std::vector<double>(m, -3.5),
          std::vector<double>(m, -3.5),
          std::vector<double>(nn * m, -3.5),
          std::vector<double>(nn, -3.5),
          std::vector<double>(nn, -3.5),
          std::vector<int32_t>(m, -3),
          std::vector<int32_t>(std::size_t(ncand), -3)};
    // The working copies are writable, while the untouched design goes in separately as the last
    // argument.
    presele2_(s.xwork.data(), &n, &ncand, s.ywork.data(), &nforce, &nmax, s.isel.data(),
              s.rss.data(), s.iused.data(), s.hvec.data(), s.hdiag.data(), s.ycomp.data(),
              s.fitv.data(), s.w1.data(), s.w2.data(), p.x.data());
    return s;
}

void presele2_case(Hash& h, const SelCase& c)
{
    select(problem(c), c.n, c.ncand, c.nforce, c.nmax).hash(h);
}

void model_size(Hash& h)
{
    const int32_t n = 40, nmax = 12;
    // A falling sequence, each value 0.61 times the one before: 90, 54.9, 33.489 and so on.
    std::vector<double> rss(static_cast<std::size_t>(nmax));
    double r = 90.0;
    for (auto& x : rss) {
        x = r;
        r *= 0.61;
    }
    rss[7] = rss[6]; // a tie between sizes 7 and 8
    for (int32_t nforce : {0, 2})
        for (int32_t method : {1, 2, 3, 4, 5})
            for (double cost : {0.0, 1.5, 3.0, 100.0}) {
                // Refilled for each of the 2 * 5 * 4 = 40 calls, so no criterion value survives
                // from the previous combination.
                std::vector<double> crit(std::size_t(nmax), -2.5);
                int32_t nsel = -1;
                nbsele_(&n, &nforce, rss.data(), &nmax, &method, &cost, &nsel, crit.data());
                h.value(nsel);
                h.doubles(crit);
            }
}

// The perturbation cost, then one step of the next basis on its replicates.
void cost_by_perturbation(Hash& h, int nforce)
{
    // mh leaves one column more than nmax for the further step below. With two forced columns nmax
    // is 2 and mh is 3, so hvec holds 24 * 3 elements.
    const int32_t n = 24, ncand = 14, nmax = nforce == 0 ? 5 : 2, nrep = 3, mh = nmax + 1;
    const SelCase c{"", n, ncand, nforce, nmax, Cands::random, 20 + std::uint64_t(nforce)};
    const Problem p = problem(c);
    const double sigma = 0.3;
    const std::size_t nn = std::size_t(n), m = std::size_t(nmax), r = std::size_t(nrep);
    // iselrep is a vector of double despite holding its place among the selection arrays, and is
    // hashed with the doubles.
    std::vector<double> bcost(m, -1), gdf(m, -1), rss(m, -1), ywork(nn, -1), xwork(p.x.size(), -1),
        hvec(nn * mh, -1), hvrep(nn * mh * r, -1), iselrep(m * r, -1), pert(nn * r, -1),
        hdiag(mh, -1), ycomp(mh, -1), fitrep(nn * m * r, -1), fitv(nn * m, -1), w1(nn), w2(nn),
        yrep(nn * r, -1);
    std::vector<int32_t> isel(m, -1), iused(std::size_t(ncand), -1);
    const int32_t seed = 4711 + nforce;
    rstart_(&seed);
    libcost2_(&n, p.y.data(), p.x.data(), &nforce, &ncand, &nmax, bcost.data(), &nrep, gdf.data(),
              &sigma, isel.data(), rss.data(), iused.data(), ywork.data(), xwork.data(),
              hvec.data(), hvrep.data(), &mh, iselrep.data(), pert.data(), hdiag.data(),
              ycomp.data(), fitrep.data(), fitv.data(), w1.data(), w2.data(), yrep.data());
    for (const auto* v : {&bcost, &gdf, &rss, &ywork, &xwork, &hvec, &hvrep, &iselrep, &pert,
                          &hdiag, &ycomp, &fitrep, &fitv, &yrep})
        h.doubles(*v);
    h.ints(isel);
    h.ints(iused);
    // Without forced columns the model consists of chosen ones, so the step below, which takes the
    // forced columns as the model, does not apply.
    if (nforce == 0) return;

    // The model is the nforce forced columns: one more step for y and for
    // every replicate.
    const int32_t mm = nforce;
    // Copied because ywork is also passed to pickbas_ as a writable array; the input must not
    // share its memory.
    const std::vector<double> yred = ywork;
    double ncost = -1, ngdf = -1, rssnext = -1;
    int32_t inext = -1;
    std::vector<double> fitrep1(nn * r, -1), fitnext(nn, -1);
    // hvec, hvrep, pert, hdiag, ycomp and yrep go in as libcost2_ left them, so nothing may reset
    // them between the two calls.
    pickbas_(&n, yred.data(), p.x.data(), &mm, &ncand, &ncost, &nrep, &ngdf, nullptr, &inext,
             &rssnext, ywork.data(), xwork.data(), hvec.data(), hvrep.data(), &mh, pert.data(),
             hdiag.data(), ycomp.data(), fitrep1.data(), fitnext.data(), w1.data(), w2.data(),
             yrep.data());
    h.value(ncost);
    h.value(ngdf);
    h.value(inext);
    h.value(rssnext);
    for (const auto* v : {&ywork, &xwork, &hvec, &hvrep, &hdiag, &ycomp, &fitrep1, &fitnext, &yrep})
        h.doubles(*v);
}

// One further step on a model of m forced columns.
void next_step(Hash& h, int m)
{
    const SelCase c{"", 30, 16, m, m, Cands::random, 30 + std::uint64_t(m)};
    const Problem p = problem(c);
    Sel s = select(p, c.n, c.ncand, m, m);
    const std::size_t nn = std::size_t(c.n);
    // One slot more than the model has columns. For m = 3 the copy below fills 90 of the 120
    // elements of hvec and the last 30 keep their mark for the new column.
    std::vector<double> hvec(nn * std::size_t(m + 1), -1), hdiag(std::size_t(m + 1), -1),
        ycomp(std::size_t(m + 1), -1);
    for (std::size_t i = 0; i < nn * std::size_t(m); ++i) hvec[i] = s.hvec[i];
    for (int i = 0; i < m; ++i) {
        hdiag[std::size_t(i)] = s.hdiag[std::size_t(i)];
        ycomp[std::size_t(i)] = s.ycomp[std::size_t(i)];
    }
    // The design starts again from the original, but the response is the one presele2_ left
    // behind. For m = 0 there is no earlier step to continue, so the original y is used.
    std::vector<double> xwork = p.x, ywork = m == 0 ? p.y : s.ywork, fitnext(nn, -1), w1(nn),
                        w2(nn);
    int32_t inext = -1;
    double rssnext = -1;
    presele3_(xwork.data(), &c.n, &c.ncand, ywork.data(), &m, &inext, &rssnext, hvec.data(),
              hdiag.data(), ycomp.data(), fitnext.data(), w1.data(), w2.data(), p.x.data());
    h.value(inext);
    h.value(rssnext);
    for (const auto* v : {&xwork, &ywork, &hvec, &hdiag, &ycomp, &fitnext}) h.doubles(*v);
}

void cost_by_bootstrap(Hash& h, int nforce)
{
    // mh equals nmax here, since no further step follows that would need a spare column.
    const int32_t n = 22, ncand = 12, nmax = 4, nrep = 3, mh = nmax;
    const SelCase c{"", n, ncand, nforce, nmax, Cands::random, 40 + std::uint64_t(nforce)};
    const Problem p = problem(c);
    const double sigma = 0.25;
    const std::size_t nn = std::size_t(n), m = std::size_t(nmax), r = std::size_t(nrep);
    std::vector<double> covd(m, -1), rss(m, -1), ywork(nn, -1), xwork(p.x.size(), -1),
        hvec(nn * m, -1), hvrep(nn * mh * r, -1), iselrep(m * r, -1), ystar(nn * r, -1),
        hdiag(m, -1), ycomp(m, -1), fitrep(nn * m * r, -1), fitv(nn * m, -1), w1(nn), w2(nn),
        yrep(nn * r, -1);
    std::vector<int32_t> isel(m, -1), iused(std::size_t(ncand), -1);
    // Two generators are seeded: a nonzero argument seeds uni_, whose returned value is not
    // needed, and rstart_ seeds the normal one.
    const int32_t useed = 99 + nforce, nseed = 1234 + nforce;
    (void)uni_(&useed);
    rstart_(&nseed);
    libcost3_(&n, p.y.data(), p.x.data(), &nforce, &ncand, &nmax, nullptr, &nrep, covd.data(),
              &sigma, isel.data(), rss.data(), iused.data(), ywork.data(), xwork.data(),
              hvec.data(), hvrep.data(), &mh, iselrep.data(), ystar.data(), hdiag.data(),
              ycomp.data(), fitrep.data(), fitv.data(), w1.data(), w2.data(), yrep.data());
    for (const auto* v : {&covd, &rss, &ywork, &xwork, &hvec, &hvrep, &iselrep, &ystar, &hdiag,
                          &ycomp, &fitrep, &fitv, &yrep})
        h.doubles(*v);
    h.ints(isel);
    h.ints(iused);
}

std::vector<golden::Case> selection_cases()
{
    std::vector<golden::Case> cases;
    cases.push_back({"householder.columns", reflection});
    // The captured c refers to an element of the namespace-scope table, which outlives the
    // registered cases.
    for (const auto& c : sel_cases) {
        cases.push_back(
            {std::string("presele2.") + c.name, [&c](Hash& h) { presele2_case(h, c); }});
    }
    cases.push_back({"nbsele.methods", model_size});
    cases.push_back({"libcost2.f0", [](Hash& h) { cost_by_perturbation(h, 0); }});
    cases.push_back({"libcost2_pickbas.f2", [](Hash& h) { cost_by_perturbation(h, 2); }});
    cases.push_back({"presele3.m0", [](Hash& h) { next_step(h, 0); }});
    cases.push_back({"presele3.m3", [](Hash& h) { next_step(h, 3); }});
    cases.push_back({"libcost3.f0", [](Hash& h) { cost_by_bootstrap(h, 0); }});
    cases.push_back({"libcost3.f1", [](Hash& h) { cost_by_bootstrap(h, 1); }});
    return cases;
}

const golden::Register selection("selection", selection_cases());
} // namespace
