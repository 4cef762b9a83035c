# snsm(): general penalised regression, ||y - X b||^2 + n*lambda*b'Sb, with
# the smoothing parameter chosen by generalized cross-validation (GCV),
# generalized maximum likelihood (GML) or an unbiased risk (UBR): the
# library's dsnsm1_.

snsm <- function(x, y, penalty, nnull = NULL, criterion = c("GCV", "GML", "UBR"),
                 truncate = NULL, lgrange = NULL, lambda = NULL, ngrid = 41, widen = TRUE,
                 na.action = na.omit) {
    fun <- "snsm"
    criterion <- match.arg(criterion)
    if (is.null(dim(x))) x <- matrix(x, ncol = 1)
    if (!is.numeric(x)) .stopf(fun, "x must be a numeric matrix")
    if (length(y) != nrow(x)) .stopf(fun, "y has %d values but x has %d rows", length(y), nrow(x))
    frame <- .drop_missing(fun, data.frame(y = y, x = I(as.matrix(x))), na.action)
    X <- .real_matrix(fun, unclass(frame$x), "x")
    y <- .real_vector(fun, frame$y, "y")
    npar <- ncol(X)
    S <- .real_matrix(fun, penalty, "penalty")
    if (!identical(dim(S), c(npar, npar)))
        .stopf(fun, "penalty must be %d x %d (x has %d columns)", npar, npar, npar)
    if (max(abs(S - t(S))) > 1e-12 * max(abs(S), .Machine$double.xmin))
        .stopf(fun, "penalty must be symmetric")
    declared <- !is.null(nnull)
    # Without nnull the reduction finds the null space of the penalty from
    # its numerical rank (it raises a declared 0).
    nn <- if (declared) .count(fun, nnull, "nnull", lo = 0, hi = npar - 1) else 0L
    if (nn > length(y)) .stopf(fun, "nnull = %d exceeds the %d observations", nn, length(y))
    trtol <- if (is.null(truncate)) 0 else .number(fun, truncate, "truncate", lo = 0)
    args <- .search_args(fun, ngrid, lgrange, lambda)
    imeth <- .criteria[[criterion]]
    job <- 1L + 1000L * !is.null(truncate)
    run <- function(lg, keep)
        .Call(C_rtarn_snsm, X, y, S, nn, trtol, imeth, args$ngrid, lg, job + 10L * keep)
    side <- function(r) if (r$info == -3L) .search_side_t(r) else .search_side(r)
    r <- .tarn_search(fun, "dsnsm1_", run, length(y), args, .flag(fun, widen, "widen"),
                      criterion, side)
    if (r$info == -3L && declared)
        r$warnings <- c(r$warnings, .tarn_warn(fun, sprintf(
            "the penalty has rank %d: the null space was raised from %d to %d", npar - r$nnull, nn,
            r$nnull)))
    n <- length(y)
    trace <- r$fitsum[4]
    coef <- r$coef[seq_len(npar)]
    names(coef) <- colnames(X)
    fitted <- r$fitted
    ngrid <- args$ngrid
    structure(list(
        coefficients = coef, fitted.values = fitted, residuals = y - fitted, hat = r$hat,
        lambda = r$fitsum[1], log10.nlambda = r$srchsum[1], criterion = criterion,
        score = r$srchsum[4], edf = n - trace, df.residual = trace,
        sigma = .sigma(r$fitsum[3], trace), rss = r$fitsum[3], penalty.value = r$fitsum[2],
        truncation = r$fitsum[5], n = n, npar = npar, nnull = r$nnull, nsv = r$iout[1],
        sv = r$sv[seq_len(max(r$iout[1], 0))],
        crittab = data.frame(log10.nlambda = r$crittab[seq_len(ngrid)],
                             score = r$crittab[max(ngrid, 1) + seq_len(ngrid)]),
        search = r$search, info = r$info, warnings = r$warnings, y = y,
        na.action = attr(frame, "na.action"), call = match.call()),
        class = "snsm")
}

fitted.snsm <- function(object, ...) napredict(object$na.action, object$fitted.values)

residuals.snsm <- function(object, ...) naresid(object$na.action, object$residuals)

coef.snsm <- function(object, ...) object$coefficients

predict.snsm <- function(object, newdata, se.fit = FALSE, ...) {
    se.fit <- .flag("predict", se.fit, "se.fit")
    if (missing(newdata) || is.null(newdata)) return(.design_prediction(object, se.fit))
    if (se.fit)
        .stopf("predict", "se.fit is available at the design points only: call predict() without newdata")
    X <- if (is.null(dim(newdata))) matrix(newdata, ncol = 1) else as.matrix(newdata)
    if (ncol(X) != object$npar)
        .stopf("predict", "newdata has %d columns but the fit has %d coefficients", ncol(X),
               object$npar)
    drop(X %*% object$coefficients)
}

print.snsm <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
    cat("Penalised regression by ", x$criterion, "\n\nCall: ",
        paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
    cat(sprintf("%d observations, %d coefficients, null space of dimension %d\n", x$n, x$npar,
                x$nnull))
    .print_search_result(x, digits)
    invisible(x)
}

summary.snsm <- function(object, ...) {
    y <- object$y
    structure(c(object[c("call", "n", "npar", "nnull", "nsv", "criterion", "score", "lambda",
                         "log10.nlambda", "edf", "df.residual", "sigma", "rss",
                         "penalty.value", "coefficients", "search", "warnings")],
                list(r.squared = 1 - object$rss / sum((y - mean(y))^2))),
              class = "summary.snsm")
}

print.summary.snsm <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
    cat("Penalised regression by ", x$criterion, "\n\nCall: ",
        paste(deparse(x$call), collapse = "\n"), "\n\nCoefficients:\n", sep = "")
    print(x$coefficients, digits = digits)
    labels <- c("observations", "coefficients", "null-space dimension", "singular values used",
                "lambda", "log10(n*lambda)", paste(x$criterion, "score"), "equivalent df",
                "residual df", "sigma", "residual sum of squares", "penalty value", "R-squared")
    rows <- c(x$n, x$npar, x$nnull, x$nsv,
              vapply(x[c("lambda", "log10.nlambda", "score", "edf", "df.residual", "sigma", "rss",
                         "penalty.value", "r.squared")], format, "", digits = digits))
    cat("\n", sprintf("%-26s %s\n", labels, rows), sep = "")
    .print_search_summary(x$search, x$warnings)
    invisible(x)
}

plot.snsm <- function(x, ...) {
    .plot_criterion(x, ...)
    invisible(x)
}
