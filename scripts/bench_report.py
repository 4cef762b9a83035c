#!/usr/bin/env python3
"""Writes docs/performance.md from the JSON results of scripts/bench.sh.

Usage: bench_report.py RESULTS_DIR OUTPUT_MD

Every time is the median over the repetitions of one benchmark process; the
library, its peer and the machine measurements each ran in their own
process, one after the other, on the same core.
"""
import json
import os
import platform
import sys
import time


def load(results, name):
    path = os.path.join(results, name + ".json")
    if not os.path.exists(path):
        return {}, {}
    try:
        with open(path) as f:
            data = json.load(f)
    except ValueError:  # a family whose benchmarks the filter left out
        return {}, {}
    rows = {}
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name", "median") != "median":
            continue
        rows[b["run_name"]] = b
    return rows, data.get("context", {})


def ms(b):
    """The benchmark's real time in milliseconds."""
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def fmt(x, digits=3):
    if x is None:
        return "-"
    if x >= 100:
        return "%.0f" % x
    if x >= 10:
        return "%.1f" % x
    return ("%." + str(digits) + "g") % x


def main():
    results, out = sys.argv[1], sys.argv[2]
    machine, mctx = load(results, "machine")
    kernels, _ = load(results, "kernels")
    linalg, _ = load(results, "linalg")
    selection, _ = load(results, "selection")
    peer, pctx = load(results, "peer")

    bw = machine.get("triad/33554432", {}).get("bytes_per_second")
    bw_small = machine.get("triad/1000000", {}).get("bytes_per_second")
    peak_sse2 = machine.get("sse2_mul_add", {}).get("GFLOPS")
    peak_avx2 = machine.get("avx2_mul_add", {}).get("GFLOPS")
    peak_fma = machine.get("fma_peak", {}).get("GFLOPS")
    lines = []
    w = lines.append
    cpu = mctx.get("host_name", platform.node())
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for l in f:
                if l.startswith("model name"):
                    model = l.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    w("# Performance")
    w("")
    w("Written by `scripts/bench.sh` on %s (%s, %s), one thread pinned to one core. "
      "Each time is the median of 5 runs of the benchmark in its own process; the library, "
      "the peer library and the machine measurements ran one after the other. "
      "Lower ratios are better: ratio = our time / the peer's time."
      % (time.strftime("%Y-%m-%d"), model or "unknown processor", cpu))
    w("")
    w("## The machine")
    w("")
    w("| measure | value |")
    w("|---|---|")
    if bw:
        w("| memory bandwidth, triad on 3 x 256 MiB (24 bytes an element) | %.1f GB/s |" % (bw / 1e9))
    if bw_small:
        w("| triad on 3 x 10^6 doubles (cache-resident) | %.1f GB/s |" % (bw_small / 1e9))
    if peak_sse2:
        w("| peak, SSE2 multiplications and additions (the library's vector width) | %.1f GFLOP/s |" % peak_sse2)
    if peak_avx2:
        w("| peak, AVX2 multiplications and additions, no fused multiply-add | %.1f GFLOP/s |" % peak_avx2)
    if peak_fma:
        w("| peak, AVX2 fused multiply-add (the core's nominal peak) | %.1f GFLOP/s |" % peak_fma)
    w("")
    w("The library is built for the baseline x86-64 instruction set with no fused "
      "multiply-add and no reassociation (every result is fixed to the bit), so the SSE2 "
      "figure is the arithmetic peak within its rules; the fused multiply-add peak is the "
      "core's and the peer's.")
    w("")

    w("## Vector kernels (unit stride)")
    w("")
    w("Bytes count each vector read or written once (daxpy 24 an element, dcopy, dscal 16, "
      "dswap, drot 32, dset and the reductions 8 or 16). The element-wise kernels are "
      "compared with the memory bandwidth above; the reductions (ddot, dasum, dnrm2, idamin) "
      "add one term at a time into a single accumulator, in order, so they run at one "
      "addition latency an element whatever the bandwidth.")
    w("")
    w("| kernel | n | time (us) | GB/s | % of memory bandwidth |")
    w("|---|---|---|---|---|")
    for k in ["daxpy", "dcopy", "dscal", "dswap", "drot", "dset", "ddot", "dasum", "dnrm2", "idamin"]:
        for n in [1000, 10000, 100000, 1000000]:
            b = kernels.get("BM_%s/%d" % (k, n))
            if not b:
                continue
            gbs = b.get("bytes_per_second", 0) / 1e9
            pct = "%.0f%%" % (100 * b["bytes_per_second"] / bw) if bw else "-"
            w("| %s | %d | %s | %.1f | %s |" % (k, n, fmt(ms(b) * 1e3), gbs, pct))
    w("")

    pairs = [
        ("dqrdc_, pivoting", "BM_dqrdc_pivot", "dgeqp3", "BM_dgeqp3"),
        ("dqrdc_, no pivoting", "BM_dqrdc_nopivot", "dgeqrf", "BM_dgeqrf"),
        ("dchdc_, pivoting", "BM_dchdc_pivot", "dpstrf", "BM_dpstrf"),
        ("dsvdc_ job 0", "BM_dsvdc_job0", "dgesvd N,N", "BM_dgesvd_novec"),
        ("dsvdc_ job 0", "BM_dsvdc_job0", "dgesdd N", "BM_dgesdd_novec"),
        ("dsvdc_ job 20", "BM_dsvdc_job20", "dgesvd S,N", "BM_dgesvd_u"),
        ("dsvdc_ job 21", "BM_dsvdc_job21", "dgesvd S,S", "BM_dgesvd_vec"),
        ("dsvdc_ job 21", "BM_dsvdc_job21", "dgesdd S", "BM_dgesdd_vec"),
    ]
    core = pctx.get("peer_core", "?")
    w("## Decompositions against LAPACK")
    w("")
    w("The peer is OpenBLAS (%s, kernel `%s`), held to one thread and loaded into its own "
      "process. GFLOP/s use the same nominal operation count for both (4n^3/3 for QR, n^3/3 "
      "for Cholesky, 8n^3/3, 12n^3 and 22n^3 for the SVD without vectors, with U, with U "
      "and V), so they compare as the times do; %% of peak is against the SSE2 peak above "
      "(ours) and the fused multiply-add peak (the peer's)."
      % (pctx.get("peer_config", "?"), core))
    w("")
    w("| routine | peer | n | ours (ms) | peer (ms) | ratio | our GFLOP/s | our % of SSE2 peak | peer GFLOP/s | peer % of FMA peak |")
    w("|---|---|---|---|---|---|---|---|---|---|")
    for ours, ob, theirs, pb in pairs:
        for n in [100, 200, 500, 1000, 2000]:
            o = linalg.get("%s/%d" % (ob, n))
            p = peer.get("%s/%d" % (pb, n))
            if not o:
                continue
            og = o.get("GFLOPS")
            pg = p.get("GFLOPS") if p else None
            ratio = ms(o) / ms(p) if p else None
            w("| %s | %s | %d | %s | %s | %s | %s | %s | %s | %s |" % (
                ours, theirs, n, fmt(ms(o)), fmt(ms(p)) if p else "-",
                "%.2f" % ratio if ratio else "-", fmt(og),
                "%.0f%%" % (100 * og / peak_sse2) if og and peak_sse2 else "-",
                fmt(pg), "%.0f%%" % (100 * pg / peak_fma) if pg and peak_fma else "-"))
    w("")
    w("`dqrsl_` (no LAPACK pair; Q'y alone, and the least-squares solution with residual and fit):")
    w("")
    w("| job | n | time (ms) |")
    w("|---|---|---|")
    for name, job in [("BM_dqrsl_qty", "1000"), ("BM_dqrsl_leastsquares", "111")]:
        for n in [100, 200, 500, 1000, 2000]:
            b = linalg.get("%s/%d" % (name, n))
            if b:
                w("| %s | %d | %s |" % (job, n, fmt(ms(b))))
    w("")

    w("## Forward selection")
    w("")
    w("`presele2_` with n observations, ncand = n candidates and nmax = n/10 steps. The bound "
      "is the time to stream the remaining candidates once per step at the memory bandwidth "
      "above: read once at step 1, read and written once at every later step (16 bytes an "
      "element).")
    w("")
    w("| n = ncand | nmax | time (ms) | streamed GB | bound (ms) | % of the bound |")
    w("|---|---|---|---|---|---|")
    for n in [500, 1000, 2000]:
        b = selection.get("BM_presele2/%d" % n)
        if not b:
            continue
        sb = b.get("streamed_bytes", 0)
        bound = 1e3 * sb / bw if bw else None
        w("| %d | %d | %s | %.2f | %s | %s |" % (n, n // 10, fmt(ms(b)), sb / 1e9, fmt(bound),
                                                 "%.0f%%" % (100 * bound / ms(b)) if bound else "-"))
    w("")

    w("## Targets at n = 1000")
    w("")
    w("| target | measured | met |")
    w("|---|---|---|")

    def ratio(ob, pb, n=1000):
        o, p = linalg.get("%s/%d" % (ob, n)), peer.get("%s/%d" % (pb, n))
        return ms(o) / ms(p) if o and p else None

    for label, ob, pb, limit in [
            ("dqrdc_ with pivoting <= 1.5 x dgeqp3", "BM_dqrdc_pivot", "BM_dgeqp3", 1.5),
            ("dchdc_ with pivoting <= 2 x dpstrf", "BM_dchdc_pivot", "BM_dpstrf", 2.0),
            ("dsvdc_ job 21 <= 1.5 x dgesvd with vectors", "BM_dsvdc_job21", "BM_dgesvd_vec", 1.5),
            ("dsvdc_ job 0 <= 2 x dgesvd without vectors", "BM_dsvdc_job0", "BM_dgesvd_novec", 2.0)]:
        r = ratio(ob, pb)
        w("| %s | %s | %s |" % (label, "%.2f x" % r if r else "-",
                                "yes" if r and r <= limit else "no"))
    b = selection.get("BM_presele2/2000")
    if b and bw:
        frac = (1e3 * b["streamed_bytes"] / bw) / ms(b)
        w("| presele2_ n = ncand = 2000, nmax = 200 at >= 50%% of the streaming bound | %.0f%% | %s |"
          % (100 * frac, "yes" if frac >= 0.5 else "no"))
    for k in ["daxpy", "dcopy", "dscal", "dswap", "drot", "dset"]:
        b = kernels.get("BM_%s/1000000" % k)
        if b and bw:
            frac = b["bytes_per_second"] / bw
            w("| %s at n = 10^6 >= 80%% of memory bandwidth | %.0f%% | %s |"
              % (k, 100 * frac, "yes" if frac >= 0.8 else "no"))
    w("")
    w("## Where the time goes")
    w("")
    w("Every result is fixed to the bit, so each element must receive the same operations "
      "in the same order as the plain algorithm; only independent work can be interleaved "
      "and only the order of the passes changed. Profiles (callgrind for the instruction "
      "counts, perf with the cpu-clock event for time, since this machine exposes no "
      "hardware counters):")
    w("")
    w("- `dqrdc_` with pivoting: about half the time in the interleaved products of eight "
      "columns with the reflection and half in the updates. The pivot of step l+1 needs the "
      "downdated norm of every column after step l, so every step must read and write the "
      "whole trailing matrix: 16 bytes an element a step, 5.3 GB at n = 1000 through the "
      "last-level cache, where this core sustains 35 to 45 GB/s for such streams. The peer "
      "reads the matrix once a step and applies the updates as a matrix product every 32 "
      "steps, a different order of operations. Deferring every other update (12 bytes an "
      "element a step) and 256-bit arithmetic were both tried and were slower.")
    w("- `dchdc_`: the trailing block takes the updates of 24 steps at a time, element by "
      "element in step order (a rank-24 update done as sums of products, AVX2 where the "
      "processor has it); what remains is the per-step row of R and the exchanges of rows "
      "and columns, which are strided.")
    w("- `dsvdc_`: the reduction to bidiagonal form takes two passes a step (four in the "
      "plain order), one of them read-only; the implicit QR steps on the bidiagonal, a "
      "chain of dependent divisions and square roots, take about a tenth of job 0.")
    w("- `presele2_`: one pass over each candidate for its product with the reflection, one "
      "cache-resident pass for its update and its two score sums.")
    w("")
    w("## Smoothing drivers")
    w("")
    w("To be added with the drivers: `dtsvdc_`, `ddcom_`, `dsnsm_`, `dtpss_` (1-D and 2-D), "
      "`dptpss_`, `has1_`, `libcost2_`, `dreps_`, against a dense LAPACK computation and R's mgcv.")
    w("")
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
