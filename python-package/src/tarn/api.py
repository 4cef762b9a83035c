"""The functional interface: one function per driver, numpy arrays in and out.

    tps(x, y, ...)          thin plate smoothing spline (dtpss_)
    ptps(x, y, ...)         partial thin plate spline with covariates (dptpss_)
    predict(fit, xnew, ...) a fitted thin plate spline at new points (dpred_)
    snsm(X, y, penalty, nnull, ...)  penalised regression (dsnsm_, dsnsm1_)
    has(y, xcand, ...)      hybrid adaptive spline fit (has1_)
    select(y, xcand, ...)   forward basis selection and model size (presele2_, nbsele_)
    gdf(y, xcand, ...)      selection cost by perturbation (libcost2_)

Every function checks its arguments first and raises ValueError, naming the
argument, before the library is called. The work arrays are sized here, one
function per driver, from the lengths tarn.h gives. A positive info code
raises TarnError (its .routine, .code and meaning); a negative one, a warning
that comes with complete results, is issued as a TarnWarning. The caller's
arrays are never changed. Indices returned count from 0.

The search for the smoothing parameter: when the interval is the one the
library computes and the chosen log10(n*lambda) lies at an end of it, the
interval is widened on that side by WIDEN_DECADES and searched again, at most
WIDEN_TIMES times; the fit records the interval searched (fit.lgrange),
whether the minimum is interior (fit.interior) and the widenings made. A
caller's interval is searched as given.

The library keeps process-wide state (the generators and the criterion block
gcvcom_): these functions must not run concurrently in several threads of
one process.
"""

import warnings
from math import comb

import numpy as np

from . import _codes
from ._lib import f64, gcvcom, i32, library, ptr

__all__ = ["TarnError", "TarnWarning", "TpsFit", "SnsmFit", "HasFit", "Selection", "GdfResult",
           "tps", "ptps", "predict", "snsm", "has", "select", "gdf", "mkpoly",
           "WIDEN_DECADES", "WIDEN_TIMES"]

_INT32_MAX = 2**31 - 1

# Widening of a computed search interval whose end holds the minimum: 3 decades
# of n*lambda on that side, at most 4 times (12 decades). Beyond that the
# criterion is still falling toward an interpolating (lambda -> 0) or a
# null-space (lambda -> infinity) fit, and the warning says so.
WIDEN_DECADES = 3.0
WIDEN_TIMES = 4


class TarnError(RuntimeError):
    """A library routine refused or failed: .routine, .code, .meaning."""

    def __init__(self, routine, code, meaning, hint=None):
        self.routine = routine
        self.code = int(code)
        self.meaning = meaning
        self.hint = hint
        super().__init__(f"{routine} returned info = {code}: {meaning}"
                         + (f". {hint}" if hint else ""))

    def __reduce__(self):
        # Rebuilt from its own arguments, so that it survives pickling (the
        # return from a worker process).
        return (type(self), (self.routine, self.code, self.meaning, self.hint))


class TarnWarning(UserWarning):
    """A library routine succeeded with a warning, or the search ended at an
    end of its interval."""


# Where a refusal has a remedy in the package, the error says so.
_HINTS = {
    ("dtpss_", 2): "The thin plate fit needs the covariates to agree at a repeated design "
    "point; tarn.ptps(x, y, s2=s) or tarn.PartialThinPlateSpline keep every observation as "
    "a row and fit such data",
}


def _fail(routine, code):
    code = int(code)
    text = _codes.meaning(routine, code) or f"code {code} (see tarn.h)"
    raise TarnError(routine, code, text, _HINTS.get((routine, code)))


# ---------------------------------------------------------------------------
# Arguments
# ---------------------------------------------------------------------------


def _real(a, name, ndim, allow_nan=False):
    """A float64 column-major copy of a with ndim dimensions (a vector becomes
    one column when ndim = 2); finite unless allow_nan (then NaN is let
    through, but not an infinity)."""
    try:
        arr = np.array(a, dtype=np.float64, order="F", copy=True)
    except (TypeError, ValueError) as e:
        raise ValueError(f"{name} must be an array of real numbers ({e})") from None
    if ndim == 2 and arr.ndim == 1:
        arr = arr.reshape(-1, 1, order="F")
    if arr.ndim != ndim:
        raise ValueError(f"{name} must have {ndim} dimension(s), it has {arr.ndim}")
    bad = np.isinf(arr) if allow_nan else ~np.isfinite(arr)
    if bad.any():
        rows = np.unique(np.nonzero(bad)[0])[:5]
        raise ValueError(f"{name} has values that are not finite (rows {list(rows)})")
    return np.asfortranarray(arr)


def _count(v, name, lo=None, hi=None):
    if isinstance(v, (bool, np.bool_)) or not isinstance(v, (int, np.integer)):
        raise ValueError(f"{name} must be an integer, not {v!r}")
    v = int(v)
    if lo is not None and v < lo:
        raise ValueError(f"{name} must be at least {lo}, it is {v}")
    if hi is not None and v > hi:
        raise ValueError(f"{name} must be at most {hi}, it is {v}")
    return v


def _number(v, name, positive=False, nonnegative=False):
    try:
        x = float(v)
    except (TypeError, ValueError):
        raise ValueError(f"{name} must be a real number, not {v!r}") from None
    if not np.isfinite(x):
        raise ValueError(f"{name} must be finite")
    if positive and not x > 0.0:
        raise ValueError(f"{name} must be positive, it is {x}")
    if nonnegative and x < 0.0:
        raise ValueError(f"{name} must not be negative, it is {x}")
    return x


def _length(v, name):
    """A work-array length: it must fit a 32-bit integer."""
    if v > _INT32_MAX:
        raise ValueError(f"the problem is too large: {name} would need {v} elements, more "
                         f"than 2^31 - 1")
    return int(v)


def _rows(a, n, name, what):
    if a.shape[0] != n:
        raise ValueError(f"{name} has {a.shape[0]} rows but {what} has {n}")


def _complete(missing, named):
    """Applies the missing-value rule to arrays with one row per observation:
    named is a list of (name, array or None). 'raise' refuses a NaN naming
    the argument; 'drop' keeps the rows without NaN in any of them. Returns
    the arrays (None stays None) and the mask of the rows kept (None when
    every row is kept)."""
    if missing not in ("raise", "drop"):
        raise ValueError(f"missing must be 'raise' or 'drop', not {missing!r}")
    arrays = [(name, a) for name, a in named if a is not None]
    incomplete = np.zeros(arrays[0][1].shape[0], dtype=bool)
    for name, a in arrays:
        nan = np.isnan(a).reshape(a.shape[0], -1).any(axis=1)
        if missing == "raise" and nan.any():
            rows = list(np.nonzero(nan)[0][:5])
            raise ValueError(f"{name} has missing values (NaN) in rows {rows}: remove them, "
                             f"or pass missing='drop' to fit the complete rows")
        incomplete |= nan
    if not incomplete.any():
        return [a for _, a in named], None
    kept = ~incomplete
    return [None if a is None else np.asfortranarray(a[kept]) for _, a in named], kept


