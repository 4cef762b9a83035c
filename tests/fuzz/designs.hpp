// tests/fuzz/designs.hpp: design points with replicates for the fuzz
// targets of the thin plate drivers
//
// A design is nobs observations of dim coordinates and ncov covariates,
// column-major with leading dimensions ld (design) and lds (covariates).
// It is decoded either as any matrix (duplicate, constant and zero columns,
// not-a-number and infinite entries) or from a few base points that the
// observations share (exact replicates), now and then moved by a few units
// in the last place (near replicates); the covariates are either one value
// per base point or free per observation, so that replicated points may or
// may not differ in a covariate.

#ifndef TARN_TESTS_FUZZ_DESIGNS_HPP
#define TARN_TESTS_FUZZ_DESIGNS_HPP

#include "fuzz.hpp"

#include <cmath>
#include <vector>

namespace fuzz {

// The order of one coordinate as the replicate search sees it: 0 when the
// two values count as equal (equal numbers, equal infinities, two NaNs).
inline int coordinate_order(double a, double b)
{
    const double d = a - b;
    if (d < 0.0) return -1;
    if (d > 0.0) return 1;
    if (d == 0.0) return 0;
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na == nb) return 0;
    return na ? 1 : -1;
}

struct Design {
    std::int32_t nobs = 0, dim = 0, ncov = 0;
    std::ptrdiff_t ld = 1, lds = 1;
    std::vector<double> des, s; // ld x dim and lds x ncov

    double x(std::int32_t i, std::int32_t l) const { return des[std::size_t(l * ld + i)]; }
    double c(std::int32_t i, std::int32_t l) const { return s[std::size_t(l * lds + i)]; }

    bool same_point(std::int32_t i, std::int32_t j) const
    {
        for (std::int32_t l = 0; l < dim; ++l) {
            if (coordinate_order(x(i, l), x(j, l)) != 0) return false;
        }
        return true;
    }
    bool same_covariates(std::int32_t i, std::int32_t j, std::int32_t ncompared) const
    {
        for (std::int32_t l = 0; l < ncompared; ++l) {
            if (coordinate_order(c(i, l), c(j, l)) != 0) return false;
        }
        return true;
    }
    // Two observations at one design point whose first ncompared covariates
    // differ: the replicate search reports it.
    bool covariates_differ(std::int32_t ncompared) const
    {
        for (std::int32_t i = 0; i < nobs; ++i) {
            for (std::int32_t j = i + 1; j < nobs; ++j) {
                if (same_point(i, j) && !same_covariates(i, j, ncompared)) return true;
            }
        }
        return false;
    }
    // The number of classes of equal comparison rows: no more distinct
    // points than these can be found.
    std::int32_t classes(std::int32_t ncompared) const
    {
        std::int32_t k = 0;
        for (std::int32_t i = 0; i < nobs; ++i) {
            bool fresh = true;
            for (std::int32_t j = 0; j < i && fresh; ++j) {
                fresh = !(same_point(i, j) && same_covariates(i, j, ncompared));
            }
            k += fresh ? 1 : 0;
        }
        return k;
    }
    bool finite() const
    {
        for (std::int32_t l = 0; l < dim; ++l) {
            for (std::int32_t i = 0; i < nobs; ++i) {
                if (!std::isfinite(x(i, l))) return false;
            }
        }
        for (std::int32_t l = 0; l < ncov; ++l) {
            for (std::int32_t i = 0; i < nobs; ++i) {
                if (!std::isfinite(c(i, l))) return false;
            }
        }
        return true;
    }
};

inline Design decode_design(Input& in, std::int32_t nobs, std::int32_t dim, std::int32_t ncov,
                            std::ptrdiff_t ld, std::ptrdiff_t lds)
{
    Design d;
    d.nobs = nobs;
    d.dim = dim;
    d.ncov = ncov;
    d.ld = ld;
    d.lds = lds;
    d.des.assign(std::size_t(ld) * std::size_t(dim), sentinel());
    d.s.assign(std::size_t(lds) * std::size_t(ncov), sentinel());
    const std::uint8_t mode = in.byte();
    if (mode % 3 == 0) { // any matrices
        in.matrix(d.des.data(), ld, nobs, dim);
        in.matrix(d.s.data(), lds, nobs, ncov);
        return d;
    }
    // Observations at a few base points.
    const std::int32_t nbase = in.in(1, nobs);
    std::vector<double> base(std::size_t(nbase) * std::size_t(dim + ncov));
    for (std::int32_t l = 0; l < dim + ncov; ++l) {
        double* col = base.data() + std::size_t(l) * std::size_t(nbase);
        const std::uint8_t b = in.byte() % 4;
        for (std::int32_t p = 0; p < nbase; ++p) {
            col[p] = b == 0 ? in.real() : double(p % 5) * 0.75 + double(in.byte() % 8) / 8.0;
        }
    }
    const bool free_covariates = mode % 3 == 2;
    for (std::int32_t i = 0; i < nobs; ++i) {
        const std::int32_t p = i < nbase ? i : in.in(0, nbase - 1);
        const bool nudge = in.byte() % 8 == 0; // a near replicate
        for (std::int32_t l = 0; l < dim; ++l) {
            double v = base[std::size_t(l) * std::size_t(nbase) + std::size_t(p)];
            if (nudge && l == 0) v = std::nextafter(v, 1e300);
            d.des[std::size_t(l * ld + i)] = v;
        }
        for (std::int32_t l = 0; l < ncov; ++l) {
            const double v = base[std::size_t(dim + l) * std::size_t(nbase) + std::size_t(p)];
            d.s[std::size_t(l * lds + i)] = free_covariates && in.byte() % 2 ? in.real() : v;
        }
    }
    return d;
}

} // namespace fuzz

#endif
