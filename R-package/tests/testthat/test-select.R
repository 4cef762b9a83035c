# select(), has() and gdf() on cars, its 19 distinct speeds first: the
# constant (forced) and Gaussian bumps centred at those 19 observations of
# the scaled speed, the kernel layout has() needs (bumps at tied speeds
# would be equal columns). Oracles: least squares by lm.fit, the greedy
# rule by brute force, the model-size criterion's formula, the refit as the
# penalised regression of its own design and penalty.

d <- cars[order(duplicated(cars$speed)), ]
u <- (d$speed - 4) / 21
y <- d$dist
n <- length(y)
bumps <- exp(-0.5 * (outer(u, u[1:19], "-") / 0.08)^2)
xc <- cbind(1, bumps)
colnames(xc) <- c("1", paste0("b", 1:19))

rss_of <- function(cols) sum(lm.fit(xc[, cols, drop = FALSE], y)$residuals^2)

test_that("select takes the best column at each step and sizes the model by its criterion", {
    s <- select(xc, y, nforce = 1, nmax = 8)
    expect_equal(s$order[1], 1L)
    for (k in 2:s$steps) {
        expect_equal(s$rss[k], rss_of(s$order[1:k]), tolerance = 1e-9)
        rest <- setdiff(seq_len(ncol(xc)), s$order[1:(k - 1)])
        best <- min(vapply(rest, function(j) rss_of(c(s$order[1:(k - 1)], j)), 0))
        expect_equal(s$rss[k], best, tolerance = 1e-9)
    }
    # The criterion: (rss/n) / (1 - (1 + cost*(k - 1))/n)^2 from size 1.
    k <- seq_len(s$steps)
    expect_equal(s$criterion, (s$rss / n) / (1 - (1 + 2 * (k - 1)) / n)^2, tolerance = 1e-12)
    expect_equal(s$nsel, which.min(s$criterion))
    expect_equal(fitted(s), drop(xc[, s$selected] %*% qr.coef(qr(xc[, s$selected]), y)),
                 tolerance = 1e-9, ignore_attr = TRUE)
    expect_error(select(cbind(xc[, 1], xc[, 1] * 2, bumps), y, nforce = 2), "linearly dependent")
    expect_error(select(xc, y, nmax = 60), "at most 20")
    expect_true(plots_written(function() plot(s)))
})

test_that("the hybrid fit is the penalised regression of its selection", {
    h <- has(xc, y, nforce = 1, nmax = 8)
    expect_true(h$refit)
    sel <- h$selected
    # The penalty: the bumps at one another's centres, plus the ridge.
    k <- length(sel)
    P <- matrix(0, k, k)
    P[-1, -1] <- xc[sel[-1] - 1, sel[-1]] + diag(1e-3, k - 1)
    ref <- snsm(xc[, sel], y, P, nnull = 1)
    expect_equal(coef(h), coef(ref), tolerance = 1e-10, ignore_attr = TRUE)
    expect_equal(h$edf, ref$edf, tolerance = 1e-10)
    expect_equal(h$score, ref$score, tolerance = 1e-10)
    expect_equal(predict(h, xc), fitted(h), tolerance = 1e-12, ignore_attr = TRUE)
    expect_error(has(cbind(xc, bumps, bumps), y, nforce = 1), "at most n = 50")
    expect_true(plots_written(function() plot(h)))
    expect_output(print(summary(h)), "library warnings")
})

test_that("gdf is reproducible from its seed or from R's generator", {
    g <- gdf(xc, y, sigma = 10, nforce = 1, nmax = 6, nrep = 20, seed = 7)
    expect_identical(g$gdf, gdf(xc, y, sigma = 10, nforce = 1, nmax = 6, nrep = 20, seed = 7)$gdf)
    set.seed(1)
    a <- gdf(xc, y, sigma = 10, nforce = 1, nmax = 6, nrep = 20)
    set.seed(1)
    expect_identical(a$gdf, gdf(xc, y, sigma = 10, nforce = 1, nmax = 6, nrep = 20)$gdf)
    expect_equal(g$gdf[1], 1)
    expect_equal(g$cost[-1], pmax(0, (g$gdf[-1] - 1) / 5))
    expect_equal(g$order, select(xc, y, nforce = 1, nmax = 6)$order)
    expect_error(gdf(xc, y, sigma = 0), "positive")
    expect_true(plots_written(function() plot(g)))
})
