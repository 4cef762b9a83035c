#!/usr/bin/env python3
"""Writes docs/performance.md from the JSON results of scripts/bench.sh.

Usage: bench_report.py RESULTS_DIR OUTPUT_MD
       bench_report.py --growth RESULTS_DIR OUTPUT_MD   (only the section on speed as n
                                                         grows, the rest of OUTPUT_MD kept)
       bench_report.py --merge FAMILY_JSON NEW_JSON    (a filtered run's rows added to a
                                                         family's earlier results)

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
    drivers, _ = load(results, "drivers")
    peer, pctx = load(results, "peer")
    dense, _ = load(results, "peer_smoothing")
    rpeer, rctx = load(results, "mgcv")

    bw = machine.get("triad/33554432", {}).get("bytes_per_second")
    bw_small = machine.get("triad/1000000", {}).get("bytes_per_second")
    peak_sse2 = machine.get("sse2_mul_add", {}).get("GFLOPS")
    peak_avx2 = machine.get("avx2_mul_add", {}).get("GFLOPS")
    peak_avx512 = machine.get("avx512_mul_add", {}).get("GFLOPS")
    peak_fma = machine.get("fma_peak", {}).get("GFLOPS")
    # The kernels take the widest registers the processor has: ours are measured against
    # the widest peak without fused multiply-add.
    peak_ours = peak_avx512 or peak_avx2 or peak_sse2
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
    started = []
    for name in ["machine", "kernels", "linalg", "selection", "drivers", "peer",
                 "peer_smoothing"]:
        d = load(results, name)[1].get("date")
        if d:
            started.append("%s %s" % (name, d))
    if started:
        w("")
        w("Each family's start (a family can be run again alone): %s; R's fits run last." % "; ".join(started))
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
        w("| peak, SSE2 multiplications and additions (the library's baseline width) | %.1f GFLOP/s |" % peak_sse2)
    if peak_avx2:
        w("| peak, AVX2 multiplications and additions, no fused multiply-add | %.1f GFLOP/s |" % peak_avx2)
    if peak_avx512:
        w("| peak, AVX-512 multiplications and additions, no fused multiply-add | %.1f GFLOP/s |" % peak_avx512)
    if peak_fma:
        w("| peak, AVX2 fused multiply-add (the core's nominal peak) | %.1f GFLOP/s |" % peak_fma)
    w("")
    w("The library is built for the baseline x86-64 instruction set with no fused "
      "multiply-add and no reassociation (every result is fixed to the bit); the kernels that "
      "run columns or rows side by side take 256-bit or 512-bit registers at run time where "
      "the processor has them (the same bits), so the AVX2 and AVX-512 figures are the "
      "arithmetic peaks within its rules; the fused multiply-add peak is the core's and the "
      "peer's.")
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
      "and V), so they compare as the times do; %% of peak is against the widest peak "
      "without fused multiply-add above (ours, whose kernels take the widest registers the "
      "processor has) and the fused multiply-add peak (the peer's)."
      % (pctx.get("peer_config", "?"), core))
    w("")
    w("| routine | peer | n | ours (ms) | peer (ms) | ratio | our GFLOP/s | our % of peak | peer GFLOP/s | peer % of FMA peak |")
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
                "%.0f%%" % (100 * og / peak_ours) if og and peak_ours else "-",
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
    for label, pb, limit in [
            ("dtpss_ 2-D, n = 1000, <= the dense computation (dsyevd)", "BM_dense_tps_2d_syevd", 1.0),
            ("dtpss_ 2-D, n = 1000, <= the dense computation (dsyev)", "BM_dense_tps_2d_syev", 1.0)]:
        o, p = drivers.get("BM_dtpss_2d/1000"), dense.get(pb + "/1000")
        r = ms(o) / ms(p) if o and p else None
        w("| %s | %s | %s |" % (label, "%.2f x" % r if r else "-",
                                "yes" if r and r <= limit else "no"))
    o, p = drivers.get("BM_dtpss_2d/1000"), rpeer.get("BM_mgcv_tps_2d/1000")
    r = ms(o) / ms(p) if o and p else None
    w("| dtpss_ 2-D, n = 1000, <= 0.5 x mgcv | %s | %s |" % ("%.3f x" % r if r else "-",
                                                            "yes" if r and r <= 0.5 else "no"))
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
      "columns with the reflection and a third in the updates (512-bit registers where the "
      "processor has AVX-512). The pivot of step l+1 needs the "
      "downdated norm of every column after step l, so every step must read and write the "
      "whole trailing matrix: 16 bytes an element a step, 5.3 GB at n = 1000 through the "
      "last-level cache, where this core sustains 35 to 45 GB/s for such streams. The peer "
      "reads the matrix once a step and applies the updates as a matrix product every 32 "
      "steps, a different order of operations. Deferring every other update (12 bytes an "
      "element a step) was tried and was slower.")
    w("- `dchdc_`: the trailing block takes the updates of 24 steps at a time, element by "
      "element in step order (a rank-24 update done as sums of products, AVX2 where the "
      "processor has it); what remains is the per-step row of R and the exchanges of rows "
      "and columns, which are strided.")
    w("- `dsvdc_`: the reduction to bidiagonal form takes two passes a step (four in the "
      "plain order), one of them read-only, in the widest registers the processor has; the "
      "implicit QR steps on the bidiagonal, a chain of dependent divisions and square "
      "roots, take about a fifth of job 0. With vectors, the rotations of the QR steps are "
      "recorded and applied a block of rows at a time, consecutive steps side by side as a "
      "wavefront, and the vectors are formed from the reflections recursively, sixteen columns "
      "side by side in transposed tiles, each pass applying the update of one reflection "
      "and accumulating the products with the next (both in 256-bit or 512-bit registers "
      "where the processor has them).")
    w("- `presele2_`: one pass over each candidate for its product with the reflection, one "
      "cache-resident pass for its update and its two score sums.")
    o, p1, p2 = (drivers.get("BM_dtpss_2d/1000"), dense.get("BM_dense_tps_2d_syevd/1000"),
                 dense.get("BM_dense_tps_2d_syev/1000"))
    close = ""
    if o and p1 and p2:
        close = (" At n = 1000 the fit takes %s ms, %.1f times the dense fit by dsyevd and %.2f "
                 "times the one by dsyev: not met, and not within reach while the bits are fixed."
                 % (fmt(ms(o)), ms(o) / ms(p1), ms(o) / ms(p2)))
    w("- `dtpss_` in two variables: the fit is fixed as the pivoted Cholesky factor of the "
      "penalised block and the singular value decomposition of that factor with its left "
      "vectors; the search over the smoothing parameter and the coefficients are O(n^2). "
      "perf at n = 1000 (job 0): 42% in the reduction to bidiagonal form, two passes over "
      "the trailing matrix a step, held by the memory traffic of a reduction one column at a "
      "time; 25% in the rotations of the QR steps applied to the left vectors, a block of "
      "rows at a time with 512-bit multiplications and additions; 8% in forming the left "
      "vectors from the reflections and 11% in the QR steps; the rest in the pivoted "
      "Cholesky, the kernel matrix, the reduction by T and the search. The dense fit needs an eigendecomposition of the "
      "same block instead, which costs less by its nature: the reduction to tridiagonal "
      "form takes 4/3 n^3 operations against 8/3 n^3 for the bidiagonal form, half of them "
      "in matrix products; dsyevd then finds the vectors by divide and conquer, mostly "
      "matrix products, and the peer's matrix products run with fused multiply-add at 512 "
      "bits. dsyev, which forms its vectors by rotations as the library does, is the nearer "
      "peer. Neither order of operations is the library's, so neither can be borrowed "
      "without changing the results; what is left to gain is in the constant of the same "
      "O(n^3) work." + close)
    w("- `dqrdc_` with pivoting stays at its target or just above it, for the reason above "
      "(perf at n = 1000: 52% of the time in the interleaved products, 35% in the column "
      "updates, the rest in the pivot search and norms): the bound of one read and one "
      "write of the trailing matrix a step is close to what it takes now. Its time also "
      "depends on this shared virtual machine's caches: on the day of this report the same "
      "build took from 60 to 72 ms at n = 1000 in runs of five against dgeqp3's 39 to 42, a "
      "ratio of 1.5 to 1.8. The products of eight columns add their terms one row after "
      "another, at the latency of an addition whatever the register width.")
    w("")
    smoothing_section(w, drivers, dense, rpeer, rctx, peak_ours, peak_fma, bw)
    validation_section(w, results, out)
    growth_section(w, linalg, peer, drivers)
    lines += kept_sections(out)
    with open(out, "w") as f:
        f.write("\n".join(lines))


def sized(rows, name, n):
    """The result of benchmark name at size n (a size measured once carries
    its repetitions in the name)."""
    return rows.get("%s/%d" % (name, n)) or rows.get("%s/%d/repeats:1" % (name, n))


# Sections that other scripts write into the report and this one keeps as
# they stand: scripts/bench_knots.sh's and scripts/bench_many.sh's.
KEPT = ["## Thin plate regression on knots", "## Many fits across worker processes"]


def existing_section(out, heading):
    """The lines of a section of the report as it stands (none when it has no such
    section)."""
    if not os.path.exists(out):
        return []
    with open(out) as f:
        text = f.read()
    at = text.find(heading)
    if at < 0:
        return []
    end = text.find("\n## ", at + len(heading))
    return text[at:len(text) if end < 0 else end].rstrip("\n").split("\n")


def kept_sections(out):
    kept = []
    for heading in KEPT:
        lines = existing_section(out, heading)
        if lines:
            kept += [""] + lines
    return kept


def smoothing_section(w, drivers, dense, rpeer, rctx, peak_ours, peak_fma, bw):
    sizes = [100, 200, 500, 1000, 2000, 5000]

    def t(rows, name, n):
        b = sized(rows, name, n)
        return ms(b) if b else None

    def ratio(a, b):
        return "%.2f" % (a / b) if a and b else "-"

    def edf(rows, name, n):
        b = sized(rows, name, n)
        return "%.1f" % b["edf"] if b and b.get("edf") is not None else "-"

    def left_out(name, n):
        """A mark for a fit that left the block's null directions out."""
        b = sized(drivers, name, n)
        return " *" if b and b.get("info", 0) <= -10 else ""

    # Nominal count of the thin plate fits: the pivoted Cholesky (n^3/3) and
    # the SVD with left vectors (12 n^3) of the penalised block, for ours and
    # for the dense computation alike.
    def tps_flops(n):
        k = n - 3
        return (1.0 / 3.0 + 12.0) * k * float(k) * k

    w("## Smoothing drivers")
    w("")
    w("The thin plate fits (m = 2, generalized cross-validation, a 50-point grid) run on the same "
      "data in every process: n points uniform in the unit square or interval, a smooth response "
      "plus noise (`bench/problems.hpp`; `bench_data` writes the same numbers to files for R). "
      "The dense computation is the same fit through the peer's LAPACK (OpenBLAS, one thread): "
      "T = FR by dgeqrf, F'KF by dormqr, the eigendecomposition of its penalised block by "
      "dsyevd (divide and conquer) or dsyev (QR iteration), then the same search and the "
      "coefficients (`bench/peer_smoothing.cpp`). R (%s, mgcv %s, with R's BLAS `%s`) fits "
      '`gam(y ~ s(x1, x2, bs = "tp", k = n), method = "GCV.Cp")` in two variables and '
      "`smooth.spline(x, y, all.knots = TRUE, control.spar = list(low = -3, high = 3))` in one "
      "(the default range of spar ends before the criterion's minimum from about n = 1000 on); "
      "mgcv stops at n = 1000 (a fit with 2000 basis functions takes minutes). GFLOP/s count the pivoted Cholesky and the SVD with left "
      "vectors of the penalised block, (n-3)^3/3 + 12 (n-3)^3, the nominal work of our "
      "algorithm, against the widest peak without fused multiply-add; the dense fit does less work by another algorithm, so "
      "only its time is given. The edf columns (the trace of the influence matrix) show that "
      "the fits agree. The fits at n = 5000 run once (a fit takes minutes); mgcv is not run "
      "there (its fit with 1000 basis functions takes about two minutes and grows as n^3), "
      "nor the dense fit by dsyev. A * marks a fit whose penalised block was not numerically "
      "positive definite, so that it left the block's numerically null directions out (info "
      "-10 to -12; see the fits on ordinary data below)."
      % (rctx.get("r_version", "R"), rctx.get("mgcv_version", "?"),
         os.path.basename(rctx.get("blas", "?"))))
    w("")
    w("`dtpss_` in two variables, job 0 (no replicate search, no hat diagonal):")
    w("")
    w("| n | ours (ms) | our GFLOP/s | our % of peak | dsyevd fit (ms) | ratio | "
      "dsyev fit (ms) | ratio | mgcv (ms) | ratio | our edf | mgcv edf |")
    w("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for n in sizes:
        o = t(drivers, "BM_dtpss_2d", n)
        if not o:
            continue
        d1, d2, r = (t(dense, "BM_dense_tps_2d_syevd", n), t(dense, "BM_dense_tps_2d_syev", n),
                     t(rpeer, "BM_mgcv_tps_2d", n))
        og = tps_flops(n) / (o * 1e6)
        w("| %d | %s%s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            n, fmt(o), left_out("BM_dtpss_2d", n), fmt(og),
            "%.0f%%" % (100 * og / peak_ours) if peak_ours else "-",
            fmt(d1), ratio(o, d1), fmt(d2), ratio(o, d2), fmt(r), "%.3f" % (o / r) if r else "-",
            edf(drivers, "BM_dtpss_2d", n), edf(rpeer, "BM_mgcv_tps_2d", n)))
    w("")
    w("The same with the hat diagonal (job 10), against the dense fit with the hat diagonal "
      "(formed from F2 G by dormqr, n^2 work once the vectors are there):")
    w("")
    w("| n | ours (ms) | dsyevd fit with hat diagonal (ms) | ratio |")
    w("|---|---|---|---|")
    for n in sizes:
        o, d = t(drivers, "BM_dtpss_2d_hat", n), t(dense, "BM_dense_tps_2d_hat_syevd", n)
        if o:
            w("| %d | %s | %s | %s |" % (n, fmt(o), fmt(d), ratio(o, d)))
    w("")
    w("`dtpss_` in one variable (the cubic smoothing spline, job 0), against the dense fit and "
      "R's smooth.spline, which solves the same problem in a banded B-spline basis in O(n):")
    w("")
    w("| n | ours (ms) | dsyevd fit (ms) | ratio | smooth.spline (ms) | ratio | our edf | "
      "smooth.spline df |")
    w("|---|---|---|---|---|---|---|---|")
    failed = []
    for n in sizes:
        o = t(drivers, "BM_dtpss_1d", n)
        d, r = t(dense, "BM_dense_tps_1d_syevd", n), t(rpeer, "BM_smooth_spline_1d", n)
        b = sized(drivers, "BM_dtpss_1d", n)
        if b and b.get("error_occurred"):
            failed.append(n)
            msg = b.get("error_message", "")
            code = msg.rsplit(" ", 1)[-1] if "info" in msg else ""
            w("| %d | fails%s | %s | - | %s | - | - | %s |" % (
                n, " (info %s)" % code if code else "", fmt(d), fmt(r),
                edf(rpeer, "BM_smooth_spline_1d", n)))
            continue
        if not o:
            continue
        w("| %d | %s%s | %s | %s | %s | %s | %s | %s |" % (
            n, fmt(o), left_out("BM_dtpss_1d", n), fmt(d), ratio(o, d), fmt(r), ratio(o, r),
            edf(drivers, "BM_dtpss_1d", n), edf(rpeer, "BM_smooth_spline_1d", n)))
    w("")
    if failed:
        w("The one-variable fit fails at n = %s (the info code in the table)."
          % " and ".join("%d" % n for n in failed))
        w("")
    w("The other drivers and their pieces (no peer computes the same thing): `dptpss_` on the "
      "two-variable data (every observation a row of an n x n design), `dsnsm_` and its "
      "reduction `ddcom_` on a random n x n/2 design with a penalty of rank n/2 - 2, "
      "`dtsvdc_` on an n x n/2 matrix with decaying columns (tolerance 10^6 x 2^-52, both sets "
      "of vectors; the kept rank in the last column), `has1_` with n kernel candidates and up "
      "to n/10 selected, `libcost2_` with n candidates, n/10 steps and 5 perturbed replicates.")
    w("")
    w("| n | dptpss_ (ms) | dsnsm_ (ms) | ddcom_ (ms) | dtsvdc_ (ms) | dtsvdc_ rank | has1_ (ms) | "
      "libcost2_ (ms) |")
    w("|---|---|---|---|---|---|---|---|")
    for n in sizes:
        row = [t(drivers, name, n) for name in ["BM_dptpss_2d", "BM_dsnsm", "BM_ddcom",
                                                "BM_dtsvdc"]]
        tb = drivers.get("BM_dtsvdc/%d" % n)
        rank = "%d" % tb["rank"] if tb and "rank" in tb else "-"
        row2 = [t(drivers, name, n) for name in ["BM_has1", "BM_libcost2"]]
        if not any(row + row2):
            continue
        w("| %d | %s | %s | %s | %s | %s | %s | %s |" % tuple(
            [n] + [fmt(x) for x in row] + [rank] + [fmt(x) for x in row2]))
    w("")
    b = drivers.get("BM_dreps/100000")
    if b:
        nu = b.get("nuobs")
        w("`dreps_` on 100,000 observations in two variables at %s distinct points of a grid "
          "(each point twice, shuffled): %s ms, %.0f ns an observation; its sort is "
          "O(n log n)." % ("%d" % nu if nu else "?", fmt(ms(b)), 1e6 * ms(b) / 100000))
        w("")


