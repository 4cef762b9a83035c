"""Plots of a fit with matplotlib (imported when a plot is drawn).

plot_fit(fit)        a spline in one variable: the data, the fitted curve and
                     its pointwise band fitted +- z * sigma * sqrt(h_ii) at the
                     observations (the fit needs its hat diagonal: hat=True)
plot_contour(fit)    a spline in two variables: filled contours of the fit
                     over the range of the design points, with the points of
                     its kernels (the distinct points, or the knots)
plot_criterion(fit)  the criterion curve of the search over log10(n*lambda),
                     with the chosen point and the interval searched

Each takes a TpsFit (plot_criterion also a SnsmFit) or a fitted
ThinPlateSpline or PartialThinPlateSpline, draws into ax (a new figure when
None) and returns the axes. Save with ax.figure.savefig(path); headless use
needs a non-interactive backend such as Agg (MPLBACKEND=Agg).
"""

import numpy as np

from .api import SnsmFit, TpsFit


def _pyplot():
    import matplotlib.pyplot as plt

    return plt


def _fit_of(obj, kinds=(TpsFit,)):
    fit = getattr(obj, "result_", obj)
    if not isinstance(fit, kinds):
        raise ValueError("expected a fit of tps or ptps, or a fitted ThinPlateSpline or "
                         "PartialThinPlateSpline" + (", or a fit of snsm"
                                                     if SnsmFit in kinds else ""))
    return fit


def _axes(ax):
    if ax is None:
        _, ax = _pyplot().subplots(figsize=(7.0, 4.2), dpi=100)
    return ax


def plot_fit(fit, ax=None, z=1.96, grid=401, xlabel="x", ylabel="y"):
    """The data, the fitted curve on a grid of `grid` points and the band
    fitted +- z sigma sqrt(h_ii) at the observations (z = 1.96: about 95%
    coverage averaged over the observations, the Bayesian interval of a
    smoothing spline). Needs a fit in one variable without covariates,
    fitted with hat=True."""
    f = _fit_of(fit)
    if f.dim != 1 or f.ncov1 + f.ncov2:
        raise ValueError("plot_fit draws a spline in one variable without covariates; use "
                         "plot_contour for two variables")
    if f.hat is None:
        raise ValueError("the band needs the hat diagonal: fit with tps(..., hat=True)")
    x = f.x[:, 0]
    xs = np.linspace(x.min(), x.max(), grid)
    order = np.argsort(x, kind="stable")
    xo = x[order]
    # With prior weights the variance of the fit at x_i is sigma^2 h_ii / w_i.
    h = f.hat if f.weights is None else f.hat / f.weights
    half = z * f.sigma * np.sqrt(np.maximum(h[order], 0.0))
    ax = _axes(ax)
    ax.fill_between(xo, f.fitted[order] - half, f.fitted[order] + half, color="tab:blue",
                    alpha=0.2, lw=0, label=f"band (z = {z:g})")
    ax.plot(f.x[:, 0], f.y, "o", ms=3.5, color="0.45", label="data")
    ax.plot(xs, f.predict(xs), color="tab:blue", lw=2.0, label="fit")
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(f"edf {f.edf:.2f}, {f.criterion.upper()} {f.score:.4g}, "
                 f"log10(n*lambda) {f.log10_nlam:.2f}")
    ax.legend(loc="best", frameon=False)
    return ax


def plot_contour(fit, ax=None, grid=60, levels=12, labels=("x1", "x2")):
    """Filled contours of a spline in two variables (without covariates) on a
    grid x grid lattice over the range of its design points, with the points
    of its kernels (the distinct points, or the knots)."""
    f = _fit_of(fit)
    if f.dim != 2 or f.ncov1 + f.ncov2:
        raise ValueError("plot_contour draws a spline in two variables without covariates")
    lo, hi = f.x.min(axis=0), f.x.max(axis=0)
    g1, g2 = np.meshgrid(np.linspace(lo[0], hi[0], grid), np.linspace(lo[1], hi[1], grid))
    z = f.predict(np.column_stack([g1.ravel(), g2.ravel()])).reshape(g1.shape)
    ax = _axes(ax)
    filled = ax.contourf(g1, g2, z, levels=levels, cmap="viridis")
    ax.figure.colorbar(filled, ax=ax)
    ax.plot(f.points[:, 0], f.points[:, 1], ".", ms=2.0, color="k", alpha=0.5)
    ax.set_xlabel(labels[0])
    ax.set_ylabel(labels[1])
    ax.set_title(f"edf {f.edf:.2f}, {f.criterion.upper()} {f.score:.4g}")
    return ax


def plot_criterion(fit, ax=None):
    """The criterion of the last search against log10(n*lambda) (the grid of
    crittab), the chosen point and the ends of the interval searched."""
    f = _fit_of(fit, (TpsFit, SnsmFit))
    if len(f.crittab) == 0:
        raise ValueError("the fit has no criterion table: fit with ngrid > 0")
    name = f.criterion.upper()
    ax = _axes(ax)
    ax.plot(f.crittab[:, 0], f.crittab[:, 1], "-o", ms=3.0, color="tab:blue", label=name)
    ax.plot([f.log10_nlam], [f.score], "*", ms=12.0, color="tab:red",
            label=f"chosen: {f.log10_nlam:.3f}")
    for end in f.lgrange:
        ax.axvline(end, color="0.6", ls="--", lw=1.0)
    ax.set_yscale("log" if np.all(f.crittab[:, 1] > 0) else "linear")
    ax.set_xlabel("log10(n*lambda)")
    ax.set_ylabel(name)
    ax.set_title("interior minimum" if f.interior else "minimum at an end of the interval")
    ax.legend(loc="best", frameon=False)
    return ax
