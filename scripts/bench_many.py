#!/usr/bin/env python3
"""Measures tarn.fit_many, and writes its section of docs/performance.md.

Usage:
  bench_many.py run OUT_CSV TASKS N WORKERS REPEAT ENGINE
      TASKS thin plate fits (tarn.tps) of N points in one variable by one
      ENGINE: serial, or on w worker processes for each w of the
      comma-separated WORKERS with dask (a LocalCluster of w processes of
      one thread) or futures (a ProcessPoolExecutor of w spawned
      processes), each batch REPEAT times: its least wall time counts.
      Writes one CSV row per batch.
  bench_many.py report OUT_MD PY_CSV... -- R_CSV...
      Replaces the section of OUT_MD that these measurements write (or
      appends it).

The data of task i: x_j = (j - 0.5)/N, y = sin(2 pi x) + 0.3 e, e drawn by
the library's rnor_ after the task's reseeding (batch seed 1), so the R
script fits the same data. Each batch is timed from the first submission to
the last result; the workers are started and have loaded the package before
(a batch of one task per worker). Every batch is compared with the serial
one, bit for bit, in the fitted values, the coefficients and lambda, by a
digest of them (each engine runs on its own, so only the digests meet).
"""

import csv
import hashlib
import os
import sys
import time
import warnings

SECTION = "## Many fits across worker processes"
MARK = "<!-- written by scripts/bench_many.sh -->"


def sine_fit(n):
    import numpy as np
    import tarn

    x = (np.arange(n) + 0.5) / n
    y = np.sin(2.0 * np.pi * x) + 0.3 * tarn.rnor(n)
    return tarn.tps(x, y)


def digest(results):
    """A digest of every result's bits: the fitted values, the coefficients
    and lambda, or a failure's kind and message."""
    import numpy as np
    import tarn

    h = hashlib.sha256()
    for r in results:
        if isinstance(r, tarn.TaskError):
            h.update(f"{r.kind}: {r.message}".encode())
        else:
            for v in (r.fitted, r.coef, np.float64(r.lam)):
                h.update(v.tobytes())
    return h.hexdigest()


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def timed(run, repeat):
    """The results of the first run, the least wall time of repeat runs
    (the others' load only adds to it), the warnings of the first run, and
    the load average at the start of each run."""
    best, loads = None, []
    for k in range(repeat):
        loads.append(load())
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            start = time.perf_counter()
            out = run()
            seconds = time.perf_counter() - start
        if k == 0:
            results, nwarn = out, len(caught)
        best = seconds if best is None else min(best, seconds)
    return results, best, nwarn, loads


def run(out, tasks, n, workers, repeat, engine):
    import concurrent.futures
    import multiprocessing

    import distributed
    import tarn

    batch = [n] * tasks
    rows = []

    def record(w, timing):
        results, seconds, nwarn, loads = timing
        failures = [r for r in results if isinstance(r, tarn.TaskError)]
        kinds = sorted({f"{f.kind}: {f.message}" for f in failures})
        rows.append(dict(engine=engine, workers=w, seconds=f"{seconds:.3f}",
                         failures=len(failures), warnings=nwarn, digest=digest(results),
                         kinds=" | ".join(kinds), loads=" ".join(f"{v:.2f}" for v in loads)))
        print(f"{engine} {w}: {seconds:.2f} s, {len(failures)} failures, load {loads}",
              file=sys.stderr)

    if engine not in ("serial", "dask", "futures"):
        sys.exit(f"bench_many.py: no engine {engine}")
    if engine == "serial":
        record(1, timed(lambda: tarn.fit_many(sine_fit, batch, seed=1), repeat))
        workers = []
    for w in workers:
        if engine == "dask":
            with distributed.LocalCluster(n_workers=w, threads_per_worker=1, processes=True,
                                          dashboard_address=None, silence_logs=40) as lc, \
                    distributed.Client(lc, set_as_default=False) as client:
                client.wait_for_workers(w, timeout=120)
                tarn.fit_many(sine_fit, [20] * w, seed=1, client=client)
                record(w, timed(lambda: tarn.fit_many(sine_fit, batch, seed=1, client=client),
                                repeat))
        else:
            context = multiprocessing.get_context("spawn")
            with concurrent.futures.ProcessPoolExecutor(w, mp_context=context) as ex:
                tarn.fit_many(sine_fit, [20] * w, seed=1, executor=ex)
                record(w, timed(lambda: tarn.fit_many(sine_fit, batch, seed=1, executor=ex),
                                repeat))
    with open(out, "w", newline="") as f:
        wr = csv.DictWriter(f, fieldnames=list(rows[0]))
        wr.writeheader()
        wr.writerows(rows)


