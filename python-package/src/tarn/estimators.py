"""scikit-learn estimators on the functional interface.

ThinPlateSpline         a thin plate smoothing spline in all columns of X
PartialThinPlateSpline  a thin plate spline in some columns, the others linear
HybridAdaptiveSpline    adaptive selection of kernel bases centred at the
                        training points, then a penalised refit

Each follows scikit-learn's rules: __init__ stores its arguments, fit
validates X and y (finite, 2-D X, matching lengths: a NaN raises ValueError
naming X or y) and sets the fitted attributes, which end in "_"; predict
before fit raises NotFittedError; score is R^2. The smoothing parameter is
chosen by generalized cross-validation (ThinPlateSpline and the hybrid fit:
by the criterion given) on the interval the library computes, widened where
the minimum lies at an end (tarn.api.WIDEN_DECADES, WIDEN_TIMES); lgrange_
and interior_ record the interval searched and whether the minimum is inside
it. ThinPlateSpline places knots on large samples and takes sample_weight.

The library's process-wide state allows one fit at a time per process: use
processes, not threads, for parallel fits (n_jobs in cross_val_score and
GridSearchCV runs its jobs in processes).
"""

import numpy as np
from sklearn.base import BaseEstimator, RegressorMixin
from sklearn.metrics.pairwise import rbf_kernel
from sklearn.utils.validation import _check_sample_weight, check_is_fitted

from . import api


def default_order(dim):
    """The order m of a thin plate spline in dim variables when none is given:
    the smallest m with 2m > dim + 1, so that the fitted surface is smooth
    (m = 2 in one and two variables)."""
    return (dim + 1) // 2 + 1


def _few(n, terms, what):
    return ValueError(f"too few observations for {what}: n_samples = {n}, the fit needs more "
                      f"than {terms} (its unpenalised terms)")


class _Spline(RegressorMixin, BaseEstimator):
    """The search settings and the fitted attributes shared by the thin plate
    estimators."""

    def _set_fitted(self, result):
        self.result_ = result
        self.m_ = result.m
        self.lam_ = float(result.lam)
        self.log10_nlam_ = float(result.log10_nlam)
        self.edf_ = float(result.edf)
        self.gcv_ = float(result.gcv)
        self.sigma_ = float(result.sigma)
        self.coef_ = result.coef
        self.lgrange_ = result.lgrange
        self.interior_ = bool(result.interior)
        return self

    def _order(self, dim):
        if self.m is None:
            return default_order(dim)
        if isinstance(self.m, (bool, np.bool_)) or not isinstance(self.m, (int, np.integer)):
            raise ValueError(f"m must be an integer or None, not {self.m!r}")
        return int(self.m)

    def _more_tags(self):
        return {"poor_score": False}


class ThinPlateSpline(_Spline):
    """Thin plate smoothing spline in all columns of X, lambda by a criterion.

    Parameters
    m           order (2m > n_features); None: the smallest m with
                2m > n_features + 1 (2 in one and two variables)
    replicates  collapse replicated design points (rows of X that repeat) in
                the full fit
    lgrange     (lo, hi) of log10(n*lambda), searched as given; None: the
                library's interval, widened where the minimum is at an end
    ngrid       grid points of the search
    widen       widen a computed interval whose end holds the minimum
    knots       None: a kernel at every distinct row of X up to 1000 of them,
                above that 200 knots (300 in three or more variables)
                chosen among them; a count k; or an array (k, n_features)
                of points (tarn.tps explains)
    criterion   'gcv', 'gml' or 'ur' (other than 'gcv' the fit is on knots)

    fit(X, y, sample_weight=None): sample_weight, non-negative, are prior
    weights (samples of weight 0 are left out; weights all 1 are no
    weights); weighted fits are on knots.

    Fitted attributes: result_ (the TpsFit), m_, lam_, log10_nlam_, edf_,
    gcv_ (the GCV score at the chosen lambda, whatever the criterion),
    score_ (the criterion's), sigma_, coef_ (polynomial, then one kernel
    coefficient per distinct point or knot), knots_ (the knots, None for the
    full fit), lgrange_, interior_, n_features_in_.

    A thin plate spline in d variables of order m has mkpoly(m, d) = C(m - 1
    + d, d) unpenalised terms and needs more observations than that: in
    many variables (d = 5: 56 terms at the default order; d = 10: 3003)
    ordinary samples are too small, and fit raises ValueError. For many
    variables use PartialThinPlateSpline (a spline in a few, the rest
    linear) or HybridAdaptiveSpline.
    """

    def __init__(self, m=None, replicates=True, lgrange=None, ngrid=41, widen=True, knots=None,
                 criterion="gcv"):
        self.m = m
        self.replicates = replicates
        self.lgrange = lgrange
        self.ngrid = ngrid
        self.widen = widen
        self.knots = knots
        self.criterion = criterion

    def fit(self, X, y, sample_weight=None):
        X, y = self._validate_data(X, y, y_numeric=True, dtype=np.float64)
        weights = None
        if sample_weight is not None:
            sw = _check_sample_weight(sample_weight, X, dtype=np.float64)
            if (sw < 0).any():
                raise ValueError("sample_weight must not be negative")
            if not (sw == 1.0).all():
                X, y, weights = X[sw > 0], y[sw > 0], sw[sw > 0]
        n, dim = X.shape
        m = self._order(dim)
        if 2 * m > dim and n <= api.mkpoly(m, dim):
            raise _few(n, api.mkpoly(m, dim), f"a thin plate spline of order {m} in {dim} "
                       f"variables")
        self._set_fitted(api.tps(X, y, m=m, replicates=bool(self.replicates),
                                 lgrange=self.lgrange, ngrid=self.ngrid, widen=bool(self.widen),
                                 knots=self.knots, weights=weights, criterion=self.criterion))
        self.knots_ = self.result_.knots
        self.score_ = float(self.result_.score)
        return self

    def predict(self, X):
        check_is_fitted(self, "result_")
        X = self._validate_data(X, dtype=np.float64, reset=False)
        return self.result_.predict(X)

    def _more_tags(self):
        reason = ("the check's data have more variables than a thin plate spline can take "
                  "at its number of observations (more unpenalised terms than samples)")
        return {"poor_score": False,
                "_xfail_checks": {name: reason for name in _WIDE_DATA_CHECKS}}


