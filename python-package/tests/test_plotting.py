"""The plots, drawn headless (Agg) to PNG files: the fit of cars with its
band, the contour of magnitude over the quakes' locations, the criterion
curves; the band is the one its formula gives, and plots of fits they
cannot draw are refused."""

import os
import subprocess
import sys

import matplotlib
import numpy as np
import pytest

matplotlib.use("Agg")

import tarn  # noqa: E402
from tarn import plotting  # noqa: E402

PNG = b"\x89PNG\r\n\x1a\n"


def saved(ax, path):
    ax.figure.savefig(path)
    matplotlib.pyplot.close(ax.figure)
    data = path.read_bytes()
    assert data[:8] == PNG and len(data) > 10000
    return data


def test_the_fit_with_its_band(cars, tmp_path):
    fit = tarn.tps(cars["speed"], cars["dist"], hat=True)
    ax = plotting.plot_fit(fit, xlabel="speed (mph)", ylabel="stopping distance (ft)")
    band = ax.collections[0].get_paths()[0].vertices
    order = np.argsort(cars["speed"], kind="stable")
    top = fit.fitted[order] + 1.96 * fit.sigma * np.sqrt(fit.hat[order])
    assert np.isclose(band[:, 1].max(), top.max())
    saved(ax, tmp_path / "cars.png")
    est = tarn.ThinPlateSpline().fit(cars["speed"][:, None], cars["dist"])
    with pytest.raises(ValueError, match="hat=True"):
        plotting.plot_fit(est)
    # With prior weights the band at x_i is z sigma sqrt(h_ii / w_i).
    w = np.where(np.arange(50) % 2, 2.0, 1.0)
    fit = tarn.tps(cars["speed"], cars["dist"], weights=w, criterion="gml", hat=True)
    band = plotting.plot_fit(fit).collections[0].get_paths()[0].vertices
    top = fit.fitted[order] + 1.96 * fit.sigma * np.sqrt(fit.hat[order] / w[order])
    assert np.isclose(band[:, 1].max(), top.max())


def test_the_contour_and_the_criterion_curves(quakes_fits, tmp_path):
    fit = quakes_fits["quakes"]
    saved(plotting.plot_contour(fit, labels=("latitude", "longitude")), tmp_path / "map.png")
    saved(plotting.plot_criterion(fit), tmp_path / "gcv.png")
    X = np.vander(np.linspace(0, 1, 30), 5, increasing=True)
    y = np.sin(3 * X[:, 1])
    saved(plotting.plot_criterion(tarn.snsm(X, y, np.diag([0, 0, 1, 1, 1.0]), 2,
                                            criterion="gml")), tmp_path / "gml.png")


@pytest.mark.parametrize("plot,fit_of", [
    (plotting.plot_fit, "quakes"), (plotting.plot_contour, "quakes_depth"),
    (plotting.plot_criterion, "not a fit")])
def test_plots_refuse_fits_they_cannot_draw(plot, fit_of, quakes_fits):
    with pytest.raises(ValueError):
        plot(quakes_fits.get(fit_of, object()))


def test_the_plotting_example_writes_a_png(tmp_path):
    """examples/python/plot_tps.py of the source tree, when the tests know it."""
    folder = os.environ.get("TARN_EXAMPLES")
    if not folder:
        pytest.skip("TARN_EXAMPLES (the folder examples/python) is not set")
    out = tmp_path / "fit.png"
    run = subprocess.run([sys.executable, os.path.join(folder, "plot_tps.py"), "--out", str(out),
                          "--n", "80"], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert out.read_bytes()[:8] == PNG
