// Golden cases of the smoothing-spline utilities: the permutations (gather,
// scatter, refused vectors), the counts, the thin plate matrices and their
// transformation by the QR factor of T, the partial thin plate problem, and
// the replicate search with the compaction of points and responses.

#include "golden.hpp"

#include <cmath>

namespace {
using golden::Hash;

// Runs the spline utilities on small generated problems and hashes their outputs. Several cases
// are chains in which a routine works on what the one before it left: setup passes the factored T
// on to dftkf_, partial_problem assembles its matrices for dctsx_, and replicates hands the groups
// found by dreps_ to duni_ and dsuy_. Within such a chain the order of calls and of hashing
// matters, because arrays are overwritten in place.
void permutations(Hash& h)
{
    const std::vector<std::vector<int32_t>> perms = {
        {1},       {2, 1}, {2, 3, 1}, {5, 4, 3, 2, 1}, {3, 1, 4, 6, 5, 2, 8, 7},
        {2, 2, 1}, // repeated entry: refused
        {0, 1, 2}, // out of range: refused
    };
    for (const auto& p0 : perms) {
        const int32_t n = int32_t(p0.size());
        for (int32_t job : {0, 1}) {
            // One copy of the permutation serves the three routines in turn and is hashed after
            // each, so a routine that fails to restore it is noticed and also affects the next
            // call.
            auto perm = p0;
            auto x = golden::vec(p0.size(), 9000 + p0.size());
            dprmut_(x.data(), &n, perm.data(), &job);
            h.doubles(x);
            h.ints(perm);
            std::vector<int32_t> ix(p0.size());
            for (std::size_t i = 0; i < ix.size(); ++i) ix[i] = int32_t(100 + 7 * i);
            prmut_(ix.data(), &n, perm.data(), &job);
            h.ints(ix);
            h.ints(perm);
            // Only 3 of the 5 rows in a column take part; the other two are padding that is hashed
            // too, so a stray write would show.
            const int32_t ldx = 5, nrow = 3;
            auto a = golden::vec(std::size_t(ldx) * p0.size(), 9100 + p0.size());
            dcpmut_(a.data(), &ldx, &nrow, &n, perm.data(), &job);
            h.doubles(a);
            h.ints(perm);
        }
    }
}

void counts(Hash& h)
{
    // The ranges start below zero, so the answers to negative and zero arguments are recorded as
    // well as the regular counts.
    for (int32_t m = -1; m <= 8; ++m)
        for (int32_t dim = -1; dim <= 6; ++dim) h.value(mkpoly_(&m, &dim));
    for (int32_t n = -2; n <= 40; ++n) h.value(fact_(&n));
}

// Points in [0, 1]^dim, one per row.
std::vector<double> points(int n, int dim, std::uint64_t seed)
{
    // The generated values lie within 0.5 of zero, and the shift moves them to the unit interval.
    auto p = golden::vec(std::size_t(n) * std::size_t(dim), seed, 0.5);
    for (double& x : p) x += 0.5;
    return p;
}

void basis_matrices(Hash& h)
{
    const int n = 17;
    for (int32_t dim : {1, 2, 3})
        for (int32_t m : {1, 2, 3, 4})
            for (int32_t ncov : {0, 2}) {
                // The seed depends on dim and m but not on ncov, so both covariate counts see the
                // same points: dim = 2 and m = 3 give 9223.
                const auto des = points(n, dim, 9200 + std::uint64_t(dim * 10 + m));
                const auto s = golden::vec(std::size_t(n) * 2, 9300);
                // Sizes t before the call, with one column beyond npol + ncov. The count that
                // dmaket_ itself reports is hashed separately.
                const int32_t npol = mkpoly_(&m, &dim);
                const int32_t ldt = n + 1;
                std::vector<double> t(std::size_t(ldt) * std::size_t(npol + ncov + 1), -1.0);
                std::vector<int32_t> ptr(std::size_t(dim), -1);
                int32_t npoly = -1, info = -1;
                dmaket_(&m, &n, &dim, des.data(), &n, s.data(), &n, &ncov, &npoly, t.data(), &ldt,
                        ptr.data(), &info);
                h.value(npoly);
                h.value(info);
                h.doubles(t);
                const int32_t nb = 9, ldk = n + 2;
                const auto xb = points(nb, dim, 9400 + std::uint64_t(dim));
                std::vector<double> k(std::size_t(ldk) * nb, -1.0);
                dmakek_(&m, &n, &dim, des.data(), &n, &nb, xb.data(), &nb, k.data(), &ldk);
                h.doubles(k);
            }
}

// dsetup_ (T, K, weights, QR of T, F'KF) and dftkf_ on its own.
void setup(Hash& h, bool weighted, int32_t ncov)
{
    const int32_t n = 30, dim = 2, m = 2;
    const auto des = points(n, dim, 9500);
    const auto s = golden::vec(std::size_t(n) * 2, 9600);
    auto wt = golden::vec(std::size_t(n), 9700, 0.4);
    for (double& w : wt) w += 1.0;
    // A first weight of zero is what the unweighted case passes; the remaining weights stay at
    // their positive values.
    if (!weighted) wt[0] = 0.0;
    const int32_t ldt = n, ldk = n + 1;
    // Five columns are enough for the 3 polynomials of dim = 2, m = 2 (a constant and two linear
    // terms) and at most 2 covariates.
    std::vector<double> t(std::size_t(ldt) * 5, -1.0), aux(5, -1.0), k(std::size_t(ldk) * n, -1.0),
        work(static_cast<std::size_t>(n));
    std::vector<int32_t> ptr(dim);
    int32_t nnull = -1, info = -1;
    dsetup_(des.data(), &n, s.data(), &n, &dim, &m, &ncov, &n, wt.data(), t.data(), &ldt, &nnull,
            aux.data(), k.data(), &ldk, work.data(), ptr.data(), &info);
    h.value(nnull);
    h.value(info);
    h.doubles(t);
    h.doubles(aux);
    h.doubles(k);

    // K is built again because dsetup_ has already transformed its own copy. dftkf_ then takes t
    // and aux as dsetup_ left them, so it must run after that call.
    std::vector<double> k2(std::size_t(ldk) * n, -1.0);
    dmakek_(&m, &n, &dim, des.data(), &n, &n, des.data(), &n, k2.data(), &ldk);
    dftkf_(t.data(), &ldt, &n, &nnull, aux.data(), k2.data(), &ldk, work.data());
    h.doubles(k2);
    h.doubles(t);
}

void partial_problem(Hash& h)
{
    const int32_t nobs = 20, nuobs = 15, dim = 2, m = 2, ncov = 1;
    const auto pu = points(nuobs, dim, 9800);
    std::vector<double> obs(std::size_t(nobs) * dim);
    // Row i takes point 7 * i mod 15. As 7 and 15 share no factor, the first 15 rows visit every
    // point once and rows 15 to 19 repeat rows 0 to 4: row 16 gives 112 mod 15 = 7, like row 1.
    for (int i = 0; i < nobs; ++i)
        for (int d = 0; d < dim; ++d)
            obs[std::size_t(i + d * nobs)] = pu[std::size_t((i * 7) % nuobs + d * nuobs)];
    int32_t nt = -1, info = -1, none = 0;
    std::vector<int32_t> ptr(dim);
    std::vector<double> tobs(std::size_t(nobs) * 3), tu(std::size_t(nuobs) * 3), dummy(1);
    // With zero covariates passed, dummy only fills the argument. Both calls use the same m and
    // dim, so nt has the same meaning for tobs and tu.
    dmaket_(&m, &nobs, &dim, obs.data(), &nobs, dummy.data(), &nobs, &none, &nt, tobs.data(), &nobs,
            ptr.data(), &info);
    dmaket_(&m, &nuobs, &dim, pu.data(), &nuobs, dummy.data(), &nuobs, &none, &nt, tu.data(),
            &nuobs, ptr.data(), &info);
    const auto s = golden::vec(std::size_t(nobs), 9900);
    const int32_t npar0 = ncov + nuobs, ldsig = npar0 + 1, ldx = nobs + 2;
    std::vector<double> sig(std::size_t(ldsig) * npar0, -1.0), x(std::size_t(ldx) * npar0, -1.0);
    // The offset skips ncov rows and ncov columns. With ldsig = 17 it is 18, the second diagonal
    // element, so the first row and column keep their marks until dctsx_ runs.
    dmakek_(&m, &nuobs, &dim, pu.data(), &nuobs, &nuobs, pu.data(), &nuobs,
            sig.data() + ncov * (ldsig + 1), &ldsig);
    // The 15 columns of x are filled from the left, unlike sig; the sixteenth keeps its mark until
    // the call below.
    dmakek_(&m, &nobs, &dim, obs.data(), &nobs, &nuobs, pu.data(), &nuobs, x.data(), &ldx);
    int32_t npar = -1;
    std::vector<double> aux(3, -1.0), work(static_cast<std::size_t>(nuobs));
    dctsx_(tobs.data(), &nobs, &nt, s.data(), &nobs, &ncov, &nobs, tu.data(), &nuobs, &nuobs,
           sig.data(), &ldsig, x.data(), &ldx, &npar, aux.data(), work.data());
    h.value(npar);
    h.doubles(tu);
    h.doubles(sig);
    h.doubles(x);
    h.doubles(aux);
}

// Replicates: repeated points, near points, equal points with different
// covariates, -0 and +0, an infinity and a NaN; then the compaction.
void replicates(Hash& h, int32_t iwt, int32_t ncov)
{
    const int32_t nobs = 26, dim = 2, nextra = 1, lds = nobs;
    auto des = points(nobs, dim, 10000);
    // Copies rows 0, 4, ..., 24 onto the row after each. The last copy goes to row 25, so nobs =
    // 26 is just large enough.
    for (int i = 0; i < nobs; i += 4) {
        des[std::size_t(i + 1)] = des[std::size_t(i)];
        des[std::size_t(i + 1 + nobs)] = des[std::size_t(i + nobs)];
    }
    // Row 5 stops being a copy of row 4 and becomes a near copy of row 9, differing in the last
    // bits of one coordinate. This must follow the loop, which would otherwise overwrite it.
    des[5] = des[9] * (1.0 + 1e-15);
    des[5 + nobs] = des[9 + nobs];
    des[12] = -0.0;
    des[13] = 0.0;
    des[12 + nobs] = des[13 + nobs];
    // Set after the copying, so the infinity stays in row 20 and is not carried into row 21, which
    // gets the NaN in its other coordinate.
    des[20] = HUGE_VAL;
    des[21 + nobs] = std::nan("");
    auto s = golden::vec(std::size_t(lds) * 3, 10100);
    // Gives rows 0 and 1 the same first covariate, so with ncov = 1 they still agree in point and
    // covariate, unlike pairs whose covariates were drawn separately.
    s[1] = s[0];
    std::vector<double> wt(std::size_t(nobs), -1.0);
    std::vector<int32_t> perm(std::size_t(nobs), -1), rep(std::size_t(nobs), -1);
    int32_t nuobs = -1, info = -1;
    dreps_(des.data(), &nobs, &nobs, &dim, s.data(), &lds, &ncov, &nextra, wt.data(), perm.data(),
           &nuobs, rep.data(), &iwt, &info);
    h.doubles(des);
    h.doubles(s);
    if (iwt != 0) h.doubles(wt);
    h.ints(perm);
    h.ints(rep);
    h.value(nuobs);
    h.value(info);

    std::vector<double> xu(std::size_t(nobs) * dim, -1.0);
    duni_(des.data(), &nobs, &nobs, &dim, rep.data(), xu.data(), &nobs);
    h.doubles(xu);
    // The same compaction with input and output in one array. It comes second because it
    // overwrites the points the first call reads.
    duni_(des.data(), &nobs, &nobs, &dim, rep.data(), des.data(), &nobs);
    h.doubles(des);

    // dsuy_ takes the weights, so the case without them stops here.
    if (iwt == 0) return;
    auto y = golden::vec(std::size_t(nobs), 10200), hatd = golden::vec(std::size_t(nobs), 10300);
    double ssrep = -1.0;
    for (int32_t iflag : {0, 1}) {
        // Fresh copies for each flag, since the call gets both writable. perm is shared by the two
        // rounds and hashed after each.
        auto yy = y, hh = hatd;
        dsuy_(yy.data(), &nobs, &nuobs, hh.data(), wt.data(), perm.data(), rep.data(), &ssrep,
              &iflag);
        h.doubles(yy);
        if (iflag != 0) h.doubles(hh);
        h.value(ssrep);
        h.ints(perm);
    }
}

std::vector<golden::Case> spline_cases()
{
    return {
        {"permutations", permutations},
        {"counts", counts},
        {"dmaket_dmakek", basis_matrices},
        {"dsetup_dftkf.unweighted", [](Hash& h) { setup(h, false, 0); }},
        {"dsetup_dftkf.weighted_ncov2", [](Hash& h) { setup(h, true, 2); }},
        {"dctsx", partial_problem},
        {"dreps_duni_dsuy.weights", [](Hash& h) { replicates(h, 1, 1); }},
        {"dreps_duni.no_weights_no_cov", [](Hash& h) { replicates(h, 0, 0); }},
    };
}

const golden::Register splines("splines", spline_cases());
} // namespace