def _interval(lgrange):
    """The caller's search interval as an array, or None."""
    if lgrange is None:
        return None
    lg = _real(lgrange, "lgrange", 1)
    if lg.shape != (2,):
        raise ValueError("lgrange must hold two numbers, the ends of the interval of "
                         "log10(n*lambda)")
    if lg[0] > lg[1]:
        raise ValueError("lgrange must be increasing: lgrange[0] <= lgrange[1]")
    return lg


def _side(t, lg):
    """-1 when t is at or below the lower end of lg, +1 at or above the upper
    end (a one-point interval counts as the lower end), 0 inside or when no
    search was made (t is None)."""
    if t is None:
        return 0
    if not t > lg[0]:
        return -1
    if not t < lg[1]:
        return 1
    return 0


def _searched(attempt, lgrange, widen):
    """Runs attempt(lg, keep) -> result dict (with 'info', 'lgrange',
    'log10_nlam'), widening a computed interval whose end holds the minimum.
    Raises the refusals; issues the warnings of the last attempt."""
    given = _interval(lgrange)
    res = attempt(np.zeros(2) if given is None else given.copy(), given is not None)
    widenings = 0
    while widen and given is None and widenings < WIDEN_TIMES:
        side = _side(res["log10_nlam"], res["lgrange"])
        if side == 0 or res["info"] > 0:
            break
        lg = res["lgrange"].copy()
        lg[0 if side < 0 else 1] += side * WIDEN_DECADES
        res = attempt(lg, True)
        widenings += 1
    if res["info"] > 0:
        _fail(res["routine"], res["info"])
    side = _side(res["log10_nlam"], res["lgrange"])
    res.update(interior=side == 0, widenings=widenings)
    _warn(res, side, given)
    return res


def _warn(res, side, given):
    """The warnings of a completed fit: the driver's own (the null space
    raised, the singular penalty) and the search at an end of its interval,
    except for a caller's fixed smoothing parameter."""
    routine, info = res["routine"], res["info"]
    notes = []
    if info == -3:
        notes.append(_codes.meaning(routine, -3))
    elif info <= _codes.SINGULAR:
        notes.append(f"the penalty is numerically singular: the fit used {res['directions']} "
                     f"of its directions, the numerically positive ones")
    lg = res["lgrange"]
    fixed = given is not None and lg[0] == lg[1]
    if side != 0 and not fixed:
        end = "lower" if side < 0 else "upper"
        where = (f"the caller's interval [{lg[0]:.4g}, {lg[1]:.4g}]" if given is not None else
                 f"the interval [{lg[0]:.4g}, {lg[1]:.4g}]"
                 + (f", widened {res['widenings']} times by {WIDEN_DECADES:g} decades"
                    if res["widenings"] else ""))
        limit = ("an interpolating fit (lambda -> 0)" if side < 0 else
                 "the fit in the null space of the penalty (lambda -> infinity)")
        notes.append(f"the chosen log10(n*lambda) = {res['log10_nlam']:.4g} is at the {end} "
                     f"end of {where}: the criterion still falls toward {limit}")
    if notes:
        warnings.warn(f"{routine}: " + "; ".join(notes), TarnWarning, stacklevel=4)


def _sigma(rss, trace):
    """The noise estimate sqrt(RSS / T), T the trace of I - A (the residual
    degrees of freedom): NaN when T is not positive (an interpolating fit),
    and a rounding-negative RSS counts as 0."""
    return float(np.sqrt(max(rss, 0.0) / trace)) if trace > 0 else float("nan")


def mkpoly(m, dim):
    """The number of monomials of degree below m in dim variables: the
    null-space dimension of a thin plate penalty of order m (mkpoly_)."""
    m, dim = _count(m, "m", lo=1), _count(dim, "dim", lo=1)
    return comb(m - 1 + dim, dim)


# ---------------------------------------------------------------------------
# Thin plate splines
# ---------------------------------------------------------------------------


class _Fit:
    def __init__(self, **kw):
        self.__dict__.update(kw)

    @property
    def residuals(self):
        """y - fitted, at the observations fitted."""
        return self.y - self.fitted

    def _search_lines(self):
        lg = self.lgrange
        how = ("the minimum interior" if self.interior else "the minimum at an end")
        if self.widenings:
            how += f", after widening {self.widenings} times by {WIDEN_DECADES:g} decades"
        return [f"  lambda {self.lam:.6g}, log10(n*lambda) {self.log10_nlam:.4f}",
                f"  searched log10(n*lambda) in [{lg[0]:.4f}, {lg[1]:.4f}]: {how}"]

    def _fit_lines(self, score):
        n = len(self.fitted)
        tss = float(np.sum((self.y - self.y.mean()) ** 2))
        r2 = 1.0 - self.rss / tss if tss > 0 else float("nan")
        lines = [f"  edf {self.edf:.4f} (residual df {n - self.edf:.4f}), {score}",
                 f"  sigma {self.sigma:.6g}, RSS {self.rss:.6g}, R-squared {r2:.4f}"]
        if self.kept is not None:
            lines.append(f"  {int((~self.kept).sum())} incomplete rows dropped")
        return lines


