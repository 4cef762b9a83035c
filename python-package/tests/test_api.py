"""The functional interface against the library.

Oracles: mgcv's thin plate fits of R's cars and quakes (tests/peer), the
penalised least-squares problems solved directly with numpy, identities of
the fits (the hat diagonal sums to the degrees of freedom, prediction at the
design points gives the fitted values, the hybrid fit equals the semi-norm
fit of its own design and penalty), and refusals that must come before any
library call.
"""

import math
import warnings

import numpy as np
import pytest

import tarn
from tarn import _codes
from tarn.api import _searched

# Agreement between the library and a dense numpy solve of the same problem,
# which orders its sums differently: relative to the size of the values.
DENSE = 1e-7
# Agreement with mgcv at the same smoothing parameter, relative to the range
# of y: both solve the same thin plate problem by different factorisations.
PEER = 1e-9


def noisy_sine(n=100, sd=0.2, seed=3):
    rng = np.random.default_rng(seed)
    x = np.linspace(0.0, 1.0, n)
    truth = np.sin(2.0 * np.pi * x)
    return x, truth + sd * rng.standard_normal(n), truth


def thin_plate_direct(x, y, lam):
    """The cubic smoothing spline at lambda: (K + n lam I) c + T d = y,
    T'c = 0; returns (fitted, d, c)."""
    n = len(x)
    k = np.abs(x[:, None] - x[None, :]) ** 3 / 12.0
    t = np.column_stack([np.ones(n), x])
    a = np.block([[k + n * lam * np.eye(n), t], [t.T, np.zeros((2, 2))]])
    sol = np.linalg.solve(a, np.concatenate([y, np.zeros(2)]))
    c, d = sol[:n], sol[n:]
    return k @ c + t @ d, d, c


def kernel_candidates(n=160, ncentres=40, h=0.08, seed=11):
    """x in a shuffled order, y = sin(2 pi x) + noise, candidates 1, x and
    Gaussian bumps centred at the first ncentres observations."""
    rng = np.random.default_rng(seed)
    x = rng.permutation((np.arange(n) + 0.5) / n)
    truth = np.sin(2.0 * np.pi * x)
    y = truth + 0.2 * rng.standard_normal(n)
    d = (x[:, None] - x[None, :ncentres]) / h
    bumps = np.exp(-0.5 * d**2) / (h * math.sqrt(2 * math.pi))
    return x, y, truth, np.column_stack([np.ones(n), x, bumps])


# ---------------------------------------------------------------------------
# tps, ptps and predict against mgcv on R's data
# ---------------------------------------------------------------------------


def peer_fit(name, cars, quakes, lgrange=None):
    if name == "cars":
        return tarn.tps(cars["speed"], cars["dist"], lgrange=lgrange)
    if name == "quakes":
        return tarn.tps(quakes["where"], quakes["mag"], lgrange=lgrange)
    return tarn.ptps(quakes["where"], quakes["mag"], s2=quakes["depth"], lgrange=lgrange)


@pytest.mark.parametrize("name", ["cars", "quakes", "quakes_depth"])
def test_fit_at_mgcvs_smoothing_parameter_is_mgcvs_fit(name, cars, quakes, mgcv):
    peer = mgcv[name]
    t = peer["log10_nlam"]
    fit = peer_fit(name, cars, quakes, lgrange=(t, t))
    assert np.abs(fit.fitted - peer["fitted"]).max() <= PEER * np.ptp(fit.y)
    assert fit.edf == pytest.approx(peer["edf"], rel=1e-6)
    assert fit.log10_nlam == t and fit.lgrange.tolist() == [t, t]


@pytest.mark.parametrize("name", ["cars", "quakes", "quakes_depth"])
def test_gcv_choice_matches_mgcvs(name, cars, quakes, mgcv, quakes_fits):
    peer = mgcv[name]
    fit = quakes_fits[name] if name in quakes_fits else peer_fit(name, cars, quakes)
    # Both minimise the same GCV function, each to its optimiser's tolerance.
    assert fit.interior and fit.widenings == 0
    assert fit.log10_nlam == pytest.approx(peer["log10_nlam"], abs=1e-4)
    assert fit.edf == pytest.approx(peer["edf"], abs=1e-3)
    assert fit.gcv == pytest.approx(peer["gcv"], rel=1e-9)
    assert np.abs(fit.fitted - peer["fitted"]).max() <= 1e-5 * np.ptp(fit.y)
    if peer["depth"] is not None:
        assert fit.coef[3] == pytest.approx(peer["depth"], rel=1e-4)


