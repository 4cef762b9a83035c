# The R part of scripts/bench_knots.sh: the R package's fit on knots, mgcv's
# gam and bam with a thin plate regression basis of the same k, and
# smooth.spline, side by side in one process on the data files that
# bench_knots.py wrote.
# Usage: Rscript bench_knots.R DATA_DIR OUT_JSON SIZES KS LIMIT_SECONDS [EARLIER_CSV]
# EARLIER_CSV: the times of earlier runs (fit, n, k, seconds), for the
# prediction of a peer's time from its fit at n/10.
args <- commandArgs(trailingOnly = TRUE)
dir <- args[1]
out <- args[2]
sizes <- as.integer(strsplit(args[3], ",")[[1]])
ks <- as.integer(strsplit(args[4], ",")[[1]])
limit <- as.double(args[5])
earlier <- if (length(args) >= 6 && file.exists(args[6]) && file.size(args[6]) > 0)
    read.csv(args[6]) else data.frame(fit = character(0), n = double(0), k = double(0),
                                      seconds = double(0))
suppressPackageStartupMessages({
    library(mgcv)
    library(tarn)
})

read_data <- function(name, ncol) {
    f <- file.path(dir, name)
    matrix(readBin(f, "double", n = file.size(f) / 8, size = 8, endian = "little"), ncol = ncol)
}

# (seconds, value): one run of a fit of a second or more, else the median
# of 3.
timed <- function(fit) {
    t0 <- proc.time()[["elapsed"]]
    v <- fit()
    once <- proc.time()[["elapsed"]] - t0
    if (once >= 1) return(list(seconds = once, value = v))
    t <- once
    for (r in 1:2) {
        t0 <- proc.time()[["elapsed"]]
        v <- fit()
        t <- c(t, proc.time()[["elapsed"]] - t0)
    }
    list(seconds = median(t), value = v)
}

rows <- list()
skipped <- list()
row <- function(fit, dim, n, k, seconds, edf, mse)
    rows[[length(rows) + 1]] <<- list(fit = fit, dim = dim, n = n, k = k, seconds = seconds,
                                      edf = edf, mse = mse)
grid <- read_data("grid2.bin", 3)
newdata <- data.frame(x1 = grid[, 1], x2 = grid[, 2])
truth <- grid[, 3]
seconds_of <- function(fit, n, k) {
    for (b in rows) if (b$fit == fit && b$n == n && b$k == k) return(b$seconds)
    e <- earlier$seconds[earlier$fit == fit & earlier$n == n & earlier$k == k]
    if (length(e)) e[1] else NA
}
for (n in sizes) {
    m <- read_data(sprintf("tps2_%d.bin", n), 3)
    d <- data.frame(x1 = m[, 1], x2 = m[, 2], y = m[, 3])
    for (k in ks) {
        r <- timed(function() tps(y ~ x1 + x2, data = d, knots = k))
        mse <- mean((predict(r$value, newdata) - truth)^2)
        row("tarn_r", 2, n, k, r$seconds, r$value$edf, mse)
        cat(sprintf("R tarn, n = %d, k = %d: %.2f s, edf %.2f, mse %.4g\n", n, k, r$seconds,
                    r$value$edf, mse), file = stderr())
        for (fit in c("gam", "bam")) {
            before <- seconds_of(fit, n / 10, k)
            predicted <- 10 * before
            # gam holds the n x k model matrix whole, and several working
            # copies of it: not above 1 GB of it.
            if (fit == "gam" && 8 * n * k > 2^30) {
                skipped[[length(skipped) + 1]] <- list(fit = fit, dim = 2, n = n, k = k,
                    note = sprintf(paste("not run: its %.1f GB model matrix is held whole,",
                                         "with working copies of it, and it would take some",
                                         "%s s (10 times its time at n = %d)"),
                                   8 * n * k / 2^30,
                                   if (is.na(predicted)) "?" else sprintf("%.0f", predicted),
                                   n / 10))
                next
            }
            if (!is.na(predicted) && predicted > limit) {
                skipped[[length(skipped) + 1]] <- list(fit = fit, dim = 2, n = n, k = k,
                    note = sprintf(paste("predicted %.0f s (10 times its %.0f s at n = %d),",
                                         "above the limit of %.0f s"),
                                   predicted, before, n / 10, limit))
                next
            }
            peer <- if (fit == "gam") gam else bam
            r <- timed(function() peer(y ~ s(x1, x2, bs = "tp", k = k), data = d,
                                       method = "GCV.Cp"))
            mse <- mean((predict(r$value, newdata) - truth)^2)
            row(fit, 2, n, k, r$seconds, sum(r$value$edf), mse)
            cat(sprintf("%s, n = %d, k = %d: %.2f s, edf %.2f, mse %.4g\n", fit, n, k, r$seconds,
                        sum(r$value$edf), mse), file = stderr())
        }
    }
}

# One variable, with the run that has n = 10^5: our default knots against
# smooth.spline's.
if (100000L %in% sizes) {
    m <- read_data("tps1_100000.bin", 2)
    d <- data.frame(x = m[, 1], y = m[, 2])
    g <- read_data("grid1.bin", 2)
    r <- timed(function() tps(y ~ x, data = d))
    row("tarn_r", 1, nrow(d), r$value$nknots, r$seconds, r$value$edf,
        mean((predict(r$value, data.frame(x = g[, 1])) - g[, 2])^2))
    r <- timed(function() smooth.spline(d$x, d$y, control.spar = list(low = -3, high = 3)))
    row("smooth.spline", 1, nrow(d), r$value$fit$nk - 2, r$seconds, r$value$df,
        mean((predict(r$value, g[, 1])$y - g[, 2])^2))
}

json_value <- function(v) {
    if (is.null(v) || length(v) == 0 || is.na(v)) return("null")
    if (is.character(v)) return(sprintf('"%s"', v))
    format(v, digits = 12)
}
json_rows <- function(rs) paste0("[", paste(vapply(rs, function(b)
    paste0("{", paste(sprintf('"%s": %s', names(b), vapply(b, json_value, "")), collapse = ", "),
           "}"), ""), collapse = ",\n"), "]")
writeLines(c("{", sprintf('"r_version": "%s", "mgcv_version": "%s",', R.version.string,
                          as.character(packageVersion("mgcv"))),
             sprintf('"rows": %s,', json_rows(rows)), sprintf('"skipped": %s', json_rows(skipped)),
             "}"), out)
