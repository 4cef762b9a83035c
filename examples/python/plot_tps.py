#!/usr/bin/python3
"""Fits a cubic smoothing spline to noisy sin(2 pi x) with tarn.tps and plots
the data, the true curve and the fit to a PNG file.

usage: plot_tps.py [--out FILE] [--n N] [--seed S] [--noise SD]

The library is found as the tarn module says (TARN_LIBRARY, or next to a
build of this source tree). Needs numpy and matplotlib.
"""

import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarn  # noqa: E402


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
    import matplotlib.pyplot as plt

    rng = np.random.default_rng(args.seed)
    x = np.linspace(0.0, 1.0, args.n)
    truth = np.sin(2.0 * np.pi * x)
    y = truth + args.noise * rng.standard_normal(args.n)

    fit = tarn.tps(x, y)
    grid = np.linspace(0.0, 1.0, 401)
    curve = fit.predict(grid)

    fig, ax = plt.subplots(figsize=(7.0, 4.2), dpi=100)
    ax.plot(x, y, "o", ms=3.5, color="0.55", label="data")
    ax.plot(grid, np.sin(2.0 * np.pi * grid), "--", color="tab:green", lw=1.5, label="truth")
    ax.plot(grid, curve, color="tab:blue", lw=2.0, label="thin plate spline fit")
    ax.set_xlabel("x")
    ax.set_ylabel("y")
    ax.set_title(f"tarn.tps: n = {args.n}, log10(n*lambda) = {fit.log10_nlam:.2f}, "
                 f"edf = {fit.edf:.2f}, sigma = {fit.sigma:.3f}")
    ax.legend(loc="upper right", frameon=False)
    fig.tight_layout()
    fig.savefig(args.out)
    plt.close(fig)
    print(f"wrote {args.out} (edf {fit.edf:.2f}, noise estimate {fit.sigma:.3f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
