"""Thin plate regression on knots (tps with knots, weights or a criterion
other than GCV).

Oracles: the full thin plate fit of dtpss_ (knots at every distinct point
are that fit, replicates included), the two routes of the fit against each
other (the semi-norm driver on the whole design, and the compressed design
in one block or in many), identities (prediction at the design points is
the fit, the hat diagonal sums to the degrees of freedom, a weight of 2 is
a repeated observation at the same n*lambda), a choice of knots worked by
hand and the knots the R package chooses on the same data, and the
refusals.
"""

import warnings

import numpy as np
import pytest

import tarn
from tarn import _codes
from tarn import knots as K

# One problem at one n*lambda solved by different factorisations (the full
# fit's, the semi-norm driver's, the compressed one, in one block or many):
# relative to the size of the values; measured 1e-12 and below.
ORDER = 1e-9
# The same problem with lambda searched: the criteria of two factorisations
# differ in their last bits, and on a flat minimum the searches stop some
# 1e-7 apart in log10(n*lambda); the fitted values then differ by up to
# 5e-8 of the range of y (quakes), well inside this.
SEARCHED = 1e-6


def surface(n, seed=1, dim=2):
    rng = np.random.default_rng(seed)
    x = rng.uniform(size=(n, dim))
    truth = np.sin(2 * np.pi * x[:, 0]) * np.cos(np.pi * x[:, -1])
    return x, truth + 0.3 * rng.standard_normal(n), truth


def gap(a, b, y):
    return np.abs(a - b).max() / np.ptp(y)


def routed(x, y, knots, route, criterion="gcv", s=None, w=None, truth=None, lgrange=None):
    """The knots fit by the named route, through the search tps uses."""
    npoly = tarn.mkpoly(2, x.shape[1])
    design = K.Design(2, knots, npoly, 0 if s is None else s.shape[1])
    problem = K.Problem(design, np.asfortranarray(x), y, s, w, tarn.api._CRITERIA[criterion], 41,
                        True, truth, route=route)
    res = problem.finish(tarn.api._searched(problem.attempt, lgrange, True))
    return res, problem


# ---------------------------------------------------------------------------
# Every distinct point a knot is the full thin plate spline
# ---------------------------------------------------------------------------


@pytest.mark.parametrize("name", ["cars", "quakes"])
def test_knots_at_every_distinct_point_are_the_full_fit(name, cars, quakes):
    """cars: 50 observations at 19 speeds, the replicates collapsed by the
    full fit and kept as rows on knots; quakes: 300 locations."""
    if name == "cars":
        x, y = cars["speed"], cars["dist"]
    else:
        x, y = quakes["where"][:300], quakes["mag"][:300]
    full = tarn.tps(x, y, hat=True)
    t = full.log10_nlam
    at = tarn.tps(x, y, knots=len(y), hat=True, lgrange=(t, t))
    assert at.knots_from == "all" and at.nknots == full.nu == at.nu
    assert gap(at.fitted, full.fitted, y) < ORDER
    assert at.edf == pytest.approx(full.edf, rel=ORDER)
    assert at.gcv == pytest.approx(full.gcv, rel=ORDER)
    assert np.abs(at.hat - full.hat).max() < ORDER
    grid = np.linspace(np.min(x, axis=0), np.max(x, axis=0), 7)
    assert gap(at.predict(grid), full.predict(grid), y) < ORDER
    searched = tarn.tps(x, y, knots=len(y))
    assert gap(searched.fitted, full.fitted, y) < SEARCHED and searched.score == searched.gcv


# ---------------------------------------------------------------------------
# The two routes, the blocks and the identities
# ---------------------------------------------------------------------------


@pytest.mark.parametrize("criterion", ["gcv", "gml", "ur"])
@pytest.mark.parametrize("extras", ["plain", "weights and a covariate"])
def test_the_compressed_route_is_the_semi_norm_driver(criterion, extras):
    """At one n*lambda the criterion, the fit and its diagnostics agree: the
    part of y outside the design and the n observations are carried into
    the compressed search. Searched, the fits agree as searches do."""
    x, y, truth = surface(160)
    s = w = None
    if extras != "plain":
        rng = np.random.default_rng(2)
        s = np.asfortranarray(rng.standard_normal((160, 1)))
        w = rng.uniform(0.5, 2.0, 160)
        y = y + 0.4 * s[:, 0]
    knots = K.choose(x, 40)
    direct, _ = routed(x, y, knots, "direct", criterion, s, w, truth, lgrange=(-2.0, -2.0))
    packed, _ = routed(x, y, knots, "compressed", criterion, s, w, truth, lgrange=(-2.0, -2.0))
    for key in ("score", "edf", "rss", "mse"):
        assert packed[key] == pytest.approx(direct[key], rel=ORDER), key
    assert gap(packed["fitted"], direct["fitted"], y) < ORDER
    assert np.abs(packed["hat"] - direct["hat"]).max() < ORDER
    assert np.abs(packed["coef"] - direct["coef"]).max() < ORDER * np.abs(direct["coef"]).max()
    assert packed["hat"].sum() == pytest.approx(packed["edf"], rel=ORDER)
    direct, _ = routed(x, y, knots, "direct", criterion, s, w)
    packed, _ = routed(x, y, knots, "compressed", criterion, s, w)
    assert gap(packed["fitted"], direct["fitted"], y) < SEARCHED


