// tests/common/workload.hpp: every exported routine at work on fixed data
//
// A job builds its own arrays, calls one routine family and appends the
// bytes of every output to a Bytes. The thread test runs the jobs without
// shared state from several threads at once; the audit's fingerprint runs
// them all in processes with other BLAS and LAPACK libraries loaded first.
// Routines are called through TARN_CALL(name) and the criterion block is
// reached as TARN_BLOCK: by default the exported names; a program that must
// reach the library's own definitions defines both before including this
// header. Adding a routine: a call in a job, or a new job in jobs().

#ifndef TARN_TESTS_COMMON_WORKLOAD_HPP
#define TARN_TESTS_COMMON_WORKLOAD_HPP

#include "tarn.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#ifndef TARN_CALL
// The macro yields a bare name, so it also works under & and decltype, as in criteria(). Both
// macros share one guard: a program that defines TARN_CALL but not TARN_BLOCK gets no default for
// the latter.
#define TARN_CALL(name) name
#define TARN_BLOCK gcvcom_
#endif

namespace workload {

// The bytes of a job's outputs, appended in order.
class Bytes {
    // Outputs follow one another without lengths or labels. Two results can be compared only if
    // the same job wrote the same items in the same order.
    std::vector<unsigned char> b_;

public:
    // Copies the object representation of n elements. A later comparison therefore tells 0.0 from
    // -0.0 and one NaN payload from another, which a comparison of values would not.
    template <class T> void add(const T* p, std::size_t n)
    {
        const auto* c = reinterpret_cast<const unsigned char*>(p);
        b_.insert(b_.end(), c, c + n * sizeof(T));
    }
    template <class T> void add(const std::vector<T>& v) { add(v.data(), v.size()); }
    // For single values. A built-in array passed without a length would decay to a pointer here
    // and append its address, which is why calls such as add(lgrange, 2) give the count.
    template <class T> void add(T v) { add(&v, 1); }
    const std::vector<unsigned char>& data() const { return b_; }
};

// One routine family on arrays of its own; shared says whether it reads or
// changes process-wide state (the generator tables, gcvcom_).
struct Job {
    const char* name;
    bool shared;
    // A plain function pointer carries no context, so a job gets its input from constants and
    // seeds inside the function and hands back results through the Bytes alone.
    void (*run)(Bytes&);
};

// Deterministic values with many significant bits in (-scale, scale).
inline std::vector<double> values(std::size_t n, std::uint64_t seed, double scale = 2.385)
{
    // The standard fixes the output sequence of this engine but not that of its distributions, so
    // the conversion is done by hand. The top 53 bits times 2^-53 give u in [0, 1); u = 0.75 with
    // scale 2 becomes 2*(1.5 - 1) = 1. Equal seeds with equal scale repeat the same values, which
    // drivers() relies on to rebuild data from diagnostics().
    std::mt19937_64 gen(seed);
    std::vector<double> v(n);
    for (auto& x : v) x = scale * (2.0 * (double(gen() >> 11) * 0x1.0p-53) - 1.0);
    return v;
}

// The routines take their integers by address, so even the stride 1 needs an object to point to.
constexpr int32_t one = 1;

inline void kernels(Bytes& out)
{
    const int32_t n = 37, m = 9, nn = 11, two = 2, back = -1;
    auto x = values(n, 1), y = values(n, 2);
    const double alpha = 0.375, beta = -1.25;
    // With stride -1 the BLAS rule walks y from its far end: x[0] is added to y[36], x[1] to
    // y[35], and so on.
    TARN_CALL(daxpy_)(&n, &alpha, x.data(), &one, y.data(), &back);
    out.add(TARN_CALL(ddot_)(&n, x.data(), &one, y.data(), &one));
    out.add(TARN_CALL(dasum_)(&n, y.data(), &one));
    out.add(TARN_CALL(dnrm2_)(&n, y.data(), &one));
    // Squaring 1e-300 underflows to zero, so a plain sum of squares would give 0, while a scaled
    // norm gives about 1.414e-300.
    const double tiny[2] = {1e-300, 1e-300}; // where the norms of other libraries differ
    out.add(TARN_CALL(dnrm2_)(&two, tiny, &one));
    // Half of 37 is 18, so 18 steps of stride 2 end at index 34, within the 37 elements.
    const int32_t half = n / 2;
    TARN_CALL(dscal_)(&half, &beta, x.data(), &two);
    TARN_CALL(dswap_)(&half, x.data(), &one, y.data(), &two);
    // a and b are copies because drotg_ overwrites its first two arguments. What it leaves in them
    // is appended below together with c and s.
    double c = 0.0, s = 0.0, a = x[3], b = y[4];
    TARN_CALL(drotg_)(&a, &b, &c, &s);
    TARN_CALL(drot_)(&n, x.data(), &one, y.data(), &one, &c, &s);
    out.add(TARN_CALL(idamin_)(&n, y.data(), &one));
    std::vector<double> z(static_cast<std::size_t>(n));
    // The negative stride on the source reverses the copy: z[0] receives y[36]. dset_ then
    // overwrites z at indices 0, 2, 4, 6 and 8.
    TARN_CALL(dcopy_)(&n, y.data(), &back, z.data(), &one);
    const int32_t five = 5, seven = -7;
    TARN_CALL(dset_)(&five, &alpha, z.data(), &two);
    std::vector<int32_t> iz(8);
    const int32_t eight = 8;
    TARN_CALL(iset_)(&eight, &seven, iz.data(), &one);
    const auto amat = values(std::size_t(m) * nn, 3);
    auto v = values(nn, 4), w = values(m, 5);
    // The trailing 1 is the length of the character argument, passed by value as Fortran compilers
    // expect. The first product updates w and the transposed one reads that w, so the order of the
    // two calls shapes v.
    TARN_CALL(dgemv_)
    ("N", &m, &nn, &alpha, amat.data(), &m, v.data(), &one, &beta, w.data(), &one, 1);
    TARN_CALL(dgemv_)
    ("T", &m, &nn, &beta, amat.data(), &m, w.data(), &one, &alpha, v.data(), &one, 1);
    for (const double t : {a, b, c, s}) out.add(t);
    out.add(x);
    out.add(y);
    out.add(z);
    out.add(iz);
    out.add(v);
    out.add(w);
}

inline void qr(Bytes& out)
{
    // lda is one more than nrow. The spare row of each column is filled and appended with the
    // rest, so a write beyond row 14 would change the output.
    const int32_t nrow = 14, ncol = 9, lda = 15, pivot = 1, k = 7;
    auto a = values(std::size_t(lda) * ncol, 6);
    std::vector<double> aux(ncol), work(ncol);
    // In dqrdc_ a positive entry moves a column to the front, a negative one to the end, and zero
    // leaves it free for pivoting. Here column 2 is held first and column 5 last.
    std::vector<int32_t> piv = {0, 1, 0, 0, -1, 0, 0, 0, 0};
    TARN_CALL(dqrdc_)(a.data(), &lda, &nrow, &ncol, aux.data(), piv.data(), work.data(), &pivot);
    const auto y = values(nrow, 7);
    std::vector<double> qy(nrow), qty(nrow), coef(k), resid(nrow), fitted(nrow);
    // Each of the five decimal digits of job requests one result: Qy, Q'y, the coefficients, the
    // residuals and the fitted values. With k = 7 the first seven of the nine transformations are
    // used.
    const int32_t job = 11111;
    int32_t info = -1;
    TARN_CALL(dqrsl_)
    (a.data(), &lda, &nrow, &k, aux.data(), y.data(), qy.data(), qty.data(), coef.data(),
     resid.data(), fitted.data(), &job, &info);
    for (const auto* v : {&a, &aux, &qy, &qty, &coef, &resid, &fitted}) out.add(*v);
    out.add(piv);
    out.add(info);
}

inline void triangular(Bytes& out)
{
    const int32_t n = 12, ld = 13;
    auto t = values(std::size_t(ld) * n, 8);
    // Entries lie within 2.385 of zero, so adding 4 keeps the diagonal above 1.6 and no solve
    // meets a zero pivot.
    for (int32_t j = 0; j < n; ++j) t[std::size_t(j * ld + j)] += 4.0;
    // The units digit picks the lower (0) or upper (1) triangle, the tens digit the transposed
    // system. t is full, so one matrix serves the four cases, while b is rebuilt because the
    // solution replaces it.
    for (const int32_t job : {0, 1, 10, 11}) {
        auto b = values(n, 9);
        int32_t info = -1;
        TARN_CALL(dtrsl_)(t.data(), &ld, &n, b.data(), &job, &info);
        out.add(b);
        out.add(info);
    }
    // Here job 0 takes the lower triangle and job 1 the upper, and rc receives the estimated
    // reciprocal condition number.
    for (const int32_t job : {0, 1}) {
        double rc = 0.0;
        std::vector<double> z(n);
        TARN_CALL(dtrco_)(t.data(), &ld, &n, &rc, z.data(), &job);
        out.add(rc);
        out.add(z);
    }
}

inline void cholesky(Bytes& out)
{
    const int32_t n = 10, lda = 10, pivot = 1;
    const auto g = values(std::size_t(n) * n, 10);
    std::vector<double> a(std::size_t(n) * n, 0.0); // G'G, of rank 10
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (int32_t l = 0; l < n; ++l)
                s += g[std::size_t(i * n + l)] * g[std::size_t(j * n + l)];
            // Entries (i, j) and (j, i) sum the same products in the same order, so the matrix is
            // symmetric to the last bit.
            a[std::size_t(j * n + i)] = s;
        }
    }
    std::vector<double> work(n);
    // Zeros leave every diagonal element free to be moved by the pivoting.
    std::vector<int32_t> piv(n, 0);
    int32_t info = -1;
    TARN_CALL(dchdc_)(a.data(), &lda, &n, work.data(), piv.data(), &pivot, &info);
    out.add(a);
    out.add(piv);
    out.add(info);
}

