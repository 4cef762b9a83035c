# fit_many() and the seeds of a batch. Oracle: the serial run. A batch on a
# PSOCK cluster of 2 workers returns results identical to the serial ones in
# every number, bit for bit (identical(num.eq = FALSE)), for a batch that
# draws from the library's generators and R's and for one that draws
# nothing; a task rerun alone after reseed() gives its batch result. The
# seeds are checked against values worked by hand and by brute force.

# A PSOCK cluster of 2 for one test, stopped when the test ends; a worker
# that stops answering fails the test after two minutes instead of hanging.
local_cluster <- function(env = parent.frame()) {
    cl <- parallel::makePSOCKcluster(2, timeout = 120)
    do.call(on.exit, list(substitute(parallel::stopCluster(cl), list(cl = cl)), add = TRUE),
            envir = env)
    cl
}

# Every number of a result: calls, formulas, terms and environments left
# out (they hold environments, which differ between any two evaluations).
numbers <- function(v) {
    if (is.environment(v) || is.language(v) || is.function(v)) return(NULL)
    if (is.list(v)) {
        out <- lapply(v, numbers)
        attributes(out) <- attributes(v)[c("names", "class", "dim", "row.names")]
        attributes(out) <- Filter(Negate(is.null), attributes(out))
        return(out)
    }
    v
}

same_bits <- function(a, b) identical(numbers(a), numbers(b), num.eq = FALSE)

simulated <- function(n) {
    # y = sin(2 pi x) + 0.3 N(0, 1) by the library's rnor_, x by its uni_, an
    # offset by R's generator, and gdf seeded from R's generator.
    x <- sort(runi(n))
    y <- sin(2 * pi * x) + 0.3 * rnor(n) + rnorm(1)
    cand <- cbind(1, x, exp(-((outer(x, x[1:8], "-")) / 0.1)^2))
    list(tps = tps(x, y), gdf = gdf(cand, y, sigma = 0.3, nforce = 2, nmax = 6, nrep = 4))
}

given <- function(d) {
    # Four kernels penalised by their values at one another's centres.
    pen <- matrix(0, 6, 6)
    pen[3:6, 3:6] <- d$cand[1:4, 3:6]
    list(tps = tps(d$x, d$y), ptps = ptps(d$x, d$y, z = d$x^2),
         snsm = snsm(d$cand[, 1:6], d$y, pen, nnull = 2, criterion = "GML"),
         has = has(d$cand, d$y, nforce = 2, nmax = 6),
         select = select(d$cand, d$y, nforce = 2, nmax = 6))
}

datasets <- function(count, n = 60) {
    set.seed(20)
    lapply(seq_len(count), function(k) {
        x <- sort(runif(n))
        list(x = x, y = sin(2 * pi * x) + 0.3 * rnorm(n),
             cand = cbind(1, x, exp(-((outer(x, x[1:8], "-")) / 0.1)^2)))
    })
}

test_that("task seeds follow the rule", {
    cases <- rbind(
        c(seed = 1, task = 1, normal = 1, uniform = 1),
        c(1, 2, 7920, 15839),
        c(2, 1, 2, 3),
        c(32706, 1, 32706, 65411),                 # the last normal seed
        c(32707, 1, 1, 65413),                     # b = 32706 wraps to 1
        c(1073741823, 1, 1 + 1073741822 %% 32706, 2147483645),  # the largest uniform
        c(1073741824, 1, 1 + 1073741823 %% 32706, 1),           # b = 2^30 - 1 wraps
        c(2^31 - 1, 1, 1 + (2^31 - 2) %% 32706, 1),
        c(5, 5, 1 + (4 + 4 * 7919) %% 32706, 2 * (4 + 4 * 7919) + 1))
    for (k in seq_len(nrow(cases))) {
        s <- task_seeds(cases[k, 1], cases[k, 2])
        expect_identical(c(s$normal, s$uniform), as.integer(cases[k, 3:4]), info = k)
    }
    # 32706 consecutive tasks have distinct normal streams, then they repeat.
    s <- task_seeds(12345, 1:32707)
    expect_identical(sort(s$normal[1:32706]), 1:32706)
    expect_identical(s$normal[32707], s$normal[1])
    expect_false(anyDuplicated(task_seeds(12345, 1:40000)$uniform) > 0)
    expect_error(task_seeds(0, 1), "seed must be at least 1")
    expect_error(task_seeds(2^31, 1), "seed must be at most")
    expect_error(task_seeds(1, 0), "whole numbers from 1 on")
})