def test_the_blocks_of_the_compression_change_nothing_but_rounding(monkeypatch):
    x, y, _ = surface(900, seed=4)
    knots = K.choose(x, 30)
    one, _ = routed(x, y, knots, "compressed", lgrange=(-2.0, -2.0))
    # 100 rows a block, 9 blocks, formed again for the second pass.
    monkeypatch.setattr(K, "BLOCK_BYTES", 8 * 30 * 100)
    monkeypatch.setattr(K, "KEEP_BYTES", 0)
    many, problem = routed(x, y, knots, "compressed", lgrange=(-2.0, -2.0))
    assert problem.rows == 100 and problem.kept is None
    assert gap(many["fitted"], one["fitted"], y) < ORDER
    assert many["rss"] == pytest.approx(one["rss"], rel=ORDER)
    assert np.abs(many["hat"] - one["hat"]).max() < ORDER


@pytest.mark.parametrize("n", [45, 600])  # the direct and the compressed route
def test_prediction_at_the_design_points_is_the_fit(n):
    x, y, _ = surface(n, seed=5)
    fit = tarn.tps(x, y, knots=25, hat=True)
    assert fit.points is fit.knots and fit.coef.shape == (3 + 25,)
    assert np.abs(fit.predict(x) - fit.fitted).max() < ORDER * np.ptp(y)
    assert fit.hat.sum() == pytest.approx(fit.edf, rel=ORDER)
    assert fit.sigma == pytest.approx(np.sqrt(fit.rss / (n - fit.edf)))


def test_a_weight_of_two_is_a_repeated_observation():
    """At the same n*lambda the objectives sum w (y - f)^2 + n*lambda*J(f)
    of the weighted data and of the data with the rows repeated agree."""
    x, y, _ = surface(120, seed=6)
    w = np.ones(120)
    w[:30] = 2.0
    knots = K.choose(x, 30)
    weighted = tarn.tps(x, y, knots=knots, weights=w, lgrange=(-2.5, -2.5))
    repeated = tarn.tps(np.vstack([x, x[:30]]), np.concatenate([y, y[:30]]), knots=knots,
                        lgrange=(-2.5, -2.5))
    assert gap(weighted.fitted, repeated.fitted[:120], y) < ORDER
    assert weighted.rss == pytest.approx(repeated.rss, rel=ORDER)
    assert weighted.edf == pytest.approx(repeated.edf, rel=ORDER)
    assert np.array_equal(weighted.residuals, y - weighted.fitted)


# ---------------------------------------------------------------------------
# The knots: the default, the choice, the penalty's directions
# ---------------------------------------------------------------------------


def test_above_a_thousand_distinct_points_tps_places_its_knots(quakes):
    x, y, _ = surface(1200, seed=7)
    fit = tarn.tps(x, y)
    assert (fit.knots_from, fit.nknots, fit.nu) == ("chosen", K.default_count(2), 1200)
    assert "on 200 knots" in fit.summary() and "knots=200" in repr(fit)
    # Up to the threshold, and without weights or another criterion, the full fit.
    assert tarn.tps(quakes["where"], quakes["mag"]).knots is None
    assert tarn.tps(x[:300], y[:300], criterion="gml").knots_from == "all"
    assert K.default_count(3) == 300


def test_the_maximin_choice_by_hand_and_as_the_r_package_makes_it(quakes):
    # 0..9 on a line: the centroid 4.5 is as near 4 as 5 (the lower position
    # wins), then 9 is farthest from 4, then 0 from {4, 9}.
    line = np.arange(10.0)[:, None]
    assert K.choose(line, 3)[:, 0].tolist() == [4.0, 9.0, 0.0]
    # Exact duplicates go, the first appearance stays.
    pairs = np.array([[1.0, 2.0], [0.0, 1.0], [1.0, 2.0], [-0.0, 1.0]])
    assert K.distinct(pairs).tolist() == [0, 1]
    # Fewer knots than 20 per candidate: the subsample takes every 2.5th.
    wide = np.arange(100.0)[:, None] ** 1.5
    assert set(K.choose(wide, 2)[:, 0]) <= set(wide[np.floor(np.arange(40) * 2.5).astype(int), 0])
    # The R package chooses these rows of quakes (1-based) for 12 knots.
    where = quakes["where"]
    chosen = K.choose(where[K.distinct(where)], 12)
    rows = [int(np.nonzero((where == u).all(axis=1))[0][0]) + 1 for u in chosen]
    assert rows == [775, 779, 530, 159, 379, 63, 580, 283, 534, 713, 434, 358]