class TpsFit(_Fit):
    """A fitted thin plate (tps) or partial thin plate (ptps) spline.

    fitted      fitted values at the observations (the complete rows, in the
                caller's order)
    x, y        the design points and responses fitted; residuals = y - fitted
    coef        coefficients: polynomial, covariates (first group, then
                second), then one kernel coefficient per point of points
    points      the points of the kernels (npts x dim), in the order of the
                kernel coefficients: the distinct design points, or the knots
    lam         the chosen lambda; log10_nlam the chosen log10(n*lambda)
    criterion   'gcv', 'gml' or 'ur'; score its value at the chosen lambda
    gcv         the generalized cross-validation score there, n*RSS/T^2
    edf         equivalent degrees of freedom, the trace of the hat matrix
    sigma       noise estimate sqrt(RSS / (n - edf))
    rss         residual sum of squares (weighted, with weights); pure_error
                the pure-error sum of squares of the replicated points (tps
                without knots; None on knots, where every observation is a
                row)
    knots       None for the full fit (a kernel at every distinct point);
                on knots the knots (nknots x dim, = points), knots_from how
                they came: 'chosen' (maximin among the distinct points),
                'all' (every distinct point) or 'given'; nu the number of
                distinct design points
    weights     the prior weights of the fit, or None
    lgrange     the interval of log10(n*lambda) searched; interior whether
                the minimum lies inside it; widenings how often a computed
                interval was widened
    hat         the hat-matrix diagonal (when asked for), else None
    mse         the mean squared error against the true values (when given)
    crittab     the criterion table of the last search: log10(n*lambda),
                criterion (and mse)
    sv, nu, nnull, m, dim, ncov1, ncov2, info   the decomposition and counts
    kept        the mask of the rows fitted when missing='drop' dropped some,
                else None
    predict(xnew, s=None)   the spline at new points
    summary()   a text summary
    """

    def predict(self, xnew, s=None):
        return predict(self, xnew, s)

    def __repr__(self):
        on = "" if self.knots is None else f", knots={self.nknots}"
        return (f"TpsFit({self.kind}, n={len(self.fitted)}, dim={self.dim}, m={self.m}{on}, "
                f"edf={self.edf:.4g}, {self.criterion}={self.score:.6g}, "
                f"log10_nlam={self.log10_nlam:.4f}"
                f"{'' if self.interior else ', minimum at an end'})")

    def summary(self):
        kind = "Thin plate" if self.kind == "tps" else "Partial thin plate"
        cov = (f", {self.ncov1 + self.ncov2} covariates" if self.ncov1 + self.ncov2 else "")
        if self.knots is None:
            what = f"{kind} smoothing spline ({self.kind})"
            where = f"  {len(self.fitted)} observations at {self.nu} distinct points"
        else:
            what = (f"{kind} smoothing spline ({self.kind}) on knots" if self.knots_from == "all"
                    else f"{kind} regression spline on {self.nknots} knots ({self.kind})")
            how = {"chosen": f"the knots chosen by maximin among {self.nu} distinct points",
                   "all": f"a knot at each of the {self.nu} distinct points",
                   "given": f"the knots given, {self.nu} distinct points"}[self.knots_from]
            where = f"  {len(self.fitted)} observations, {how}"
        lines = [f"{what}: order m = {self.m} in {self.dim} "
                 f"variable{'s' if self.dim > 1 else ''}{cov}", where]
        if self.weights is not None:
            lines.append("  prior weights given")
        lines += self._search_lines()
        lines += self._fit_lines(f"{self.criterion.upper()} score {self.score:.6g}")
        if self.pure_error:
            lines.append(f"  pure-error sum of squares of the replicates {self.pure_error:.6g}")
        return "\n".join(lines)


# The knots fields of a fit with a kernel at every distinct design point.
_FULL = dict(knots=None, nknots=None, knots_from=None, weights=None)


def _design(x, y, m):
    des = _real(x, "x", 2, allow_nan=True)
    yy = _real(y, "y", 1, allow_nan=True)
    if yy.shape[0] != des.shape[0]:
        raise ValueError(f"x has {des.shape[0]} rows but y has {yy.shape[0]} values")
    m = _count(m, "m", lo=1)
    if 2 * m <= des.shape[1]:
        raise ValueError(f"the order m = {m} is too low for {des.shape[1]} variables: a thin "
                         f"plate spline needs 2m > dim")
    return des, yy, m


def _covariates(s, nobs, name):
    if s is None:
        return None
    ss = _real(s, name, 2, allow_nan=True)
    _rows(ss, nobs, name, "x")
    return ss


def _truth(truth, nfit, kept):
    """The true values of the rows fitted (nfit of them; kept the mask of the
    complete rows, or None)."""
    if truth is None:
        return None
    t = _real(truth, "truth", 1)
    nobs = nfit if kept is None else len(kept)
    if t.shape[0] != nobs:
        raise ValueError(f"truth has {t.shape[0]} values but y has {nobs}")
    return t if kept is None else t[kept]


def _tps_lengths(nobs, nnull, dim):
    """work and iwork of dtpss_ with nu = nobs, enough for any number of
    distinct points; beyond the minimum, 128*nobs doubles (as far as a 32-bit
    length allows) give the decomposition room for its record of rotations,
    which makes large fits faster and changes no result."""
    least = nobs * (nnull + nobs + 2) + nobs + max(0, 2 * nnull - nobs)
    lwork = least + (max(0, min(128 * nobs, _INT32_MAX - least)) if least <= _INT32_MAX else 0)
    liwork = 2 * nobs + max(nobs - nnull, dim)
    return _length(lwork, "work"), _length(liwork, "iwork")


def _ptps_lengths(nobs, nt, nnull, ncov2, dim):
    """work and iwork of dptpss_ with nu = nobs."""
    nu = nobs
    npar = ncov2 + nu
    w = nu - nt
    u = max(npar, nobs) * npar + npar * npar + nt * (nobs + nu) + nt
    v = npar + nobs + w * (npar + nobs - 2 * nnull + 2)
    return _length(u + max(v, nu), "work"), _length(2 * nobs + max(npar + w, dim), "iwork")


def _no_covariates(nobs):
    return np.zeros((max(nobs, 1), 0), order="F")


