# Methods of the thin plate fits: print, summary, fitted, residuals, coef,
# plot. (predict is in predict.R.)

fitted.tps <- function(object, ...) napredict(object$na.action, object$fitted.values)

residuals.tps <- function(object, ...) naresid(object$na.action, object$residuals)

coef.tps <- function(object, ...) object$coefficients

# The hat diagonal: kept by the fit, or (a fit on knots with many more
# observations than coefficients) formed now from its reduction.
hatvalues.tps <- function(model, ...) {
    h <- if (is.null(model$hat)) .knots_hat("hatvalues", model) else model$hat
    names(h) <- names(model$fitted.values)
    h
}

.spline_title <- function(x) {
    what <- if (inherits(x, "ptps")) "Partial thin plate smoothing spline" else
        if (!is.null(x$knots) && x$knots.from != "all")
            sprintf("Thin plate regression spline on %d knots", x$nknots) else
            "Thin plate smoothing spline"
    covs <- colnames(x$z)
    sprintf("%s of order %d in %s%s", what, x$m, paste(x$smooth, collapse = ", "),
            if (length(covs)) paste0(", with covariates ", paste(covs, collapse = ", ")) else "")
}

# Where the kernels sit: every distinct point, or the knots and how they came.
.points_line <- function(x) {
    if (is.null(x$knots)) return(sprintf("%d observations at %d distinct points", x$n, x$nu))
    how <- switch(x$knots.from,
                  all = sprintf("a knot at each of the %d distinct points", x$nu),
                  chosen = sprintf("%d knots chosen by maximin among the %d distinct points",
                                   x$nknots, x$nu),
                  given = sprintf("%d knots given; %d distinct points", x$nknots, x$nu))
    sprintf("%d observations%s, %s", x$n, if (is.null(x$prior.weights)) "" else " (weighted)",
            how)
}

.search_line <- function(s) {
    where <- if (s$fixed) "lambda fixed" else if (isTRUE(s$interior)) "minimum interior" else
        if (is.na(s$interior)) "position of the minimum not reported" else "minimum at an end"
    sprintf("searched log10(n*lambda) in [%.4g, %.4g]%s: %s", s$lgrange[1], s$lgrange[2],
            if (s$widened > 0) sprintf(" (widened %d time%s)", s$widened,
                                       if (s$widened > 1) "s" else "") else
                if (s$given) " (given)" else "", where)
}

print.tps <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
    cat(.spline_title(x), "\n\nCall: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
    cat(.points_line(x))
    if (!is.na(x$pure.error) && x$nu < x$n)
        cat(sprintf("; pure-error sum of squares %s", format(x$pure.error, digits = digits)))
    cat("\n")
    .print_search_result(x, digits)
    invisible(x)
}

# The lines that the printed smoothing fits share: the criterion at the
# chosen lambda, the degrees of freedom, sigma and the library's warnings.
.print_search_result <- function(x, digits) {
    cat(sprintf("%s score %s at log10(n*lambda) = %s (lambda = %s)\n", x$criterion,
                format(x$score, digits = digits), format(x$log10.nlambda, digits = digits),
                format(x$lambda, digits = digits)))
    cat(sprintf("equivalent degrees of freedom %s, residual df %s, sigma %s\n",
                format(x$edf, digits = digits), format(x$df.residual, digits = digits),
                format(x$sigma, digits = digits)))
    if (length(x$warnings)) cat(sprintf("warning: %s\n", x$warnings), sep = "")
}

# The closing lines of the summaries: the search and the library's warnings.
.print_search_summary <- function(search, warnings) {
    if (!is.null(search)) cat("\n", .search_line(search), "\n", sep = "")
    cat("library warnings: ", if (length(warnings)) "" else "none", "\n", sep = "")
    if (length(warnings)) cat(sprintf("  %s\n", warnings), sep = "")
}

# The model-size criterion of a selection against the size, the chosen
# size marked.
.plot_sizes <- function(crit, nsel, method, ...) {
    ok <- !is.na(crit)
    plot(seq_along(crit)[ok], crit[ok], type = "b", xlab = "model size",
         ylab = paste(method, "criterion"), ...)
    abline(v = nsel, lty = 3)
}

summary.tps <- function(object, ...) {
    npar <- object$npoly + object$ncov1 + object$ncov2
    y <- object$y
    structure(list(title = .spline_title(object), call = object$call, n = object$n,
                   nu = object$nu, nknots = object$nknots, points = .points_line(object),
                   criterion = object$criterion, score = object$score,
                   lambda = object$lambda, log10.nlambda = object$log10.nlambda,
                   edf = object$edf, df.residual = object$df.residual, sigma = object$sigma,
                   rss = object$rss, pure.error = object$pure.error,
                   r.squared = 1 - object$rss / sum((y - mean(y))^2),
                   parametric = object$coefficients[seq_len(npar)], search = object$search,
                   warnings = object$warnings),
              class = "summary.tps")
}

