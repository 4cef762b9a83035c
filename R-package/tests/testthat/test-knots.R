# tps on knots: knots at every distinct point are the full fit, replicates
# included; the weighted fit against mgcv's at matched degrees of freedom
# and against the rows repeated;
# the two routes of the fit (the semi-norm driver on the whole design, the
# compressed design) against each other; the identities of the fit; the
# knots chosen as the Python package chooses them; a numerically null
# penalty direction left out; the refusals.

# One problem at one n*lambda by different factorisations: relative to the
# size of the values (measured 1e-12 and below).
ORDER <- 1e-9
# The same with lambda searched: on a flat minimum two searches stop some
# 1e-7 apart in log10(n*lambda), the fitted values some 5e-8 of the range
# of y apart.
SEARCHED <- 1e-6

# A caller's one-point interval is searched as given, and says so.
quiet <- function(e) suppressWarnings(e)

surface <- function(n, seed) {
    set.seed(seed)
    d <- data.frame(x1 = runif(n), x2 = runif(n), z = rnorm(n))
    d$f <- sin(2 * pi * d$x1) * cos(pi * d$x2)
    d$y <- d$f + 0.4 * d$z + 0.3 * rnorm(n)
    d
}

test_that("knots at every distinct point are the full thin plate spline", {
    for (case in list(list(dist ~ speed, cars), list(mag ~ lat + long, quakes[1:300, ]))) {
        full <- tps(case[[1]], data = case[[2]])
        y <- full$y
        t <- full$log10.nlambda
        at <- quiet(tps(case[[1]], data = case[[2]], knots = nrow(case[[2]]), lgrange = c(t, t)))
        expect_equal(at$knots.from, "all")
        expect_equal(c(at$nknots, at$nu), c(full$nu, full$nu))
        expect_lt(gap(fitted(at), fitted(full), y), ORDER)
        expect_equal(at$edf, full$edf, tolerance = ORDER)
        expect_lt(max(abs(hatvalues(at) - full$hat)), ORDER)
        expect_lt(gap(predict(at, case[[2]][1:9, ]), predict(full, case[[2]][1:9, ]), y), ORDER)
        searched <- tps(case[[1]], data = case[[2]], knots = nrow(case[[2]]))
        expect_lt(gap(fitted(searched), fitted(full), y), SEARCHED)
    }
})

test_that("a weighted fit is mgcv's weighted thin plate spline", {
    d <- transform(quakes[1:150, ], w = rep(c(0.5, 1, 2), 50))
    g <- mgcv::gam(mag ~ s(lat, long, bs = "tp", k = 150), data = d, weights = w,
                   method = "GCV.Cp")
    m <- matched_edf(at_lambda(function(l) tps(mag ~ lat + long, data = d, weights = w, lambda = l)),
                     sum(g$edf))
    expect_lt(gap(fitted(m), fitted(g), d$mag), PEER)
    fit <- tps(mag ~ lat + long, data = d, weights = w)
    expect_equal(fit$score, g$gcv.ubre, tolerance = 1e-8, ignore_attr = TRUE)
    expect_equal(fit$sigma^2, g$sig2, tolerance = 1e-6)
    # The default interface takes the weights too.
    expect_equal(fitted(tps(d[, c("lat", "long")], d$mag, weights = d$w)), fitted(fit),
                 ignore_attr = TRUE)
})

test_that("a weight of two is a repeated observation at the same n*lambda", {
    # sum w_i (y_i - f(x_i))^2 + n*lambda*J(f) is the same objective for the
    # weighted rows and for the rows repeated; on either route.
    for (n in c(40, 300)) {
        d <- surface(n, 6)
        w <- rep(c(2, 1), c(10, n - 10))
        u <- d[11:30, c("x1", "x2")]
        weighted <- quiet(tps(y ~ x1 + x2, data = d, weights = w, knots = u,
                              lgrange = c(-2.5, -2.5)))
        repeated <- quiet(tps(y ~ x1 + x2, data = rbind(d, d[1:10, ]), knots = u,
                              lgrange = c(-2.5, -2.5)))
        expect_lt(gap(fitted(weighted), fitted(repeated)[1:n], d$y), ORDER)
        expect_equal(weighted$rss, repeated$rss, tolerance = ORDER)
        expect_equal(weighted$edf, repeated$edf, tolerance = ORDER)
    }
})

test_that("the compressed route is the semi-norm driver on the whole design", {
    d <- surface(160, 1)
    w <- runif(160, 0.5, 2)
    ns <- asNamespace("tarn")
    knots <- ns$.choose_knots(as.matrix(d[, c("x1", "x2")]), 40L)
    design <- ns$.knots_design("tps", 2L, knots, 3L, 1L)
    X <- as.matrix(d[, c("x1", "x2")])
    Z <- as.matrix(d["z"])
    for (imeth in 0:2) {
        run <- function(route) {
            p <- ns$.knots_problem("tps", design, X, d$y, Z, w, imeth, 41L, route)
            p$finish(p$attempt(c(-2, -2), TRUE))
        }
        a <- run("direct")
        b <- run("compressed")
        expect_equal(b$srchsum[4], a$srchsum[4], tolerance = ORDER)
        expect_equal(b$fitsum[3:4], a$fitsum[3:4], tolerance = ORDER)
        expect_lt(gap(b$fitted, a$fitted, d$y), ORDER)
        expect_equal(b$beta, a$beta, tolerance = ORDER)
        fit <- list(reduced = b$reduced, lambda = b$fitsum[1], n = 160L, prior.weights = w,
                    design = design, x = X, z = Z)
        expect_lt(max(abs(ns$.knots_hat("test", fit) - a$hat)), ORDER)
    }
    # 50 rows a block, formed again for the second pass: the same fit.
    saved <- c(ns$.knots_block_bytes, ns$.knots_keep_bytes)
    on.exit({
        assignInNamespace(".knots_block_bytes", saved[1], "tarn")
        assignInNamespace(".knots_keep_bytes", saved[2], "tarn")
    })
    assignInNamespace(".knots_block_bytes", 8 * design$p * 50, "tarn")
    assignInNamespace(".knots_keep_bytes", 0, "tarn")
    c <- run("compressed")
    expect_lt(gap(c$fitted, b$fitted, d$y), ORDER)
    expect_equal(c$srchsum[4], b$srchsum[4], tolerance = ORDER)
})

