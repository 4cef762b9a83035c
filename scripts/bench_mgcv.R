# The R peers of the thin plate benchmarks: mgcv's thin plate regression
# spline with as many basis functions as observations, its smoothing
# parameter by generalized cross-validation, for the two-variable problem,
# and smooth.spline with a knot at every observation (its smoothing parameter
# by generalized cross-validation too, over spar from -3 to 3: the default
# range ends before the criterion's minimum from about n = 1000 on) for the
# one-variable problem, on the
# data files that bench_data wrote (the numbers the library fits). Each fit
# runs `reps` times in this one R process (with R's own BLAS and LAPACK, one
# thread); the median wall-clock time goes into a JSON file laid out like
# Google Benchmark's, for bench_report.py.
# Usage: Rscript bench_mgcv.R DATA_DIR OUT_JSON REPS SIZES_2D SIZES_1D
#   (sizes as comma-separated lists)
args <- commandArgs(trailingOnly = TRUE)
dir <- args[1]
out <- args[2]
reps <- as.integer(args[3])
sizes2 <- as.integer(strsplit(args[4], ",")[[1]])
sizes1 <- as.integer(strsplit(args[5], ",")[[1]])
suppressPackageStartupMessages(library(mgcv))

read_data <- function(dim, n) {
  f <- file.path(dir, sprintf("tps%d_%d.bin", dim, n))
  v <- readBin(f, "double", n = (dim + 1) * n, size = 8, endian = "little")
  matrix(v, nrow = n)
}

# The median over reps of the time of one fit; a fit shorter than a tenth of
# a second is repeated within one measurement (the clock counts milliseconds).
# A fit of a second or more counts its first run as one of the reps (the
# large mgcv fits take minutes each).
timed <- function(fit) {
  once <- system.time(fit())[["elapsed"]]
  inner <- if (once >= 0.1) 1L else as.integer(ceiling(0.1 / max(once, 1e-4)))
  t <- numeric(reps)
  first <- 1L
  if (once >= 1) {
    t[1] <- once
    first <- 2L
  }
  for (r in seq_len(reps)) {
    if (r < first) next
    t[r] <- system.time(for (k in seq_len(inner)) fit())[["elapsed"]] / inner
  }
  median(t)
}

rows <- character(0)
row <- function(name, n, seconds, edf) {
  sprintf(paste0('{"run_name": "%s/%d", "aggregate_name": "median", ',
                 '"real_time": %.6f, "time_unit": "ms", "edf": %.6f}'),
          name, n, 1e3 * seconds, edf)
}
for (n in sizes2) {
  d <- read_data(2, n)
  x1 <- d[, 1]
  x2 <- d[, 2]
  y <- d[, 3]
  edf <- NA
  s <- timed(function() {
    b <- gam(y ~ s(x1, x2, bs = "tp", k = n), method = "GCV.Cp")
    edf <<- sum(b$edf)
  })
  rows <- c(rows, row("BM_mgcv_tps_2d", n, s, edf))
  cat(sprintf("mgcv gam, two variables, n = %d: %.3f s\n", n, s), file = stderr())
}
for (n in sizes1) {
  d <- read_data(1, n)
  x <- d[, 1]
  y <- d[, 2]
  edf <- NA
  s <- timed(function() {
    f <- smooth.spline(x, y, all.knots = TRUE, control.spar = list(low = -3, high = 3))
    edf <<- f$df
  })
  rows <- c(rows, row("BM_smooth_spline_1d", n, s, edf))
}
context <- sprintf(paste0('"context": {"r_version": "%s", "mgcv_version": "%s", ',
                          '"blas": "%s", "lapack": "%s"}'),
                   R.version.string, as.character(packageVersion("mgcv")),
                   extSoftVersion()[["BLAS"]], La_library())
writeLines(c("{", paste0(context, ","), '"benchmarks": [', paste(rows, collapse = ",\n"), "]}"),
           out)
