#!/usr/bin/env python3
"""The Python parts of scripts/bench_knots.sh: the data, the Python fits and
the accuracy checks, and the report.

Usage: bench_knots.py data DIR SIZES
       bench_knots.py fit DIR SIZES KS OUT_JSON
       bench_knots.py report RESULTS_DIR PERFORMANCE_MD

The data: two variables, n points uniform in the unit square, y = f(x) +
0.3 e with f(x1, x2) = sin(2 pi x1) cos(pi x2) + 0.8 exp(-((x1 - 0.7)^2 +
(x2 - 0.3)^2) / 0.02); one variable, n = 10^5 points uniform in the unit
interval, f(x) = sin(2 pi x) + 0.8 exp(-(x - 0.7)^2 / 0.005). Files of
little-endian doubles, column by column: tps2_<n>.bin (x1, x2, y),
tps1_100000.bin (x, y), grid2.bin (a 50 x 50 grid on [0.01, 0.99]^2 and f
there), grid1.bin (1000 points on [0.001, 0.999] and f).
"""

import json
import os
import platform
import sys
import time

import numpy as np

from bench_report import fmt  # the number format of the rest of the report

SEED = 20261223
SD = 0.3
ONE_D = 100000


def f2(x1, x2):
    return np.sin(2 * np.pi * x1) * np.cos(np.pi * x2) + \
        0.8 * np.exp(-((x1 - 0.7) ** 2 + (x2 - 0.3) ** 2) / 0.02)


def f1(x):
    return np.sin(2 * np.pi * x) + 0.8 * np.exp(-((x - 0.7) ** 2) / 0.005)


def sample2(n, seed):
    rng = np.random.default_rng([SEED, seed, n])
    x = rng.uniform(size=(n, 2))
    return x, f2(x[:, 0], x[:, 1]) + SD * rng.standard_normal(n)


def grid2():
    g = np.linspace(0.01, 0.99, 50)
    g1, g2 = np.meshgrid(g, g, indexing="ij")
    pts = np.column_stack([g1.ravel(), g2.ravel()])
    return pts, f2(pts[:, 0], pts[:, 1])


def grid1():
    g = np.linspace(0.001, 0.999, 1000)
    return g, f1(g)


def write(path, *cols):
    np.column_stack(cols).ravel(order="F").astype("<f8").tofile(path)


def read(path, ncol):
    v = np.fromfile(path, dtype="<f8")
    return v.reshape((-1, ncol), order="F")


def make_data(d, sizes):
    for n in sizes:
        path = os.path.join(d, "tps2_%d.bin" % n)
        if not os.path.exists(path):
            x, y = sample2(n, 2)
            write(path, x[:, 0], x[:, 1], y)
    rng = np.random.default_rng([SEED, 1, ONE_D])
    x = rng.uniform(size=ONE_D)
    write(os.path.join(d, "tps1_%d.bin" % ONE_D), x, f1(x) + SD * rng.standard_normal(ONE_D))
    pts, f = grid2()
    write(os.path.join(d, "grid2.bin"), pts[:, 0], pts[:, 1], f)
    g, f = grid1()
    write(os.path.join(d, "grid1.bin"), g, f)


def timed(fit):
    """(seconds, result): one run of a fit of a second or more, else the
    median of 3."""
    t0 = time.perf_counter()
    res = fit()
    once = time.perf_counter() - t0
    if once >= 1.0:
        return once, res
    times = [once]
    for _ in range(2):
        t0 = time.perf_counter()
        res = fit()
        times.append(time.perf_counter() - t0)
    return float(np.median(times)), res