def test_cars_replicates_share_the_fit_of_their_speed(cars):
    fit = tarn.tps(cars["speed"], cars["dist"], hat=True)
    assert fit.nu == len(np.unique(cars["speed"])) == 19
    pure = 0.0
    for v in np.unique(cars["speed"]):
        at = cars["speed"] == v
        pure += np.sum((cars["dist"][at] - cars["dist"][at].mean()) ** 2)
        assert np.ptp(fit.fitted[at]) <= 1e-12 * np.ptp(cars["dist"])
    assert fit.pure_error == pytest.approx(pure, rel=1e-10)
    assert fit.hat.sum() == pytest.approx(fit.edf, rel=1e-10)
    # Every observation a row of the design: the partial spline gives the same fit.
    part = tarn.ptps(cars["speed"], cars["dist"])
    assert np.abs(part.fitted - fit.fitted).max() <= DENSE * np.ptp(cars["dist"])
    # Without the replicate search the repeated speeds leave the penalised
    # block singular: the fit leaves its numerically null directions out, says
    # so, and is the same fit.
    with pytest.warns(tarn.TarnWarning, match="numerically singular: the fit used"):
        plain = tarn.tps(cars["speed"], cars["dist"], replicates=False)
    assert np.abs(plain.fitted - fit.fitted).max() <= 1e-6 * np.ptp(cars["dist"])


def test_covariates_that_differ_at_a_repeated_point_point_to_ptps(quakes):
    with pytest.raises(tarn.TarnError) as err:
        tarn.tps(quakes["where"], quakes["mag"], s=quakes["depth"])
    assert err.value.code == 2
    assert "differ in a covariate" in str(err.value)
    assert "tarn.ptps" in str(err.value) and "PartialThinPlateSpline" in str(err.value)


def test_summary_and_print_show_the_gcv_score_and_the_search(quakes_fits):
    fit = quakes_fits["quakes"]
    assert f"gcv={fit.gcv:.6g}" in repr(fit)
    text = fit.summary()
    for part in (f"GCV score {fit.gcv:.6g}", f"edf {fit.edf:.4f}", "998 distinct points",
                 "the minimum interior", f"[{fit.lgrange[0]:.4f}, {fit.lgrange[1]:.4f}]"):
        assert part in text


# ---------------------------------------------------------------------------
# tps and ptps: the penalised problem itself
# ---------------------------------------------------------------------------


def test_tps_is_the_penalised_least_squares_solution():
    x, y, _ = noisy_sine(n=60, seed=5)
    fit = tarn.tps(x, y)
    direct, d, c = thin_plate_direct(x, y, fit.lam)
    assert np.abs(fit.fitted - direct).max() <= DENSE * np.abs(y).max()
    # With the replicate search the points are sorted: x is sorted already.
    assert np.abs(fit.coef[:2] - d).max() <= DENSE * np.abs(d).max()
    assert np.abs(fit.coef[2:] - c).max() <= DENSE * np.abs(c).max()
    assert fit.log10_nlam == pytest.approx(math.log10(60 * fit.lam), abs=1e-12)
    assert np.array_equal(fit.residuals, y - fit.fitted)
    # The caller's arrays are left as they were.
    assert np.array_equal(y, noisy_sine(n=60, seed=5)[1])


def test_predict_at_the_design_points_gives_the_fitted_values():
    rng = np.random.default_rng(8)
    x = rng.uniform(size=(80, 2))
    y = np.cos(3 * x[:, 0]) + x[:, 1] ** 2 + 0.1 * rng.standard_normal(80)
    for fit in (tarn.tps(x, y), tarn.ptps(x, y)):
        assert np.abs(fit.predict(x) - fit.fitted).max() <= 1e-9