test_that("batches on a PSOCK cluster are identical to the serial batch, bit for bit", {
    cl <- local_cluster()
    batches <- list(simulated = list(simulated, 40 + 4 * (0:5)), given = list(given, datasets(6)))
    for (name in names(batches)) {
        FUN <- batches[[name]][[1]]
        tasks <- batches[[name]][[2]]
        serial <- suppressWarnings(fit_many(tasks, FUN, seed = 77))
        expect_false(any(vapply(serial, inherits, TRUE, "tarn_task_error")))
        for (chunk in c(1, 4)) {
            on_cluster <- suppressWarnings(fit_many(tasks, FUN, cl = cl, seed = 77,
                                                    chunk.size = chunk))
            expect_true(same_bits(serial, on_cluster), info = paste(name, "chunks of", chunk))
        }
        # The tasks are not copies of one another, and numbers were compared.
        expect_false(same_bits(serial[[1]], serial[[2]]))
        expect_gt(length(unlist(numbers(serial))), 1000)
    }
    # The seeds reach the fits; one task rerun alone gives its batch result.
    first <- fit_many(40, simulated, seed = 77)[[1]]
    expect_false(same_bits(fit_many(40, simulated, seed = 78)[[1]], first))
    reseed(task_seeds(77, 1))
    expect_true(same_bits(simulated(40), first))
})

test_that("the seeds reach FUN on request; a serial batch keeps R's generator, whose draw is the default seed", {
    set.seed(4)
    before <- .Random.seed
    own <- function(task, seeds, scale) list(task, seeds, scale * rnorm(2))
    out <- fit_many(c("a", "b"), own, scale = 10, seed = 9, with.seeds = TRUE)
    expect_identical(.Random.seed, before)
    expect_identical(out[[2]][[2]], task_seeds(9, 2))
    set.seed(task_seeds(9, 2)$uniform)
    expect_identical(out[[2]][[3]], 10 * rnorm(2))
    # Without a seed the batch seed comes from R's generator.
    draw <- function(k) rnor(2)
    set.seed(5)
    a <- fit_many(1:3, draw)
    expect_identical(attr(a, "seed"), {set.seed(5); sample.int(2^31 - 1, 1)})
    set.seed(5)
    expect_identical(fit_many(1:3, draw), a)
    expect_identical(fit_many(1:3, draw, seed = attr(a, "seed")), a)
})

test_that("a failed task is its result, or stops the batch on request", {
    cl <- local_cluster()
    FUN <- function(k) {
        warning(sprintf("first of %d", k))
        message(sprintf("note of %d", k))
        if (k == 3) tps(c(0.1, 0.1, 0.5, 0.7, 0.9), c(1, 2, 0.5, 0.3, 0.2),
                        z = c(0, 1, 0.5, 0.2, 0.1))
        if (k == 5) stop("five")
        k
    }
    for (where in list(NULL, cl)) {
        conditions <- character(0)
        out <- withCallingHandlers(fit_many(1:6, FUN, cl = where, seed = 11),
            warning = function(w) {
                conditions <<- c(conditions, conditionMessage(w))
                invokeRestart("muffleWarning")
            },
            message = function(m) {
                conditions <<- c(conditions, conditionMessage(m))
                invokeRestart("muffleMessage")
            })
        expect_identical(out[c(1, 2, 4, 6)], list(1L, 2L, 4L, 6L))
        expect_s3_class(out[[3]], "tarn_task_error")
        expect_s3_class(out[[3]]$error, "tarn_error")
        expect_identical(out[[3]]$error$code, 2L)
        expect_identical(out[[3]]$seeds, task_seeds(11, 3))
        expect_match(conditionMessage(out[[5]]), "^task 5: five$")
        expect_identical(conditions, as.vector(rbind(sprintf("task %d: first of %d", 1:6, 1:6),
                                                     sprintf("task %d: note of %d\n", 1:6, 1:6))))
        expect_error(suppressMessages(suppressWarnings(
            fit_many(1:6, FUN, cl = where, seed = 11, errors = "stop"))),
            "^task 3: tps: .*differ", class = "tarn_task_error")
    }
    expect_error(fit_many(1:2, identity, cl = "cluster"), "cl must be NULL or a cluster")
    expect_error(fit_many(1:2, identity, chunk.size = 0), "chunk.size must be at least 1")
    expect_error(fit_many(1:2, identity, with.seeds = NA), "with.seeds must be TRUE or FALSE")
})
