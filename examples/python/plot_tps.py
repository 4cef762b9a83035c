#!/usr/bin/python3
"""Fits a cubic smoothing spline to noisy sin(2 pi x) with tarn.tps and plots
the data, the fit with its band and the true curve to a PNG file.

usage: plot_tps.py [--out FILE] [--n N] [--seed S] [--noise SD]

Needs the tarn package (pip install python-package/), numpy and matplotlib;
the package finds the library through TARN_LIBRARY, pkg-config or the loader.
"""

import argparse
import sys

import numpy as np

import tarn


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="tarn-tps.png", help="the PNG file (default %(default)s)")
    parser.add_argument("--n", type=int, default=100, help="observations (default %(default)s)")
    parser.add_argument("--seed", type=int, default=1,
                        help="seed of the noise (default %(default)s)")
    parser.add_argument("--noise", type=float, default=0.3,
                        help="noise standard deviation (default %(default)s)")
    args = parser.parse_args(argv)

    import matplotlib

    matplotlib.use("Agg")
    from tarn.plotting import plot_fit

    rng = np.random.default_rng(args.seed)
    x = np.linspace(0.0, 1.0, args.n)
    y = np.sin(2.0 * np.pi * x) + args.noise * rng.standard_normal(args.n)

    fit = tarn.tps(x, y, hat=True)
    ax = plot_fit(fit)
    grid = np.linspace(0.0, 1.0, 401)
    ax.plot(grid, np.sin(2.0 * np.pi * grid), "--", color="tab:green", lw=1.5, label="truth")
    ax.legend(loc="upper right", frameon=False)
    ax.figure.tight_layout()
    ax.figure.savefig(args.out)
    print(f"wrote {args.out} (edf {fit.edf:.2f}, noise estimate {fit.sigma:.3f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