def test_tps_replicates_share_a_fit_and_report_the_pure_error():
    x0, y0, _ = noisy_sine(n=30, seed=2)
    x = np.concatenate([x0, x0[::3]])
    rng = np.random.default_rng(4)
    y = np.concatenate([y0, y0[::3] + 0.1 * rng.standard_normal(len(x0[::3]))])
    fit = tarn.tps(x, y)
    assert fit.nu == 30
    groups = {}
    for xi, yi, fi in zip(x, y, fit.fitted):
        groups.setdefault(xi, []).append((yi, fi))
    pure = 0.0
    for members in groups.values():
        ys = np.array([m[0] for m in members])
        pure += np.sum((ys - ys.mean()) ** 2)
        assert np.ptp([m[1] for m in members]) <= 1e-12 * np.abs(y).max()
    assert fit.pure_error == pytest.approx(pure, rel=1e-10)
    # Without the replicate search the shared points leave the kernel block
    # singular: the fit leaves its null directions out and says so, and it is
    # the same fit.
    with pytest.warns(tarn.TarnWarning, match="the fit used 29 of its directions"):
        plain = tarn.tps(x, y, replicates=False)
    assert np.max(np.abs(plain.fitted - fit.fitted)) <= 1e-6 * np.abs(y).max()


def test_covariates_truth_and_prediction_with_covariates():
    x, y, truth = noisy_sine(n=70, seed=9)
    s = np.linspace(-1.0, 1.0, 70) ** 2
    fit = tarn.tps(x, y + 0.7 * s, s=s, truth=truth + 0.7 * s)
    assert fit.coef.shape == (2 + 1 + fit.nu,)
    assert fit.coef[2] == pytest.approx(0.7, abs=0.2)
    assert fit.mse == pytest.approx(np.mean((fit.fitted - truth - 0.7 * s) ** 2), rel=1e-8)
    with pytest.raises(ValueError, match="covariates"):
        fit.predict(x)
    assert np.abs(fit.predict(x, s=s) - fit.fitted).max() <= 1e-9
    rng = np.random.default_rng(1)
    s2 = rng.standard_normal(70)
    part = tarn.ptps(x, y + 1.5 * s2, s2=s2)
    assert part.ncov2 == 1 and part.coef[2] == pytest.approx(1.5, abs=0.1)
    assert np.abs(part.predict(x, s=s2) - part.fitted).max() <= 1e-9


def test_a_fixed_lambda_is_taken_without_a_warning():
    x, y, _ = noisy_sine(n=40)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        fit = tarn.tps(x, y, lgrange=(-3.0, -3.0))
    assert fit.info == -1 and fit.log10_nlam == -3.0 and not fit.interior
    direct, _, _ = thin_plate_direct(x, y, 10.0**-3.0 / 40)
    assert np.abs(fit.fitted - direct).max() <= DENSE


# ---------------------------------------------------------------------------
# The search interval
# ---------------------------------------------------------------------------


def nearly_exact_sine():
    """Data whose GCV minimum lies just below the interval the library
    computes: the search returns a point outside the interval."""
    rng = np.random.default_rng(0)
    x = np.linspace(0.0, 1.0, 40)
    return x, np.sin(2 * np.pi * x) + 1e-5 * rng.standard_normal(40)


def test_the_interval_is_widened_where_the_search_stopped():
    x, y = nearly_exact_sine()
    with pytest.warns(tarn.TarnWarning, match="lower end of the interval"):
        stuck = tarn.tps(x, y, widen=False)
    assert not stuck.interior and stuck.log10_nlam <= stuck.lgrange[0]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        fit = tarn.tps(x, y)
    assert fit.interior and fit.widenings == 1
    assert fit.lgrange[0] == stuck.lgrange[0] - tarn.WIDEN_DECADES
    assert fit.lgrange[1] == stuck.lgrange[1]
    assert fit.lgrange[0] < fit.log10_nlam < fit.lgrange[1]
    again = tarn.tps(x, y, lgrange=fit.lgrange)
    assert np.array_equal(again.fitted, fit.fitted) and again.gcv == fit.gcv
    assert fit.gcv == pytest.approx(stuck.gcv, rel=1e-9)
    # The criterion table is that of the widened search.
    assert fit.crittab[0, 0] == fit.lgrange[0]


def test_the_widening_stops_at_its_bound_with_a_warning():
    x = np.linspace(0.0, 1.0, 30)
    with pytest.warns(tarn.TarnWarning, match="widened 4 times by 3 decades.*interpolating"):
        fit = tarn.tps(x, x**2)
    assert fit.widenings == tarn.WIDEN_TIMES == 4 and not fit.interior
    with pytest.warns(tarn.TarnWarning):
        plain = tarn.tps(x, x**2, widen=False)
    assert fit.lgrange[0] == plain.lgrange[0] - 12.0