def tps(x, y, m=2, s=None, replicates=True, lgrange=None, ngrid=41, hat=False, truth=None, *,
        knots=None, weights=None, criterion="gcv", missing="raise", widen=True):
    """Thin plate smoothing spline of order m, lambda chosen by a criterion.

    x           design points, shape (n,) or (n, dim)
    y           responses, shape (n,)
    m           order of the spline (2m > dim); m = 2 in one variable is the
                cubic smoothing spline
    s           covariates, shape (n, ncov), unpenalised terms; at a repeated
                design point they must agree in the full fit (else see ptps
                or give knots)
    replicates  the full fit: search replicated design points and collapse
                them (otherwise two observations at one point make the
                problem singular)
    lgrange     (lo, hi): the search interval of log10(n*lambda), searched as
                given; equal ends fix lambda. Default: computed from the
                problem, and widened where the minimum lies at an end
    ngrid       grid points of the search before the golden-section steps
    hat         return the hat-matrix diagonal (fit.hat)
    truth       true values at the points: the mean squared error of the fit
                against them is returned (fit.mse; with weights, the mean of
                w*(fit - truth)^2)
    knots       None: the full thin plate spline, a kernel at every distinct
                design point, up to tarn.knots.THRESHOLD (1000) distinct
                points, and above that a fit on default_count(dim) knots (200
                in one and two variables, 300 in more). A count k: k knots
                chosen among the distinct design points (every one when k is
                at least their number). An array (k, dim): those points.
                On knots every observation is a row of the fit, memory
                O(n*k) at most and time O(n*k^2); see tarn.knots
    weights     prior weights, shape (n,), positive: the fit minimises
                sum w_i (y_i - f(x_i))^2 + n*lambda*J(f); the criteria count
                the n observations, fitted values and residuals are on the
                scale of y, rss and sigma on the weighted scale (as in lm
                and gam). Fitted on knots (every distinct point without knots)
    criterion   'gcv' generalized cross-validation, 'gml' generalized maximum
                likelihood or 'ur' unbiased risk (the noise variance
                estimated at each lambda as RSS/(n - edf)); other than 'gcv'
                the fit is on knots (every distinct point without knots)
    missing     'raise' (a NaN in x, y, s or weights raises ValueError) or
                'drop' (the incomplete rows are left out; fit.kept marks the
                rows fitted)
    widen       widen a computed interval whose end holds the minimum
    Returns a TpsFit.
    """
    des, yy, m = _design(x, y, m)
    ss = _covariates(s, des.shape[0], "s")
    ww = None
    if weights is not None:
        ww = _real(weights, "weights", 1, allow_nan=True)
        _rows(ww, des.shape[0], "weights", "x")
    (des, yy, ss, ww), kept = _complete(missing, [("x", des), ("y", yy), ("s", ss),
                                                  ("weights", ww)])
    if ww is not None and not (ww > 0).all():
        raise ValueError("weights must be positive: leave out the observations of weight 0")
    hatd0 = _truth(truth, yy.shape[0], kept)
    nobs, dim = des.shape
    if nobs == 0:
        raise ValueError("there must be at least one complete observation")
    ncov = 0 if ss is None else ss.shape[1]
    ngrid = _count(ngrid, "ngrid", lo=0, hi=100000)
    if criterion not in _CRITERIA:
        raise ValueError(f"criterion must be one of {sorted(_CRITERIA)}, not {criterion!r}")
    npoly = mkpoly(m, dim)
    nnull = npoly + ncov
    if nobs <= nnull:
        raise ValueError(f"too few observations: {nobs} for {nnull} unpenalised terms")
    from . import knots as _knots

    on_knots = knots is not None or ww is not None or criterion != "gcv"
    if not on_knots and len(_knots.distinct(des)) > _knots.THRESHOLD:
        knots, on_knots = _knots.default_count(dim), True
    if on_knots:
        u, how, nu = _knots.resolve(nobs if knots is None else knots, des, npoly, m)
        design = _knots.Design(m, u, npoly, ncov)
        problem = _knots.Problem(design, des, yy, ss, ww, _CRITERIA[criterion], ngrid, hat,
                                 hatd0)
        res = problem.finish(_searched(problem.attempt, lgrange, widen))
        del res["routine"], res["directions"], res["beta"]
        return TpsFit(kind="tps", x=des, y=yy, m=m, dim=dim, ncov1=ncov, ncov2=0, kept=kept,
                      nu=nu, knots=u, nknots=u.shape[0], knots_from=how, weights=ww,
                      criterion=criterion, pure_error=None, **res)
    ss = _no_covariates(nobs) if ss is None else ss
    lwork, liwork = _tps_lengths(nobs, nnull, dim)
    ldcrit = max(ngrid, 1)

    def attempt(lg, keep):
        job = (1 if replicates else 0) + (10 if hat else 0) + (100 if keep else 0) + \
            (1000 if hatd0 is not None else 0)
        d, yv, sv_ = des.copy(order="F"), yy.copy(), ss.copy(order="F")
        hatd = np.zeros(nobs) if hatd0 is None else hatd0.copy()
        fitsum, srchsum = np.zeros(5), np.zeros(9)
        iout = np.zeros(4, dtype=np.int32)
        coef, sv = np.zeros(nnull + nobs), np.zeros(nobs)
        crittab = np.zeros((ldcrit, 3), order="F")
        work, iwork = np.zeros(lwork), np.zeros(liwork, dtype=np.int32)
        info = i32(0)
        library().dtpss_(ptr(d), ptr(i32(nobs)), ptr(i32(nobs)), ptr(i32(dim)), ptr(i32(m)),
                         ptr(sv_), ptr(i32(max(nobs, 1))), ptr(i32(ncov)), ptr(yv),
                         ptr(i32(ngrid)), ptr(hatd), ptr(lg), ptr(fitsum), ptr(iout), ptr(coef),
                         ptr(sv), ptr(crittab), ptr(i32(ldcrit)), ptr(srchsum), ptr(work),
                         ptr(i32(lwork)), ptr(iwork), ptr(i32(liwork)), ptr(i32(job)),
                         ptr(info))
        nu, ncoef, nn = int(iout[3]), int(iout[1]), int(iout[2])
        return dict(routine="dtpss_", info=int(info[0]), lgrange=lg, log10_nlam=srchsum[0],
                    directions=int(iout[0]), fitted=yv, coef=coef[:ncoef].copy(),
                    points=d[:nu].copy(), nu=nu, nnull=nn, lam=fitsum[0], gcv=srchsum[3],
                    edf=nobs - fitsum[3], rss=fitsum[2],
                    sigma=_sigma(fitsum[2], fitsum[3]), pure_error=fitsum[4],
                    hat=hatd if hat else None, mse=srchsum[6] if hatd0 is not None else None,
                    crittab=crittab[:ngrid, : (3 if hatd0 is not None else 2)].copy(),
                    sv=sv[: max(nu - nn, 0)].copy())

    res = _searched(attempt, lgrange, widen)
    del res["routine"], res["directions"]
    return TpsFit(kind="tps", x=des, y=yy, m=m, dim=dim, ncov1=ncov, ncov2=0, kept=kept,
                  criterion="gcv", score=res["gcv"], **_FULL, **res)


