"""tarn: thin plate smoothing splines, penalised regression and adaptive basis
selection, on the tarn library (libtarn.so) through ctypes and numpy.

The functional interface (tarn.api): tps, ptps, predict, snsm, has, select,
gdf. The scikit-learn estimators (tarn.estimators, needs scikit-learn):
ThinPlateSpline, PartialThinPlateSpline, HybridAdaptiveSpline. Plots
(tarn.plotting, needs matplotlib): plot_fit, plot_contour, plot_criterion.
Data sets (tarn.datasets): load_cars, load_quakes. Many fits across worker
processes (tarn.parallel): fit_many, Batch, TaskError; the library's
generators and the seeds of a batch's tasks (tarn.generators): rnor, runi,
task_seeds, reseed, TaskSeeds.

The library is found through TARN_LIBRARY, then the installed prefix that
pkg-config knows, then the system loader (tarn.library_path() says which).
"""

from ._lib import library_path
from .api import (GdfResult, HasFit, Selection, SnsmFit, TarnError, TarnWarning, TpsFit,
                  WIDEN_DECADES, WIDEN_TIMES, gdf, has, mkpoly, predict, ptps, select, snsm,
                  tps)
from .generators import TaskSeeds, reseed, rnor, runi, task_seeds
from .parallel import Batch, TaskError, fit_many

__version__ = "0.1.0"

_ESTIMATORS = ("ThinPlateSpline", "PartialThinPlateSpline", "HybridAdaptiveSpline")

__all__ = ["TarnError", "TarnWarning", "TpsFit", "SnsmFit", "HasFit", "Selection", "GdfResult",
           "tps", "ptps", "predict", "snsm", "has", "select", "gdf", "mkpoly", "library_path",
           "WIDEN_DECADES", "WIDEN_TIMES", "fit_many", "Batch", "TaskError", "TaskSeeds",
           "task_seeds", "reseed", "rnor", "runi", *_ESTIMATORS]


def __getattr__(name):
    # The estimators need scikit-learn: imported at first use, so that the
    # functional interface works without it.
    if name in _ESTIMATORS:
        from . import estimators

        return getattr(estimators, name)
    raise AttributeError(f"module 'tarn' has no attribute {name!r}")