inline void svd(Bytes& out)
{
    // The tens digit asks for left vectors: 1 for a full set of nine, 2 for the first seven, 0 for
    // none. The units digit asks for the right ones. u has room for the largest case, and arrays
    // not asked for are appended as well, so a stray write into them shows.
    for (const int32_t job : {11, 21, 20, 1}) {
        const int32_t nrow = 9, ncol = 7, lda = 10, ldu = 9, ldv = 7;
        // Drawn again for each job, because dsvdc_ destroys its input matrix.
        auto a = values(std::size_t(lda) * ncol, 11);
        std::vector<double> s(ncol), e(ncol), u(std::size_t(ldu) * nrow),
            v(std::size_t(ldv) * ncol), work(nrow);
        int32_t info = -1;
        TARN_CALL(dsvdc_)
        (a.data(), &lda, &nrow, &ncol, s.data(), e.data(), u.data(), &ldu, v.data(), &ldv,
         work.data(), &job, &info);
        for (const auto* w : {&s, &e, &u, &v}) out.add(*w);
        out.add(info);
    }
}

inline void selection(Bytes& out)
{
    const int32_t n = 20, ncand = 12, nforce = 2, nmax = 8;
    const auto xcand = values(std::size_t(n) * ncand, 12);
    const auto y = values(n, 13);
    // The routine gets working copies of the candidates and the response, and the untouched
    // candidates again as its last argument.
    auto xwork = xcand, ywork = y;
    std::vector<int32_t> isel(nmax), iused(ncand);
    std::vector<double> rss(nmax), hvec(std::size_t(n) * nmax), hdiag(nmax), ycomp(nmax),
        fitv(std::size_t(n) * nmax), w1(n), w2(n);
    TARN_CALL(presele2_)
    (xwork.data(), &n, &ncand, ywork.data(), &nforce, &nmax, isel.data(), rss.data(), iused.data(),
     hvec.data(), hdiag.data(), ycomp.data(), fitv.data(), w1.data(), w2.data(), xcand.data());
    for (const auto* v : {&xwork, &ywork, &rss, &hvec, &hdiag, &ycomp, &fitv}) out.add(*v);
    out.add(isel);
    out.add(iused);
    // Every method reads the same rss from the selection above. crit starts at -1, so entries that
    // nbsele_ does not write stay recognisable in the output.
    for (const int32_t method : {1, 2, 3, 4, 0}) {
        const double cost = 2.5;
        int32_t nsel = -1;
        std::vector<double> crit(nmax, -1.0);
        TARN_CALL(nbsele_)(&n, &nforce, rss.data(), &nmax, &method, &cost, &nsel, crit.data());
        out.add(nsel);
        out.add(crit);
    }
    // One more step by presele3_ from the reflections of the model of size nmax.
    const int32_t m = nmax;
    // The candidates start again from xcand, while the response and reflections continue from what
    // presele2_ left. Copies keep those arrays apart from the ones already appended.
    std::vector<double> xw3 = xcand, hv3 = hvec, hd3 = hdiag, yc3 = ycomp, fit3(n);
    // One further reflection needs one more column: hv3 grows from 20*8 = 160 to 180 values. With
    // n as leading dimension, resize leaves the existing columns in place.
    hv3.resize(std::size_t(n) * (m + 1));
    hd3.resize(std::size_t(m) + 1);
    yc3.resize(std::size_t(m) + 1);
    auto yw3 = ywork;
    int32_t inext = -1;
    double rssnext = 0.0;
    TARN_CALL(presele3_)
    (xw3.data(), &n, &ncand, yw3.data(), &m, &inext, &rssnext, hv3.data(), hd3.data(), yc3.data(),
     fit3.data(), w1.data(), w2.data(), xcand.data());
    for (const auto* v : {&xw3, &yw3, &hv3, &hd3, &yc3, &fit3}) out.add(*v);
    out.add(inext);
    out.add(rssnext);
    // A reflection by hand.
    std::vector<double> h(n), hd(3), z = values(n, 14);
    // Row 3, counted from 1, belongs to hd[2], the one element of hd appended below. The
    // reflection built from the first candidate column is then applied to z.
    const int32_t row = 3;
    TARN_CALL(householder_)(&n, &row, xcand.data(), h.data(), hd.data());
    TARN_CALL(applyhouseholder_)(&n, h.data(), z.data());
    out.add(h);
    out.add(hd[2]);
    out.add(z);
}

