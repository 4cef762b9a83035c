# Thin plate fits on ordinary data, for scripts/validate_fits.sh: how often
# they fail, before and after a change, and how close they come to R's
# smooth.spline and to the exact smoothing spline.
#
# The data sets are R's (set.seed(seed), then runif and rnorm): in one
# variable n points uniform on [0, 1] and y = sin(2 pi x) + 0.3 N(0, 1); with
# a covariate z, uniform on [0, 1] too, y = sin(2 pi x) + 0.5 z + 0.3 N(0, 1);
# in two variables y = sin(2 pi x1) cos(pi x2) + 0.3 N(0, 1). Each is fitted
# by the program validate_fits (built against the library to validate and,
# when given, against the library before the change):
#   - dtpss_ in one variable with jobs 0 and 1 (the replicate search, which
#     merges points within 1.5e-7 of the spread); every fit that succeeds is
#     compared with smooth.spline(x, y, all.knots = TRUE, control.spar =
#     list(low = -3, high = 3)): its GCV choice (the edf, relative
#     difference) and, at the same degrees of freedom (smooth.spline's lambda
#     solved for our edf), its fitted values at the data and its spline at 501
#     points of [0, 1], relative to the spread of y; and both fits with the
#     exact smoothing spline at our lambda (validate_reference.py, 60 digits);
#   - dptpss_ with the covariate in either group, compared with dtpss_ with
#     the covariate in T (the same model) at its own GCV choice;
#   - dtpss_ in two variables, for the failure counts.
# Writes the results as JSON for bench_report.py.
# Usage: Rscript validate_fits.R OUT_JSON WORK_DIR AFTER BEFORE PYTHON REFERENCE PLAN
#   AFTER, BEFORE: the validate_fits programs ("-" for no BEFORE); PYTHON and
#   REFERENCE: the interpreter and validate_reference.py; PLAN: "full" (the
#   sizes and seeds below) or "quick" (a few small ones, to try the script).
args <- commandArgs(trailingOnly = TRUE)
out <- args[1]
dir <- args[2]
after <- args[3]
before <- if (args[4] == "-") NULL else args[4]
python <- args[5]
reference <- args[6]
quick <- args[7] == "quick"

plan1 <- if (quick) list(c(600, 3), c(1000, 3)) else
  list(c(600, 30), c(1000, 30), c(2000, 5), c(5000, 2))
plan_cov <- if (quick) c(1000, 2) else c(1000, 10)
plan2 <- if (quick) list(c(500, 2)) else list(c(1000, 6), c(2000, 2))
ngridpts <- 501
grid <- seq(0, 1, length.out = ngridpts)
fin <- file.path(dir, "data.bin")
fout <- file.path(dir, "fit.bin")
fref <- file.path(dir, "reference.bin")

# One run of a validate_fits program: info, iout(1), edf, n lambda, the
# fitted values and the spline on the grid (when it writes it), and the
# time it took.
run <- function(prog, mode, n, data, npred = 0) {
  writeBin(as.double(data), fin, endian = "little")
  t <- system.time(status <- system2(prog, c(mode, fin, fout)))[["elapsed"]]
  if (status != 0) stop(sprintf("%s %s failed with status %d", prog, paste(mode, collapse = " "),
                                status))
  r <- readBin(fout, "double", 4 + n + npred, endian = "little")
  list(info = r[1], nsv = r[2], edf = r[3], nlam = r[4], fit = r[4 + seq_len(n)],
       pred = r[4 + n + seq_len(npred)], seconds = t)
}

# The codes of the fits that failed, as "102 x3, 103 x1".
codes <- function(info) {
  bad <- info[info > 0]
  if (length(bad) == 0) return("")
  tab <- table(bad)
  paste(sprintf("%s x%d", names(tab), as.integer(tab)), collapse = ", ")
}

# smooth.spline at the degrees of freedom edf: its lambda solved for them,
# starting from the lambda that corresponds to ours (its x scaled to [0, 1]).
matched <- function(x, y, edf, nlam) {
  df_at <- function(ll) smooth.spline(x, y, all.knots = TRUE, lambda = exp(ll))$df - edf
  l0 <- log(nlam / diff(range(x))^3)
  lo <- l0 - 1
  hi <- l0 + 1
  while (df_at(lo) < 0) lo <- lo - 2
  while (df_at(hi) > 0) hi <- hi + 2
  ll <- uniroot(df_at, c(lo, hi), tol = 1e-12)$root
  smooth.spline(x, y, all.knots = TRUE, lambda = exp(ll))
}

exact <- function(x, y, nlam) {
  writeBin(c(x, y), fin, endian = "little")
  status <- system2(python, c(reference, length(x), sprintf("%.17g", nlam), fin, fref))
  if (status != 0) stop("validate_reference.py failed")
  readBin(fref, "double", length(x), endian = "little")
}

# The largest of the values, NA for none; a row of the JSON output, with NA
# as null.
num <- function(v) if (length(v) == 0) NA else max(v)
json_row <- function(fields) {
  parts <- mapply(function(k, v) {
    if (is.character(v)) sprintf('"%s": "%s"', k, v)
    else if (is.na(v)) sprintf('"%s": null', k)
    else sprintf('"%s": %.6g', k, v)
  }, names(fields), fields)
  paste0("{", paste(parts, collapse = ", "), "}")
}

