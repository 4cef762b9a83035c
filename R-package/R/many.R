# Many fits across worker processes: fit_many() runs a function of one task
# for every task, serially or on a cluster of the parallel package, with the
# generators seeded before each task from the batch seed and the task's
# number (task_seeds(), reseed()), so that the results are the same to the
# bit wherever the tasks run. rnor() and runi() draw from the library's
# generators.

# The seeds of task i of a batch with seed s: with b = s - 1 + (i - 1)*7919,
# normal = 1 + b mod 32706 (rstart_ tells seeds apart modulo 32707; 0 would
# change nothing) and uniform = 2*(b mod (2^30 - 1)) + 1 (uni_ makes its
# seed odd). 7919 is prime to both periods. Every value stays below 2^53, so
# the double arithmetic is exact.
.seed_step <- 7919
.normal_period <- 32706
.uniform_period <- 2^30 - 1
.seed_max <- 2^31 - 1

.batch_seed <- function(fun, seed) .count(fun, seed, "seed", lo = 1, hi = .seed_max)

task_seeds <- function(seed, task) {
    seed <- .batch_seed("task_seeds", seed)
    if (!is.numeric(task) || !length(task) || anyNA(task) || any(task != round(task)) ||
        any(task < 1) || any(task > 2^40))
        .stopf("task_seeds", "task must hold whole numbers from 1 on")
    b <- seed - 1 + (task - 1) * .seed_step
    data.frame(task = task, normal = as.integer(1 + b %% .normal_period),
               uniform = as.integer(2 * (b %% .uniform_period) + 1))
}

reseed <- function(seeds) {
    normal <- .count("reseed", seeds[["normal"]], "seeds$normal", lo = 1, hi = .seed_max)
    uniform <- .count("reseed", seeds[["uniform"]], "seeds$uniform", lo = 1, hi = .seed_max)
    .Call(C_rtarn_reseed, normal, uniform)
    set.seed(uniform, kind = "Mersenne-Twister", normal.kind = "Inversion",
             sample.kind = "Rejection")
    invisible(seeds)
}

rnor <- function(n) .Call(C_rtarn_rnor, .count("rnor", n, "n", lo = 0, hi = .Machine$integer.max))

runi <- function(n) .Call(C_rtarn_runi, .count("runi", n, "n", lo = 0, hi = .Machine$integer.max))

# One task: reseed, run, keep its warnings and messages, catch its error.
.many_task <- function(i, task, FUN, seed, with.seeds, dots) {
    seeds <- task_seeds(seed, i)
    reseed(seeds)
    conditions <- list()
    keep <- function(restart) function(cond) {
        conditions[[length(conditions) + 1L]] <<- cond
        invokeRestart(restart)
    }
    # The task is passed by name, not spliced into the call: an error's call
    # stays FUN(task, ...), however large the task.
    run <- function(...) if (with.seeds) FUN(task, seeds, ...) else FUN(task, ...)
    value <- withCallingHandlers(
        tryCatch(do.call(run, dots), error = function(e) .task_error(e, i, seeds)),
        warning = keep("muffleWarning"), message = keep("muffleMessage"))
    list(value = value, conditions = conditions)
}

.task_error <- function(e, i, seeds) {
    structure(class = c("tarn_task_error", "error", "condition"),
              list(message = sprintf("task %d: %s", i, conditionMessage(e)),
                   call = conditionCall(e), task = i, seeds = seeds, error = e))
}

# A chunk of consecutive tasks, from task start on, as a worker runs it.
.many_chunk <- function(chunk, FUN, seed, with.seeds, dots) {
    .attach_on_worker()
    lapply(seq_along(chunk$tasks), function(k)
        .many_task(chunk$start + k - 1, chunk$tasks[[k]], FUN, seed, with.seeds, dots))
}

# A worker's FUN may call the package's functions unqualified, as it would
# in the session that made the batch: the package is attached there.
.attach_on_worker <- function() {
    if (!("package:tarn" %in% search())) attachNamespace("tarn")
}

# R's generator as the caller had it (kind and state), again after a serial
# batch, as it is after a batch on a cluster.
.keep_rng <- function(run) {
    env <- globalenv()
    had <- exists(".Random.seed", envir = env, inherits = FALSE)
    old <- if (had) get(".Random.seed", envir = env, inherits = FALSE)
    kind <- RNGkind()
    on.exit({
        RNGkind(kind[1], kind[2], kind[3])
        if (had) assign(".Random.seed", old, envir = env)
        else if (exists(".Random.seed", envir = env, inherits = FALSE))
            rm(".Random.seed", envir = env)
    })
    run()
}

# Chunks per worker when the caller does not size them: every message back
# from a PSOCK worker of more than a few kilobytes waits some 40 ms for the
# socket's delayed acknowledgement (R 4.2 does not set TCP_NODELAY on them),
# so a task a message would cost that much; ten chunks a worker keep that
# small and still balance the load.
.chunks_per_worker <- 10

fit_many <- function(tasks, FUN, ..., cl = NULL, seed = NULL, errors = c("return", "stop"),
                     with.seeds = FALSE, chunk.size = NULL) {
    fun <- "fit_many"
    FUN <- match.fun(FUN)
    errors <- match.arg(errors)
    # Unless given, the batch seed comes from R's generator, as gdf() draws
    # its seed, so that set.seed() makes the batch reproducible.
    seed <- if (is.null(seed)) sample.int(.seed_max, 1L) else .batch_seed(fun, seed)
    with.seeds <- .flag(fun, with.seeds, "with.seeds")
    if (!is.null(cl) && !inherits(cl, "cluster"))
        .stopf(fun, "cl must be NULL or a cluster made by parallel::makeCluster")
    tasks <- as.list(tasks)
    n <- length(tasks)
    if (n == 0) return(structure(list(), seed = seed))
    chunk.size <- if (!is.null(chunk.size)) .count(fun, chunk.size, "chunk.size", lo = 1) else
        if (is.null(cl)) 1L else max(1, ceiling(n / (.chunks_per_worker * length(cl))))
    starts <- seq(1, n, by = chunk.size)[seq_len(ceiling(n / chunk.size))]
    chunks <- lapply(starts, function(s)
        list(start = s, tasks = tasks[s:min(n, s + chunk.size - 1)]))
    dots <- list(...)
    out <- if (is.null(cl)) {
        .keep_rng(function() lapply(chunks, .many_chunk, FUN, seed, with.seeds, dots))
    } else {
        parallel::clusterApplyLB(cl, chunks, .many_chunk, FUN = FUN, seed = seed,
                                 with.seeds = with.seeds, dots = dots)
    }
    out <- unlist(out, recursive = FALSE)
    results <- vector("list", n)
    names(results) <- names(tasks)
    for (i in seq_len(n)) {
        for (cond in out[[i]]$conditions) {
            text <- sprintf("task %d: %s", i, conditionMessage(cond))
            if (inherits(cond, "warning")) warning(text, call. = FALSE)
            else message(text, appendLF = FALSE)
        }
        value <- out[[i]]$value
        if (errors == "stop" && inherits(value, "tarn_task_error")) stop(value)
        if (!is.null(value)) results[[i]] <- value
    }
    structure(results, seed = seed)
}

print.tarn_task_error <- function(x, ...) {
    cat(sprintf("<tarn_task_error> %s\n  seeds: normal %d, uniform %d\n", conditionMessage(x),
                x$seeds$normal, x$seeds$uniform))
    invisible(x)
}
