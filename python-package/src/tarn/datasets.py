"""Two small data sets of R's datasets package, shipped as CSV files.

load_cars()    cars: speed (mph) and stopping distance dist (ft) of 50 cars
               recorded in the 1920s; 19 distinct speeds, so the thin plate
               fit collapses replicated points.
load_quakes()  quakes: 1000 seismic events near Fiji since 1964: lat, long,
               depth (km), mag (Richter magnitude), stations (reporting);
               998 distinct locations.

Each returns a dict of numpy arrays, one per column, in the file's order.
"""

import csv
import os

import numpy as np

_HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def _load(name):
    path = os.path.join(_HERE, name + ".csv")
    with open(path, newline="") as f:
        rows = list(csv.reader(line for line in f if not line.startswith("#")))
    values = np.array(rows[1:], dtype=np.float64)
    return {col: values[:, j].copy() for j, col in enumerate(rows[0])}


def load_cars():
    """R's cars: {'speed': (50,), 'dist': (50,)}."""
    return _load("cars")


def load_quakes():
    """R's quakes: {'lat', 'long', 'depth', 'mag', 'stations'}, each (1000,)."""
    return _load("quakes")