# The checks of scikit-learn 1.2 whose data have more variables than a thin
# plate spline can take at their number of observations (20 samples in 5
# variables: 56 unpenalised terms at the default order; 200 in 10: 3003; 10 in
# 3 or 4: 10 or 15). ThinPlateSpline refuses these data with a ValueError, so
# the checks are marked as expected to fail; the package's tests cover what
# they check (training, integer, list and dtype inputs, NaN and infinities,
# no decision_function) on data in one and two variables.
_WIDE_DATA_CHECKS = (
    "check_regressors_train",
    "check_regressor_data_not_an_array",
    "check_regressors_int",
    "check_regressors_no_decision_function",
    "check_estimators_dtypes",
    "check_dtype_object",
    "check_estimators_nan_inf",
)


class PartialThinPlateSpline(_Spline):
    """Partial thin plate spline: a spline in the columns `smooth` of X, the
    other columns linear, lambda by GCV.

    f(x) = g(x[smooth]) + x[others] @ beta, g a thin plate spline. Every
    observation stays a row of the fit, so the linear columns may differ at
    a repeated point of the smooth columns.

    Parameters
    smooth      indices of the columns of X in the spline (default (0,):
                the first column); the other columns enter linearly
    m           order (2m > len(smooth)); None: the smallest m with
                2m > len(smooth) + 1
    lgrange, ngrid, widen   as for ThinPlateSpline

    Fitted attributes: result_, m_, lam_, log10_nlam_, edf_, gcv_, sigma_,
    coef_ (polynomial, linear columns, kernel coefficients), linear_coef_
    (one per linear column, in the order of X), smooth_ and linear_ (the
    column indices), lgrange_, interior_, n_features_in_.
    """

    def __init__(self, smooth=(0,), m=None, lgrange=None, ngrid=41, widen=True):
        self.smooth = smooth
        self.m = m
        self.lgrange = lgrange
        self.ngrid = ngrid
        self.widen = widen

    def _columns(self, nfeat):
        try:
            smooth = [int(j) for j in np.atleast_1d(self.smooth)]
        except (TypeError, ValueError):
            raise ValueError(f"smooth must be a sequence of column indices, not "
                             f"{self.smooth!r}") from None
        if not smooth or len(set(smooth)) != len(smooth) or \
                not all(-nfeat <= j < nfeat for j in smooth):
            raise ValueError(f"smooth must hold distinct column indices of X (it has {nfeat} "
                             f"columns), not {self.smooth!r}")
        smooth = [j % nfeat for j in smooth]
        return smooth, [j for j in range(nfeat) if j not in smooth]

    def fit(self, X, y):
        X, y = self._validate_data(X, y, y_numeric=True, dtype=np.float64)
        n, nfeat = X.shape
        smooth, linear = self._columns(nfeat)
        m = self._order(len(smooth))
        if 2 * m > len(smooth) and n <= api.mkpoly(m, len(smooth)):
            raise _few(n, api.mkpoly(m, len(smooth)), "a partial thin plate spline")
        result = api.ptps(X[:, smooth], y, m=m, s2=X[:, linear] if linear else None,
                          lgrange=self.lgrange, ngrid=self.ngrid, widen=bool(self.widen))
        self.smooth_, self.linear_ = np.array(smooth), np.array(linear, dtype=int)
        npoly = api.mkpoly(m, len(smooth))
        self.linear_coef_ = result.coef[npoly:npoly + len(linear)].copy()
        return self._set_fitted(result)

    def predict(self, X):
        check_is_fitted(self, "result_")
        X = self._validate_data(X, dtype=np.float64, reset=False)
        s = X[:, self.linear_] if len(self.linear_) else None
        return self.result_.predict(X[:, self.smooth_], s=s)