rows1 <- character(0)
for (p in plan1) {
  n <- p[1]
  nseeds <- p[2]
  for (job in c(0, 1)) {
    info_a <- info_b <- nsv <- numeric(0)
    ss_fit <- ss_pred <- ex_ours <- ex_ss <- edf_rel <- numeric(0)
    secs <- 0
    for (seed in seq_len(nseeds)) {
      set.seed(seed)
      x <- runif(n)
      y <- sin(2 * pi * x) + 0.3 * rnorm(n)
      mode <- c("tps", 1, n, job, 0)
      a <- run(after, mode, n, c(x, y), ngridpts)
      secs <- secs + a$seconds
      info_a <- c(info_a, a$info)
      if (!is.null(before)) info_b <- c(info_b, run(before, mode, n, c(x, y), ngridpts)$info)
      gcv <- smooth.spline(x, y, all.knots = TRUE, control.spar = list(low = -3, high = 3))
      if (a$info > 0) next
      nsv <- c(nsv, a$nsv)
      spread <- diff(range(y))
      ss <- matched(x, y, a$edf, a$nlam)
      ref <- exact(x, y, a$nlam)
      ss_x <- predict(ss, x)$y
      ss_fit <- c(ss_fit, max(abs(ss_x - a$fit)) / spread)
      ss_pred <- c(ss_pred, max(abs(predict(ss, grid)$y - a$pred)) / spread)
      ex_ours <- c(ex_ours, max(abs(a$fit - ref)) / spread)
      ex_ss <- c(ex_ss, max(abs(ss_x - ref)) / spread)
      edf_rel <- c(edf_rel, abs(a$edf / gcv$df - 1))
      cat(sprintf("dtpss_ 1-D n = %d job %d seed %d: info %d, edf %.4f (smooth.spline %.4f)\n",
                  n, job, seed, a$info, a$edf, gcv$df), file = stderr())
    }
    rows1 <- c(rows1, json_row(list(
      n = n, job = job, seeds = nseeds,
      before_failed = if (is.null(before)) NA else sum(info_b > 0),
      before_codes = codes(info_b), after_failed = sum(info_a > 0), after_codes = codes(info_a),
      fallbacks = sum(info_a <= -10), min_kept = if (length(nsv)) min(nsv) else NA,
      ss_fit = num(ss_fit), ss_pred = num(ss_pred), exact_ours = num(ex_ours),
      exact_ss = num(ex_ss), edf_rel = num(edf_rel), seconds = secs)))
  }
}

rows_cov <- character(0)
n <- plan_cov[1]
for (group in c(1, 2)) {
  info_a <- info_b <- vs_tps <- edf_diff <- numeric(0)
  secs <- 0
  for (seed in seq_len(plan_cov[2])) {
    set.seed(seed)
    x <- runif(n)
    z <- runif(n)
    y <- sin(2 * pi * x) + 0.5 * z + 0.3 * rnorm(n)
    mode <- c("ptps", n, as.integer(group == 1), as.integer(group == 2))
    a <- run(after, mode, n, c(x, z, y))
    secs <- secs + a$seconds
    info_a <- c(info_a, a$info)
    if (!is.null(before)) info_b <- c(info_b, run(before, mode, n, c(x, z, y))$info)
    cat(sprintf("dptpss_ n = %d group %d seed %d: info %d\n", n, group, seed, a$info),
        file = stderr())
    if (a$info > 0) next
    t <- run(after, c("tps", 1, n, 0, 1), n, c(x, z, y))
    if (t$info > 0) next
    vs_tps <- c(vs_tps, max(abs(a$fit - t$fit)) / diff(range(y)))
    edf_diff <- c(edf_diff, abs(a$edf - t$edf))
  }
  rows_cov <- c(rows_cov, json_row(list(
    n = n, group = group, seeds = plan_cov[2],
    before_failed = if (is.null(before)) NA else sum(info_b > 0),
    before_codes = codes(info_b), after_failed = sum(info_a > 0), after_codes = codes(info_a),
    fallbacks = sum(info_a <= -10), vs_tps = num(vs_tps), edf_diff = num(edf_diff),
    seconds = secs)))
}

rows2 <- character(0)
for (p in plan2) {
  n <- p[1]
  info_a <- info_b <- numeric(0)
  secs <- 0
  for (seed in seq_len(p[2])) {
    set.seed(seed)
    x1 <- runif(n)
    x2 <- runif(n)
    y <- sin(2 * pi * x1) * cos(pi * x2) + 0.3 * rnorm(n)
    mode <- c("tps", 2, n, 0, 0)
    a <- run(after, mode, n, c(x1, x2, y))
    secs <- secs + a$seconds
    info_a <- c(info_a, a$info)
    if (!is.null(before)) info_b <- c(info_b, run(before, mode, n, c(x1, x2, y))$info)
    cat(sprintf("dtpss_ 2-D n = %d seed %d: info %d\n", n, seed, a$info), file = stderr())
  }
  rows2 <- c(rows2, json_row(list(
    n = n, job = 0, seeds = p[2],
    before_failed = if (is.null(before)) NA else sum(info_b > 0),
    before_codes = codes(info_b), after_failed = sum(info_a > 0), after_codes = codes(info_a),
    fallbacks = sum(info_a <= -10), seconds = secs)))
}

context <- sprintf(paste0('"context": {"date": "%s", "r_version": "%s", "plan": "%s", ',
                          '"before": "%s", "load": "%s"}'),
                   format(Sys.time(), "%Y-%m-%d"), R.version.string,
                   if (quick) "quick" else "full", Sys.getenv("TARN_VALIDATE_BEFORE"),
                   Sys.getenv("TARN_VALIDATE_LOAD"))
writeLines(c("{", paste0(context, ","),
             '"tps_1d": [', paste(rows1, collapse = ",\n"), "],",
             '"ptps_1d": [', paste(rows_cov, collapse = ",\n"), "],",
             '"tps_2d": [', paste(rows2, collapse = ",\n"), "]}"), out)