def test_a_numerically_null_penalty_direction_is_left_out():
    """A knot 1e-10 from another adds a kernel column that differs from its
    neighbour's by rounding: the penalty's direction between the two is
    numerically null. The fit leaves it out, warns, and is the fit without
    the extra knot."""
    x, y, _ = surface(400, seed=8)
    knots = x[:40]
    crowded = np.vstack([knots, knots[:1] + 1e-10])
    with pytest.warns(tarn.TarnWarning, match="numerically singular: the fit used 37"):
        fit = tarn.tps(x, y, knots=crowded, lgrange=(-3.0, -3.0))
    assert fit.info == _codes.SINGULAR - 1
    alone = tarn.tps(x, y, knots=knots, lgrange=(-3.0, -3.0))
    assert gap(fit.fitted, alone.fitted, y) < 1e-8


def test_the_estimator_takes_knots_a_criterion_and_sample_weights():
    x, y, _ = surface(300, seed=9)
    w = np.random.default_rng(9).uniform(0.5, 2.0, 300)
    est = tarn.ThinPlateSpline(knots=30, criterion="ur").fit(x, y, sample_weight=w)
    fit = tarn.tps(x, y, knots=30, criterion="ur", weights=w)
    assert np.array_equal(est.predict(x[:9]), fit.predict(x[:9]))
    assert est.knots_.shape == (30, 2) and est.score_ == fit.score and est.gcv_ == fit.gcv
    # Weight 0 leaves a sample out.
    w0 = np.concatenate([w, np.zeros(5)])
    x0, y0 = np.vstack([x, x[:5] + 0.01]), np.concatenate([y, y[:5] + 9.0])
    est0 = tarn.ThinPlateSpline(knots=30, criterion="ur").fit(x0, y0, sample_weight=w0)
    assert np.array_equal(est0.predict(x[:9]), est.predict(x[:9]))


# ---------------------------------------------------------------------------
# Refusals
# ---------------------------------------------------------------------------


@pytest.mark.parametrize("knots,match", [
    (np.array([[0.1, 0.2], [0.3, 0.4], [0.1, 0.2], [0.9, 0.5], [0.5, 0.9]]), "duplicated rows"),
    (np.array([[0.1, 0.2], [0.3, 0.4], [0.9, 0.5]]), "too few knots: 3.*at least npoly \\+ 1 = 4"),
    (np.array([[0.1, 0.2], [np.nan, 0.4], [0.9, 0.5], [0.5, 0.9]]), "values that are not finite"),
    (np.array([[0.1], [0.3], [0.9], [0.5]]), "knots has 1 columns but x has 2"),
    (np.array([[0.1, 0.1], [0.3, 0.3], [0.9, 0.9], [0.5, 0.5]]), "lie on one line"),
    (3, "knots must be at least 4"),
    (2.5, "knots must be an array of points or a count"),
    (True, "knots must be an array of points or a count"),
], ids=["duplicates", "too few", "NaN", "columns", "collinear", "count", "fraction", "bool"])
def test_bad_knots_are_refused_with_the_reason(knots, match, no_library_fit):
    x, y, _ = surface(50, seed=10)
    with pytest.raises(ValueError, match=match):
        tarn.tps(x, y, knots=knots)


@pytest.mark.parametrize("kw,match", [
    (dict(weights=np.r_[np.ones(49), 0.0]), "weights must be positive"),
    (dict(weights=np.ones(40)), "weights has 40 rows but x has 50"),
    (dict(criterion="aic"), "criterion must be one of"),
])
def test_bad_weights_and_criteria_are_refused(kw, match):
    x, y, _ = surface(50, seed=10)
    with pytest.raises(ValueError, match=match):
        tarn.tps(x, y, **kw)


@pytest.fixture
def no_library_fit(monkeypatch):
    """Makes the fit's search fail the test: the knots are checked before."""

    def refuse(*a, **k):
        raise AssertionError("the fit ran before the knots were checked")

    monkeypatch.setattr(K.Problem, "attempt", refuse)
