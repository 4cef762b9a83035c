"""The scikit-learn estimators: scikit-learn's own checks, agreement with the
functional calls they are built on and with mgcv, the model-selection tools
(Pipeline, cross_val_score, GridSearchCV) against a loop written out, and
the refusals."""

import warnings

import numpy as np
import pytest
from sklearn.model_selection import GridSearchCV, KFold, cross_val_score
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import StandardScaler
from sklearn.exceptions import SkipTestWarning
from sklearn.utils.estimator_checks import check_estimator

import tarn
from tarn.estimators import _WIDE_DATA_CHECKS, default_order

ESTIMATORS = [tarn.ThinPlateSpline, tarn.PartialThinPlateSpline, tarn.HybridAdaptiveSpline]


@pytest.mark.parametrize("cls", ESTIMATORS, ids=lambda c: c.__name__)
def test_scikit_learns_checks(cls):
    with warnings.catch_warnings(record=True) as seen:
        # The checks' random data make some fits interpolate: the search
        # warns, as it should.
        warnings.simplefilter("ignore", tarn.TarnWarning)
        warnings.simplefilter("always", SkipTestWarning)
        check_estimator(cls())
    skipped = {str(w.message).split()[1] for w in seen
               if issubclass(w.category, SkipTestWarning) and "pandas" not in str(w.message)}
    expected = set(_WIDE_DATA_CHECKS) if cls is tarn.ThinPlateSpline else set()
    assert skipped == expected


def test_a_thin_plate_spline_in_many_variables_is_refused_with_the_reason():
    """The data of the checks that ThinPlateSpline marks as expected to fail."""
    rng = np.random.default_rng(0)
    with pytest.raises(ValueError, match="n_samples = 200, the fit needs more than 3003"):
        tarn.ThinPlateSpline().fit(rng.standard_normal((200, 10)), rng.standard_normal(200))
    assert [default_order(d) for d in (1, 2, 3, 4, 5)] == [2, 2, 3, 3, 4]


def test_the_estimators_are_the_functional_fits(cars, quakes, quakes_fits, mgcv):
    X, y = cars["speed"][:, None], cars["dist"]
    est = tarn.ThinPlateSpline().fit(X, y)
    fit = tarn.tps(cars["speed"], y)
    grid = np.linspace(4.0, 25.0, 9)[:, None]
    assert np.array_equal(est.predict(grid), fit.predict(grid))
    assert (est.lam_, est.edf_, est.gcv_, est.m_) == (fit.lam, fit.edf, fit.gcv, 2)
    assert np.array_equal(est.coef_, fit.coef) and est.n_features_in_ == 1
    assert est.interior_ and np.array_equal(est.lgrange_, fit.lgrange)
    assert est.score(X, y) == pytest.approx(1 - fit.rss / np.sum((y - y.mean()) ** 2))
    # magnitude on location, depth linear: the partial spline against ptps and mgcv.
    Xq = np.column_stack([quakes["depth"], quakes["where"]])
    part = tarn.PartialThinPlateSpline(smooth=(1, 2)).fit(Xq, quakes["mag"])
    ref = quakes_fits["quakes_depth"]
    assert np.array_equal(part.result_.fitted, ref.fitted)
    assert list(part.smooth_) == [1, 2] and list(part.linear_) == [0]
    assert part.linear_coef_[0] == pytest.approx(mgcv["quakes_depth"]["depth"], rel=1e-4)
    assert np.array_equal(part.predict(Xq[:7]), ref.predict(Xq[:7, 1:], s=Xq[:7, :1]))


def test_scaling_in_a_pipeline_leaves_a_one_variable_spline_unchanged(cars):
    """In one variable an affine change of x only rescales lambda: the GCV fit
    is the same, so a StandardScaler in front changes nothing but rounding."""
    X, y = cars["speed"][:, None], cars["dist"]
    pipe = make_pipeline(StandardScaler(), tarn.ThinPlateSpline()).fit(X, y)
    alone = tarn.ThinPlateSpline().fit(X, y)
    assert pipe[-1].edf_ == pytest.approx(alone.edf_, rel=1e-6)
    assert np.abs(pipe.predict(X) - alone.predict(X)).max() <= 1e-6 * np.ptp(y)