def ptps(x, y, m=2, s1=None, s2=None, lgrange=None, ngrid=41, hat=False, truth=None, *,
         missing="raise", widen=True):
    """Partial thin plate smoothing spline, lambda by generalized cross-validation.

    Like tps, with two groups of covariates: s1 (n, ncov1) enters like the
    polynomial terms and takes part in the search for replicates (two
    observations are replicates when their points and s1 agree); s2 (n,
    ncov2) enters as plain unpenalised columns and is not compared. Every
    observation stays a row of the design, so covariates may differ at a
    repeated design point.
    Returns a TpsFit (coef: polynomial, s1, s2, kernel coefficients).
    """
    des, yy, m = _design(x, y, m)
    s1a = _covariates(s1, des.shape[0], "s1")
    s2a = _covariates(s2, des.shape[0], "s2")
    (des, yy, s1a, s2a), kept = _complete(missing, [("x", des), ("y", yy), ("s1", s1a),
                                                    ("s2", s2a)])
    hatd0 = _truth(truth, yy.shape[0], kept)
    nobs, dim = des.shape
    if nobs == 0:
        raise ValueError("there must be at least one complete observation")
    parts = [a for a in (s1a, s2a) if a is not None]
    ncov1 = 0 if s1a is None else s1a.shape[1]
    ncov2 = 0 if s2a is None else s2a.shape[1]
    s = np.asfortranarray(np.hstack(parts)) if parts else _no_covariates(nobs)
    ngrid = _count(ngrid, "ngrid", lo=0, hi=100000)
    nt = mkpoly(m, dim) + ncov1
    nnull = nt + ncov2
    if nobs <= nt:
        raise ValueError(f"too few observations: {nobs} for {nt} terms of T")
    lwork, liwork = _ptps_lengths(nobs, nt, nnull, ncov2, dim)
    ldcrit = max(ngrid, 1)

    def attempt(lg, keep):
        job = (1 if hat else 0) + (10 if keep else 0) + (100 if hatd0 is not None else 0)
        d, yv, sc = des.copy(order="F"), yy.copy(), s.copy(order="F")
        hatd = np.zeros(nobs) if hatd0 is None else hatd0.copy()
        fitsum, srchsum = np.zeros(5), np.zeros(9)
        iout = np.zeros(4, dtype=np.int32)
        coef, sv = np.zeros(nnull + nobs), np.zeros(max(nobs - nt, 1))
        crittab = np.zeros((ldcrit, 3), order="F")
        work, iwork = np.zeros(lwork), np.zeros(liwork, dtype=np.int32)
        info = i32(0)
        library().dptpss_(ptr(d), ptr(i32(nobs)), ptr(i32(nobs)), ptr(i32(dim)), ptr(i32(m)),
                          ptr(sc), ptr(i32(max(nobs, 1))), ptr(i32(ncov1)), ptr(i32(ncov2)),
                          ptr(yv), ptr(i32(ngrid)), ptr(hatd), ptr(lg), ptr(fitsum), ptr(iout),
                          ptr(coef), ptr(sv), ptr(crittab), ptr(i32(ldcrit)), ptr(srchsum),
                          ptr(work), ptr(i32(lwork)), ptr(iwork), ptr(i32(liwork)),
                          ptr(i32(job)), ptr(info))
        nu, ncoef = int(iout[3]), int(iout[1])
        return dict(routine="dptpss_", info=int(info[0]), lgrange=lg, log10_nlam=srchsum[0],
                    directions=int(iout[0]), fitted=yv, coef=coef[:ncoef].copy(),
                    points=d[:nu].copy(), nu=nu, nnull=int(iout[2]), lam=fitsum[0],
                    gcv=srchsum[3], edf=nobs - fitsum[3], rss=fitsum[2],
                    sigma=_sigma(fitsum[2], fitsum[3]), pure_error=0.0,
                    hat=hatd if hat else None, mse=srchsum[6] if hatd0 is not None else None,
                    crittab=crittab[:ngrid, : (3 if hatd0 is not None else 2)].copy(),
                    sv=sv[: int(iout[0])].copy())

    res = _searched(attempt, lgrange, widen)
    del res["routine"], res["directions"]
    return TpsFit(kind="ptps", x=des, y=yy, m=m, dim=dim, ncov1=ncov1, ncov2=ncov2, kept=kept,
                  criterion="gcv", score=res["gcv"], **_FULL, **res)


def predict(fit, xnew, s=None):
    """A fitted thin plate spline (a TpsFit of tps or ptps) at new points.

    xnew  points, shape (k,) or (k, dim)
    s     covariates at the new points, shape (k, ncov1 + ncov2), both
          groups side by side; required when the fit has covariates
    Returns the k predicted values (dpred_).
    """
    if not isinstance(fit, TpsFit):
        raise ValueError("fit must be the result of tps or ptps")
    xp = _real(xnew, "xnew", 2)
    npred, dim = xp.shape
    if dim != fit.dim:
        raise ValueError(f"xnew has {dim} columns but the fit has dim = {fit.dim}")
    ncov = fit.ncov1 + fit.ncov2
    if ncov:
        if s is None:
            raise ValueError(f"the fit has {ncov} covariates: give s with {ncov} columns")
        sp = _real(s, "s", 2)
        _rows(sp, npred, "s", "xnew")
        if sp.shape[1] != ncov:
            raise ValueError(f"s has {sp.shape[1]} columns but the fit has {ncov} covariates")
    else:
        if s is not None:
            raise ValueError("the fit has no covariates: s must be None")
        sp = _no_covariates(npred)
    npts = fit.points.shape[0]  # the distinct points, or the knots
    lwork = _length((mkpoly(fit.m, fit.dim) + npts) * npred, "work")
    ypred = np.zeros(max(npred, 1))
    work, iwork = np.zeros(max(lwork, 1)), np.zeros(max(dim, 1), dtype=np.int32)
    pts = np.asfortranarray(fit.points)
    info = i32(0)
    library().dpred_(ptr(xp), ptr(i32(max(npred, 1))), ptr(i32(npred)), ptr(i32(dim)),
                     ptr(i32(fit.m)), ptr(pts), ptr(i32(npts)), ptr(i32(npts)), ptr(sp),
                     ptr(i32(max(npred, 1))), ptr(i32(fit.ncov1)), ptr(i32(fit.ncov2)),
                     ptr(np.ascontiguousarray(fit.coef)), ptr(i32(len(fit.coef))), ptr(ypred),
                     ptr(work), ptr(i32(lwork)), ptr(iwork), ptr(info))
    if info[0] != 0:
        _fail("dpred_", info[0])
    return ypred[:npred]


# ---------------------------------------------------------------------------
# Semi-norm smoothing
# ---------------------------------------------------------------------------

_CRITERIA = {"gml": 0, "gcv": 1, "ur": 2}


class SnsmFit(_Fit):
    """A penalised regression fit (snsm).

    fitted, coef      fitted values and coefficients beta; y the responses
    lam, log10_nlam   the chosen lambda and log10(n*lambda)
    criterion, score  the criterion ('gcv', 'gml', 'ur') and its value there
    edf, sigma, rss   equivalent degrees of freedom, noise estimate
                      sqrt(RSS/(n - edf)), residual sum of squares
    nnull, nsv, sv    the null-space dimension after the reduction, the
                      number of singular values used and the values
    lgrange, interior, widenings, hat, mse, crittab, kept, info   as for TpsFit
    """

    def __repr__(self):
        return (f"SnsmFit(n={len(self.fitted)}, npar={len(self.coef)}, edf={self.edf:.4g}, "
                f"{self.criterion}={self.score:.6g}, log10_nlam={self.log10_nlam:.4f}"
                f"{'' if self.interior else ', minimum at an end'})")

    def summary(self):
        lines = [f"Penalised regression (snsm): {len(self.fitted)} observations, "
                 f"{len(self.coef)} coefficients, null space {self.nnull}"]
        lines += self._search_lines()
        lines += self._fit_lines(f"{self.criterion.upper()} score {self.score:.6g}")
        return "\n".join(lines)


def _snsm_lengths(nobs, npar, nnull):
    """work and iwork of dsnsm_ and dsnsm1_."""
    w = npar - nnull
    ldec = 2 * npar - nnull + w * w
    return (_length(ldec + nobs + w * (nobs - nnull + 1), "work"),
            _length(2 * npar - nnull, "iwork"))


