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
#define TARN_CALL(name) name
#define TARN_BLOCK gcvcom_
#endif

namespace workload {

// The bytes of a job's outputs, appended in order.
class Bytes {
    std::vector<unsigned char> b_;

public:
    template <class T> void add(const T* p, std::size_t n)
    {
        const auto* c = reinterpret_cast<const unsigned char*>(p);
        b_.insert(b_.end(), c, c + n * sizeof(T));
    }
    template <class T> void add(const std::vector<T>& v) { add(v.data(), v.size()); }
    template <class T> void add(T v) { add(&v, 1); }
    const std::vector<unsigned char>& data() const { return b_; }
};

// One routine family on arrays of its own; shared says whether it reads or
// changes process-wide state (the generator tables, gcvcom_).
struct Job {
    const char* name;
    bool shared;
    void (*run)(Bytes&);
};

// Deterministic values with many significant bits in (-scale, scale).
inline std::vector<double> values(std::size_t n, std::uint64_t seed, double scale = 2.385)
{
    std::mt19937_64 gen(seed);
    std::vector<double> v(n);
    for (auto& x : v) x = scale * (2.0 * (double(gen() >> 11) * 0x1.0p-53) - 1.0);
    return v;
}

constexpr int32_t one = 1;

inline void kernels(Bytes& out)
{
    const int32_t n = 37, m = 9, nn = 11, two = 2, back = -1;
    auto x = values(n, 1), y = values(n, 2);
    const double alpha = 0.375, beta = -1.25;
    TARN_CALL(daxpy_)(&n, &alpha, x.data(), &one, y.data(), &back);
    out.add(TARN_CALL(ddot_)(&n, x.data(), &one, y.data(), &one));
    out.add(TARN_CALL(dasum_)(&n, y.data(), &one));
    out.add(TARN_CALL(dnrm2_)(&n, y.data(), &one));
    const double tiny[2] = {1e-300, 1e-300}; // where the norms of other libraries differ
    out.add(TARN_CALL(dnrm2_)(&two, tiny, &one));
    const int32_t half = n / 2;
    TARN_CALL(dscal_)(&half, &beta, x.data(), &two);
    TARN_CALL(dswap_)(&half, x.data(), &one, y.data(), &two);
    double c = 0.0, s = 0.0, a = x[3], b = y[4];
    TARN_CALL(drotg_)(&a, &b, &c, &s);
    TARN_CALL(drot_)(&n, x.data(), &one, y.data(), &one, &c, &s);
    out.add(TARN_CALL(idamin_)(&n, y.data(), &one));
    std::vector<double> z(static_cast<std::size_t>(n));
    TARN_CALL(dcopy_)(&n, y.data(), &back, z.data(), &one);
    const int32_t five = 5, seven = -7;
    TARN_CALL(dset_)(&five, &alpha, z.data(), &two);
    std::vector<int32_t> iz(8);
    const int32_t eight = 8;
    TARN_CALL(iset_)(&eight, &seven, iz.data(), &one);
    const auto amat = values(std::size_t(m) * nn, 3);
    auto v = values(nn, 4), w = values(m, 5);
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
    const int32_t nrow = 14, ncol = 9, lda = 15, pivot = 1, k = 7;
    auto a = values(std::size_t(lda) * ncol, 6);
    std::vector<double> aux(ncol), work(ncol);
    std::vector<int32_t> piv = {0, 1, 0, 0, -1, 0, 0, 0, 0};
    TARN_CALL(dqrdc_)(a.data(), &lda, &nrow, &ncol, aux.data(), piv.data(), work.data(), &pivot);
    const auto y = values(nrow, 7);
    std::vector<double> qy(nrow), qty(nrow), coef(k), resid(nrow), fitted(nrow);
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
    for (int32_t j = 0; j < n; ++j) t[std::size_t(j * ld + j)] += 4.0;
    for (const int32_t job : {0, 1, 10, 11}) {
        auto b = values(n, 9);
        int32_t info = -1;
        TARN_CALL(dtrsl_)(t.data(), &ld, &n, b.data(), &job, &info);
        out.add(b);
        out.add(info);
    }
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
            a[std::size_t(j * n + i)] = s;
        }
    }
    std::vector<double> work(n);
    std::vector<int32_t> piv(n, 0);
    int32_t info = -1;
    TARN_CALL(dchdc_)(a.data(), &lda, &n, work.data(), piv.data(), &pivot, &info);
    out.add(a);
    out.add(piv);
    out.add(info);
}

inline void svd(Bytes& out)
{
    for (const int32_t job : {11, 21, 20, 1}) {
        const int32_t nrow = 9, ncol = 7, lda = 10, ldu = 9, ldv = 7;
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
    std::vector<double> xw3 = xcand, hv3 = hvec, hd3 = hdiag, yc3 = ycomp, fit3(n);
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
    for (std::size_t k = 0; k < un * ur; ++k) yrep[k] = pert[k] + y[k % un];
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
    std::vector<int32_t> perm = {4, 9, 1, 7, 2, 8, 3, 6, 5};
    for (const int32_t job : {0, 1}) {
        auto x = values(n, 18);
        std::vector<int32_t> ix = {10, 20, 30, 40, 50, 60, 70, 80, 90};
        auto xm = values(std::size_t(ldx) * n, 19);
        TARN_CALL(dprmut_)(x.data(), &n, perm.data(), &job);
        TARN_CALL(prmut_)(ix.data(), &n, perm.data(), &job);
        TARN_CALL(dcpmut_)(xm.data(), &ldx, &nrow, &n, perm.data(), &job);
        out.add(x);
        out.add(ix);
        out.add(xm);
        out.add(perm);
    }
    for (int32_t m = 0; m <= 4; ++m) {
        for (int32_t dim = 0; dim <= 4; ++dim) out.add(TARN_CALL(mkpoly_)(&m, &dim));
    }
    for (int32_t k = -1; k <= 20; ++k) out.add(TARN_CALL(fact_)(&k));
}

inline void simulation(Bytes& out)
{
    const int32_t nfour = 10, n = 12, mord = 2, ldxd = 12, ldpen = 10;
    const auto x = values(n, 20, 0.5);
    const auto fcoef = values(4 * (nfour / 2 + 1), 21);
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
    const int32_t zero = 0, seeds[] = {1, 2, -77, 2147483647, -2147483647 - 1, 32708};
    for (int i = 0; i < 40; ++i) out.add(TARN_CALL(uni_)(&zero));
    for (int i = 0; i < 40; ++i) out.add(TARN_CALL(rnor_)());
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
    TARN_CALL(rstart_)(&seed);
    TARN_CALL(uni_)(&seed);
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
        std::vector<double> tab(2 * ldcrit);
        double critmin = 0.0;
        int32_t info = 1;
        out.add(f(&tlo, &thi, sv.data(), zr.data(), &nsv, &ngrid, tab.data(), &ldcrit, &critmin,
                  &info));
        out.add(tab);
        out.add(critmin);
        out.add(info);
    }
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
    out.add(TARN_BLOCK);
}

// Every job, in a fixed order.
inline std::vector<Job> jobs()
{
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
    };
}
} // namespace workload

#endif