def validation_section(w, results, out):
    """The failure counts and agreement figures of scripts/validate_fits.sh; the report's
    section as it stands when that script has not run since the results were cleared."""
    path = os.path.join(results, "validate.json")
    if not os.path.exists(path):
        lines = existing_section(out, "## Thin plate fits on ordinary data")
        for line in lines:
            w(line)
        if lines:
            w("")
        return
    with open(path) as f:
        v = json.load(f)
    ctx = v.get("context", {})

    def e(x):
        return "-" if x is None else "%.1e" % x

    def count(r, key):
        n = r.get(key)
        if n is None:
            return "-"
        codes = r.get(key.replace("failed", "codes"), "")
        return "%d" % n + (" (%s)" % codes if codes else "")

    w("## Thin plate fits on ordinary data")
    w("")
    w("`scripts/validate_fits.sh` (run apart from the tests and the benchmarks; %s, %s, load "
      "average %s on this shared machine) draws data sets with R's generator (`set.seed(seed)`, "
      "seeds 1, 2, ...): n points uniform on [0, 1] and y = sin(2 pi x) + 0.3 N(0, 1) in one "
      "variable, y = sin(2 pi x) + 0.5 z + 0.3 N(0, 1) with a covariate z uniform on [0, 1], "
      "and y = sin(2 pi x1) cos(pi x2) + 0.3 N(0, 1) in two variables. It fits each with the "
      "library of this tree and with the library before the change (revision %s), m = 2, "
      "generalized cross-validation on 41 grid points."
      % (ctx.get("date", "?"), ctx.get("r_version", "R"), ctx.get("load", "?"),
         (ctx.get("before") or "none")[:7]))
    w("")
    w("`dtpss_` in one variable, jobs 0 and 1 (the replicate search, which merges points "
      "within 1.5e-7 of the spread). A fit that left directions out did so because the "
      "penalised block was not numerically positive definite (info -10 to -12); the fewest "
      "directions used are out of nu - 2 (nu the distinct points, n without the replicate "
      "search). The differences are the largest over the seeds, "
      "relative to the spread of y: with smooth.spline(x, y, all.knots = TRUE, control.spar "
      "= list(low = -3, high = 3)) at the same degrees of freedom (its lambda solved for our "
      "edf), at the data and on 501 points of [0, 1]; and of both fits with the exact "
      "smoothing spline at our lambda (the banded Reinsch system solved in 60-digit decimal "
      "arithmetic, `scripts/validate_reference.py`). The last column is the largest relative "
      "difference of our GCV choice's edf from smooth.spline's.")
    w("")
    w("| n | job | seeds | failed before | failed now | fits leaving directions out | "
      "fewest used | vs smooth.spline, data | vs smooth.spline, [0, 1] | ours vs exact | "
      "smooth.spline vs exact | GCV edf vs smooth.spline |")
    w("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for r in v.get("tps_1d", []):
        w("| %d | %d | %d | %s | %s | %d | %s | %s | %s | %s | %s | %s |" % (
            r["n"], r["job"], r["seeds"], count(r, "before_failed"), count(r, "after_failed"),
            r["fallbacks"], "-" if r.get("min_kept") is None else "%d" % r["min_kept"],
            e(r.get("ss_fit")), e(r.get("ss_pred")), e(r.get("exact_ours")),
            e(r.get("exact_ss")),
            "-" if r.get("edf_rel") is None else "%.2f%%" % (100 * r["edf_rel"])))
    w("")
    off = [r for r in v.get("tps_1d", []) if r.get("ss_fit") is not None and r["ss_fit"] > 1e-5]
    if off:
        r = max(off, key=lambda x: x["ss_fit"])
        w("Where the agreement with smooth.spline exceeds 1e-5 of the spread (n = %d), "
          "smooth.spline's own distance from the exact spline is as large (%s; the same with "
          "a tolerance that merges no points) while ours is within %s of it: the figure "
          "measures the peer."
          % (r["n"], e(r.get("exact_ss")), e(r.get("exact_ours"))))
        w("")
    w("`dptpss_` with the covariate in the first group (part of T, compared in the replicate "
      "search) or the second (a plain column), against `dtpss_` with the covariate in T, the "
      "same model, each at its own GCV choice: the largest difference of the fitted values "
      "relative to the spread of y, and of the edf.")
    w("")
    w("| n | group | seeds | failed before | failed now | fits leaving directions out | vs dtpss_, "
      "fitted values | vs dtpss_, edf |")
    w("|---|---|---|---|---|---|---|---|")
    for r in v.get("ptps_1d", []):
        w("| %d | %d | %d | %s | %s | %d | %s | %s |" % (
            r["n"], r["group"], r["seeds"], count(r, "before_failed"), count(r, "after_failed"),
            r["fallbacks"], e(r.get("vs_tps")), e(r.get("edf_diff"))))
    w("")
    w("`dtpss_` in two variables, job 0:")
    w("")
    w("| n | seeds | failed before | failed now | fits leaving directions out |")
    w("|---|---|---|---|---|")
    for r in v.get("tps_2d", []):
        w("| %d | %d | %s | %s | %d |" % (r["n"], r["seeds"], count(r, "before_failed"),
                                         count(r, "after_failed"), r["fallbacks"]))
    w("")


def growth_section(w, linalg, peer, drivers, alone=False):
    """How the dense paths keep their speed as n grows: the times at n = 1000, 2000 and
    4000 (as far as they were run), the targets, and where the time goes where they are not
    met."""

    def get(rows, name):
        b = rows.get(name)
        return b if b and not b.get("error_occurred") else None

    def t(rows, name):
        b = get(rows, name)
        return ms(b) if b else None

    def row(label, value, limit, fmt_value="%.2f x"):
        w("| %s | %s | %s |" % (label, fmt_value % value if value else "-",
                                ("yes" if value <= limit else "no") if value else "-"))

    entries = [
        ("dtpss_ 2-D, job 0", drivers, "BM_dtpss_2d"),
        ("dtpss_ 2-D, job 10 (with the hat diagonal)", drivers, "BM_dtpss_2d_hat"),
        ("dtpss_ 2-D, job 0, with the packages' work", drivers, "BM_dtpss_2d_record"),
        ("dsvdc_ job 21", linalg, "BM_dsvdc_job21"),
        ("dgesvd S,S (peer)", peer, "BM_dgesvd_vec"),
        ("dqrdc_ without pivoting", linalg, "BM_dqrdc_nopivot"),
        ("dgeqrf (peer)", peer, "BM_dgeqrf"),
        ("dqrdc_ with pivoting", linalg, "BM_dqrdc_pivot"),
        ("dgeqp3 (peer)", peer, "BM_dgeqp3"),
    ]
    sizes = [1000, 2000, 4000]
    dates, reps = set(), {}
    for label, rows, name in entries:
        for n in sizes:
            b = get(rows, "%s/%d" % (name, n))
            if b:
                reps.setdefault(b.get("repetitions", 5), []).append("%s at n = %d" % (label, n))
                if b.get("_date"):
                    dates.add(b["_date"][:10])
    usual = max(reps, key=lambda r: len(reps[r])) if reps else 5
    others = "; ".join("%d for %s" % (r, ", ".join(reps[r])) for r in sorted(reps) if r != usual)
    w("## Speed as n grows")
    w("")
    w("The dense paths at n = 1000, 2000 and 4000, measured %s%s, one thread pinned to one "
      "core (the peer OpenBLAS with one thread), each time the median of %d runs%s of the "
      "benchmark in its own process. A time that grows by more than 8 when n doubles has "
      "left the cache behind or does more than O(n^3) work."
      % ("on " + ", ".join(sorted(dates)) if dates else "as in the tables above",
         " (the other sections keep their earlier figures)" if alone else "",
         usual, " (%s)" % others if others else ""))
    w("")
    w("| routine | n = 1000 (ms) | n = 2000 (ms) | n = 4000 (ms) | 2000 / 1000 | 4000 / 2000 |")
    w("|---|---|---|---|---|---|")
    for label, rows, name in entries:
        ts = [t(rows, "%s/%d" % (name, n)) for n in sizes]
        if not any(ts):
            continue
        g = ["%.2f" % (b / a) if a and b else "-" for a, b in [(ts[0], ts[1]), (ts[1], ts[2])]]
        w("| %s | %s | %s | %s | %s | %s |" % (label, fmt(ts[0]), fmt(ts[1]), fmt(ts[2]),
                                               g[0], g[1]))
    w("")
    w("| target | measured | met |")
    w("|---|---|---|")
    for name, what in [("BM_dtpss_2d", ""), ("BM_dtpss_2d_record", ", the packages' work")]:
        for a, b in [(1000, 2000), (2000, 4000)]:
            o1, o2 = t(drivers, "%s/%d" % (name, a)), t(drivers, "%s/%d" % (name, b))
            row("dtpss_ 2-D%s, time at n = %d <= 9 x time at n = %d" % (what, b, a),
                o2 / o1 if o1 and o2 else None, 9.0)
    o1, o2 = t(linalg, "BM_dsvdc_job21/1000"), t(linalg, "BM_dsvdc_job21/2000")
    row("dsvdc_ job 21, time at n = 2000 <= 9 x time at n = 1000", o2 / o1 if o1 and o2 else None,
        9.0)
    for n in [1000, 2000]:
        o, p = t(linalg, "BM_dsvdc_job21/%d" % n), t(peer, "BM_dgesvd_vec/%d" % n)
        row("dsvdc_ job 21 <= 1.5 x dgesvd with vectors, n = %d" % n, o / p if o and p else None,
            1.5)
    for n in [1000, 2000]:
        o, h = t(drivers, "BM_dtpss_2d/%d" % n), t(drivers, "BM_dtpss_2d_hat/%d" % n)
        row("the hat diagonal adds <= 30%% to dtpss_ 2-D, n = %d" % n,
            100 * (h - o) / o if o and h else None, 30.0, "%.0f%%")
    for n in [1000, 2000]:
        o, p = t(linalg, "BM_dqrdc_nopivot/%d" % n), t(peer, "BM_dgeqrf/%d" % n)
        row("dqrdc_ without pivoting <= 1.5 x dgeqrf, n = %d" % n, o / p if o and p else None,
            1.5)
    for n in [1000, 2000]:
        o, p = t(linalg, "BM_dqrdc_pivot/%d" % n), t(peer, "BM_dgeqp3/%d" % n)
        w("| dqrdc_ with pivoting against dgeqp3, n = %d (no fixed target) | %s | - |"
          % (n, "%.2f x" % (o / p) if o and p else "-"))
    w("")
    pow2 = [("dtpss_ 2-D, job 0", drivers, "BM_dtpss_2d"), ("dsvdc_ job 21", linalg, "BM_dsvdc_job21")]
    if any(t(rows, "%s/1024" % name) for _, rows, name in pow2):
        w("Columns a power of two apart (the leading dimension of the vectors is n):")
        w("")
        w("| routine | n = 1000 (ms) | n = 1024 (ms) | n = 2000 (ms) | n = 2048 (ms) |")
        w("|---|---|---|---|---|")
        for label, rows, name in pow2:
            w("| %s | %s |" % (label, " | ".join(fmt(t(rows, "%s/%d" % (name, n)))
                                                for n in [1000, 1024, 2000, 2048])))
        w("")
    for para in GROWTH_NOTES:
        w(para)
        w("")


# What the profiles behind the targets of speed as n grows show (perf's cpu-clock event,
# pinned as the benchmarks are; see the section's text).
GROWTH_NOTES = [
    "The kernels that run columns or rows side by side take 512-bit registers where the "
    "processor has AVX-512 (this one does; its peaks are in the table of the machine above): "
    "the sequences of reflections in 8 x 8 tiles (the QR factorisation without pivoting, the "
    "singular vectors); the reduction to bidiagonal form, whose updates of each column and "
    "sums of the updated columns are element-wise and whose products with the reflection "
    "take sixteen columns at a time (two registers of sums in flight, each sum still in row "
    "order); the recorded rotations, consecutive QR steps side by side as a wavefront over "
    "row blocks of 64 rows; the hat diagonal's products with sixteen unit vectors and a "
    "reflection's column updates. Where the columns lie a multiple of the register width "
    "apart, the tiles and the row blocks begin on a register boundary (a 512-bit access "
    "that straddles two cache lines costs two). Every form gives the same bits, which the "
    "kernel tests check for each width and the golden guard for the widest and the 128-bit "
    "build. The decomposition inside `dtpss_` takes the work beyond the driver's minimum as "
    "the record of its rotations when that is larger than the one on the stack; the "
    "packages give it 128 n doubles more (the rows \"with the packages' work\"), same bits.",
    "Against the previous build, the same benchmarks alternating between the two libraries "
    "(three pairs, two at n = 4000 with the packages' work, one without): `dtpss_` 2-D took "
    "270 to 272 ms at n = 1000 and now 256 to 275; 2.50 to 2.82 s at n = 2000 and now 2.28 "
    "to 2.74; 29.2 s at n = 4000 and now 27.3 (with the packages' work 24.9 to 28.2 and now "
    "25.4 to 26.4, no difference). `dsvdc_` job 21: 370 to 383 ms and now 355 to 371 at n = "
    "1000, 3.29 to 3.51 s and now 2.90 to 3.27 at n = 2000. The gain at n = 2000 and beyond "
    "is in the rotations: the first chain of a wavefront reads columns that no chain has "
    "brought into the cache yet, and it now fetches them ahead past the end of its part of "
    "the wavefront as well (each part used to stop fetching 8 columns before its end, and "
    "with few steps recorded the parts are short); the rotations alone with a record of 4 "
    "steps on n columns of n rows, 1.85 ms before and 1.55 now at n = 2000, 4.75 and 4.15 "
    "at n = 3000. The previous build's table (301, 2797 and 31905 ms for `dtpss_`) was "
    "measured when the machine had less memory bandwidth to spare: the peer's `dgeqrf` took "
    "19.7 ms at n = 1000 then and 17.8 now, with no change on its side.",
    "The rows at n = 2000 and 4000 stream from memory, whose bandwidth this virtual machine "
    "shares (the triad on 3 x 256 MiB read 33 to 35 GB/s during these runs, 20 to 35 over "
    "the days measured). So the ratios that straddle a target were also measured in seven "
    "pairs, each pair running both sizes one after the other: `dtpss_` 2-D grows 8.45 to "
    "9.74 (median 9.14) times from n = 1000 to 2000, 8.18 to 9.29 (8.63) times with the "
    "packages' work, and `dsvdc_` job 21 8.21 to 9.26 (8.75) times; the hat diagonal adds 8 "
    "to 15% (10%) at n = 1000 and 8 to 19% (11%) at n = 2000. The previous build's pairs "
    "gave 9.5, 8.9 and 9.0 times.",
    "Met: `dqrdc_` without pivoting within 1.5 times `dgeqrf`, the hat diagonal within 30% of "
    "the fit, `dsvdc_` job 21 well within 1.5 times `dgesvd` with vectors and within 9 times "
    "from n = 1000 to 2000 (8.53 in the table, a median of 8.75 paired, 6 pairs of 7 within "
    "9), and the growth of `dtpss_` from n = 1000 to 2000 with the packages' work (8.06 in "
    "the table, 8.63 paired, 6 of 7). At the limit: `dtpss_` with the minimum work from n = "
    "1000 to 2000 (8.91 in the table, but a median of 9.14 paired, 2 pairs of 7 within 9). "
    "Not met: `dtpss_` from n = 2000 to 4000 with either work (11.9 and 12.2).",
    "Profiles (perf, cpu-clock event, pinned as the benchmarks are), `dtpss_` job 0 with the "
    "table's times: at n = 1000, 43% in the reduction to bidiagonal form (110 ms), 25% in "
    "the recorded rotations applied to U (64 ms), 9% in forming U from the reflections, 10% "
    "in the QR steps; at n = 2000, 53% (1.21 s), 27% (0.63 s), 8% and 4%; at n = 4000, 62% "
    "(16.9 s), 27% (7.3 s), 5% and 2%. From n = 2000 to 4000 the reduction grows 13.9 "
    "times and the rotations 11.6, forming U 8.6 times. `dsvdc_` job 21: 31% reduction, 37% "
    "rotations (U and V), 13% vectors, 16% QR steps at n = 1000; 43%, 37%, 11% and 7% at n "
    "= 2000.",
    "Why the reduction grows: every step of the fixed order needs the whole trailing matrix "
    "twice. The reflection from the right is formed from row l after the reflection from the "
    "left, so its scale needs every column's multiplier first, and its sum w needs every "
    "column again; the next step's reflection from the left is formed from column l+1 "
    "brought up to date by w, which needs all of w, so its products cannot start before the "
    "sum has seen every column. Two passes a step (one read and write, one read, 24 bytes an "
    "element) is therefore the least this order allows, and the library takes no more; pass "
    "1 runs from the last column down, so that it starts on the columns pass 2 has just left "
    "in the cache. At n = 1000 the trailing matrix (8 MB) stays in the last-level cache "
    "(32 MB, shared by the 15 cores) and the passes move about 8 GB at some 73 GB/s; at n = "
    "2000 (32 MB) about 64 GB at 53 GB/s, part of it from memory; at n = 4000 (128 MB) about "
    "512 GB, all of it from memory, at 30 GB/s. Had the reduction grown 8 times from n = 2000, "
    "the fit would have grown about 8.2 times. The peer's reduction defers the updates of a "
    "block of steps into matrix products, a different order of operations and so different "
    "results.",
    "Why the rotations grow too at n = 4000: the QR steps' rotations are recorded, 14336 of "
    "them (16 bytes each, on the stack: `dsvdc_` takes no heap), and applied a block of rows "
    "at a time; a QR step is up to m rotations, so a pass over U takes some 14 steps at n = "
    "1000, 7 at n = 2000 and 3 or 4 at n = 4000, each pass reading and writing all of U "
    "from memory for a few operations an element (the rotations alone on n columns of n "
    "rows at n = 4000: 50 GFLOP/s with 4 steps a pass, 57 with 7, 75 with 64; the first "
    "chain of each wavefront fetches the columns ahead, the others find them in the cache). "
    "`dtpss_` (through `dsgdc1_`) takes the work it is given "
    "beyond its minimum as a longer record; with the packages' 128 n doubles a pass takes "
    "some 64 steps, 8 to 14% faster at n = 2000 and 4000. `dsvdc_` called directly has only "
    "its stack.",
    "Columns a power of two apart (the table above: n = 1024 and 2048, where the vectors' "
    "leading dimension is n): the sets of the first-level cache repeat every 4 KiB, so the "
    "rows of a block in columns 8 or 16 KiB apart all fall into the same few sets, which "
    "hold a dozen columns where the rotations keep a hundred live and the tiles sixteen. Two "
    "builds ago `dtpss_` took 809 to 880 ms at n = 1024 (against 347 to 364 at n = 1000) and "
    "6.3 to 7.1 s at n = 2048, its rotations at 11 GFLOP/s. A wavefront of more than 16 "
    "steps now goes through a window on the stack whose columns start nine cache lines apart "
    "(the columns fetched ahead as they come in). One of 16 steps or fewer does too little "
    "work on each column to pay for copying it in and out: it stays in place, its front "
    "moving 8 columns at a time, so that only some 8 more columns than it has steps are "
    "live (the rotations alone, a record of 4 steps at n = 1024: 0.4 ms so, 0.8 through the "
    "window, 1.0 in place with the front moving 32 columns at a time). The reduction's "
    "products with the reflection take eight such columns at a time instead of sixteen (6% "
    "faster at n = 1024), the sequences of reflections half panels of eight. Against the "
    "previous build (the pairs above): `dtpss_` 424 to 441 ms and now 356 to 385 at n = "
    "1024, 3.81 to 4.01 s and now 2.93 to 3.57 at n = 2048; `dsvdc_` job 21 561 to 596 ms "
    "and now 478 to 485, 4.83 to 5.26 s and now 4.23 to 4.28. What is left, 1.3 to 1.4 "
    "times the neighbouring size where the work grows 1.07 times: the rotations take 1.4 "
    "times as long at n = 1024 and 1.5 at 2048, in place or through the window alike (a row "
    "block's columns come from the caches and memory more slowly when they crowd into few "
    "sets); the products of eight columns and the half panels of the vectors keep one "
    "register of sums in flight where sixteen columns keep two; and the rows of a matrix, "
    "read a leading dimension apart (the kernel matrix turned by `dftkf_`, the pivoted "
    "Cholesky factorisation's exchanges), cost a few per cent more.",
    "`dqrdc_` without pivoting: each column receives the reflections in their order, a range "
    "of reflections at a time, sixteen columns side by side in transposed 8 x 8 tiles with "
    "512-bit multiplications and additions. perf at n = 1000: 88% of the time in that kernel, "
    "4% transposing the tiles. Each reflection is one pass over the panel (16 columns, 128 KB "
    "at n = 1000), which reads and writes every element for 4 operations: the pass runs at "
    "the second-level cache's bandwidth, about 56 GFLOP/s, a fraction of the arithmetic "
    "peak; a panel of 32 columns (more sums in flight) ran no faster, and writing the panel "
    "back only every other pass (the next pass applying both owed updates) ran slower, the "
    "extra multiplications and masks filling the arithmetic units. Each dot product must "
    "see its column as the reflection before left it, so no pass can serve two reflections.",
    "`dqrdc_` with pivoting (no fixed target): the eight-column products with the reflection "
    "and the column updates (now 512-bit) take nearly all of the time; the pivot of step l+1 "
    "needs every trailing column's norm downdated after step l, so every step reads and "
    "writes the whole trailing matrix, and the time grows more than 8 times from n = 1000 to "
    "2000 as that matrix leaves the cache. The products of eight columns add their terms one "
    "row after another, two registers of sums, so they run at the latency of an addition "
    "whatever the register width. What is left is that pass a step; the peer defers the "
    "updates of 32 steps into a matrix product, another order of operations.",
]


def merge(old_path, new_path):
    """Adds the rows of a filtered run (new_path) to a family's earlier results (old_path):
    rows of the same name are replaced, the others kept, each row keeping the date of the
    run that measured it."""
    def rows(path):
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError):
            return None
        for b in data.get("benchmarks", []):
            b.setdefault("_date", data.get("context", {}).get("date"))
        return data

    old, new = rows(old_path), rows(new_path)
    if new is None:
        return
    if old is not None:
        names = set(b["run_name"] for b in new.get("benchmarks", []))
        kept = [b for b in old.get("benchmarks", []) if b["run_name"] not in names]
        new["benchmarks"] = kept + new.get("benchmarks", [])
    with open(old_path, "w") as f:
        json.dump(new, f, indent=1)


def growth_only(results, out):
    """Rewrites only the section on speed as n grows of an existing report."""
    linalg, _ = load(results, "linalg")
    peer, _ = load(results, "peer")
    drivers, _ = load(results, "drivers")
    lines = []
    growth_section(lines.append, linalg, peer, drivers, alone=True)
    with open(out) as f:
        text = f.read()
    head = "## Speed as n grows"
    if head in text:
        before, rest = text.split(head, 1)
        after = rest[rest.index("\n## "):] if "\n## " in rest else ""
    else:
        before, after = text.rstrip("\n") + "\n\n", ""
    section = "\n".join(lines).rstrip("\n")
    with open(out, "w") as f:
        f.write(before + section + ("\n" + after if after else "\n"))


if __name__ == "__main__":
    if sys.argv[1] == "--merge":
        merge(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "--growth":
        growth_only(sys.argv[2], sys.argv[3])
    else:
        main()
