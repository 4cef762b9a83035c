# tps() and ptps() against mgcv on cars (tied speeds: the replicate search)
# and quakes (two variables), at matched degrees of freedom; identities of
# the fits; the widened search; missing values; the refusals.

skip_if_not_installed("mgcv")

cars_gam <- mgcv::gam(dist ~ s(speed, bs = "tp", k = 19), data = cars, method = "GCV.Cp")
quakes150 <- quakes[1:150, ]

test_that("tps matches mgcv's thin plate spline on cars and quakes", {
    fit <- tps(dist ~ speed, data = cars)
    expect_equal(fit$nu, 19L)
    # The same GCV optimum, and the same fit at the same edf.
    expect_equal(fit$edf, sum(cars_gam$edf), tolerance = 1e-6)
    expect_equal(fit$score, cars_gam$gcv.ubre, tolerance = 1e-9, ignore_attr = TRUE)
    m <- matched_edf(at_lambda(function(l) tps(dist ~ speed, data = cars, lambda = l)),
                     sum(cars_gam$edf))
    expect_lt(gap(fitted(m), fitted(cars_gam), cars$dist), PEER)

    g <- mgcv::gam(mag ~ s(lat, long, bs = "tp", k = 150), data = quakes150, method = "GCV.Cp")
    m <- matched_edf(at_lambda(function(l) tps(mag ~ lat + long, data = quakes150, lambda = l)),
                     sum(g$edf))
    expect_lt(gap(fitted(m), fitted(g), quakes150$mag), PEER)
    q <- tps(mag ~ lat + long, data = quakes150)
    expect_equal(q$score, g$gcv.ubre, tolerance = 1e-8, ignore_attr = TRUE)
})

test_that("ptps matches mgcv with a linear covariate, and tps without one", {
    d <- transform(cars, z = seq_along(speed) %% 2)
    g <- mgcv::gam(dist ~ s(speed, bs = "tp", k = 19) + z, data = d, method = "GCV.Cp")
    m <- matched_edf(at_lambda(function(l) ptps(dist ~ s(speed) + z, data = d, lambda = l)),
                     sum(g$edf))
    expect_lt(gap(fitted(m), fitted(g), d$dist), PEER)
    expect_equal(coef(m)[["z"]], coef(g)[["z"]], tolerance = 1e-8)
    # Collapsing the replicates (tps) and keeping every observation (ptps)
    # solve one problem; so do a covariate of tps and a first-group one.
    a <- tps(dist ~ speed, data = cars, lambda = 0.5)
    b <- ptps(dist ~ speed, data = cars, lambda = 0.5)
    expect_equal(fitted(a), fitted(b), tolerance = 1e-10)
    q <- transform(quakes150, z = depth / 100)
    a <- tps(mag ~ s(lat, long) + z, data = q, lambda = 1e-3)
    b <- ptps(mag ~ s(lat, long) + z, data = q, lambda = 1e-3, group1 = "z")
    expect_equal(fitted(a), fitted(b), tolerance = 1e-10)
    expect_equal(predict(b, q), fitted(b), tolerance = 1e-10, ignore_attr = TRUE)
})

test_that("the fit's identities: hat diagonal, prediction, standard errors", {
    fit <- tps(dist ~ speed, data = cars)
    expect_equal(sum(fit$hat), fit$edf, tolerance = 1e-10)
    expect_equal(predict(fit, cars), fitted(fit), tolerance = 1e-10, ignore_attr = TRUE)
    expect_equal(fitted(fit) + residuals(fit), cars$dist, ignore_attr = TRUE)
    se <- predict(fit, se.fit = TRUE)
    expect_equal(se$se.fit, fit$sigma * sqrt(fit$hat), ignore_attr = TRUE)
    expect_equal(fit$sigma^2, fit$rss / fit$df.residual)
    # Tied speeds share their fit; the kernel coefficients are one per point.
    expect_equal(length(coef(fit)), 2L + fit$nu)
    expect_true(all(tapply(fitted(fit), cars$speed, function(v) diff(range(v))) == 0))
    # The default interface is the formula's fit.
    expect_equal(fitted(tps(cars$speed, cars$dist)), fitted(fit), ignore_attr = TRUE)
    expect_equal(predict(tps(cars$speed, cars$dist), c(10, 20)),
                 predict(fit, data.frame(speed = c(10, 20))), ignore_attr = TRUE)
})