// The cost of the next basis from m = 0, with perturbations made here (not
// drawn from rnor_): no process-wide state is involved.
inline void next_basis(Bytes& out)
{
    const int32_t n = 15, ncand = 6, nrep = 4, m = 0, mh = 2;
    const std::size_t un = std::size_t(n), ur = std::size_t(nrep);
    const auto xcand = values(un * ncand, 15);
    const auto y = values(un, 16);
    const auto pert = values(un * ur, 17, 0.05);
    std::vector<double> yrep(un * ur);
    // Column r of yrep is the response plus column r of pert. Element 17, for instance, is y[2] +
    // pert[17], the third observation of the second replicate.
    for (std::size_t k = 0; k < un * ur; ++k) yrep[k] = pert[k] + y[k % un];
    // mh is the number of reflections there is room for in each replicate, so hvrep holds 15*2*4 =
    // 120 values, although the search starts from an empty model with m = 0.
    std::vector<double> hvrep(un * mh * ur, 0.0), hvec(un * mh, 0.0), hdiag(mh, 0.0),
        ycomp(mh, 0.0), fitrep1(un * ur), fitnext(un), w1(un), w2(un), ywork(un),
        xwork(un * std::size_t(ncand));
    int32_t inext = -1;
    double ncost = 0.0, ngdf = 0.0, rssnext = 0.0;
    TARN_CALL(pickbas_)
    (&n, y.data(), xcand.data(), &m, &ncand, &ncost, &nrep, &ngdf, nullptr, &inext, &rssnext,
     ywork.data(), xwork.data(), hvec.data(), hvrep.data(), &mh, pert.data(), hdiag.data(),
     ycomp.data(), fitrep1.data(), fitnext.data(), w1.data(), w2.data(), yrep.data());
    for (const auto* v : {&hvrep, &hvec, &hdiag, &ycomp, &fitrep1, &fitnext, &ywork, &xwork, &yrep})
        out.add(*v);
    out.add(inext);
    for (const double t : {ncost, ngdf, rssnext}) out.add(t);
}

inline void permutations(Bytes& out)
{
    const int32_t n = 9, ldx = 4, nrow = 3;
    // A permutation of 1 to 9, shared by both jobs and the three routines. It is appended in each
    // pass, so a routine that failed to restore it would be noticed. For ix, job 0 puts 40 first
    // and job 1 moves 10 to place 4.
    std::vector<int32_t> perm = {4, 9, 1, 7, 2, 8, 3, 6, 5};
    for (const int32_t job : {0, 1}) {
        auto x = values(n, 18);
        std::vector<int32_t> ix = {10, 20, 30, 40, 50, 60, 70, 80, 90};
        // Columns have four elements but nrow is 3. The fourth row is not part of the permuted
        // matrix, and appending all of xm would reveal a change there.
        auto xm = values(std::size_t(ldx) * n, 19);
        TARN_CALL(dprmut_)(x.data(), &n, perm.data(), &job);
        TARN_CALL(prmut_)(ix.data(), &n, perm.data(), &job);
        TARN_CALL(dcpmut_)(xm.data(), &ldx, &nrow, &n, perm.data(), &job);
        out.add(x);
        out.add(ix);
        out.add(xm);
        out.add(perm);
    }
    // Zero is included for both the order and the dimension, so the edge cases are recorded along
    // with the ordinary counts.
    for (int32_t m = 0; m <= 4; ++m) {
        for (int32_t dim = 0; dim <= 4; ++dim) out.add(TARN_CALL(mkpoly_)(&m, &dim));
    }
    // The range runs from a negative argument through 0 to well past 12, the last number whose
    // factorial, 479001600, fits a signed 32-bit integer.
    for (int32_t k = -1; k <= 20; ++k) out.add(TARN_CALL(fact_)(&k));
}

inline void simulation(Bytes& out)
{
    const int32_t nfour = 10, n = 12, mord = 2, ldxd = 12, ldpen = 10;
    const auto x = values(n, 20, 0.5);
    // For nfour = 10 this gives 4*(5 + 1) = 24 values; the same formula gives the 8 values that
    // api_simulation() passes for nfour = 2.
    const auto fcoef = values(4 * (nfour / 2 + 1), 21);
    // The first pass has as many columns as nfour, the second fewer and an odd number. The leading
    // dimensions stay fixed, so xd and pen shrink by whole columns.
    for (const int32_t ncol : {10, 7}) {
        std::vector<double> xd(std::size_t(ldxd) * ncol), pen(std::size_t(ldpen) * ncol), hval(n),
            fval(n), gval(n);
        int32_t info = -1;
        TARN_CALL(mkxys_)
        (&nfour, &n, &ncol, &mord, x.data(), fcoef.data(), xd.data(), &ldxd, hval.data(),
         pen.data(), &ldpen, fval.data(), gval.data(), &info);
        for (const auto* v : {&xd, &pen, &hval, &fval, &gval}) out.add(*v);
        out.add(info);
    }
    const double h = 0.1, c = 2.5066282746310002;
    for (const double t : x) {
        out.add(TARN_CALL(k00_)(&t, &h, &c));
        for (int32_t kind = 1; kind <= 4; ++kind) out.add(TARN_CALL(f00_)(&t, &kind, &c));
    }
}

// The generators from their load-time tables, then seeded.
inline void generators(Bytes& out)
{
    // A zero argument makes uni_ draw the next number, a nonzero one seeds it. The extremes of
    // int32_t are among the seeds; the smallest is written as a difference because the literal
    // 2147483648 does not fit an int.
    const int32_t zero = 0, seeds[] = {1, 2, -77, 2147483647, -2147483647 - 1, 32708};
    // These 80 draws come before any seeding, so they depend on the state the process holds on
    // entry. Running this job after something else has drawn numbers changes its bytes.
    for (int i = 0; i < 40; ++i) out.add(TARN_CALL(uni_)(&zero));
    for (int i = 0; i < 40; ++i) out.add(TARN_CALL(rnor_)());
    // uni_ and rstart_ are both given each seed before the mixed draws begin, and the values they
    // return while seeding are recorded too.
    for (const int32_t s : seeds) {
        out.add(TARN_CALL(uni_)(&s));
        out.add(TARN_CALL(rstart_)(&s));
        for (int i = 0; i < 20; ++i) {
            out.add(TARN_CALL(uni_)(&zero));
            out.add(TARN_CALL(rnor_)());
        }
    }
}

// The selection costs, which draw from the generators.
inline void selection_costs(Bytes& out)
{
    const int32_t n = 12, ncand = 5, nforce = 1, nmax = 3, nrep = 3, mh = 3, seed = 99;
    const std::size_t un = std::size_t(n), um = std::size_t(nmax), ur = std::size_t(nrep);
    const auto xcand = values(un * ncand, 30);
    const auto y = values(un, 31);
    const double sigma = 0.125;
    // Both generators are seeded here, so the costs do not depend on which jobs ran earlier in the
    // process.
    TARN_CALL(rstart_)(&seed);
    TARN_CALL(uni_)(&seed);
    // There is no seeding between the passes: libcost3_ continues the streams where libcost2_
    // stopped, so swapping the two would change both results. The arrays are new in each pass.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> cost(um), rss(um), ywork(un), xwork(un * ncand), hvec(un * um),
            hvrep(un * mh * ur), iselrep(um * ur), pert(un * ur), hdiag(um), ycomp(um),
            fitrep(un * um * ur), fitv(un * um), w1(un), w2(un), yrep(un * ur);
        std::vector<int32_t> isel(um), iused(static_cast<std::size_t>(ncand));
        if (pass == 0) {
            std::vector<double> gdf(um);
            TARN_CALL(libcost2_)
            (&n, y.data(), xcand.data(), &nforce, &ncand, &nmax, cost.data(), &nrep, gdf.data(),
             &sigma, isel.data(), rss.data(), iused.data(), ywork.data(), xwork.data(), hvec.data(),
             hvrep.data(), &mh, iselrep.data(), pert.data(), hdiag.data(), ycomp.data(),
             fitrep.data(), fitv.data(), w1.data(), w2.data(), yrep.data());
            out.add(gdf);
        } else {
            // cost takes the position that gdf has in the libcost2_ call, and the position of cost
            // receives a null pointer. The vector appended as cost therefore holds a different
            // argument in each pass.
            TARN_CALL(libcost3_)
            (&n, y.data(), xcand.data(), &nforce, &ncand, &nmax, nullptr, &nrep, cost.data(),
             &sigma, isel.data(), rss.data(), iused.data(), ywork.data(), xwork.data(), hvec.data(),
             hvrep.data(), &mh, iselrep.data(), pert.data(), hdiag.data(), ycomp.data(),
             fitrep.data(), fitv.data(), w1.data(), w2.data(), yrep.data());
        }
        for (const auto* v : {&cost, &rss, &ywork, &xwork, &hvec, &hvrep, &iselrep, &pert, &hdiag,
                              &ycomp, &fitrep, &fitv, &yrep})
            out.add(*v);
        out.add(isel);
        out.add(iused);
    }
}

