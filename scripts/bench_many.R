# Measures the R package's fit_many(): TASKS thin plate fits (tps) of N
# points in one variable by one ENGINE: serial, or psock, on a PSOCK cluster
# of w workers for each w of the comma-separated WORKERS; the same data as
# scripts/bench_many.py (y = sin(2 pi x) + 0.3 e, e by the library's rnor_
# after the task's reseeding, batch seed 1). The workers are started and
# have attached the package before a batch is timed. Writes one CSV row per
# batch, with a digest of the results' bits to compare the engines by.
# Each batch runs REPEAT times; its least wall time counts.
# usage: Rscript bench_many.R OUT_CSV TASKS N WORKERS REPEAT ENGINE
args <- commandArgs(trailingOnly = TRUE)
out <- args[1]
tasks <- as.integer(args[2])
n <- as.integer(args[3])
workers <- as.integer(strsplit(args[4], ",")[[1]])
repeat_runs <- as.integer(args[5])
engine <- args[6]
if (!(engine %in% c("serial", "psock"))) stop("bench_many.R: no engine ", engine)
library(tarn)

sine_fit <- function(n) {
    x <- (seq_len(n) - 0.5) / n
    tps(x, sin(2 * pi * x) + 0.3 * rnor(n))
}

load <- function() as.numeric(strsplit(readLines("/proc/loadavg"), " ")[[1]][1])

# The results and warnings of the first run, the least wall time of repeat
# runs (the others' load only adds to it), the load at the start of each.
timed <- function(run) {
    best <- Inf
    loads <- numeric(0)
    for (k in seq_len(repeat_runs)) {
        loads <- c(loads, load())
        nwarn <- 0L
        start <- proc.time()[["elapsed"]]
        res <- withCallingHandlers(run(), warning = function(w) {
            nwarn <<- nwarn + 1L
            invokeRestart("muffleWarning")
        })
        best <- min(best, proc.time()[["elapsed"]] - start)
        if (k == 1) first <- list(results = res, warnings = nwarn)
    }
    c(first, list(seconds = best, loads = loads))
}

failed <- function(r) inherits(r, "tarn_task_error")
# The MD5 of every result's bits: fitted values, coefficients and lambda, or
# a failure's message.
digest <- function(results) {
    file <- tempfile()
    on.exit(unlink(file))
    writeBin(serialize(lapply(unname(results), function(r)
        if (failed(r)) conditionMessage(r) else
            unclass(r)[c("fitted.values", "coefficients", "lambda")]), NULL, xdr = TRUE), file)
    unname(tools::md5sum(file))
}

rows <- list()
record <- function(w, t) {
    f <- Filter(failed, t$results)
    kinds <- unique(vapply(f, function(e) sub("^task [0-9]+: ", "", conditionMessage(e)), ""))
    rows[[length(rows) + 1L]] <<- data.frame(
        engine = engine, workers = w, seconds = sprintf("%.3f", t$seconds),
        failures = length(f), warnings = t$warnings, digest = digest(t$results), kinds = paste(sort(kinds), collapse = " | "),
        loads = paste(sprintf("%.2f", t$loads), collapse = " "))
    message(sprintf("%s %d: %.2f s, %d failures", engine, w, t$seconds, length(f)))
}

batch <- rep(n, tasks)
if (engine == "serial") record(1L, timed(function() fit_many(batch, sine_fit, seed = 1)))
if (engine == "psock") for (w in workers) {
    cl <- parallel::makePSOCKcluster(w)
    invisible(fit_many(rep(20L, w), sine_fit, cl = cl, seed = 1))
    t <- timed(function() fit_many(batch, sine_fit, cl = cl, seed = 1))
    parallel::stopCluster(cl)
    record(w, t)
}
write.csv(do.call(rbind, rows), out, row.names = FALSE)