def fits(d, sizes, ks, out):
    import warnings

    import tarn

    warnings.simplefilter("ignore", tarn.TarnWarning)
    rows = []
    grid = read(os.path.join(d, "grid2.bin"), 3)
    pts, f = grid[:, :2], grid[:, 2]
    for n in sizes:
        data = read(os.path.join(d, "tps2_%d.bin" % n), 3)
        x, y = np.asfortranarray(data[:, :2]), data[:, 2]
        for k in ks:
            s, fit = timed(lambda: tarn.tps(x, y, knots=k))
            mse = float(np.mean((fit.predict(pts) - f) ** 2))
            rows.append(dict(fit="tarn_py", dim=2, n=n, k=k, seconds=s, edf=fit.edf, mse=mse))
            print("python tarn, n = %d, k = %d: %.2f s, edf %.2f, mse %.3g" % (
                n, k, s, fit.edf, mse), file=sys.stderr)
    data = read(os.path.join(d, "tps1_%d.bin" % ONE_D), 2)
    g1 = read(os.path.join(d, "grid1.bin"), 2)
    s, fit = timed(lambda: tarn.tps(data[:, 0], data[:, 1]))
    rows.append(dict(fit="tarn_py", dim=1, n=ONE_D, k=fit.nknots, seconds=s, edf=fit.edf,
                     mse=float(np.mean((fit.predict(g1[:, 0]) - g1[:, 1]) ** 2))))
    # Accuracy against the full fit of dtpss_: every distinct point a knot at
    # n = 1000, and k = 400 knots at n = 2000.
    acc = []
    for n, k in [(1000, 1000), (2000, 400)]:
        x, y = sample2(n, 3)
        full = tarn.tps(x, y)
        on = tarn.tps(x, y, knots=k)
        t = full.log10_nlam
        at = tarn.tps(x, y, knots=k, lgrange=(t, t))
        acc.append(dict(n=n, k=on.nknots, how=on.knots_from,
                        gap=float(np.abs(on.fitted - full.fitted).max() / np.ptp(y)),
                        gap_at=float(np.abs(at.fitted - full.fitted).max() / np.ptp(y)),
                        edf_full=full.edf, edf=on.edf,
                        mse_full=float(np.mean((full.predict(pts) - f) ** 2)),
                        mse=float(np.mean((on.predict(pts) - f) ** 2))))
        print("accuracy, n = %d, k = %d: %s" % (n, k, acc[-1]), file=sys.stderr)
    with open(out, "w") as fh:
        json.dump(dict(rows=rows, accuracy=acc, numpy=np.__version__,
                       python=platform.python_version()), fh, indent=1)


SECTION = "## Thin plate regression on knots"