test_that("the fit's identities: prediction, the hat diagonal, standard errors", {
    d <- surface(600, 2)
    d$w <- rep(c(1, 3), 300)
    fit <- tps(y ~ s(x1, x2) + z, data = d, knots = 30, weights = w, criterion = "UBR")
    expect_equal(fit$criterion, "UBR")
    expect_null(fit$hat)
    expect_equal(unname(predict(fit, d)), unname(fitted(fit)), tolerance = ORDER)
    expect_equal(sum(hatvalues(fit)), fit$edf, tolerance = ORDER)
    se <- predict(fit, se.fit = TRUE)
    expect_equal(unname(se$se.fit), unname(fit$sigma * sqrt(hatvalues(fit) / d$w)))
    expect_equal(fit$sigma^2, fit$rss / fit$df.residual)
    expect_equal(residuals(fit), d$y - fitted(fit), ignore_attr = TRUE)
    expect_equal(length(coef(fit)), 3L + 1L + 30L)
    expect_output(print(fit), "600 observations \\(weighted\\), 30 knots chosen by maximin")
    expect_output(print(summary(fit)), "knots +30")
    expect_true(plots_written(function() plot(fit)))
})

test_that("above a thousand distinct points tps places 200 knots as the Python package does", {
    d <- surface(1200, 3)
    fit <- tps(y ~ x1 + x2, data = d)
    expect_equal(c(fit$nknots, fit$nu), c(200L, 1200L))
    expect_equal(fit$knots.from, "chosen")
    # Many observations at up to a thousand points: the full fit.
    expect_null(quiet(tps(mag ~ lat + long, data = quakes[rep(1:150, 10), ]))$knots)
    # The Python package chooses these rows of quakes for 12 knots.
    ns <- asNamespace("tarn")
    X <- as.matrix(quakes[, c("lat", "long")])
    u <- ns$.choose_knots(X[ns$.distinct_rows(X), ], 12L)
    rows <- apply(u, 1, function(r) which(X[, 1] == r[1] & X[, 2] == r[2])[1])
    expect_equal(rows, c(775, 779, 530, 159, 379, 63, 580, 283, 534, 713, 434, 358))
    # On a line 0..9: the centroid 4.5 is as near 4 as 5 (the lower position
    # wins), then 9 is farthest, then 0.
    expect_equal(ns$.choose_knots(matrix(0:9 + 0), 3L)[, 1], c(4, 9, 0))
    # In one variable a vector of points.
    expect_equal(tps(dist ~ speed, data = cars, knots = c(4, 10, 15, 20, 25))$nknots, 5L)
    # Knots by name, in any column order.
    k <- data.frame(x2 = d$x2[1:20], x1 = d$x1[1:20])
    expect_equal(tps(y ~ x1 + x2, data = d, knots = k)$knots, as.matrix(d[1:20, c("x1", "x2")]),
                 ignore_attr = TRUE)
})

test_that("a numerically null penalty direction is left out, with a warning", {
    d <- surface(400, 4)
    X <- as.matrix(d[, c("x1", "x2")])
    crowded <- rbind(X[1:40, ], X[1, ] + 1e-10)
    expect_warning(fit <- tps(y ~ x1 + x2, data = d, knots = crowded, lambda = 1e-3 / 400),
                   "used only 37 of its 38 penalised directions", class = "tarn_warning")
    expect_equal(fit$info, -11L)
    alone <- tps(y ~ x1 + x2, data = d, knots = X[1:40, ], lambda = 1e-3 / 400)
    expect_lt(gap(fitted(fit), fitted(alone), d$y), 1e-8)
})

test_that("bad knots, weights and criteria are refused with the reason", {
    d <- surface(50, 5)
    X <- as.matrix(d[, c("x1", "x2")])
    cases <- list(
        list(rbind(X[1:4, ], X[2, ]), "duplicated rows \\(rows 5"),
        list(X[1:3, ], "too few knots: 3.*at least npoly \\+ 1 = 4"),
        list(rbind(X[1:4, ], c(NA, 1)), "not finite in knots"),
        list(X[1:4, 1, drop = FALSE], "knots has 1 column but there are 2"),
        list(cbind(1:4 / 5, 1:4 / 5), "lie on one line"),
        list(3, "knots must be at least 4"),
        list(c(3, 4), "count or a matrix"))
    for (c in cases) expect_error(tps(y ~ x1 + x2, data = d, knots = c[[1]]), c[[2]])
    expect_error(tps(y ~ x1 + x2, data = d, weights = c(0, rep(1, 49))), "weights must be positive")
    expect_error(tps(y ~ x1 + x2, data = d, criterion = "AIC"), "should be one of")
})

test_that("the routines the knots fit calls through .C are the library's own", {
  # R exports LINPACK routines under four of the same names; the package
  # must reach the library's definitions, not R's.
  own <- .Call(tarn:::C_rtarn_own_routines)
  expect_true(all(c("dqrdc_", "dqrsl_", "dtrsl_", "dtrco_") %in% names(own)))
  expect_true(all(own))
})