// The criteria, their minimisers and the search drivers, through gcvcom_.
inline void criteria(Bytes& out)
{
    const int32_t nsv = 6, ngrid = 9, ldcrit = 10, n = 11, nnull = 2;
    const std::vector<double> sv = {30.0, 9.5, 4.25, 1.0, 0.3125, 0.0625};
    const auto zr = values(nsv, 32);
    // dvl_ and its relatives get neither n nor nnull as arguments, so the block has to be set
    // before the first call. Assigning it as a whole also removes what an earlier job left in it.
    TARN_BLOCK = tarn_gcvcom{0.5, 0.0, 0.0, n, nnull};
    for (const double t : {-3.0, -0.5, 0.0, 1.75, 4.0}) {
        out.add(TARN_CALL(dvl_)(&t, sv.data(), zr.data(), &nsv));
        out.add(TARN_CALL(dvl1_)(&t, sv.data(), zr.data(), &nsv));
        out.add(TARN_CALL(dvl21_)(&t, sv.data(), zr.data(), &nsv));
        out.add(TARN_CALL(dvl31_)(&t, sv.data(), zr.data(), &nsv));
    }
    using Minimiser = decltype(&TARN_CALL(dvmin_));
    const Minimiser minimisers[] = {&TARN_CALL(dvmin_), &TARN_CALL(dvmin1_), &TARN_CALL(dumin1_),
                                    &TARN_CALL(dgmin1_)};
    const double tlo = -4.0, thi = 5.0;
    for (const Minimiser f : minimisers) {
        // Two columns of ten rows for nine grid points. The tenth row has no grid point and starts
        // at zero, so a write there would show.
        std::vector<double> tab(2 * ldcrit);
        double critmin = 0.0;
        int32_t info = 1;
        out.add(f(&tlo, &thi, sv.data(), zr.data(), &nsv, &ngrid, tab.data(), &ldcrit, &critmin,
                  &info));
        out.add(tab);
        out.add(critmin);
        out.add(info);
    }
    // -1 is a marker of this loop and is never passed on: it selects dvlop_, which has no method
    // argument. The values 0, 1 and 2 go to dvlop1_.
    for (const int32_t imeth : {-1, 0, 1, 2}) {
        const double ssfix = 0.25, ssnull = 7.5;
        const int32_t keep = 0;
        double lgrange[2] = {0.0, 0.0}, nlam = 0.0, srchsum[6] = {}, rsstr[2] = {};
        std::vector<double> tab(2 * ldcrit);
        int32_t info = 1;
        if (imeth < 0) {
            TARN_CALL(dvlop_)
            (zr.data(), sv.data(), &n, &nnull, &nsv, &ssfix, &ssnull, lgrange, &ngrid, &nlam,
             tab.data(), &ldcrit, srchsum, rsstr, &keep, &info);
        } else {
            TARN_CALL(dvlop1_)
            (zr.data(), sv.data(), &n, &nnull, &nsv, &ssfix, &ssnull, lgrange, &ngrid, &nlam,
             tab.data(), &ldcrit, srchsum, rsstr, &keep, &info, &imeth);
        }
        out.add(lgrange, 2);
        out.add(nlam);
        out.add(srchsum, 6);
        out.add(rsstr, 2);
        out.add(tab);
        out.add(info);
    }
    // The block is an output as well: what the searches leave in it is part of the result to be
    // compared.
    out.add(TARN_BLOCK);
}

// A semi-norm problem: 9 observations, 5 coefficients, the penalty G'G of
// a random 4 x 5 G (rank 4, so nnull = 1), the design and the response.
struct Seminorm {
    // These are members rather than constants because the routines take their addresses, nnull is
    // passed where it can be updated, and reduction() lowers nobs to 3 while ldx stays 9.
    int32_t nobs = 9, npar = 5, nnull = 1, ldx = 9, ldsig = 5;
    std::vector<double> x = values(45, 40), sig = std::vector<double>(25, 0.0), y = values(9, 41);
    Seminorm()
    {
        // g is stored by columns with four rows, so g[i*4 + l] is row l of column i. Each entry of
        // sig is the product of two such columns. Four rows cannot give a rank above 4, which
        // leaves one direction of the five unpenalised.
        const auto g = values(20, 42);
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                double v = 0.0;
                for (int l = 0; l < 4; ++l)
                    v += g[std::size_t(i * 4 + l)] * g[std::size_t(j * 4 + l)];
                sig[std::size_t(j * 5 + i)] = v;
            }
        }
    }

    // The canonical form by ddcom_, with exactly the lengths it asks for.
    int32_t w = 0, ldec = 0, lwork = 0, nsv = -1, info = -1;
    double ssqtr = -1.0;
    std::vector<double> sv, dec, work;
    std::vector<int32_t> ipvt, iwork;
    // Overwrites x and sig with their decomposition, which diagnostics() and drivers() then read
    // in place. Call it once per object, since a second call would reduce the result of the first.
    // y is not touched.
    void reduce(int32_t trunc, double trtol)
    {
        // w counts the penalised coefficients. The defaults give w = 5 - 1 = 4, ldec = 10 - 1 + 16
        // = 25 and lwork = 9 + 4*(9 - 1 + 1) = 45. The lengths are fixed before the call, which
        // receives nnull by address.
        w = npar - nnull;
        ldec = 2 * npar - nnull + w * w;
        lwork = nobs + w * (nobs - nnull + 1);
        sv.assign(static_cast<std::size_t>(w), 0.0);
        dec.assign(static_cast<std::size_t>(ldec), 0.0);
        work.assign(static_cast<std::size_t>(lwork), 0.0);
        ipvt.assign(static_cast<std::size_t>(npar), 0);
        iwork.assign(static_cast<std::size_t>(w), 0);
        TARN_CALL(ddcom_)
        (x.data(), &ldx, sig.data(), &ldsig, &nobs, &npar, &nnull, &trtol, &nsv, sv.data(),
         ipvt.data(), dec.data(), &ldec, &ssqtr, work.data(), &lwork, iwork.data(), &w, &trunc,
         &info);
    }
};

