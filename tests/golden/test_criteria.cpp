// Golden cases of the smoothing-parameter selection: the four criterion
// functions over a range of t, the minimisers with grids of several sizes
// and both orientations, and the search drivers with derived and given
// intervals for every criterion code. The criterion block is hashed after
// each call, since the routines leave their last evaluation in it.

#include "golden.hpp"

#include <cmath>

namespace {
using golden::Hash;

struct Reduced {
    int32_t nobs, nnull, nsv;
    double rssfix;
    std::vector<double> sv, zr;
};

Reduced reduced(int32_t nsv, std::uint64_t seed)
{
    Reduced p{nsv + 12, 2, nsv, 0.7, {}, {}};
    const auto noise = golden::vec(std::size_t(nsv), seed, 0.3);
    double s = 50.0;
    for (int i = 0; i < nsv; ++i) {
        p.sv.push_back(s);
        p.zr.push_back(4.0 * std::pow(0.8, i) + noise[std::size_t(i)]);
        s *= 0.7;
    }
    return p;
}

void load(const Reduced& p)
{
    gcvcom_.nobs = p.nobs;
    gcvcom_.nnull = p.nnull;
    gcvcom_.rssfix = p.rssfix;
    gcvcom_.rsscur = -1.0;
    gcvcom_.trcur = -1.0;
}

void block(Hash& h)
{
    h.value(gcvcom_.rssfix);
    h.value(gcvcom_.rsscur);
    h.value(gcvcom_.trcur);
    h.value(gcvcom_.nobs);
    h.value(gcvcom_.nnull);
}

void functions(Hash& h)
{
    for (int32_t nsv : {0, 1, 5, 30}) {
        const Reduced p = reduced(nsv, 11000 + std::uint64_t(nsv));
        load(p);
        for (double t = -9.0; t <= 6.0; t += 0.625) {
            h.value(dvl_(&t, p.sv.data(), p.zr.data(), &p.nsv));
            block(h);
            h.value(dvl1_(&t, p.sv.data(), p.zr.data(), &p.nsv));
            h.value(dvl21_(&t, p.sv.data(), p.zr.data(), &p.nsv));
            block(h);
            h.value(dvl31_(&t, p.sv.data(), p.zr.data(), &p.nsv));
            block(h);
        }
    }
}

void minimisers(Hash& h)
{
    const Reduced p = reduced(30, 11100);
    using Min =
        double (*)(const double*, const double*, const double*, const double*, const int32_t*,
                   const int32_t*, double*, const int32_t*, double*, int32_t*) noexcept;
    const Min mins[] = {dvmin_, dvmin1_, dumin1_, dgmin1_};
    const double ends[][2] = {{-7.5, 5.4}, {5.4, -7.5}, {-1.0, -1.0}, {-20.0, 20.0}};
    for (Min f : mins)
        for (const auto& e : ends)
            for (int32_t ngrid : {0, 1, 2, 17, 80}) {
                load(p);
                const int32_t ld = std::max(ngrid, 1) + 1;
                std::vector<double> tab(std::size_t(ld) * 2, -1.0);
                double critmin = -1.0;
                int32_t info = -9;
                h.value(f(&e[0], &e[1], p.sv.data(), p.zr.data(), &p.nsv, &ngrid, tab.data(), &ld,
                          &critmin, &info));
                h.doubles(tab);
                h.value(critmin);
                h.value(info);
                block(h);
            }
}

void searches(Hash& h)
{
    for (int32_t nsv : {1, 8, 30}) {
        const Reduced p = reduced(nsv, 11200 + std::uint64_t(nsv));
        for (int32_t keep : {0, 1})
            for (int32_t imeth : {-1, 0, 1, 2, 3}) {
                const int32_t ngrid = 25, ld = 26;
                double lgrange[2] = {-3.0, 4.0};
                double nlam = -1.0, srch[9], rsstr[2] = {-1.0, -1.0};
                for (double& x : srch) x = -1.0;
                std::vector<double> tab(std::size_t(ld) * 2, -1.0);
                int32_t info = -9;
                const double ssfix = 0.7, ssnull = 40.0;
                if (imeth < 0) {
                    dvlop_(p.zr.data(), p.sv.data(), &p.nobs, &p.nnull, &p.nsv, &ssfix, &ssnull,
                           lgrange, &ngrid, &nlam, tab.data(), &ld, srch, rsstr, &keep, &info);
                } else {
                    dvlop1_(p.zr.data(), p.sv.data(), &p.nobs, &p.nnull, &p.nsv, &ssfix, &ssnull,
                            lgrange, &ngrid, &nlam, tab.data(), &ld, srch, rsstr, &keep, &info,
                            &imeth);
                }
                h.doubles(lgrange, 2);
                h.value(nlam);
                h.doubles(tab);
                h.doubles(srch, 9);
                h.doubles(rsstr, 2);
                h.value(info);
                block(h);
            }
    }
}

const golden::Register criteria("criteria", {{"functions", functions},
                                             {"minimisers", minimisers},
                                             {"searches", searches}});
} // namespace
