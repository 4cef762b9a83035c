// linalg/dtrsl.cpp: triangular solve and condition estimate (dtrsl_, dtrco_)
//
// dtrsl: T·x = b or T'·x = b in place, T lower or upper. T·x = b goes by
// columns: x(j) = b(j)/T(j,j), then x(j)·(column j of T beyond the diagonal)
// is subtracted from the remaining b (daxpy). T'·x = b goes by inner
// products: x(j) = (b(j) - T(·,j)'·x(solved part))/T(j,j) (ddot). Every
// diagonal element is checked first, so a zero one leaves b untouched.
//
// dtrco: 1/(norm1(T)·norm1(T^-1)), the second factor estimated from below by
// two solves: T'·y = e, with each e(k) = ±1 chosen as the solution grows to
// make it larger (looking one step ahead at the sum of the updated entries),
// then T·z = y; norm1(T^-1) is about norm1(z)/norm1(y). Both solves rescale
// the whole vector whenever an entry would outgrow the diagonal element that
// divides it, so nothing overflows; a zero diagonal element divides as 1.
// In exact arithmetic the estimate never exceeds norm1(T^-1), so rcest is an
// upper bound of the true reciprocal condition number.

#include "linalg.hpp"

#include "kernels/kernels.hpp"
#include "tarn.h"

#include <algorithm>
#include <cmath>

namespace tarn {
void dtrsl(Mat<const double> tri, fint n, Vec<double> rhs, fint job, fint& info)
{
    for (fint j = 1; j <= n; ++j) {
        if (tri(j, j) == 0.0) {
            info = j;
            return;
        }
    }
    info = 0;
    if (n <= 0) return;
    const bool upper = job % 10 != 0;
    const bool transposed = job % 100 / 10 != 0;

    if (!upper && !transposed) {
        rhs(1) = rhs(1) / tri(1, 1);
        for (fint j = 2; j <= n; ++j) {
            daxpy(n - j + 1, -rhs(j - 1), tri.at(j, j - 1), rhs.at(j));
            rhs(j) = rhs(j) / tri(j, j);
        }
    } else if (upper && !transposed) {
        rhs(n) = rhs(n) / tri(n, n);
        for (fint j = n - 1; j >= 1; --j) {
            daxpy(j, -rhs(j + 1), tri.col(j + 1), rhs.data());
            rhs(j) = rhs(j) / tri(j, j);
        }
    } else if (!upper && transposed) {
        rhs(n) = rhs(n) / tri(n, n);
        for (fint j = n - 1; j >= 1; --j) {
            rhs(j) = (rhs(j) - ddot(n - j, tri.at(j + 1, j), rhs.at(j + 1))) / tri(j, j);
        }
    } else {
        rhs(1) = rhs(1) / tri(1, 1);
        for (fint j = 2; j <= n; ++j) {
            rhs(j) = (rhs(j) - ddot(j - 1, tri.col(j), rhs.data())) / tri(j, j);
        }
    }
}

void dtrco(Mat<const double> tri, fint n, double& rcest, Vec<double> zvec, fint job)
{
    if (n <= 0) {
        rcest = 0.0;
        return;
    }
    const bool upper = job != 0;

    // Largest column 1-norm of T.
    double tn = 0.0;
    for (fint j = 1; j <= n; ++j) {
        const double colsum = upper ? dasum(j, tri.col(j)) : dasum(n - j + 1, tri.at(j, j));
        tn = std::max(tn, colsum);
    }

    // Solve T'·y = e, choosing each e(k) = ±ev for the larger growth.
    double ev = 1.0;
    for (fint j = 1; j <= n; ++j) zvec(j) = 0.0;
    for (fint kk = 1; kk <= n; ++kk) {
        const fint k = upper ? kk : n + 1 - kk;
        const double tkk = tri(k, k);
        if (zvec(k) != 0.0) ev = std::copysign(ev, -zvec(k));
        if (std::fabs(ev - zvec(k)) > std::fabs(tkk)) {
            const double s = std::fabs(tkk) / std::fabs(ev - zvec(k));
            dscal(n, s, zvec.data());
            ev = s * ev;
        }
        double zp = ev - zvec(k);
        double zm = -ev - zvec(k);
        double np = std::fabs(zp);
        double nm = std::fabs(zm);
        if (tkk != 0.0) {
            zp = zp / tkk;
            zm = zm / tkk;
        } else {
            zp = 1.0;
            zm = 1.0;
        }
        if (kk < n) {
            // The entries of y still to be solved that row k of T' reaches.
            const fint j1 = upper ? k + 1 : 1;
            const fint j2 = upper ? n : k - 1;
            for (fint j = j1; j <= j2; ++j) {
                nm = nm + std::fabs(zvec(j) + zm * tri(k, j));
                zvec(j) = zvec(j) + zp * tri(k, j);
                np = np + std::fabs(zvec(j));
            }
            if (np < nm) {
                const double w = zm - zp;
                for (fint j = j1; j <= j2; ++j) zvec(j) = zvec(j) + w * tri(k, j);
                zp = zm;
            }
        }
        zvec(k) = zp;
    }
    dscal(n, 1.0 / dasum(n, zvec.data()), zvec.data());
    double yn = 1.0;

    // Solve T·z = y, column by column.
    for (fint kk = 1; kk <= n; ++kk) {
        const fint k = upper ? n + 1 - kk : kk;
        const double tkk = tri(k, k);
        if (std::fabs(zvec(k)) > std::fabs(tkk)) {
            const double s = std::fabs(tkk) / std::fabs(zvec(k));
            dscal(n, s, zvec.data());
            yn = s * yn;
        }
        if (tkk != 0.0) {
            zvec(k) = zvec(k) / tkk;
        } else {
            zvec(k) = 1.0;
        }
        if (kk < n) {
            const fint i = upper ? 1 : k + 1;
            daxpy(n - kk, -zvec(k), tri.at(i, k), zvec.at(i));
        }
    }
    const double s = 1.0 / dasum(n, zvec.data());
    dscal(n, s, zvec.data());
    yn = s * yn;

    rcest = tn != 0.0 ? yn / tn : 0.0;
}
} // namespace tarn

extern "C" TARN_EXPORT void dtrsl_(const double* tri, const int32_t* ldtri, const int32_t* n,
                                   double* rhs, const int32_t* job, int32_t* info) noexcept
{
    tarn::dtrsl({tri, *ldtri}, *n, rhs, *job, *info);
}

extern "C" TARN_EXPORT void dtrco_(const double* tri, const int32_t* ldtri, const int32_t* n,
                                   double* rcest, double* zvec, const int32_t* job) noexcept
{
    tarn::dtrco({tri, *ldtri}, *n, *rcest, zvec, *job);
}