def snsm(X, y, penalty, nnull, criterion="gcv", truncate=None, lgrange=None, ngrid=41,
         hat=False, truth=None, *, missing="raise", widen=True):
    """Penalised least squares with the smoothing parameter chosen by a criterion.

    Minimises ||y - X beta||^2 + n lambda beta' P beta for the lambda that
    the criterion chooses.
    X          design, shape (n, npar)
    y          responses, shape (n,)
    penalty    P, symmetric positive semi-definite, shape (npar, npar)
    nnull      dimension of the null space of P, 0 <= nnull < npar
    criterion  'gcv' generalized cross-validation (dsnsm_), 'gml'
               generalized maximum likelihood or 'ur' unbiased risk (dsnsm1_)
    truncate   None for the full singular value decomposition, or the
               truncation tolerance factor (>= 0) of the truncated one
    lgrange, ngrid, hat, truth, missing, widen as for tps (missing: rows of
               X and y).
    Returns a SnsmFit.
    """
    xd = _real(X, "X", 2, allow_nan=True)
    yy = _real(y, "y", 1, allow_nan=True)
    if yy.shape[0] != xd.shape[0]:
        raise ValueError(f"X has {xd.shape[0]} rows but y has {yy.shape[0]} values")
    (xd, yy), kept = _complete(missing, [("X", xd), ("y", yy)])
    nobs, npar = xd.shape
    p = _real(penalty, "penalty", 2)
    if p.shape != (npar, npar):
        raise ValueError(f"penalty must be {npar} x {npar} (X has {npar} columns), it is "
                         f"{p.shape[0]} x {p.shape[1]}")
    if not np.allclose(p, p.T, rtol=1e-12, atol=1e-12 * max(np.abs(p).max(), 1e-300)):
        raise ValueError("penalty must be symmetric")
    nnull = _count(nnull, "nnull", lo=0, hi=npar - 1)
    if nnull > nobs:
        raise ValueError(f"nnull = {nnull} exceeds the number of observations {nobs}")
    if criterion not in _CRITERIA:
        raise ValueError(f"criterion must be one of {sorted(_CRITERIA)}, not {criterion!r}")
    trtol = 0.0 if truncate is None else _number(truncate, "truncate", nonnegative=True)
    ngrid = _count(ngrid, "ngrid", lo=0, hi=100000)
    hatd0 = _truth(truth, yy.shape[0], kept)
    lwork, liwork = _snsm_lengths(nobs, npar, nnull)
    w = npar - nnull
    ldx = max(nobs, npar)
    ldcrit = max(ngrid, 1)
    routine = "dsnsm_" if criterion == "gcv" else "dsnsm1_"

    def attempt(lg, keep):
        job = (1000 if truncate is not None else 0) + (100 if hatd0 is not None else 0) + \
            (10 if keep else 0) + (1 if hat else 0)
        x = np.zeros((ldx, npar), order="F")
        x[:nobs] = xd
        yv, pen = yy.copy(), p.copy(order="F")
        hatd = np.zeros(nobs) if hatd0 is None else hatd0.copy()
        fitsum, srchsum = np.zeros(5), np.zeros(9)
        iout = np.zeros(3, dtype=np.int32)
        coef, sv = np.zeros(npar), np.zeros(max(w, 1))
        crittab = np.zeros((ldcrit, 3), order="F")
        work, iwork = np.zeros(lwork), np.zeros(liwork, dtype=np.int32)
        nn, info = i32(nnull), i32(0)
        args = [ptr(x), ptr(i32(ldx)), ptr(yv), ptr(pen), ptr(i32(npar)), ptr(i32(nobs)),
                ptr(i32(npar)), ptr(nn), ptr(hatd), ptr(f64(trtol)), ptr(lg), ptr(i32(ngrid)),
                ptr(fitsum), ptr(iout), ptr(coef), ptr(sv), ptr(crittab), ptr(i32(ldcrit)),
                ptr(srchsum), ptr(iwork), ptr(i32(liwork)), ptr(work), ptr(i32(lwork)),
                ptr(i32(job)), ptr(info)]
        if criterion == "gcv":
            library().dsnsm_(*args)
        else:
            library().dsnsm1_(*args, ptr(i32(_CRITERIA[criterion])))
        return dict(routine=routine, info=int(info[0]), lgrange=lg, log10_nlam=srchsum[0],
                    fitted=yv, coef=coef, lam=fitsum[0], score=srchsum[3],
                    edf=nobs - fitsum[3], rss=fitsum[2],
                    sigma=_sigma(fitsum[2], fitsum[3]), nnull=int(nn[0]),
                    nsv=int(iout[0]), sv=sv[: int(iout[0])].copy(), hat=hatd if hat else None,
                    mse=srchsum[6] if hatd0 is not None else None,
                    crittab=crittab[:ngrid, : (3 if hatd0 is not None else 2)].copy(),
                    truncation=fitsum[4])

    res = _searched(attempt, lgrange, widen)
    del res["routine"]
    return SnsmFit(y=yy, criterion=criterion, kept=kept, **res)


# ---------------------------------------------------------------------------
# Adaptive basis selection
# ---------------------------------------------------------------------------

_METHODS = {"gcv": 1, "aic": 2, "bic": 3, "cp": 4}


def _selection_args(y, xcand, nforce, nmax, method=None, cost=None):
    yy = _real(y, "y", 1)
    xc = _real(xcand, "xcand", 2)
    n = yy.shape[0]
    if xc.shape[0] != n:
        raise ValueError(f"xcand has {xc.shape[0]} rows but y has {n} values")
    ncand = xc.shape[1]
    nforce = _count(nforce, "nforce", lo=0, hi=ncand)
    if nmax is None:
        nmax = min(n, ncand)
    nmax = _count(nmax, "nmax", lo=max(nforce, 1), hi=min(n, ncand))
    if nforce and np.linalg.matrix_rank(xc[:, :nforce]) < nforce:
        raise ValueError("the forced columns xcand[:, :nforce] are linearly dependent")
    out = [yy, xc, n, ncand, nforce, nmax]
    if method is not None:
        if isinstance(method, str):
            if method not in _METHODS:
                raise ValueError(f"method must be one of {sorted(_METHODS)}, not {method!r}")
            method = _METHODS[method]
        else:
            method = _count(method, "method", lo=1, hi=4)
        out.append(method)
        out.append(_number(cost, "cost", positive=True))
    return out


class Selection(_Fit):
    """Forward selection (select).

    order       the candidate (0-based column) taken at each step
    steps       the number of steps made (fewer than nmax when no candidate
                qualified)
    rss         residual sum of squares per model size 1..steps (NaN below
                nforce)
    fitted      fitted values per model size, shape (n, steps)
    nsel        the model size chosen by the criterion; crit its values
                per size (NaN where not evaluated)
    selected    order[:nsel]
    """

    def __repr__(self):
        return f"Selection(steps={self.steps}, nsel={self.nsel}, selected={list(self.selected)})"