test_that("a search that stops at an end is widened and says so", {
    # pressure: the minimum lies below the computed interval.
    fit <- tps(pressure ~ temperature, data = pressure)
    expect_gt(fit$search$widened, 0L)
    expect_true(fit$search$interior)
    expect_lt(fit$search$lgrange[1], fit$search$initial[1])
    expect_length(fit$warnings, 0)
    expect_warning(narrow <- tps(pressure ~ temperature, data = pressure, widen = FALSE),
                   class = "tarn_warning")
    expect_false(narrow$search$interior)
    expect_lt(fit$score, narrow$score)
    # swiss: the criterion decreases toward the linear fit, the limit of
    # lambda -> infinity; the bound stops the widening and the fit says so.
    expect_warning(lin <- tps(Fertility ~ Education, data = swiss), "upper end",
                   class = "tarn_warning")
    expect_false(lin$search$interior)
    expect_true(lin$search$widened <= 4L)
    expect_equal(fitted(lin), fitted(lm(Fertility ~ Education, swiss)), tolerance = 1e-6,
                 ignore_attr = TRUE)
    # A caller's interval is searched as given.
    expect_warning(given <- tps(dist ~ speed, data = cars, lgrange = c(-2, 0)), "given interval")
    # (the final steps may end up to one grid step beyond it, and say so)
    expect_equal(given$search$lgrange[1], -2)
    expect_true(given$search$lgrange[2] - 0 < 2 / 40 + 1e-12)
    expect_equal(given$search$widened, 0L)
})

test_that("rows with missing values are dropped with a message, as lm drops them", {
    expect_message(fit <- tps(Ozone ~ Temp, data = airquality), "37 observations")
    expect_equal(fit$n, 116L)
    expect_message(ex <- tps(Ozone ~ Temp, data = airquality, na.action = na.exclude))
    expect_length(fitted(ex), nrow(airquality))
    expect_true(all(is.na(residuals(ex)[is.na(airquality$Ozone)])))
    expect_equal(unname(is.na(predict(fit, data.frame(Temp = c(60, NA))))), c(FALSE, TRUE))
})

test_that("without the replicate search repeated points fit the same, with a warning", {
    fit <- tps(dist ~ speed, data = cars)
    expect_warning(plain <- tps(dist ~ speed, data = cars, replicates = FALSE),
                   "numerically singular", class = "tarn_warning")
    expect_lte(max(abs(fitted(plain) - fitted(fit))), 1e-6 * diff(range(cars$dist)))
})

test_that("refusals name the cause", {
    d <- transform(cars, z = seq_along(speed) %% 2)
    cases <- list(
        list(quote(tps(dist ~ s(speed) + z, data = d)), "ptps\\(\\)", 2L),
        list(quote(tps(dist ~ speed, data = cars[cars$speed %in% c(4, 7), ])), "distinct", 201L),
        list(quote(ptps(dist ~ s(speed) + z, data = d, group1 = "z")), "second group", 2L))
    for (c in cases) {
        e <- expect_error(eval(c[[1]]), c[[2]], class = "tarn_error")
        expect_equal(e$code, c[[3]])
    }
    fit <- tps(dist ~ speed, data = cars)
    checks <- list(
        list(quote(tps(mag ~ lat + long + depth + stations, data = quakes, m = 2)), "2m > d"),
        list(quote(tps(dist ~ speed, data = transform(cars, speed = speed / 0))), "not finite"),
        list(quote(tps(dist ~ speed, data = cars, lgrange = c(1, 0))), "increasing"),
        list(quote(tps(dist ~ speed, data = cars, lambda = -1)), "positive"),
        list(quote(tps(dist ~ speed, data = cars, nknots = 5)), "unknown argument"),
        list(quote(tps(dist ~ s(speed) + s(I(speed^2)), data = cars)), "one smooth term"),
        list(quote(ptps(dist ~ speed, data = cars, group1 = "z")), "group1"),
        list(quote(predict(fit, cars, se.fit = TRUE)), "design points only"),
        list(quote(predict(fit, data.frame(x = 1))), "lacks speed"))
    for (c in checks) expect_error(eval(c[[1]]), c[[2]])
})

test_that("the plots are drawn", {
    fit <- tps(dist ~ speed, data = cars)
    p <- ptps(dist ~ s(speed) + z, data = transform(cars, z = seq_along(speed) %% 2))
    q <- tps(mag ~ lat + long, data = quakes150)
    expect_true(plots_written(function() {
        plot(fit)
        plot(p, which = "fit")
        plot(q)
    }))
    expect_output(print(summary(q)), "library warnings: none")
    expect_output(print(fit), "GCV score 244.1")
})