@pytest.mark.filterwarnings("ignore::tarn.api.TarnWarning")  # m = 3 on cars: a quadratic
def test_cross_val_score_and_grid_search_are_the_loop_written_out(cars):
    X, y = cars["speed"][:, None], cars["dist"]
    folds = KFold(5, shuffle=True, random_state=1)
    scores = cross_val_score(tarn.ThinPlateSpline(), X, y, cv=folds)
    by_hand = [tarn.ThinPlateSpline().fit(X[a], y[a]).score(X[b], y[b])
               for a, b in folds.split(X)]
    assert np.array_equal(scores, by_hand)
    search = GridSearchCV(tarn.ThinPlateSpline(), {"m": [2, 3]}, cv=folds).fit(X, y)
    means = [np.mean(cross_val_score(tarn.ThinPlateSpline(m=m), X, y, cv=folds))
             for m in (2, 3)]
    assert search.best_params_ == {"m": [2, 3][int(np.argmax(means))]}
    assert search.best_score_ == pytest.approx(max(means), rel=1e-12)
    best = tarn.ThinPlateSpline(m=search.best_params_["m"]).fit(X, y)
    assert np.array_equal(search.predict(X), best.predict(X))


def test_the_hybrid_spline_is_has_on_its_candidate_matrix():
    rng = np.random.default_rng(4)
    x = rng.uniform(size=120)
    truth = np.sin(2 * np.pi * x)
    y = truth + 0.2 * rng.standard_normal(120)
    est = tarn.HybridAdaptiveSpline(max_basis=20).fit(x[:, None], y)
    gamma = 1.0 / x.var()
    xcand = np.column_stack([np.ones(120), x, np.exp(-gamma * (x[:, None] - x[None, :]) ** 2)])
    fit = tarn.has(y, xcand, 2, nmax=22)
    assert est.gamma_ == gamma and est.nforce_ == 2
    assert np.array_equal(est.selected_, fit.selected)
    assert np.abs(est.coef_ - fit.coef).max() <= 1e-9 * np.abs(fit.coef).max()
    assert np.abs(est.predict(x[:, None]) - fit.fitted).max() <= 1e-9
    assert est.edf_ == pytest.approx(fit.edf) and est.gcv_ == pytest.approx(fit.score)
    assert est.interior_ and est.lam_ == pytest.approx(10**fit.log10_nlam / 120)
    grid = np.linspace(0.05, 0.95, 50)
    assert np.sqrt(np.mean((est.predict(grid[:, None]) - np.sin(2 * np.pi * grid)) ** 2)) < 0.1
    assert np.mean(cross_val_score(tarn.HybridAdaptiveSpline(max_basis=20), x[:, None], y,
                                   cv=5)) > 0.8


@pytest.mark.parametrize("cls", ESTIMATORS, ids=lambda c: c.__name__)
@pytest.mark.parametrize("where", ["X", "y"])
def test_nan_is_refused_naming_the_argument(cls, where, cars):
    X, y = cars["speed"][:, None].copy(), cars["dist"].copy()
    (X if where == "X" else y)[4] = np.nan
    with pytest.raises(ValueError, match=f"Input {where} contains NaN"):
        cls().fit(X, y)


@pytest.mark.parametrize("est,match", [
    (tarn.PartialThinPlateSpline(smooth=(0, 0)), "distinct column indices"),
    (tarn.PartialThinPlateSpline(smooth=(5,)), "distinct column indices"),
    (tarn.ThinPlateSpline(m=1.5), "m must be an integer"),
    (tarn.HybridAdaptiveSpline(degree=2), "degree must be 0 or 1"),
    (tarn.HybridAdaptiveSpline(gamma="auto"), "gamma must be"),
    (tarn.HybridAdaptiveSpline(gamma=-1.0), "gamma must be positive"),
], ids=lambda v: v if isinstance(v, str) else type(v).__name__)
def test_bad_parameters_are_refused_at_fit(est, match, cars):
    X = np.column_stack([cars["speed"], np.arange(50.0)])
    with pytest.raises(ValueError, match=match):
        est.fit(X, cars["dist"])


def test_a_collinear_column_is_refused_by_the_hybrid_spline(cars):
    X = np.column_stack([cars["speed"], 2 * cars["speed"]])
    with pytest.raises(ValueError, match="linearly dependent.*degree=0"):
        tarn.HybridAdaptiveSpline().fit(X, cars["dist"])
    assert tarn.HybridAdaptiveSpline(degree=0).fit(X, cars["dist"]).nforce_ == 1
