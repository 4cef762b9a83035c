"""Shared data of the package's tests: R's cars and quakes (shipped with the
package), the mgcv fits of tests/peer (written by tests/peer/make_mgcv.R),
and a guard that fails a test which reaches the library before its checks."""

import csv
import os

import numpy as np
import pytest

import tarn
import tarn.api
from tarn.datasets import load_cars, load_quakes

PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peer")


@pytest.fixture(scope="session")
def cars():
    return load_cars()


@pytest.fixture(scope="session")
def quakes():
    q = load_quakes()
    q["where"] = np.column_stack([q["lat"], q["long"]])
    return q


@pytest.fixture(scope="session")
def mgcv():
    """{fit name: dict(log10_nlam, edf, gcv, depth, fitted)} of mgcv's GCV fits."""
    with open(os.path.join(PEER, "mgcv_summary.csv"), newline="") as f:
        out = {r["fit"]: {k: float(v) if v != "NA" else None for k, v in r.items() if k != "fit"}
               for r in csv.DictReader(f)}
    with open(os.path.join(PEER, "mgcv_fitted.csv"), newline="") as f:
        for r in csv.DictReader(f):
            out[r["fit"]].setdefault("fitted", []).append(float(r["fitted"]))
    for v in out.values():
        v["fitted"] = np.array(v["fitted"])
    return out


@pytest.fixture(scope="session")
def quakes_fits(quakes):
    """The two thin plate fits of magnitude on location, made once: without
    and with depth as a linear term."""
    return {"quakes": tarn.tps(quakes["where"], quakes["mag"], hat=True),
            "quakes_depth": tarn.ptps(quakes["where"], quakes["mag"], s2=quakes["depth"])}


@pytest.fixture
def no_library(monkeypatch):
    """Makes any call into the library fail the test."""

    def refuse():
        raise AssertionError("the library was called before the arguments were checked")

    monkeypatch.setattr(tarn.api, "library", refuse)