def select(y, xcand, nforce=0, nmax=None, method="gcv", cost=2.0):
    """Greedy forward selection of columns of xcand, then the model size.

    y        responses, shape (n,)
    xcand    candidate matrix, shape (n, ncand); its first nforce columns
             are taken first, in order, and must be independent
    nmax     largest model size (default min(n, ncand))
    method   model-size criterion: 'gcv' (each basis beyond the forced ones
             charged cost degrees of freedom), 'aic', 'bic' or 'cp'
    cost     degrees of freedom per selected basis for 'gcv'
    Returns a Selection.
    """
    yy, xc, n, ncand, nforce, nmax, method, cost = _selection_args(y, xcand, nforce, nmax,
                                                                   method, cost)
    lib = library()
    xwork, ywork = xc.copy(order="F"), yy.copy()
    isel = np.zeros(nmax, dtype=np.int32)
    iused = np.zeros(ncand, dtype=np.int32)
    rss = np.full(nmax, np.nan)
    hvec, fitv = np.zeros((n, nmax), order="F"), np.zeros((n, nmax), order="F")
    hdiag, ycomp = np.zeros(nmax), np.zeros(nmax)
    w1, w2 = np.zeros(n), np.zeros(n)
    lib.presele2_(ptr(xwork), ptr(i32(n)), ptr(i32(ncand)), ptr(ywork), ptr(i32(nforce)),
                  ptr(i32(nmax)), ptr(isel), ptr(rss), ptr(iused), ptr(hvec), ptr(hdiag),
                  ptr(ycomp), ptr(fitv), ptr(w1), ptr(w2), ptr(xc))
    steps = int(np.count_nonzero(isel))
    crit = np.full(max(steps, 1), np.nan)
    nsel = i32(0)
    if steps:
        lib.nbsele_(ptr(i32(n)), ptr(i32(nforce)), ptr(rss), ptr(i32(steps)), ptr(i32(method)),
                    ptr(f64(cost)), ptr(nsel), ptr(crit))
    order = isel[:steps].astype(np.int64) - 1
    return Selection(order=order, steps=steps, rss=rss[:steps], fitted=fitv[:, :steps],
                     nsel=int(nsel[0]), crit=crit[:steps], selected=order[: int(nsel[0])])


class HasFit(_Fit):
    """A hybrid adaptive spline fit (has).

    selected    the 0-based candidate columns of the model, in selection order
    nsel        the model size chosen by the criterion
    coef        coefficients of the refit, one per selected column
    fitted      fitted values of the refit; y the responses
    edf, sigma  equivalent degrees of freedom and the cost-corrected noise
                estimate of has1_
    refit       False when the chosen model has no penalised part (or
                select_only): coef and edf then come from the least-squares
                fit of the selection, and sigma is None
    nforce      the unpenalised dimension after the refit (raised, with a
                warning, when the penalty has lower rank)
    log10_nlam  the refit's chosen log10(n*lambda), recovered from the trace
                that the search leaves in gcvcom_ (has1_ keeps its search
                summary to itself); score its GCV score n*RSS/T^2 when the
                refit's criterion is 'gcv'
    lgrange, interior, widenings   the refit's search, as for TpsFit
    crit, rss   the model-size criterion and residual sums per size
    predict(xcand_new)  xcand_new[:, selected] @ coef
    """

    def predict(self, xcand_new):
        xn = _real(xcand_new, "xcand_new", 2)
        if xn.shape[1] != self.ncand:
            raise ValueError(f"xcand_new has {xn.shape[1]} columns but the fit has "
                             f"{self.ncand} candidates")
        return xn[:, self.selected] @ self.coef

    def __repr__(self):
        score = "" if self.score is None else f", gcv={self.score:.6g}"
        return (f"HasFit(n={len(self.fitted)}, nsel={self.nsel}, edf={self.edf:.4g}{score}, "
                f"refit={self.refit})")


def _has_lengths(n, nmax, nforce):
    """work and iwork of has1_, from the entry values of nmax and nforce."""
    return (_length(n + nmax + (nmax - nforce) * (n + nmax - 2 * nforce + 2), "work"),
            2 * nmax - nforce)