class HybridAdaptiveSpline(RegressorMixin, BaseEstimator):
    """Hybrid adaptive spline: forward selection among Gaussian kernel bases
    centred at the training points, the model size by a criterion, then a
    penalised refit of the selected bases.

    X holds the features (n_samples, n_features). The candidate matrix of the
    hybrid fit is built from them: the forced, unpenalised columns (the
    constant, and with degree = 1 the columns of X), then one kernel
    exp(-gamma |x - x_c|^2) centred at each training point x_c. The
    selected kernels are penalised by their values at one another's centres
    plus `ridge`. (A candidate matrix given directly would tie its columns
    to the rows of the training set and could not be split by
    cross-validation.)

    Parameters
    degree      0: the constant is forced; 1 (default): the constant and
                the linear terms
    gamma       kernel scale: a positive number, or 'scale' for
                1 / (n_features * X.var()) (1 when X is constant)
    max_basis   largest number of kernel bases selected (default 50; fewer
                when there are fewer observations)
    method, cost   the model-size criterion ('gcv' charging each selected
                basis cost degrees of freedom, 'aic', 'bic', 'cp')
    ridge       added to the diagonal of the kernels' penalty
    criterion   the refit's smoothing-parameter criterion: 'gcv', 'gml', 'ur'
    lgrange, ngrid, widen   the refit's search, as for ThinPlateSpline

    Fitted attributes: result_ (the HasFit), centres_ (the training points),
    gamma_, nforce_, selected_ (0-based candidate columns: below nforce_ the
    forced ones, then nforce_ + c the kernel at centres_[c]), coef_, nsel_,
    edf_, sigma_, gcv_ (the refit's GCV score, criterion 'gcv'), lam_,
    log10_nlam_, lgrange_, interior_ (None when the chosen model has no
    kernel and so no refit), n_features_in_.
    """

    def __init__(self, degree=1, gamma="scale", max_basis=50, method="gcv", cost=2.0,
                 ridge=1e-3, criterion="gcv", lgrange=None, ngrid=41, widen=True):
        self.degree = degree
        self.gamma = gamma
        self.max_basis = max_basis
        self.method = method
        self.cost = cost
        self.ridge = ridge
        self.criterion = criterion
        self.lgrange = lgrange
        self.ngrid = ngrid
        self.widen = widen

    def _forced(self, X):
        if self.degree == 0:
            return np.ones((X.shape[0], 1))
        return np.column_stack([np.ones(X.shape[0]), X])

    def fit(self, X, y):
        X, y = self._validate_data(X, y, y_numeric=True, dtype=np.float64)
        n, nfeat = X.shape
        if self.degree not in (0, 1):
            raise ValueError(f"degree must be 0 or 1, not {self.degree!r}")
        if isinstance(self.gamma, str):
            if self.gamma != "scale":
                raise ValueError(f"gamma must be a positive number or 'scale', not "
                                 f"{self.gamma!r}")
            var = X.var()
            gamma = 1.0 / (nfeat * var) if var > 0 else 1.0
        else:
            gamma = api._number(self.gamma, "gamma", positive=True)
        max_basis = api._count(self.max_basis, "max_basis", lo=1)
        forced = self._forced(X)
        nforce = forced.shape[1]
        if n <= nforce:
            raise _few(n, nforce, "the hybrid adaptive spline")
        if np.linalg.matrix_rank(forced) < nforce:
            raise ValueError("the forced columns (the constant and the columns of X) are "
                             "linearly dependent: drop a constant or collinear column of X, "
                             "or use degree=0")
        xcand = np.column_stack([forced, rbf_kernel(X, X, gamma=gamma)])
        nmax = min(n, nforce + max_basis)
        result = api.has(y, xcand, nforce, nmax=nmax, method=self.method, cost=self.cost,
                         ridge=self.ridge, criterion=self.criterion, lgrange=self.lgrange,
                         ngrid=self.ngrid, widen=bool(self.widen))
        self.result_ = result
        self.centres_ = X
        self.gamma_ = gamma
        self.nforce_ = nforce
        self.selected_ = result.selected
        self.coef_ = result.coef
        self.nsel_ = result.nsel
        self.edf_ = result.edf
        self.sigma_ = result.sigma
        self.gcv_ = result.score
        self.log10_nlam_ = result.log10_nlam
        self.lam_ = None if result.log10_nlam is None else 10.0**result.log10_nlam / n
        self.lgrange_ = result.lgrange
        self.interior_ = result.interior
        return self

    def predict(self, X):
        check_is_fitted(self, "result_")
        X = self._validate_data(X, dtype=np.float64, reset=False)
        sel = self.selected_
        forced = self._forced(X)[:, sel[sel < self.nforce_]]
        centres = self.centres_[sel[sel >= self.nforce_] - self.nforce_]
        cols = np.empty((X.shape[0], len(sel)))
        cols[:, sel < self.nforce_] = forced
        if len(centres):
            cols[:, sel >= self.nforce_] = rbf_kernel(X, centres, gamma=self.gamma_)
        return cols @ self.coef_

    def _more_tags(self):
        return {"poor_score": False}