def report(results, out):
    with open(os.path.join(results, "r.json")) as fh:
        r = json.load(fh)
    with open(os.path.join(results, "py.json")) as fh:
        p = json.load(fh)
    loads = [open(os.path.join(results, f)).read().strip().split("load average:")[-1].strip()
             for f in ("load_before.txt", "load_after.txt")]
    rows = r["rows"] + p["rows"]
    got = {(b["fit"], b["dim"], b["n"], b["k"]): b for b in rows}
    skipped = {(b["fit"], b["dim"], b["n"], b["k"]): b["note"] for b in r.get("skipped", [])}
    lines = [SECTION, ""]
    w = lines.append
    w("Written by `scripts/bench_knots.sh` on %s; %s, mgcv %s, numpy %s, one thread pinned to "
      "one core; the load average of the shared machine (1, 5, 15 minutes) was %s before and %s "
      "after the run. Each fit ran once when it took a second or more, otherwise the median of "
      "3 is given; times include the choice of the knots (ours) and the basis setup (mgcv's), "
      "not the prediction on the test grid." % (
          time.strftime("%Y-%m-%d"), r["r_version"], r["mgcv_version"], p["numpy"], loads[0],
          loads[1]))
    w("")
    w("The data (`scripts/bench_knots.py`): n points uniform in the unit square, y = f(x) + "
      "0.3 e, f(x1, x2) = sin(2 pi x1) cos(pi x2) + 0.8 exp(-((x1 - 0.7)^2 + (x2 - 0.3)^2) / "
      "0.02); the same numbers for every fit. Ours: `tps(y ~ x1 + x2, knots = k)` in R and "
      "`tarn.tps(x, y, knots=k)` in Python (k knots by maximin among the distinct points, GCV); "
      "mgcv: `gam` and `bam` with `y ~ s(x1, x2, bs = \"tp\", k = k)` and `method = \"GCV.Cp\"`. "
      "mse is the mean squared error against f on a 50 x 50 grid of [0.01, 0.99]^2; the ratios "
      "are ours (R) over the faster (time) and the more accurate (mse) of gam and bam, the "
      "goals at most 0.5 and 1.05.")
    w("")
    w("| n | k | ours R (s) | ours Python (s) | gam (s) | bam (s) | time ratio | our edf | gam "
      "edf | bam edf | our mse | gam mse | bam mse | mse ratio |")
    w("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    notes = []
    for n in sorted({b["n"] for b in rows if b["dim"] == 2}):
        for k in sorted({b["k"] for b in rows if b["dim"] == 2 and b["n"] == n}):
            ours, py = got.get(("tarn_r", 2, n, k)), got.get(("tarn_py", 2, n, k))
            gam, bam = got.get(("gam", 2, n, k)), got.get(("bam", 2, n, k))
            peers = [b for b in (gam, bam) if b]
            tr = ours["seconds"] / min(b["seconds"] for b in peers) if ours and peers else None
            mr = ours["mse"] / min(b["mse"] for b in peers) if ours and peers else None
            cell = lambda b, key: fmt(b[key]) if b else "-"
            w("| %d | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                n, k, cell(ours, "seconds"), cell(py, "seconds"), cell(gam, "seconds"),
                cell(bam, "seconds"), "%.3f" % tr if tr else "-", cell(ours, "edf"),
                cell(gam, "edf"), cell(bam, "edf"), "%.4g" % ours["mse"] if ours else "-",
                "%.4g" % gam["mse"] if gam else "-", "%.4g" % bam["mse"] if bam else "-",
                "%.3f" % mr if mr else "-"))
            for fit in ("gam", "bam"):
                if (fit, 2, n, k) in skipped:
                    notes.append("%s at n = %d, k = %d: %s" % (fit, n, k, skipped[(fit, 2, n, k)]))
    w("")
    if notes:
        w("Left out: " + "; ".join(notes) + ".")
        w("")
    one = {b["fit"]: b for b in rows if b["dim"] == 1}
    ours, py, ss = one.get("tarn_r"), one.get("tarn_py"), one.get("smooth.spline")
    if ours and ss:
        w("One variable, n = 10^5 points uniform in the unit interval, f(x) = sin(2 pi x) + 0.8 "
          "exp(-(x - 0.7)^2 / 0.005), mse on 1000 points of [0.001, 0.999]: ours `tps(y ~ x)` "
          "with its default knots (%d, chosen by maximin) against `smooth.spline(x, y)` with its "
          "default knots (%d) and `control.spar = list(low = -3, high = 3)`, both by GCV." % (
              ours["k"], ss["k"]))
        w("")
        w("| fit | time (s) | edf | mse |")
        w("|---|---|---|---|")
        for name, b in (("ours, R", ours), ("ours, Python", py), ("smooth.spline", ss)):
            if b:
                w("| %s | %s | %s | %.4g |" % (name, fmt(b["seconds"]), fmt(b["edf"]), b["mse"]))
        w("")
    acc = p.get("accuracy", [])
    if acc:
        w("Against the full thin plate fit (`dtpss_`, a kernel at every distinct point) on the "
          "same kind of data: the largest difference of the fitted values over the range of y, "
          "with lambda searched by each fit and at the full fit's lambda, and the mse on the "
          "grid.")
        w("")
        w("| n | knots | fitted difference, searched | at the same lambda | full edf | our edf "
          "| full mse | our mse |")
        w("|---|---|---|---|---|---|---|---|")
        for a in acc:
            w("| %d | %s | %.2g | %.2g | %s | %s | %.4g | %.4g |" % (
                a["n"], "all %d" % a["k"] if a["how"] == "all" else "%d" % a["k"], a["gap"],
                a["gap_at"], fmt(a["edf_full"]), fmt(a["edf"]), a["mse_full"], a["mse"]))
        w("")
    section = "\n".join(lines)
    text = open(out).read() if os.path.exists(out) else ""
    at = text.find(SECTION)
    if at >= 0:
        end = text.find("\n## ", at + len(SECTION))
        text = text[:at] + section + ("" if end < 0 else "\n" + text[end + 1:])
    else:
        text = text.rstrip("\n") + "\n\n" + section
    with open(out, "w") as fh:
        fh.write(text.rstrip("\n") + "\n")


def main():
    cmd = sys.argv[1]
    if cmd == "data":
        make_data(sys.argv[2], [int(v) for v in sys.argv[3].split(",")])
    elif cmd == "fit":
        fits(sys.argv[2], [int(v) for v in sys.argv[3].split(",")],
             [int(v) for v in sys.argv[4].split(",")], sys.argv[5])
    else:
        report(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
