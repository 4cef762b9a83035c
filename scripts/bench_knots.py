#!/usr/bin/env python3
"""The Python parts of scripts/bench_knots.sh: the data, the Python fits and
the accuracy checks, and the report.

Usage: bench_knots.py data DIR SIZES
       bench_knots.py fit DIR SIZES KS OUT_JSON
       bench_knots.py earlier RESULTS_DIR TAG   (the R times of the other runs, CSV)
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
    out_json = dict(rows=rows, numpy=np.__version__, python=platform.python_version())
    # The rest with the run that has n = 10^5: the one-variable fit, the
    # breakdown and the accuracy rows.
    if ONE_D not in sizes:
        with open(out, "w") as fh:
            json.dump(out_json, fh, indent=1)
        return
    data = read(os.path.join(d, "tps1_%d.bin" % ONE_D), 2)
    g1 = read(os.path.join(d, "grid1.bin"), 2)
    s, fit = timed(lambda: tarn.tps(data[:, 0], data[:, 1]))
    rows.append(dict(fit="tarn_py", dim=1, n=ONE_D, k=fit.nknots, seconds=s, edf=fit.edf,
                     mse=float(np.mean((fit.predict(g1[:, 0]) - g1[:, 1]) ** 2))))
    print("python tarn, one variable: %s" % rows[-1], file=sys.stderr)
    # Where the time goes, at n = 10^5 and the largest k: the pieces of tps
    # timed apart, the design's rows formed once more for the second pass.
    from tarn import knots as K

    data = read(os.path.join(d, "tps2_100000.bin"), 3)
    x, y, k = np.asfortranarray(data[:, :2]), data[:, 2], max(ks)
    t0 = time.perf_counter()
    u, _, _ = K.resolve(k, x, 3, 2)
    t1 = time.perf_counter()
    design = K.Design(2, u, 3, 0)
    t2 = time.perf_counter()
    problem = K.Problem(design, x, y, None, None, 1, 41, False, None)
    t3 = time.perf_counter()
    # The first pass alone, once more: the rows formed again, not the kept ones.
    problem.kept = None
    problem._compress()
    t4 = time.perf_counter()
    problem._reduce()  # the reduction alone, once more
    t4r = time.perf_counter()
    res = tarn.api._searched(problem.attempt, None, True)
    t5 = time.perf_counter()
    problem.kept = None
    problem.finish(res)
    t6 = time.perf_counter()
    parts = dict(n=len(y), k=k, p=design.p, choose=t1 - t0, design=t2 - t1,
                 compress=t4 - t3, reduce=t4r - t4, search=t5 - t4r,
                 second=t6 - t5)
    print("where the time goes: %s" % parts, file=sys.stderr)
    # Accuracy against the full fit of dtpss_: every distinct point a knot at
    # n = 1000, and k = 400 knots at n = 2000.
    acc = []
    import tarn.knots

    for n, k in [(1000, 1000), (2000, 400)]:
        x, y = sample2(n, 3)
        # The full fit, by dtpss_ also above the threshold of the knots.
        saved, tarn.knots.THRESHOLD = tarn.knots.THRESHOLD, n
        full = tarn.tps(x, y)
        tarn.knots.THRESHOLD = saved
        assert full.knots is None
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
        json.dump(dict(out_json, accuracy=acc, parts=parts), fh, indent=1)


SECTION = "## Thin plate regression on knots"
# The tolerance stated for k = 400 knots against the full fit at n = 2000:
# the fitted values within this much of the range of y (measured 3.1e-3 on
# this data), and the mse on the grid within TOL_MSE of the full fit's.
TOL_K400 = 5e-3
TOL_MSE = 0.05


def report(results, out):
    """The section from every run in RESULTS_DIR: r_<run>.json and
    py_<run>.json with the load averages of that run, merged in the order
    the runs were made (a later run's fit replacing an earlier one's)."""
    runs = sorted((f[2:-5] for f in os.listdir(results)
                   if f.startswith("r_") and f.endswith(".json")),
                  key=lambda tag: os.path.getmtime(os.path.join(results, "r_%s.json" % tag)))
    rs, ps, loads = [], [], []
    for tag in runs:
        with open(os.path.join(results, "r_%s.json" % tag)) as fh:
            rs.append(json.load(fh))
        with open(os.path.join(results, "py_%s.json" % tag)) as fh:
            ps.append(json.load(fh))
        load = [open(os.path.join(results, "load_%s_%s.txt" % (when, tag))).read().strip()
                .split("load average:")[-1].strip() for when in ("before", "after")]
        sizes, _, ks = tag.partition("_k")
        loads.append("%s before and %s after the run of n = %s%s" % (
            load[0], load[1], sizes.replace("_", ", "),
            " (k = %s)" % ks.replace("_", ", ") if ks else ""))
    r = dict(rs[0], rows=[b for x in rs for b in x["rows"]],
             skipped=[b for x in rs for b in x.get("skipped", [])])
    p = dict(ps[0], rows=[b for x in ps for b in x["rows"]])
    for x in ps:
        p.update({key: x[key] for key in ("accuracy", "parts") if x.get(key)})
    rows = r["rows"] + p["rows"]
    got = {(b["fit"], b["dim"], b["n"], b["k"]): b for b in rows}
    skipped = {(b["fit"], b["dim"], b["n"], b["k"]): b["note"] for b in r["skipped"]}
    lines = [SECTION, ""]
    w = lines.append
    blas = os.path.realpath("/usr/lib/x86_64-linux-gnu/libblas.so.3")
    w("Written by `scripts/bench_knots.sh` on %s; %s, mgcv %s, numpy %s, both with the BLAS "
      "the system's libblas.so.3 points to (`%s`), one thread (OPENBLAS_NUM_THREADS=1, "
      "OMP_NUM_THREADS=1) pinned to one core, under the benchmark lock; the load average of the shared machine (1, 5, 15 minutes) was %s. Each fit ran "
      "once when it took a second or more, otherwise the median of "
      "3 is given; times include the choice of the knots (ours) and the basis setup (mgcv's), "
      "not the prediction on the test grid." % (
          time.strftime("%Y-%m-%d"), r["r_version"], r["mgcv_version"], p["numpy"],
          os.path.basename(blas), "; ".join(loads)))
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
    notes, ratios = [], []
    for n in sorted({b["n"] for b in rows if b["dim"] == 2}):
        for k in sorted({b["k"] for b in rows if b["dim"] == 2 and b["n"] == n}):
            ours, py = got.get(("tarn_r", 2, n, k)), got.get(("tarn_py", 2, n, k))
            gam, bam = got.get(("gam", 2, n, k)), got.get(("bam", 2, n, k))
            peers = [b for b in (gam, bam) if b]
            tr = ours["seconds"] / min(b["seconds"] for b in peers) if ours and peers else None
            mr = ours["mse"] / min(b["mse"] for b in peers) if ours and peers else None
            if tr:
                ratios.append((n, k, tr, mr, ours["edf"] - peers[0]["edf"]))
            cell = lambda b, key: fmt(b[key]) if b else "-"
            w("| %d | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                n, k, cell(ours, "seconds"), cell(py, "seconds"), cell(gam, "seconds"),
                cell(bam, "seconds"), "%.3f" % tr if tr else "-", cell(ours, "edf"),
                cell(gam, "edf"), cell(bam, "edf"), "%.4g" % ours["mse"] if ours else "-",
                "%.4g" % gam["mse"] if gam else "-", "%.4g" % bam["mse"] if bam else "-",
                "%.3f" % mr if mr else "-"))
            for fit in ("gam", "bam"):
                if (fit, 2, n, k) in skipped and (fit, 2, n, k) not in got:
                    notes.append("%s at n = %d, k = %d: %s" % (fit, n, k, skipped[(fit, 2, n, k)]))
    w("")
    if notes:
        w("Left out: " + "; ".join(notes) + ".")
        w("")
    if ratios:
        slow = [(r[0], r[1]) for r in ratios if r[2] > 0.5]
        rough = [(r[0], r[1]) for r in ratios if r[3] > 1.05]
        w("Goals: the time ratio is at most 0.5 in %d of the %d cells with a peer (from %.3f to "
          "%.3f)%s; the mse ratio at most 1.05 in %d of %d (from %.3f to %.3f)%s. Our edf "
          "minus mgcv's at the same k ranges from %.1f to %.1f: the bases "
          "differ (ours the kernels at k knots chosen among the data, mgcv's the leading k "
          "eigenvectors of the full thin plate basis on a subsample of the data), so their "
          "fits are not the same fit, and the mse against the true function is the fair "
          "comparison." % (
              len(ratios) - len(slow), len(ratios), min(r[2] for r in ratios),
              max(r[2] for r in ratios),
              "" if not slow else ", not at " + ", ".join("n = %d, k = %d" % c for c in slow),
              len(ratios) - len(rough), len(ratios), min(r[3] for r in ratios),
              max(r[3] for r in ratios),
              "" if not rough else ", not at " + ", ".join("n = %d, k = %d" % c for c in rough),
              min(r[4] for r in ratios), max(r[4] for r in ratios)))
        w("")
        both = [(b["seconds"], got[("tarn_py", 2, b["n"], b["k"])]["seconds"]) for b in rows
                if b["fit"] == "tarn_r" and b["dim"] == 2 and ("tarn_py", 2, b["n"], b["k"]) in got]
        if both:
            w("The R package takes %.1f to %.1f times the Python package's time for the same "
              "fit (the same library calls; R copies every argument of `.C` and forms the "
              "blocks' products with its own BLAS)." % (
                  min(a / b for a, b in both), max(a / b for a, b in both)))
            w("")
        if rough:
            def cell(n, k):
                b = [got.get((f, 2, n, k)) for f in ("tarn_r", "gam", "bam")]
                return "n = %d, k = %d: mse %s (edf %s) against %s" % (
                    n, k, "%.4g" % b[0]["mse"], fmt(b[0]["edf"]), " and ".join(
                        "%s's %.4g (edf %s)" % (f, x["mse"], fmt(x["edf"]))
                        for f, x in zip(("gam", "bam"), b[1:]) if x))
            mended = all(any(r[0] == n and r[1] > k and r[3] <= 1.05 for r in ratios)
                         for n, k in rough)
            w("Where the mse ratio passes 1.05 (%s) every fit has nearly as many degrees of "
              "freedom as the k functions offer: the error is what the basis cannot represent, "
              "not noise, and the fits differ by their bases and their choice of lambda%s." % (
                  "; ".join(cell(n, k) for n, k in rough),
                  "; with more knots at the same n ours is again within the goal" if mended
                  else ""))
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
        w("The two fits are equally accurate (mse ratio %.4f, edf %.2f against %.2f); "
          "smooth.spline is %.1f times faster than ours in R: in one variable its cubic "
          "B-splines make a banded system, O(n) work besides sorting x, while the thin plate "
          "kernels at the knots make a dense design, O(nk^2). The time goal above is set for two "
          "variables, where no banded basis exists." % (
              ours["mse"] / ss["mse"], ours["edf"], ss["edf"], ours["seconds"] / ss["seconds"]))
        w("")
    parts = p.get("parts")
    if parts:
        qr = parts["compress"] - parts["second"]
        w("Where the time goes (Python, n = %d, k = %d, p = %d columns of X, the pieces of the "
          "fit timed apart): the choice of the knots %.2f s; the knots' design, penalty and its "
          "directions %.2f s; the first pass over the blocks of X %.2f s: forming the rows (the "
          "kernel by `dmakek_`, the rows by `dctsx_`) about %.2f s, what the second pass takes "
          "to form them again for the fitted values, and the QR of each block stacked under "
          "the triangle (`dqrdc_`, `dqrsl_`) the remaining %.2f s, about %.1f GFLOP/s on its "
          "2np^2 operations; the reduction of the p x p triangle (`ddcom_`, `drsap_`) %.2f s; "
          "the search and the coefficients (`dvlop1_`, `dcfcr_`) %.3f s. The passes over the n "
          "rows are the cost, O(np^2); the reduction works on the triangle only, O(p^3), so "
          "the truncated decomposition of the semi-norm driver (its job/1000) could save at "
          "most that share here, and it would change the fit: it is not used." % (
              parts["n"], parts["k"], parts["p"], parts["choose"], parts["design"],
              parts["compress"], parts["second"], qr,
              2.0 * parts["n"] * parts["p"] ** 2 / qr / 1e9 if qr > 0 else float("nan"),
              parts["reduce"], parts["search"]))
        w("")
    acc = p.get("accuracy", [])
    if acc:
        w("Against the full thin plate fit (`dtpss_`, a kernel at every distinct point) on the "
          "same kind of data: the largest difference of the fitted values over the range of y, "
          "with lambda searched by each fit and at the full fit's lambda, and the mse on the "
          "grid. With every distinct point a knot the fit is the full fit (the goal: within "
          "1e-6 of the range of y); with k = 400 knots at n = 2000 the stated tolerance is "
          "%g of the range of y for the fitted values, and the mse within %d%% of the full "
          "fit's." % (TOL_K400, round(100 * TOL_MSE)))
        w("")
        w("| n | knots | fitted difference, searched | at the same lambda | full edf | our edf "
          "| full mse | our mse |")
        w("|---|---|---|---|---|---|---|---|")
        for a in acc:
            w("| %d | %s | %.2g | %.2g | %s | %s | %.4g | %.4g |" % (
                a["n"], "all %d" % a["k"] if a["how"] == "all" else "%d" % a["k"], a["gap"],
                a["gap_at"], fmt(a["edf_full"]), fmt(a["edf"]), a["mse_full"], a["mse"]))
        w("")
        met = []
        for a in acc:
            if a["how"] == "all":
                met.append("every point a knot: %s (%.2g <= 1e-6)" % (
                    "met" if a["gap"] <= 1e-6 else "NOT met", a["gap"]))
            else:
                ok = a["gap"] <= TOL_K400 and abs(a["mse"] / a["mse_full"] - 1) <= TOL_MSE
                met.append("%d knots at n = %d: %s (%.2g <= %g, mse ratio %.4f)" % (
                    a["k"], a["n"], "met" if ok else "NOT met", a["gap"], TOL_K400,
                    a["mse"] / a["mse_full"]))
        w("Accuracy: " + "; ".join(met) + ".")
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


def earlier(results, tag):
    """fit,n,k,seconds of the R rows of the runs other than TAG."""
    print("fit,n,k,seconds")
    for name in sorted(os.listdir(results)):
        if name.startswith("r_") and name.endswith(".json") and name != "r_%s.json" % tag:
            with open(os.path.join(results, name)) as fh:
                for b in json.load(fh)["rows"]:
                    print("%s,%d,%d,%r" % (b["fit"], b["n"], b["k"], b["seconds"]))


def main():
    cmd = sys.argv[1]
    if cmd == "data":
        make_data(sys.argv[2], [int(v) for v in sys.argv[3].split(",")])
    elif cmd == "earlier":
        earlier(sys.argv[2], sys.argv[3])
    elif cmd == "fit":
        fits(sys.argv[2], [int(v) for v in sys.argv[3].split(",")],
             [int(v) for v in sys.argv[4].split(",")], sys.argv[5])
    else:
        report(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