def report(out, py_csvs, r_csvs):
    def read(paths):
        rows = []
        for path in paths:
            with open(path, newline="") as f:
                rows += list(csv.DictReader(f))
        return rows

    py, r = read(py_csvs), read(r_csvs)
    loads = [float(v) for x in py + r for v in x["loads"].split()]
    meta = {k: v for k, v in (line.split("=", 1) for line in
                              os.environ.get("BENCH_MANY_META", "").split(";") if "=" in line)}
    lines = [SECTION, MARK, ""]
    w = lines.append
    w(f"Written by `scripts/bench_many.sh` on {time.strftime('%Y-%m-%d')}: "
      f"{meta.get('tasks', '?')} thin plate fits of n = {meta.get('n', '?')} points in one "
      f"variable (`tps`), the task's data x_j = (j - 0.5)/n, y = sin(2 pi x) + 0.3 e with e "
      f"drawn by the library's `rnor_` after the task's reseeding (batch seed 1; R and Python "
      f"fit the same data; R's `tps` also forms the hat diagonal, which Python's leaves out "
      f"unless asked, so an R fit takes longer). Each batch is timed from its first submission to its last result, "
      f"on workers started beforehand, "
      + ("once" if meta.get("repeat") == "1" else f"{meta.get('repeat', '?')} times: the least "
         f"time counts (the load of the other users of this shared machine only adds to it)")
      + f"; the speed-up is the serial time over the batch's. Both packages' `fit_many` send "
      f"the tasks in about ten chunks a worker (their default). Each engine (serial Python, Dask, "
      f"concurrent.futures, serial R, PSOCK) ran on its own"
      f"{', holding the benchmark lock of this shared machine' if meta.get('lock') else ''}; "
      f"the load average (1 min) of the {meta.get('cores', '?')}-core machine at the "
      f"start of the batches was from {min(loads):.2f} to {max(loads):.2f}.")
    w("")
    w("| workers | Dask (s) | speed-up | concurrent.futures (s) | speed-up | R PSOCK (s) | "
      "speed-up |")
    w("|---|---|---|---|---|---|---|")
    serial = {"py": float(next(x["seconds"] for x in py if x["engine"] == "serial")),
              "r": float(next(x["seconds"] for x in r if x["engine"] == "serial"))}
    w(f"| serial | {serial['py']:.1f} | 1 | {serial['py']:.1f} | 1 | {serial['r']:.1f} | 1 |")
    counts = sorted({int(x["workers"]) for x in py + r if x["engine"] != "serial"})

    def cell(rows, engine, k, base):
        row = next((x for x in rows if x["engine"] == engine and int(x["workers"]) == k), None)
        if row is None:
            return "- | -"
        s = float(row["seconds"])
        return f"{s:.1f} | {base / s:.2f}"

    for k in counts:
        w(f"| {k} | {cell(py, 'dask', k, serial['py'])} | {cell(py, 'futures', k, serial['py'])} "
          f"| {cell(r, 'psock', k, serial['r'])} |")
    w("")
    fails = sorted({(x["engine"], x["failures"]) for x in py + r})
    same = all(x["digest"] == next(y["digest"] for y in rows if y["engine"] == "serial")
               for rows in (py, r) for x in rows)
    kinds = sorted({k for x in py + r for k in x["kinds"].split(" | ") if k})
    per = ", ".join(f"{e} {f}" for e, f in fails)
    w(f"Failed tasks per batch: {per}"
      + (f" (as TaskError / tarn_task_error results: {'; '.join(kinds)})" if kinds else "")
      + ". Every batch on workers equals the serial batch to the bit: "
      + ("yes." if same else "NO."))
    w("")
    text = open(out).read() if os.path.exists(out) else ""
    start = text.find(SECTION)
    if start < 0:
        text = text.rstrip("\n") + "\n\n" + "\n".join(lines)
    else:
        end = text.find("\n## ", start + len(SECTION))
        text = text[:start] + "\n".join(lines) + (text[end + 1:] if end >= 0 else "")
    with open(out, "w") as f:
        f.write(text.rstrip("\n") + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "run":
        run(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]),
            [int(v) for v in sys.argv[5].split(",")], int(sys.argv[6]), sys.argv[7])
    elif sys.argv[1] == "report" and "--" in sys.argv:
        cut = sys.argv.index("--")
        report(sys.argv[2], sys.argv[3:cut], sys.argv[cut + 1:])
    else:
        sys.exit(__doc__)