@pytest.mark.parametrize("info,directions,widened,match", [
    (-10, 7, 0, "used 7 of its directions"),
    (-11, 7, 4, "used 7 of its directions.*lower end.*widened 4 times"),
    (-12, 3, 4, "used 3 of its directions.*upper end.*widened 4 times"),
])
def test_a_singular_penalty_warns_and_its_search_code_widens(info, directions, widened, match):
    """The thin plate drivers' -10 + c: the fit used r directions of a
    numerically singular penalty, c the search's own code (a driver that
    always ends where its code says)."""
    calls = []

    def attempt(lg, keep):
        calls.append(lg.copy())
        lg = lg if keep else np.array([-4.0, 4.0])
        t = {-10: 0.0, -11: lg[0] - 0.1, -12: lg[1] + 0.1}[info]
        return dict(routine="dtpss_", info=info, lgrange=lg, log10_nlam=t,
                    directions=directions)

    with pytest.warns(tarn.TarnWarning, match=match):
        res = _searched(attempt, None, True)
    assert res["widenings"] == widened == len(calls) - 1
    assert _codes.search_code(info) == info + 10
    assert _codes.meaning("dtpss_", info).startswith("the penalty is numerically singular")


# ---------------------------------------------------------------------------
# Missing values
# ---------------------------------------------------------------------------


def test_missing_rows_raise_by_default_and_drop_on_request(cars):
    speed, dist = cars["speed"].copy(), cars["dist"].copy()
    dist[[3, 17]] = np.nan
    with pytest.raises(ValueError, match=r"y has missing values \(NaN\) in rows \[3, 17\]"):
        tarn.tps(speed, dist)
    speed[30] = np.nan
    fit = tarn.tps(speed, dist, missing="drop", hat=True)
    keep = np.ones(50, dtype=bool)
    keep[[3, 17, 30]] = False
    assert np.array_equal(fit.kept, keep) and len(fit.fitted) == 47
    ref = tarn.tps(cars["speed"][keep], cars["dist"][keep], hat=True)
    assert np.array_equal(fit.fitted, ref.fitted) and np.array_equal(fit.hat, ref.hat)
    assert "3 incomplete rows dropped" in fit.summary()
    X = np.column_stack([np.ones(50), cars["speed"]])
    lin = tarn.snsm(np.column_stack([X, cars["speed"] ** 2]), dist, np.diag([0, 0, 1.0]), 2,
                    missing="drop")
    assert len(lin.fitted) == 48 and lin.kept.sum() == 48
    # An infinity is not a missing value.
    dist[5] = np.inf
    with pytest.raises(ValueError, match="not finite"):
        tarn.tps(speed, dist, missing="drop")


# ---------------------------------------------------------------------------
# snsm
# ---------------------------------------------------------------------------


def polynomial_problem(n=80, seed=6):
    x, y, _ = noisy_sine(n=n, seed=seed)
    X = np.vander(x, 8, increasing=True)
    P = np.diag([0.0, 0.0] + [float(k) ** 2 for k in range(2, 8)])
    return X, y, P


@pytest.mark.parametrize("criterion", ["gcv", "gml", "ur"])
def test_snsm_solves_the_normal_equations_at_the_chosen_lambda(criterion):
    X, y, P = polynomial_problem()
    fit = tarn.snsm(X, y, P, 2, criterion=criterion, hat=True)
    n = len(y)
    beta = np.linalg.solve(X.T @ X + n * fit.lam * P, X.T @ y)
    assert np.abs(fit.coef - beta).max() <= 1e-6 * np.abs(beta).max()
    assert np.abs(fit.fitted - X @ beta).max() <= DENSE
    assert fit.hat.sum() == pytest.approx(fit.edf, rel=1e-10)
    if criterion == "gcv":
        assert fit.score == pytest.approx(n * fit.rss / (n - fit.edf) ** 2, rel=1e-12)
    assert f"{criterion.upper()} score" in fit.summary()


