"""The Python module examples/python/tarn.py against the library.

Oracles: the penalised least-squares problems solved directly with numpy
(the thin plate system, the semi-norm normal equations, the least-squares
fits of forward selection), identities of the fits (the hat diagonal sums to
the degrees of freedom, prediction at the design points gives the fitted
values, the hybrid fit equals the semi-norm fit of its own design and
penalty), and refusals that must come before any library call.
"""

import math
import os
import subprocess
import sys

import numpy as np
import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "examples", "python"))

import tarn  # noqa: E402

# Agreement between the library and a dense numpy solve of the same problem,
# which orders its sums differently: relative to the size of the values.
DENSE = 1e-7


def noisy_sine(n=100, sd=0.2, seed=3):
    rng = np.random.default_rng(seed)
    x = np.linspace(0.0, 1.0, n)
    truth = np.sin(2.0 * np.pi * x)
    return x, truth + sd * rng.standard_normal(n), truth


def cubic_kernel(a, b):
    return np.abs(a[:, None] - b[None, :]) ** 3 / 12.0


def thin_plate_direct(x, y, lam):
    """The cubic smoothing spline at lambda: (K + n lam I) c + T d = y,
    T'c = 0; returns (fitted, d, c)."""
    n = len(x)
    k = cubic_kernel(x, x)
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


@pytest.fixture
def no_library(monkeypatch):
    """Makes any call into the library fail the test."""

    def refuse():
        raise AssertionError("the library was called before the arguments were checked")

    monkeypatch.setattr(tarn, "_library", refuse)


# ---------------------------------------------------------------------------
# tps, predict
# ---------------------------------------------------------------------------


def test_tps_on_noisy_sine_returns_fit_lambda_edf_and_predictor():
    x, y, truth = noisy_sine()
    fit = tarn.tps(x, y, hat=True)
    assert fit.fitted.shape == (100,)
    assert fit.lam > 0.0 and math.isfinite(fit.log10_nlam)
    assert fit.log10_nlam == pytest.approx(math.log10(100 * fit.lam), abs=1e-12)
    assert 2.0 < fit.edf < 30.0
    assert fit.hat.sum() == pytest.approx(fit.edf, rel=1e-10)
    assert callable(fit.predict)
    grid = np.linspace(0.0, 1.0, 57)
    assert np.sqrt(np.mean((fit.predict(grid) - np.sin(2 * np.pi * grid)) ** 2)) < 0.1
    # The caller's arrays are left as they were.
    assert np.array_equal(y, noisy_sine()[1])


def test_tps_is_the_penalised_least_squares_solution():
    x, y, _ = noisy_sine(n=60, seed=5)
    fit = tarn.tps(x, y)
    direct, d, c = thin_plate_direct(x, y, fit.lam)
    scale = np.abs(y).max()
    assert np.abs(fit.fitted - direct).max() <= DENSE * scale
    # With the replicate search the points are sorted: x is sorted already.
    assert np.abs(fit.coef[:2] - d).max() <= DENSE * np.abs(d).max()
    assert np.abs(fit.coef[2:] - c).max() <= DENSE * np.abs(c).max()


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
    with pytest.warns(tarn.TarnWarning, match="warning -1[012]"):
        plain = tarn.tps(x, y, replicates=False)
    assert np.max(np.abs(plain.fitted - fit.fitted)) <= 1e-6 * np.abs(y).max()


def test_tps_covariate_and_truth():
    x, y, truth = noisy_sine(n=70, seed=9)
    s = np.linspace(-1.0, 1.0, 70) ** 2
    fit = tarn.tps(x, y + 0.7 * s, s=s, truth=truth + 0.7 * s)
    assert fit.coef.shape == (2 + 1 + fit.nu,)
    assert fit.coef[2] == pytest.approx(0.7, abs=0.2)
    assert fit.mse == pytest.approx(np.mean((fit.fitted - truth - 0.7 * s) ** 2), rel=1e-8)
    with pytest.raises(ValueError, match="covariates"):
        fit.predict(x)
    assert np.abs(fit.predict(x, s=s) - fit.fitted).max() <= 1e-9


def test_fixed_lambda_is_a_warning_with_complete_results():
    x, y, _ = noisy_sine(n=40)
    with pytest.warns(tarn.TarnWarning, match="lower end"):
        fit = tarn.tps(x, y, lgrange=(-3.0, -3.0))
    assert fit.info == -1 and fit.log10_nlam == -3.0
    direct, _, _ = thin_plate_direct(x, y, 10.0**-3.0 / 40)
    assert np.abs(fit.fitted - direct).max() <= DENSE


# ---------------------------------------------------------------------------
# ptps
# ---------------------------------------------------------------------------


def test_ptps_without_covariates_agrees_with_tps():
    x, y, _ = noisy_sine(n=50, seed=12)
    a, b = tarn.tps(x, y), tarn.ptps(x, y)
    assert b.log10_nlam == pytest.approx(a.log10_nlam, abs=1e-6)
    assert np.abs(a.fitted - b.fitted).max() <= DENSE


def test_ptps_second_group_covariate_is_recovered():
    x, y, _ = noisy_sine(n=90, seed=13)
    rng = np.random.default_rng(1)
    s2 = rng.standard_normal(90)
    fit = tarn.ptps(x, y + 1.5 * s2, s2=s2)
    assert fit.ncov2 == 1 and fit.coef.shape == (3 + fit.nu,)
    assert fit.coef[2] == pytest.approx(1.5, abs=0.1)
    assert np.abs(fit.predict(x, s=s2) - fit.fitted).max() <= 1e-9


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


def test_snsm_gcv_score_is_n_rss_over_trace_squared():
    X, y, P = polynomial_problem()
    fit = tarn.snsm(X, y, P, 2)
    n = len(y)
    assert fit.score == pytest.approx(n * fit.rss / (n - fit.edf) ** 2, rel=1e-12)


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
    assert fit.refit and 2 < fit.nsel <= 20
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
    ("tps NaN in y", lambda: tarn.tps(X100, np.where(X100 > 0.5, np.nan, Y100)), "not finite"),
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
    ("gdf one replicate", lambda: tarn.gdf(YK, XK, 2, 5, nrep=1), "nrep"),
    ("gdf zero spread", lambda: tarn.gdf(YK, XK, 2, 5, sigma=0.0), "sigma"),
    ("gdf seed beyond 32 bits", lambda: tarn.gdf(YK, XK, 2, 5, seed=2**31), "seed"),
]


@pytest.mark.parametrize("name,call,match", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_refused_before_any_library_call(no_library, name, call, match):
    with pytest.raises(ValueError, match=match):
        call()


# ---------------------------------------------------------------------------
# The plotting script and the library search
# ---------------------------------------------------------------------------


def test_plot_script_writes_a_png(tmp_path):
    out = tmp_path / "fit.png"
    script = os.path.join(ROOT, "examples", "python", "plot_tps.py")
    run = subprocess.run([sys.executable, script, "--out", str(out), "--n", "80"],
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    data = out.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) > 10000


def test_a_wrong_library_path_is_reported(tmp_path):
    env = dict(os.environ, TARN_LIBRARY=str(tmp_path / "missing" / "libtarn.so"))
    code = "import tarn\ntry:\n    tarn.library_path()\nexcept OSError as e:\n    print(e)\n"
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                         cwd=os.path.join(ROOT, "examples", "python"), timeout=60)
    assert "cannot load libtarn.so from TARN_LIBRARY" in run.stdout