// The reduction of a semi-norm problem, whole and stage by stage, full and
// truncated, and its truncated decomposition and eigen-decomposition alone.
inline void reduction(Bytes& out)
{
    // Both passes start from equal data and the same large trtol, so a difference between their
    // results comes from trunc alone.
    for (const int32_t trunc : {0, 1}) {
        Seminorm p;
        p.reduce(trunc, 1e10);
        for (const auto* v : {&p.x, &p.sig, &p.sv, &p.dec}) out.add(*v);
        out.add(p.ipvt);
        for (const int32_t k : {p.nnull, p.nsv, p.info}) out.add(k);
        out.add(p.ssqtr);
    }
    {
        // The stages, with more penalised columns than observations left.
        Seminorm p;
        // Three of the nine rows of x are used now. After one unpenalised coefficient two
        // observations remain for four penalised columns, so the block to be decomposed is wider
        // than it is tall.
        p.nobs = 3;
        std::vector<double> qrv(5), work(5 + 3 + 8);
        std::vector<int32_t> ipvt(5), iwork(4);
        int32_t info = -1, nsv = -1;
        // Has to come first: the factor in sig, qrv, ipvt and the final nnull feed the later
        // stages.
        TARN_CALL(dsgdc_)
        (p.sig.data(), &p.ldsig, &p.npar, &p.nnull, qrv.data(), ipvt.data(), &info);
        out.add(info);
        // Taken after dsgdc_, which has nnull by address, so that w and the arrays sized from it
        // follow the value it settled on.
        const int32_t w = p.npar - p.nnull, ldv = w, lwork = int32_t(work.size());
        TARN_CALL(dcrtz_)
        (p.x.data(), &p.ldx, &p.nobs, &p.npar, &w, p.sig.data(), &p.ldsig, qrv.data(), ipvt.data(),
         work.data(), &info);
        out.add(info);
        std::vector<double> aux(static_cast<std::size_t>(p.nnull)), sv(static_cast<std::size_t>(w)),
            v(std::size_t(ldv * w));
        const double trtol = 0.0;
        const int32_t trunc = 0;
        double ssqtr = -1.0;
        // Works on x as dcrtz_ left it. Run out of order, it would decompose the raw design.
        TARN_CALL(dzdc_)
        (p.x.data(), &p.ldx, &p.nobs, &p.npar, &w, &trtol, aux.data(), sv.data(), &nsv, v.data(),
         &ldv, &ssqtr, work.data(), &lwork, iwork.data(), &w, &trunc, &info);
        for (const auto* a : {&p.x, &p.sig, &aux, &sv, &v}) out.add(*a);
        out.add(qrv.data(), 4); // qrv(5) is the Cholesky step's scratch
        out.add(ipvt);
        for (const int32_t k : {p.nnull, nsv, info}) out.add(k);
        out.add(ssqtr);
    }
    for (const int32_t job : {11, 21, 1, 0}) {
        const int32_t lda = 8, nrow = 7, ncol = 4, ldu = 7, ldv = 4, lipvt = 4;
        auto a = values(std::size_t(lda) * ncol, 43);
        // The fourth column becomes a tiny multiple of the first, so the matrix has rank 3 up to
        // rounding and the tolerance has a real decision to make about the last singular value.
        for (int i = 0; i < nrow; ++i) a[std::size_t(3 * lda + i)] = a[std::size_t(i)] * 1e-7;
        const double tol = 1e-12;
        std::vector<double> sv(ncol), u(std::size_t(ldu) * nrow), v(std::size_t(ldv) * ncol),
            work(ncol + nrow + ncol * ncol);
        std::vector<int32_t> ipvt(ncol);
        const int32_t lwork = int32_t(work.size());
        int32_t rank = -1, info = -1;
        double ssqtr = -1.0;
        TARN_CALL(dtsvdc_)
        (a.data(), &lda, &nrow, &ncol, &tol, &rank, sv.data(), u.data(), &ldu, v.data(), &ldv,
         &ssqtr, work.data(), &lwork, ipvt.data(), &lipvt, &job, &info);
        for (const auto* w : {&a, &sv, &u, &v}) out.add(*w);
        out.add(ipvt);
        out.add(rank);
        out.add(info);
        out.add(ssqtr);
    }
    {
        Seminorm p; // G'G + I, positive definite
        // Index i*6 is the diagonal of a 5 by 5 matrix. G'G alone has a zero eigenvalue; adding
        // the identity raises every eigenvalue to at least 1, up to rounding.
        for (int i = 0; i < 5; ++i) p.sig[std::size_t(i * 6)] += 1.0;
        std::vector<double> sv(5), work(10);
        std::vector<int32_t> ipvt(5);
        const int32_t lwork = 10;
        int32_t info = -1;
        TARN_CALL(dsgdc1_)
        (p.sig.data(), &p.ldsig, &p.npar, sv.data(), ipvt.data(), work.data(), &lwork, &info);
        out.add(p.sig);
        out.add(sv);
        out.add(ipvt);
        out.add(info);
    }
}

// Observations with replicates in two variables and one covariate: 12
// observations at 8 distinct points, points 3 and 8 repeated.
struct Design {
    int32_t nobs = 12, dim = 2, ncov = 1, ld = 12;
    std::vector<double> des = values(24, 44, 1.5), s = values(12, 45), y = values(12, 46);
    Design()
    {
        // Rows 8 and 9, counted from 0, become copies of row 2, and rows 10 and 11 copies of row
        // 7. Coordinates and covariate are copied together so that the rows agree in full, while y
        // keeps its own value in each row. Offset 12 reaches the second coordinate.
        for (const int r : {8, 9, 10, 11}) {
            const int from = r < 10 ? 2 : 7;
            des[std::size_t(r)] = des[std::size_t(from)];
            des[std::size_t(12 + r)] = des[std::size_t(12 + from)];
            s[std::size_t(r)] = s[std::size_t(from)];
        }
    }
};

// The thin plate matrices, the replicates and the prediction.
inline void thin_plate(Bytes& out)
{
    Design d;
    const int32_t m = 2, iwt = 1, nextra = 0;
    std::vector<double> wt(12), hatd = values(12, 47);
    std::vector<int32_t> perm(12), rep(12);
    int32_t nu = -1, info = -1;
    // Finds the distinct points. It must run before the rest, because nu sizes the later arrays
    // and perm, rep and wt steer duni_ and dsuy_.
    TARN_CALL(dreps_)
    (d.des.data(), &d.ld, &d.nobs, &d.dim, d.s.data(), &d.ld, &d.ncov, &nextra, wt.data(),
     perm.data(), &nu, rep.data(), &iwt, &info);
    out.add(nu);
    out.add(info);
    out.add(perm);
    out.add(rep);
    out.add(wt);
    std::vector<double> du(std::size_t(nu) * 2), su(static_cast<std::size_t>(nu));
    // The same routine extracts the distinct rows of the points and of the covariate. What differs
    // is the column count, two for des and one for s.
    TARN_CALL(duni_)(d.des.data(), &d.ld, &d.nobs, &d.dim, rep.data(), du.data(), &nu);
    TARN_CALL(duni_)(d.s.data(), &d.ld, &d.nobs, &d.ncov, rep.data(), su.data(), &nu);
    double ssrep = -1.0;
    const int32_t both = 1;
    // Reduces the response to one weighted value per distinct point and puts the variation within
    // replicates in ssrep. For replicates 2 and 4, as in api_thinplate(), these are 6/sqrt(2) and
    // 1 + 1 = 2.
    TARN_CALL(dsuy_)
    (d.y.data(), &d.nobs, &nu, hatd.data(), wt.data(), perm.data(), rep.data(), &ssrep, &both);
    for (const auto* v : {&du, &su, &d.y, &hatd}) out.add(*v);
    out.add(ssrep);

    // T and K at the distinct points, F'(W K W)F, and the pieces alone.
    const int32_t nnull = 4, ldk = nu;
    std::vector<double> t(std::size_t(nu) * nnull), aux(nnull), k(std::size_t(nu) * nu), work(nu);
    std::vector<int32_t> ptr(2);
    int32_t nn = -1;
    TARN_CALL(dsetup_)
    (du.data(), &nu, su.data(), &nu, &d.dim, &m, &d.ncov, &nu, wt.data(), t.data(), &nu, &nn,
     aux.data(), k.data(), &ldk, work.data(), ptr.data(), &info);
    for (const auto* v : {&t, &aux, &k}) out.add(*v);
    out.add(nn);
    out.add(info);
    // Rows stand for observations and columns of k2 for distinct points, so with eight of these k2
    // is 12 by 8, while the k above is square.
    std::vector<double> t2(std::size_t(d.nobs) * nnull), k2(std::size_t(d.nobs) * nu);
    int32_t npoly = -1;
    TARN_CALL(dmaket_)
    (&m, &d.nobs, &d.dim, d.des.data(), &d.ld, d.s.data(), &d.ld, &d.ncov, &npoly, t2.data(),
     &d.nobs, ptr.data(), &info);
    TARN_CALL(dmakek_)
    (&m, &d.nobs, &d.dim, d.des.data(), &d.ld, &nu, du.data(), &nu, k2.data(), &d.nobs);
    out.add(t2);
    out.add(k2);
    out.add(npoly);

    // The partial thin plate design: T_obs = [monomials, covariate], no
    // second group, X = [T_obs, K_obs Q2] and Sigma = diag(0, Q2'K_u Q2).
    const int32_t nt = 4, zero = 0;
    std::vector<double> tu(std::size_t(nu) * nt), sig(std::size_t(nu) * nu, 0.0),
        x(std::size_t(d.nobs) * nu), aux2(nt), row(nu);
    // Evaluating the monomials again is not needed: the rows of t2 at the distinct points, picked
    // through rep, form the matrix for those points.
    TARN_CALL(duni_)(t2.data(), &d.nobs, &d.nobs, &nt, rep.data(), tu.data(), &nu);
    TARN_CALL(dmakek_)(&m, &nu, &d.dim, du.data(), &nu, &nu, du.data(), &nu, sig.data(), &nu);
    // dctsx_ works on x in place, so it gets a copy, and k2 stays as it was appended.
    for (std::size_t i = 0; i < k2.size(); ++i) x[i] = k2[i];
    int32_t npar = -1;
    TARN_CALL(dctsx_)
    (t2.data(), &d.nobs, &nt, d.s.data(), &d.ld, &zero, &d.nobs, tu.data(), &nu, &nu, sig.data(),
     &nu, x.data(), &d.nobs, &npar, aux2.data(), row.data());
    for (const auto* v : {&tu, &sig, &x, &aux2}) out.add(*v);
    out.add(npar);
    // tu and aux2 are used as dctsx_ left them, and sig has already been transformed once. The
    // result is no penalty of a model, just a reproducible input for dftkf_.
    TARN_CALL(dftkf_)(tu.data(), &nu, &nu, &nt, aux2.data(), sig.data(), &nu, row.data());
    out.add(sig);

    // Predictions at new points from made-up coefficients.
    const int32_t npred = 5, ncov2 = 0, ncoef = 3 + 1 + nu, lwork = (3 + nu) * npred;
    const auto xpred = values(10, 48), spred = values(5, 49), coef = values(std::size_t(ncoef), 50);
    std::vector<double> ypred(npred), pw(static_cast<std::size_t>(lwork));
    TARN_CALL(dpred_)
    (xpred.data(), &npred, &npred, &d.dim, &m, du.data(), &nu, &nu, spred.data(), &npred, &d.ncov,
     &ncov2, coef.data(), &ncoef, ypred.data(), pw.data(), &lwork, ptr.data(), &info);
    out.add(ypred);
    out.add(info);
}

