# snsm() on cars with a B-spline basis and a second-difference penalty:
# against mgcv (GCV) and the dense normal equations; the criteria GML and
# UBR against their formulas evaluated densely.

x <- (cars$speed - 4) / 21
X <- unclass(splines::bs(x, df = 10, intercept = TRUE))[, 1:10]
S <- crossprod(diff(diag(10), differences = 2))
y <- cars$dist
n <- length(y)

# The influence matrix at lambda, from the normal equations.
influence <- function(lambda) X %*% solve(crossprod(X) + n * lambda * S, t(X))

# The criteria as functions of lambda, computed densely: GCV n*RSS/T^2,
# UBR (RSS + 2*(RSS/T)*(n - T))/n and GML y'(I-A)y / (n * det+(I-A)^(1/n)),
# with T = trace(I - A).
criterion <- function(name, lambda) {
    IA <- diag(n) - influence(lambda)
    r <- drop(IA %*% y)
    rss <- sum(r^2)
    tr <- sum(diag(IA))
    ev <- eigen(IA, symmetric = TRUE, only.values = TRUE)$values
    switch(name, GCV = n * rss / tr^2, UBR = (rss + 2 * (rss / tr) * (n - tr)) / n,
           GML = sum(y * r) / (n * prod(ev[ev > 1e-10])^(1 / n)))
}

test_that("snsm by GCV matches mgcv and the normal equations", {
    skip_if_not_installed("mgcv")
    fit <- snsm(X, y, S)
    expect_equal(fit$nnull, 2L)
    g <- mgcv::gam(y ~ X - 1, paraPen = list(X = list(S)), method = "GCV.Cp")
    expect_equal(fit$score, g$gcv.ubre, tolerance = 1e-8, ignore_attr = TRUE)
    m <- matched_edf(at_lambda(function(l) snsm(X, y, S, lambda = l)), sum(g$edf))
    expect_lt(gap(fitted(m), fitted(g), y), PEER)
    b <- solve(crossprod(X) + n * fit$lambda * S, crossprod(X, y))
    expect_equal(coef(fit), drop(b), tolerance = 1e-10)
    expect_equal(fit$hat, diag(influence(fit$lambda)), tolerance = 1e-10)
    expect_equal(predict(fit, X), fitted(fit), tolerance = 1e-10)
})

test_that("each criterion's score is its formula, at a minimum", {
    for (name in c("GCV", "GML", "UBR")) {
        fit <- snsm(X, y, S, criterion = name)
        expect_equal(fit$score, criterion(name, fit$lambda), tolerance = 1e-9, info = name)
        expect_lt(fit$score, criterion(name, fit$lambda * 1.2), label = name)
        expect_lt(fit$score, criterion(name, fit$lambda / 1.2), label = name)
        expect_true(fit$search$interior, info = name)
    }
})

test_that("the null space is found from the penalty, or a declared one raised", {
    expect_silent(fit <- snsm(X, y, S))
    expect_warning(raised <- snsm(X, y, S, nnull = 1), "raised from 1 to 2")
    expect_equal(fitted(raised), fitted(fit))
    e <- expect_error(snsm(X, y, S, nnull = 3), class = "tarn_error")
    expect_equal(e$code, 111L)
    expect_error(snsm(X, y, S[-1, ]), "10 x 10")
    expect_error(snsm(X, y, S + upper.tri(S)), "symmetric")
    expect_error(snsm(X, y[-1], S), "49 values")
    expect_message(snsm(X, replace(y, 3, NA), S), "1 observation with missing values")
    expect_true(plots_written(function() plot(snsm(X, y, S, criterion = "GML"))))
    expect_output(print(summary(fit)), "GCV score")
})