def has(y, xcand, nforce, nmax=None, method="gcv", cost=2.0, ridge=1e-3, criterion="gcv",
        select_only=False, lgrange=None, ngrid=41, truncate=None, *, widen=True):
    """Hybrid adaptive spline fit: forward selection, model size, penalised refit.

    xcand      candidate matrix (n, ncand) in the kernel layout: columns
               0..nforce-1 unpenalised, column nforce + c the candidate
               centred at observation c (c = 0..ncand - nforce - 1, at most n
               of them), so xcand[a, nforce + b] is candidate b at the centre
               of candidate a. The refit penalises the selected kernels by
               their values at one another's centres plus ridge.
    nforce     number of unpenalised leading columns
    nmax       largest model size (default min(n, ncand))
    method, cost   the model-size criterion, as for select
    ridge      added to the diagonal of the penalty (>= 0)
    criterion  the refit's smoothing-parameter criterion: 'gcv', 'gml', 'ur'
    select_only   stop after choosing the model size
    lgrange, ngrid, truncate, widen as for snsm.
    Returns a HasFit.
    """
    yy, xc, n, ncand, nforce, nmax, method, cost = _selection_args(y, xcand, nforce, nmax,
                                                                   method, cost)
    if ncand - nforce > n:
        raise ValueError(f"the kernel layout allows at most n = {n} candidates beyond the "
                         f"forced ones, there are {ncand - nforce}")
    ridge = _number(ridge, "ridge", nonnegative=True)
    if criterion not in _CRITERIA:
        raise ValueError(f"criterion must be one of {sorted(_CRITERIA)}, not {criterion!r}")
    trtol = 0.0 if truncate is None else _number(truncate, "truncate", nonnegative=True)
    ngrid = _count(ngrid, "ngrid", lo=0, hi=100000)
    _interval(lgrange)
    lwork, liwork = _has_lengths(n, nmax, nforce)
    ldcrit = max(ngrid, 1)

    def attempt(lg, keep):
        job = (1000 if truncate is not None else 0) + (10 if keep else 0)
        nf, nsel, info = i32(nforce), i32(0), i32(0)
        isel, iused = np.zeros(nmax, dtype=np.int32), np.zeros(ncand, dtype=np.int32)
        coef, yfit = np.zeros(nmax), np.zeros(n)
        sighat, edf = f64(np.nan), f64(np.nan)
        crit, rss = np.full(nmax, np.nan), np.full(nmax, np.nan)
        iwork = np.zeros(max(liwork, 1), dtype=np.int32)
        ywork, xwork = np.zeros(n), np.zeros((n, ncand), order="F")
        hvec, xsel = np.zeros((n, nmax), order="F"), np.zeros((n, nmax), order="F")
        sig, hatd, sv = np.zeros((nmax, nmax), order="F"), np.zeros(n), np.zeros(nmax)
        crittab, work = np.zeros((ldcrit, 3), order="F"), np.zeros(max(lwork, 1))
        hdiag, ycomp, fitv = np.zeros(nmax), np.zeros(nmax), np.zeros((n, nmax), order="F")
        w1, w2 = np.zeros(n), np.zeros(n)
        library().has1_(ptr(i32(n)), ptr(yy), ptr(xc), ptr(nf), ptr(i32(ncand)),
                        ptr(i32(nmax)), ptr(i32(method)), ptr(f64(cost)), ptr(f64(ridge)),
                        ptr(i32(1 if select_only else 0)), ptr(nsel), ptr(isel), ptr(coef),
                        ptr(yfit), ptr(sighat), ptr(edf), ptr(crit), ptr(rss), ptr(info),
                        ptr(lg), ptr(i32(ldcrit)), ptr(i32(ngrid)), ptr(i32(job)),
                        ptr(f64(trtol)), ptr(iused), ptr(iwork), ptr(ywork), ptr(xwork),
                        ptr(hvec), ptr(xsel), ptr(sig), ptr(hatd), ptr(sv), ptr(crittab),
                        ptr(work), ptr(i32(_CRITERIA[criterion])), ptr(hdiag), ptr(ycomp),
                        ptr(fitv), ptr(w1), ptr(w2))
        k = int(nsel[0])
        refit = not select_only and k > nforce
        steps = int(np.count_nonzero(isel))
        selected = isel[:k].astype(np.int64) - 1
        out = dict(routine="has1_", info=int(info[0]) if refit else 0, lgrange=lg,
                   selected=selected, nsel=k, ncand=ncand,
                   order=isel[:steps].astype(np.int64) - 1, crit=crit[:steps],
                   rss=rss[:steps], refit=refit, nforce=int(nf[0]))
        if refit and out["info"] <= 0:
            g = gcvcom()
            out.update(coef=coef[:k].copy(), fitted=yfit, edf=float(edf[0]),
                       sigma=float(sighat[0]), sv=sv.copy(), trace=g.trcur,
                       rss_refit=g.rsscur,
                       score=n * g.rsscur / (g.trcur * g.trcur) if criterion == "gcv" else None,
                       log10_nlam=_t_from_trace(n, int(nf[0]), k, sv, lg, g.trcur))
        elif not refit:
            # The least-squares fit of the selection at the chosen size; no search.
            c = np.linalg.lstsq(xc[:, selected], yy, rcond=None)[0] if k else np.zeros(0)
            out.update(coef=c, fitted=fitv[:, k - 1].copy() if k else np.zeros(n),
                       edf=float(k), sigma=None, score=None, log10_nlam=None)
        return out

    res = _searched(attempt, lgrange, widen)
    del res["routine"]
    if not res["refit"]:
        res["interior"] = None
    return HasFit(y=yy, **res)


def _t_from_trace(n, nnull, nsel, sv, lgrange, trace):
    """log10(n*lambda) from the trace T(t) = (n - nnull - nsv) +
    sum 1/(sv^2/10^t + 1) of the refit, strictly increasing in t."""
    w = nsel - nnull
    s2 = sv[: max(w, 0)] ** 2
    s2 = s2[: min(len(s2), n - nnull)]
    s2 = s2[s2 > 0]
    base = n - nnull - len(s2)
    lo, hi = lgrange[0] - 10.0, lgrange[1] + 10.0
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        t = base + np.sum(1.0 / (s2 / 10.0**mid + 1.0))
        if t < trace:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


class GdfResult(_Fit):
    """The selection cost by perturbation (gdf).

    gdf        generalized degrees of freedom per model size 1..nmax
    cost       cost per selected basis per size (bcost); cost[-1] is the
               charge to give select or has
    order      the 0-based selection order on the unperturbed y
    rss        residual sums of squares of that selection
    pert       the perturbations, shape (n, nrep)
    """

    def __repr__(self):
        return f"GdfResult(nmax={len(self.gdf)}, cost={self.cost[-1]:.4g})"


def gdf(y, xcand, nforce, nmax=None, nrep=50, sigma=1.0, seed=None):
    """Generalized degrees of freedom of forward selection, by perturbation.

    Adds normal perturbations of standard deviation sigma to y nrep times,
    repeats the forward selection of select on each, and measures how the
    fitted values follow the perturbations (libcost2_).
    nrep   replicates, at least 2
    sigma  spread of the perturbations, > 0
    seed   when not None, the normal generator is reseeded first
           (rstart_(seed)), so the result is reproducible; otherwise the
           generator continues its process-wide sequence
    Returns a GdfResult.
    """
    yy, xc, n, ncand, nforce, nmax = _selection_args(y, xcand, nforce, nmax)
    nrep = _count(nrep, "nrep", lo=2)
    sigma = _number(sigma, "sigma", positive=True)
    if seed is not None:
        seed = _count(seed, "seed", lo=-(2**31), hi=_INT32_MAX)
    mh = nmax
    _length(n * mh * nrep, "hvrep")
    _length(n * nmax * nrep, "fitrep")

    lib = library()
    if seed is not None:
        lib.rstart_(ptr(i32(seed)))
    bcost, g = np.zeros(nmax), np.zeros(nmax)
    isel, iused = np.zeros(nmax, dtype=np.int32), np.zeros(ncand, dtype=np.int32)
    rss = np.full(nmax, np.nan)
    ywork, xwork = np.zeros(n), np.zeros((n, ncand), order="F")
    hvec = np.zeros((n, nmax), order="F")
    hvrep = np.zeros(n * mh * nrep)
    iselrep, pert = np.zeros((nmax, nrep), order="F"), np.zeros((n, nrep), order="F")
    hdiag, ycomp = np.zeros(nmax), np.zeros(nmax)
    fitrep, fitv = np.zeros(n * nmax * nrep), np.zeros((n, nmax), order="F")
    w1, w2, yrep = np.zeros(n), np.zeros(n), np.zeros((n, nrep), order="F")
    lib.libcost2_(ptr(i32(n)), ptr(yy), ptr(xc), ptr(i32(nforce)), ptr(i32(ncand)),
                  ptr(i32(nmax)), ptr(bcost), ptr(i32(nrep)), ptr(g), ptr(f64(sigma)),
                  ptr(isel), ptr(rss), ptr(iused), ptr(ywork), ptr(xwork), ptr(hvec),
                  ptr(hvrep), ptr(i32(mh)), ptr(iselrep), ptr(pert), ptr(hdiag),
                  ptr(ycomp), ptr(fitrep), ptr(fitv), ptr(w1), ptr(w2), ptr(yrep))
    return GdfResult(gdf=g, cost=bcost, order=isel.astype(np.int64) - 1, rss=rss, pert=pert)