def test_snsm_lower_rank_penalty_raises_nnull_with_a_warning():
    X, y, P = polynomial_problem()
    P[2, 2] = 0.0
    with pytest.warns(tarn.TarnWarning, match="null-space"):
        fit = tarn.snsm(X, y, P, 2)
    assert fit.nnull == 3


# ---------------------------------------------------------------------------
# select, has, gdf
# ---------------------------------------------------------------------------


def test_select_fits_are_least_squares_on_the_selected_columns():
    _, y, _, xc = kernel_candidates()
    sel = tarn.select(y, xc, nforce=2, nmax=12)
    assert sel.steps == 12 and list(sel.order[:2]) == [0, 1]
    assert np.all(np.diff(sel.rss[1:]) <= 0.0)
    for k in range(2, 13):
        cols = xc[:, sel.order[:k]]
        ls = cols @ np.linalg.lstsq(cols, y, rcond=None)[0]
        assert np.abs(sel.fitted[:, k - 1] - ls).max() <= 1e-9
        assert sel.rss[k - 1] == pytest.approx(np.sum((y - ls) ** 2), rel=1e-9)
    assert 2 <= sel.nsel <= 12 and np.array_equal(sel.selected, sel.order[: sel.nsel])


def test_has_equals_the_semi_norm_fit_of_its_design_and_penalty():
    _, y, truth, xc = kernel_candidates()
    fit = tarn.has(y, xc, nforce=2, nmax=20, cost=2.0, ridge=1e-3)
    assert fit.refit and 2 < fit.nsel <= 20 and fit.interior
    assert np.abs(fit.predict(xc) - fit.fitted).max() <= 1e-10
    # The refit's design and penalty from their definitions.
    sel, nf, k = fit.selected, 2, fit.nsel
    pen = np.zeros((k, k))
    for a in range(nf, k):
        for b in range(nf, k):
            pen[a, b] = xc[sel[a] - nf, sel[b]]
        pen[a, a] += 1e-3
    pen = np.triu(pen) + np.triu(pen, 1).T
    ref = tarn.snsm(xc[:, sel], y, pen, nf)
    assert np.array_equal(ref.fitted, fit.fitted)
    assert np.array_equal(ref.coef, fit.coef)
    assert fit.edf == ref.edf
    assert fit.log10_nlam == pytest.approx(ref.log10_nlam, abs=1e-9)
    assert fit.score == pytest.approx(ref.score, rel=1e-12)
    # sighat charges the penalised degrees of freedom at the cost.
    d = (len(y) - (fit.edf - nf) * 2.0) - nf
    assert fit.sigma == pytest.approx(math.sqrt(ref.rss / d), rel=1e-12)
    assert np.mean((fit.fitted - truth) ** 2) < 0.02


def test_has_select_only_stops_after_the_model_size():
    _, y, _, xc = kernel_candidates()
    fit = tarn.has(y, xc, nforce=2, nmax=15, select_only=True)
    sel = tarn.select(y, xc, nforce=2, nmax=15)
    assert not fit.refit and fit.sigma is None and fit.nsel == sel.nsel
    assert fit.log10_nlam is None and fit.interior is None
    assert np.array_equal(fit.selected, sel.selected)
    assert np.array_equal(fit.fitted, sel.fitted[:, sel.nsel - 1])


def test_gdf_is_reproducible_under_a_seed():
    _, y, _, xc = kernel_candidates(n=80, ncentres=30)
    a = tarn.gdf(y, xc, nforce=2, nmax=10, nrep=10, sigma=0.2, seed=17)
    b = tarn.gdf(y, xc, nforce=2, nmax=10, nrep=10, sigma=0.2, seed=17)
    c = tarn.gdf(y, xc, nforce=2, nmax=10, nrep=10, sigma=0.2, seed=18)
    assert np.array_equal(a.gdf, b.gdf) and not np.array_equal(a.gdf, c.gdf)
    assert list(a.gdf[:2]) == [1.0, 2.0] and list(a.cost[:2]) == [1.0, 1.0]
    assert np.all(a.cost >= 0.0)
    # The selection of the unperturbed y is that of select.
    sel = tarn.select(y, xc, nforce=2, nmax=10)
    assert np.array_equal(a.order, sel.order)
    assert a.cost[-1] == pytest.approx((a.gdf[-1] - 2) / 8)