// The diagnostics and the coefficient recovery at a fixed n lambda, on the
// canonical form of a semi-norm problem and on a thin plate form.
inline void diagnostics(Bytes& out)
{
    Seminorm p;
    p.reduce(0, 0.0);
    const int32_t w = p.w, nsv = p.nsv;
    const std::vector<double>& sv = p.sv;
    std::vector<double>& dec = p.dec;
    std::vector<int32_t>& ipvt = p.ipvt;
    int32_t info = -1;
    // After the reduction the first w = 4 columns of x hold the penalised part and the next column
    // the factor of the unpenalised one, hence the offset 4*9 = 36.
    double* tq = p.x.data() + std::size_t(w) * std::size_t(p.ldx);
    // dec is a packed array. Its first w entries go with the factor in sig, the next nnull with
    // tq, and from npar + w = 9 the 4 by 4 matrix v fills it up to 25.
    const double* tqraux = dec.data() + w;
    // The left vectors begin below the first nnull rows of the same columns, so u shares storage
    // and leading dimension with x and has nu = 8 rows.
    const double* u = p.x.data() + p.nnull;
    const int32_t nr = p.nobs, nu = p.nobs - p.nnull, ngrid = 3, ldcrit = 3;
    auto y = p.y;
    double ssnull = 0.0, ssfix = 0.0;
    std::vector<double> scratch(std::size_t(nr + w));
    // Transforms y in place and has to precede the calls below: they expect the first nnull
    // entries for the unpenalised part and, from zr on, those belonging to the singular values.
    TARN_CALL(drsap_)
    (tq, &p.ldx, &nr, &p.nnull, tqraux, u, &p.ldx, &nu, &nsv, y.data(), &ssnull, &ssfix,
     scratch.data());
    out.add(y);
    out.add(ssnull);
    out.add(ssfix);
    auto ftrue = values(9, 51);
    // No search runs in this job, so the grid in the first column of the 3 by 3 table and the
    // first entry of srchsum are given by hand. The zeros are the places left for results.
    std::vector<double> crittab = {-1.0, 0.5, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double srchsum[9] = {0.25, 0, 0, 0, 0, 0, 0, 0, 0};
    double* zr = y.data() + p.nnull;
    TARN_CALL(dpmse_)
    (tq, &p.ldx, &nr, &nr, &p.nnull, tqraux, sv.data(), &nsv, u, &p.ldx, y.data(), zr, &ngrid,
     ftrue.data(), crittab.data(), &ldcrit, srchsum, scratch.data());
    out.add(ftrue);
    out.add(crittab);
    out.add(srchsum, 9);
    const double nlam = 0.75;
    std::vector<double> coef(static_cast<std::size_t>(p.npar));
    double pval = -1.0;
    const int32_t nfree = w, ldv = w;
    // Needs the transformed y and the factors in p.sig, p.x and dec unchanged since reduce(),
    // because all of them are read together to get back to the original coefficients.
    TARN_CALL(dcfcr_)
    (tq, &p.ldx, &p.nnull, p.sig.data(), &p.ldsig, &p.npar, &nfree, dec.data(), ipvt.data(),
     p.x.data(), &p.ldx, sv.data(), &nsv, dec.data() + p.npar + w, &ldv, &nlam, y.data(), zr,
     coef.data(), &pval, scratch.data(), &info);
    out.add(coef);
    out.add(pval);
    out.add(info);
    std::vector<double> yhat(static_cast<std::size_t>(nr)), hatd(static_cast<std::size_t>(nr));
    // This call and ddiag_ use the same factors at the same nlam, one for the fitted values and
    // the other for the hat diagonal.
    TARN_CALL(dpdcr_)
    (tq, &p.ldx, &nr, &p.nnull, tqraux, sv.data(), &nsv, u, &p.ldx, &nlam, y.data(), zr,
     yhat.data(), scratch.data());
    TARN_CALL(ddiag_)
    (tq, &p.ldx, &nr, &p.nnull, tqraux, sv.data(), &nsv, u, &p.ldx, &nlam, hatd.data(),
     scratch.data());
    out.add(yhat);
    out.add(hatd);

    // The thin plate recovery: 7 distinct points, nnull = 3.
    const int32_t nuniq = 7, nn = 3, ld = 7, nk = 4, pivot = 0;
    auto t = values(21, 52), xd = values(49, 53), y1 = values(7, 54);
    std::vector<double> aux(3), c1(10), w1(4);
    // With pivoting off, dqrdc_ refers to neither the pivot nor the work array, so both may be
    // null. t is replaced by its factor, which dcfcr1_ needs.
    TARN_CALL(dqrdc_)(t.data(), &ld, &nuniq, &nn, aux.data(), nullptr, nullptr, &pivot);
    const std::vector<double> sv1 = {3.0, 1.5, 0.75, 0.125};
    auto z1 = values(4, 55);
    double pval1 = -1.0;
    // The two pointers select blocks of the 7 by 7 xd: element 24 starts the lower right 4 by 4
    // block, and element 21 the top of column 4, just above it. The coefficients number 7 + 3 =
    // 10.
    TARN_CALL(dcfcr1_)
    (t.data(), &ld, &nn, aux.data(), xd.data() + 3 * 7 + 3, &ld, xd.data() + 3 * 7, &ld, &nuniq,
     sv1.data(), &nk, &nlam, y1.data(), z1.data(), c1.data(), &pval1, w1.data(), &info);
    out.add(z1);
    out.add(c1);
    out.add(pval1);
    out.add(info);
}

// The smoothing drivers and the criterion drivers, which search through
// gcvcom_, and the hybrid fit.
inline void drivers(Bytes& out)
{
    // dsnsm_ and dsnsm1_ with each criterion, full and truncated, with
    // diagnostics and the hat diagonal.
    for (const int32_t imeth : {-1, 0, 1, 2}) {
        for (const int32_t job : {0, 1111}) {
            Seminorm p;
            const int32_t w = p.npar - p.nnull;
            // The lengths are 5 + 4 = 9 integers and 25 + 45 = 70 doubles, the latter being the
            // sum of ldec and lwork in Seminorm::reduce().
            const int32_t liwork = p.npar + w;
            const int32_t lwork =
                2 * p.npar - p.nnull + w * w + p.nobs + w * (p.nobs - p.nnull + 1);
            const int32_t ngrid = 6, ldcrit = 6;
            const double trtol = 1e10;
            // hatd goes in filled with data rather than zeros and is appended afterwards, so a job
            // that leaves it alone can be told from one that writes to it.
            auto hatd = values(9, 56);
            double lgrange[2] = {-2.0, 2.0}, fitsum[5] = {}, srchsum[9] = {};
            std::vector<double> coef(5), sv(static_cast<std::size_t>(w)), crittab(18),
                work(static_cast<std::size_t>(lwork));
            std::vector<int32_t> iout(3), iwork(static_cast<std::size_t>(liwork));
            int32_t info = -1;
            if (imeth < 0) {
                TARN_CALL(dsnsm_)
                (p.x.data(), &p.ldx, p.y.data(), p.sig.data(), &p.ldsig, &p.nobs, &p.npar, &p.nnull,
                 hatd.data(), &trtol, lgrange, &ngrid, fitsum, iout.data(), coef.data(), sv.data(),
                 crittab.data(), &ldcrit, srchsum, iwork.data(), &liwork, work.data(), &lwork, &job,
                 &info);
            } else {
                TARN_CALL(dsnsm1_)
                (p.x.data(), &p.ldx, p.y.data(), p.sig.data(), &p.ldsig, &p.nobs, &p.npar, &p.nnull,
                 hatd.data(), &trtol, lgrange, &ngrid, fitsum, iout.data(), coef.data(), sv.data(),
                 crittab.data(), &ldcrit, srchsum, iwork.data(), &liwork, work.data(), &lwork, &job,
                 &info, &imeth);
            }
            // The whole workspace is compared here as well. That works because the vectors start
            // at zero, so elements the driver never writes have a known value.
            for (const auto* v : {&p.x, &p.y, &p.sig, &hatd, &coef, &sv, &crittab, &work})
                out.add(*v);
            out.add(lgrange, 2);
            out.add(fitsum, 5);
            out.add(srchsum, 9);
            out.add(iout);
            out.add(iwork);
            out.add(info);
        }
    }
    // The thin plate drivers, with and without the replicate search.
    for (const int32_t job : {0, 1, 1111}) {
        Design d;
        const int32_t m = 2, ngrid = 5, ldcrit = 5, nnull = 4;
        // Sized for twelve distinct points rather than eight, since the job without the replicate
        // search keeps every observation: 12*(4 + 12 + 2) + 12 + 4 = 232.
        const int32_t lwork = d.nobs * (nnull + d.nobs + 2) + d.nobs + 4, liwork = 3 * d.nobs;
        auto hatd = values(12, 57);
        double lgrange[2] = {-1.0, 1.0}, fitsum[5] = {}, srchsum[9] = {};
        std::vector<double> coef(16), sv(12), crittab(15), work(static_cast<std::size_t>(lwork));
        std::vector<int32_t> iout(4), iwork(static_cast<std::size_t>(liwork));
        int32_t info = -1;
        // Without the replicate search the repeated points make the kernel
        // block singular: move them apart a little.
        if (job == 0) {
            // The shifts are 0.01, 0.02, 0.03 and 0.04. As they differ, the two copies of a point
            // separate from each other and not just from the original.
            for (int r = 8; r < 12; ++r) d.des[std::size_t(r)] += 0.01 * (r - 7);
        }
        TARN_CALL(dtpss_)
        (d.des.data(), &d.ld, &d.nobs, &d.dim, &m, d.s.data(), &d.ld, &d.ncov, d.y.data(), &ngrid,
         hatd.data(), lgrange, fitsum, iout.data(), coef.data(), sv.data(), crittab.data(), &ldcrit,
         srchsum, work.data(), &lwork, iwork.data(), &liwork, &job, &info);
        for (const auto* v : {&d.des, &d.s, &d.y, &hatd, &coef, &sv, &crittab}) out.add(*v);
        out.add(lgrange, 2);
        out.add(fitsum, 5);
        out.add(srchsum, 9);
        out.add(iout);
        out.add(info);
    }
    for (const int32_t job : {0, 1011}) {
        Design d;
        // The one covariate is put in the first group and the second group is left empty. d.s
        // therefore has a single column, as in the dtpss_ calls.
        const int32_t m = 2, ncov1 = 1, ncov2 = 0, ngrid = 5, ldcrit = 5;
        const int32_t lwork = 2000, liwork = 100;
        auto hatd = values(12, 58);
        double lgrange[2] = {-1.0, 1.0}, fitsum[5] = {}, srchsum[9] = {};
        std::vector<double> coef(16), sv(12), crittab(15), work(static_cast<std::size_t>(lwork));
        std::vector<int32_t> iout(4), iwork(static_cast<std::size_t>(liwork));
        int32_t info = -1;
        TARN_CALL(dptpss_)
        (d.des.data(), &d.ld, &d.nobs, &d.dim, &m, d.s.data(), &d.ld, &ncov1, &ncov2, d.y.data(),
         &ngrid, hatd.data(), lgrange, fitsum, iout.data(), coef.data(), sv.data(), crittab.data(),
         &ldcrit, srchsum, work.data(), &lwork, iwork.data(), &liwork, &job, &info);
        for (const auto* v : {&d.des, &d.y, &hatd, &coef, &sv, &crittab}) out.add(*v);
        out.add(lgrange, 2);
        out.add(fitsum, 5);
        out.add(srchsum, 9);
        out.add(iout);
        out.add(info);
    }
    // The criterion drivers on the reduced problem of dsnsm_ and on the
    // thin plate form of diagnostics().
    for (const int32_t imeth : {-1, 1}) {
        Seminorm p;
        // Supplies the factors, pivots and dec that both criterion drivers expect in place of raw
        // matrices. Its work array, 45 doubles long, is then reused as their scratch space.
        p.reduce(0, 0.0);
        int32_t info = -1;
        const int32_t ngrid = 4, ldcrit = 4, job = 111;
        auto hatd = values(9, 59);
        double lgrange[2] = {-3.0, 3.0}, fitsum[5] = {}, srchsum[9] = {};
        std::vector<double> coef(5), crittab(12);
        if (imeth < 0) {
            TARN_CALL(dgcv_)
            (p.x.data(), &p.ldx, p.y.data(), p.sig.data(), &p.ldsig, &p.nobs, &p.npar, &p.nnull,
             p.ipvt.data(), p.dec.data(), &p.ldec, hatd.data(), lgrange, &ngrid, fitsum,
             coef.data(), crittab.data(), &ldcrit, srchsum, p.work.data(), &p.lwork, &job, &info);
        } else {
            TARN_CALL(dgcvnew_)
            (p.x.data(), &p.ldx, p.y.data(), p.sig.data(), &p.ldsig, &p.nobs, &p.npar, &p.nnull,
             p.ipvt.data(), p.dec.data(), &p.ldec, hatd.data(), lgrange, &ngrid, fitsum,
             coef.data(), crittab.data(), &ldcrit, srchsum, p.work.data(), &p.lwork, &job, &info,
             &imeth);
        }
        for (const auto* v : {&p.y, &hatd, &coef, &crittab}) out.add(*v);
        out.add(fitsum, 5);
        out.add(srchsum, 9);
        out.add(info);
    }
    {
        // Seven distinct points stand for nine observations. The two extra ones enter only through
        // n and ssrep. lwork is 9 + 3 + 7 = 19.
        const int32_t nuniq = 7, n = 9, nn = 3, ld = 7, pivot = 0, ngrid = 4, ldcrit = 4, job = 1;
        const int32_t lwork = n + nn + nuniq;
        // Seeds 52 to 54 repeat the t, xd and response of diagnostics(). t is factored again below
        // before dgcv1_ reads it.
        auto t = values(21, 52), xd = values(49, 53), y = values(7, 54), hatd = values(7, 60);
        std::vector<double> aux(3), coef(10), crittab(12), work(static_cast<std::size_t>(lwork));
        TARN_CALL(dqrdc_)(t.data(), &ld, &nuniq, &nn, aux.data(), nullptr, nullptr, &pivot);
        const std::vector<double> sv = {3.0, 1.5, 0.75, 0.125};
        const double ssrep = 0.375;
        double lgrange[2] = {0.0, 0.0}, fitsum[5] = {}, srchsum[9] = {};
        int32_t info = -1;
        TARN_CALL(dgcv1_)
        (xd.data(), &ld, y.data(), &nuniq, &n, t.data(), &ld, &nn, aux.data(), sv.data(),
         hatd.data(), lgrange, &ssrep, &ngrid, fitsum, coef.data(), crittab.data(), &ldcrit,
         srchsum, work.data(), &lwork, &job, &info);
        for (const auto* v : {&y, &hatd, &coef, &crittab}) out.add(*v);
        out.add(lgrange, 2);
        out.add(fitsum, 5);
        out.add(srchsum, 9);
        out.add(info);
    }
    // The hybrid fit on a kernel expansion: the first observations' columns.
    {
        const int32_t n = 14, nforce = 2, ncand = 2 + 14, nmax = 6, method = 1, iselonly = 0;
        const int32_t ldcrit = 6, ngrid = 6, job = 0, imeth = 1;
        const double cost = 2.0, ridge = 0.125, trtol = 0.0;
        const std::size_t un = 14, uc = 16, um = 6;
        const auto t = values(un, 61, 1.0);
        std::vector<double> xcand(un * uc), y(un);
        // The candidates are a constant, t itself and one column |t - t[c]|^3 per observation, 2 +
        // 14 = 16 in all. The first two are the forced ones. A difference of -0.5 gives 0.25*0.5 =
        // 0.125. The response is a noiseless quadratic, so it repeats exactly.
        for (std::size_t i = 0; i < un; ++i) {
            xcand[i] = 1.0;
            xcand[un + i] = t[i];
            for (std::size_t c = 0; c < un; ++c) {
                const double r = t[i] - t[c];
                xcand[(2 + c) * un + i] = r * r * (r < 0 ? -r : r);
            }
            y[i] = t[i] * t[i] - 0.5 * t[i];
        }
        // The number of forced columns is passed through a copy that the routine may change, and
        // the value it ends with is appended.
        int32_t nf = nforce, nsel = -1, info = -1;
        double sighat = -1.0, edf = -1.0, lgrange[2] = {0.0, 0.0};
        const int32_t liwork = 2 * nmax - nforce;
        // With n = 14, nmax = 6 and two forced columns this is 20 + 4*18 = 92, while liwork is 12
        // - 2 = 10.
        const std::size_t lwork = un + um + (um - 2) * (un + um - 4 + 2);
        std::vector<int32_t> isel(um), iused(uc), iwork(static_cast<std::size_t>(liwork));
        std::vector<double> coef(um), yfit(un), crit(um), rss(um), ywork(un), xwork(un * uc),
            hvec(un * um), xsel(un * um), sig(um * um), hatd(un), sv(um), crittab(3 * ldcrit),
            work(lwork), hdiag(um), ycomp(um), fitv(un * um), w1(un), w2(un);
        TARN_CALL(has1_)
        (&n, y.data(), xcand.data(), &nf, &ncand, &nmax, &method, &cost, &ridge, &iselonly, &nsel,
         isel.data(), coef.data(), yfit.data(), &sighat, &edf, crit.data(), rss.data(), &info,
         lgrange, &ldcrit, &ngrid, &job, &trtol, iused.data(), iwork.data(), ywork.data(),
         xwork.data(), hvec.data(), xsel.data(), sig.data(), hatd.data(), sv.data(), crittab.data(),
         work.data(), &imeth, hdiag.data(), ycomp.data(), fitv.data(), w1.data(), w2.data());
        for (const auto* v : {&coef, &yfit, &crit, &rss, &xsel, &sig, &sv, &crittab}) out.add(*v);
        out.add(isel);
        for (const int32_t k : {nf, nsel, info}) out.add(k);
        out.add(sighat);
        out.add(edf);
        out.add(lgrange, 2);
    }
    // Appended last, so it shows the state the drivers leave behind in the shared block.
    out.add(TARN_BLOCK);
}

// Every job, in a fixed order.
inline std::vector<Job> jobs()
{
    // Position matters for jobs that share state: generators() records draws made before seeding,
    // so a job that uses the generators must come after it. A job that touches the generator
    // tables or gcvcom_ needs true in the second field, because the threaded runs take the others.
    return {
        {"vector kernels", false, kernels},
        {"dqrdc_, dqrsl_", false, qr},
        {"dtrsl_, dtrco_", false, triangular},
        {"dchdc_", false, cholesky},
        {"dsvdc_", false, svd},
        {"presele2_, nbsele_, presele3_, householder_, applyhouseholder_", false, selection},
        {"pickbas_", false, next_basis},
        {"dprmut_, prmut_, dcpmut_, mkpoly_, fact_", false, permutations},
        {"mkxys_, k00_, f00_", false, simulation},
        {"uni_, rnor_, rstart_", true, generators},
        {"libcost2_, libcost3_", true, selection_costs},
        {"dvl_, dvl1_, dvl21_, dvl31_, dvmin_, dvmin1_, dumin1_, dgmin1_, dvlop_, dvlop1_", true,
         criteria},
        {"ddcom_, dsgdc_, dcrtz_, dzdc_, dtsvdc_, dsgdc1_", false, reduction},
        {"dreps_, duni_, dsuy_, dsetup_, dmaket_, dmakek_, dctsx_, dftkf_, dpred_", false,
         thin_plate},
        {"drsap_, dpmse_, dcfcr_, dpdcr_, ddiag_, dcfcr1_", false, diagnostics},
        {"dsnsm_, dsnsm1_, dtpss_, dptpss_, dgcv_, dgcvnew_, dgcv1_, has1_", true, drivers},
    };
}
} // namespace workload

#endif