print.summary.tps <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
    cat(x$title, "\n\nCall: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
    if (!is.null(x$nknots)) cat(x$points, "\n\n", sep = "")
    cat("Unpenalised coefficients:\n")
    print(x$parametric, digits = digits)
    rows <- c(sprintf("%d", x$n), sprintf("%d", x$nu), format(x$lambda, digits = digits),
              format(x$log10.nlambda, digits = digits), format(x$score, digits = digits),
              format(x$edf, digits = digits), format(x$df.residual, digits = digits),
              format(x$sigma, digits = digits), format(x$rss, digits = digits),
              format(x$r.squared, digits = digits))
    labels <- c("observations", "distinct points", "lambda", "log10(n*lambda)",
                paste(x$criterion, "score"), "equivalent df", "residual df", "sigma",
                "residual sum of squares", "R-squared")
    if (!is.null(x$nknots)) {
        rows <- append(rows, sprintf("%d", x$nknots), 2)
        labels <- append(labels, "knots", 2)
    }
    if (!is.na(x$pure.error)) {
        rows <- c(rows, format(x$pure.error, digits = digits))
        labels <- c(labels, "pure-error sum of squares")
    }
    cat("\n", sprintf("%-26s %s\n", labels, rows), sep = "")
    .print_search_summary(x$search, x$warnings)
    invisible(x)
}

plot.tps <- function(x, which = c("fit", "criterion"), se = TRUE, ngrid = NULL,
                     ask = prod(par("mfcol")) < length(which) && dev.interactive(), ...) {
    which <- match.arg(which, several.ok = TRUE)
    if (x$dim > 2 && "fit" %in% which) {
        message("plot: the fit is drawn in one or two variables only; showing the criterion")
        which <- "criterion"
    }
    if (ask) {
        old <- devAskNewPage(TRUE)
        on.exit(devAskNewPage(old))
    }
    for (w in which) {
        if (w == "criterion") .plot_criterion(x, ...)
        else if (x$dim == 1) .plot_curve(x, se, if (is.null(ngrid)) 200L else ngrid, ...)
        else .plot_surface(x, if (is.null(ngrid)) 50L else ngrid, ...)
    }
    invisible(x)
}

# The criterion table of the last search, and the chosen point.
.plot_criterion <- function(x, ...) {
    tab <- x$crittab
    if (nrow(tab) == 0) {
        message("plot: the search evaluated no grid (ngrid = 0)")
        return(invisible())
    }
    # A criterion that spans decades (toward interpolation) on a log scale.
    wide <- all(tab$score > 0) && max(tab$score) > 100 * min(tab$score)
    plot(tab$log10.nlambda, tab$score, type = "l", xlab = "log10(n*lambda)",
         ylab = paste(x$criterion, "score"), log = if (wide) "y" else "", ...)
    points(x$log10.nlambda, x$score, pch = 19)
    abline(v = x$log10.nlambda, lty = 3)
}

# The covariate part of the fit at the observations, removed from the data
# so that the plot shows the smooth part and partial residuals.
.covariate_part <- function(x) {
    ncov <- ncol(x$z)
    if (ncov == 0) return(numeric(x$n))
    drop(x$z %*% x$coefficients[x$npoly + seq_len(ncov)])
}

.response_label <- function(x) {
    if (!is.null(x$formula)) paste(deparse(x$formula[[2]]), collapse = "") else "y"
}

# One variable: the data (partial residuals with covariates), the fitted
# curve and a band of two standard errors at the design points.
.plot_curve <- function(x, se, ngrid, ...) {
    shift <- .covariate_part(x)
    xs <- x$x[, 1]
    grid <- seq(min(xs), max(xs), length.out = ngrid)
    curve <- .spline_values(x, matrix(grid), matrix(0, ngrid, ncol(x$z)))
    centre <- x$fitted.values - shift
    o <- order(xs)
    band <- 2 * .standard_errors(x)
    ylim <- range(x$y - shift, curve, if (se) c(centre - band, centre + band))
    ylab <- if (ncol(x$z)) paste("partial residuals of", .response_label(x)) else .response_label(x)
    plot(xs, x$y - shift, xlab = x$smooth, ylab = ylab, ylim = ylim, ...)
    if (se) {
        polygon(c(xs[o], rev(xs[o])), c(centre[o] + band[o], rev(centre[o] - band[o])),
                col = adjustcolor("grey", 0.4), border = NA)
    }
    lines(grid, curve, lwd = 2)
}

# Two variables: the smooth part on a grid over the range of the data, as
# an image with contours, and the design points.
.plot_surface <- function(x, ngrid, ...) {
    g1 <- seq(min(x$x[, 1]), max(x$x[, 1]), length.out = ngrid)
    g2 <- seq(min(x$x[, 2]), max(x$x[, 2]), length.out = ngrid)
    grid <- as.matrix(expand.grid(g1, g2))
    surface <- matrix(.spline_values(x, grid, matrix(0, nrow(grid), ncol(x$z))), ngrid, ngrid)
    image(g1, g2, surface, xlab = x$smooth[1], ylab = x$smooth[2],
          col = hcl.colors(24, "YlOrRd", rev = TRUE), ...)
    contour(g1, g2, surface, add = TRUE)
    points(x$x[, 1], x$x[, 2], pch = ".", cex = 2)
}