# ---------------------------------------------------------------------------
# Refusals before any call
# ---------------------------------------------------------------------------

X100, Y100, _ = noisy_sine()
_, YK, _, XK = kernel_candidates(n=60, ncentres=20)
XP, YP, PP = polynomial_problem(n=30)

REFUSALS = [
    ("tps length mismatch", lambda: tarn.tps(X100, Y100[:-1]), "99 values"),
    ("tps 2m <= dim", lambda: tarn.tps(np.ones((10, 2)), np.ones(10), m=1), "2m > dim"),
    ("tps m not an integer", lambda: tarn.tps(X100, Y100, m=2.5), "m must be an integer"),
    ("tps infinity", lambda: tarn.tps(X100, np.where(X100 > 0.5, np.inf, Y100)), "not finite"),
    ("tps NaN in x", lambda: tarn.tps(np.where(X100 > 0.5, np.nan, X100), Y100),
     r"x has missing values \(NaN\)"),
    ("tps missing rule", lambda: tarn.tps(X100, Y100, missing="omit"), "missing must be"),
    ("tps negative ngrid", lambda: tarn.tps(X100, Y100, ngrid=-1), "ngrid"),
    ("tps inverted lgrange", lambda: tarn.tps(X100, Y100, lgrange=(1.0, 0.0)), "increasing"),
    ("tps too few points", lambda: tarn.tps([0.0, 1.0], [1.0, 2.0]), "too few"),
    ("tps covariate rows", lambda: tarn.tps(X100, Y100, s=np.ones(99)), "rows"),
    ("ptps covariate rows", lambda: tarn.ptps(X100, Y100, s2=np.ones((5, 1))), "rows"),
    ("predict wrong dim", lambda: tarn.predict(
        tarn.TpsFit(dim=2, ncov1=0, ncov2=0), np.ones(3)), "columns"),
    ("predict not a fit", lambda: tarn.predict({}, np.ones(3)), "tps or ptps"),
    ("snsm rows", lambda: tarn.snsm(XP, YP[:-2], PP, 2), "rows"),
    ("snsm penalty shape", lambda: tarn.snsm(XP, YP, PP[:-1, :-1], 2), "penalty must be"),
    ("snsm penalty not symmetric", lambda: tarn.snsm(XP, YP, PP + np.triu(np.ones((8, 8)), 1), 2),
     "symmetric"),
    ("snsm nnull = npar", lambda: tarn.snsm(XP, YP, PP, 8), "nnull"),
    ("snsm criterion", lambda: tarn.snsm(XP, YP, PP, 2, criterion="aic"), "criterion"),
    ("snsm negative truncation", lambda: tarn.snsm(XP, YP, PP, 2, truncate=-1.0), "truncate"),
    ("select rows", lambda: tarn.select(YK[:-1], XK), "rows"),
    ("select nmax beyond ncand", lambda: tarn.select(YK, XK, nmax=XK.shape[1] + 1), "nmax"),
    ("select dependent forced", lambda: tarn.select(
        YK, np.column_stack([XK[:, :1], XK[:, :1], XK]), nforce=2), "dependent"),
    ("select method", lambda: tarn.select(YK, XK, method="loo"), "method"),
    ("select zero cost", lambda: tarn.select(YK, XK, cost=0.0), "cost"),
    ("has too many kernels", lambda: tarn.has(YK[:10], XK[:10], nforce=2), "kernel layout"),
    ("has nforce > nmax", lambda: tarn.has(YK, XK, nforce=5, nmax=3), "nmax"),
    ("has negative ridge", lambda: tarn.has(YK, XK, nforce=2, ridge=-1.0), "ridge"),
    ("has inverted lgrange", lambda: tarn.has(YK, XK, nforce=2, lgrange=(2, 1)), "increasing"),
    ("gdf one replicate", lambda: tarn.gdf(YK, XK, 2, 5, nrep=1), "nrep"),
    ("gdf zero spread", lambda: tarn.gdf(YK, XK, 2, 5, sigma=0.0), "sigma"),
    ("gdf seed beyond 32 bits", lambda: tarn.gdf(YK, XK, 2, 5, seed=2**31), "seed"),
]


@pytest.mark.parametrize("name,call,match", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_refused_before_any_library_call(no_library, name, call, match):
    with pytest.raises(ValueError, match=match):
        call()
