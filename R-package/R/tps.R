# tps() and ptps(): thin plate and partial thin plate smoothing splines by
# generalized cross-validation (the library's dtpss_ and dptpss_).

tps <- function(x, ...) UseMethod("tps")

tps.formula <- function(formula, data = NULL, subset, weights, na.action, m = NULL,
                        replicates = TRUE, lgrange = NULL, lambda = NULL, ngrid = 41,
                        widen = TRUE, knots = NULL, criterion = c("GCV", "GML", "UBR"), ...) {
    .spline_method("tps", match.call(), parent.frame(), formula, data, m, replicates, NULL,
                   lgrange, lambda, ngrid, widen, knots = knots,
                   criterion = match.arg(criterion), ...)
}

tps.default <- function(x, y, z = NULL, weights = NULL, ..., na.action = na.omit) {
    .default_method("tps", tps.formula, match.call(), x, y, z, na.action, weights = weights, ...)
}

ptps <- function(x, ...) UseMethod("ptps")

ptps.formula <- function(formula, data = NULL, subset, na.action, m = NULL, group1 = NULL,
                         lgrange = NULL, lambda = NULL, ngrid = 41, widen = TRUE, ...) {
    .spline_method("ptps", match.call(), parent.frame(), formula, data, m, TRUE, group1,
                   lgrange, lambda, ngrid, widen, ...)
}

ptps.default <- function(x, y, z = NULL, ..., na.action = na.omit) {
    .default_method("ptps", ptps.formula, match.call(), x, y, z, na.action, ...)
}

# The formula methods of both: the model frame, the terms of group1 (ptps),
# the fit, and the call as the user wrote it.
.spline_method <- function(fun, mcall, frame, formula, data, m, replicates, group1, lgrange,
                           lambda, ngrid, widen, knots = NULL, criterion = "GCV", ...) {
    .dots_unused(fun, ...)
    mf <- .model_frame(fun, mcall, frame, formula, data)
    labels <- if (is.null(mf$lin.terms)) character(0) else attr(mf$lin.terms, "term.labels")
    if (!is.null(group1) && (!is.character(group1) || !all(group1 %in% labels)))
        .stopf(fun, "group1 must name linear terms of the formula (%s)",
               if (length(labels)) paste(labels, collapse = ", ") else "there are none")
    fit <- .spline_fit(fun, mf, m, replicates = .flag(fun, replicates, "replicates"),
                       args = .search_args(fun, ngrid, lgrange, lambda),
                       widen = .flag(fun, widen, "widen"), group1 = match(group1, labels),
                       knots = knots, criterion = criterion)
    fit$call <- .generic_call(mcall, fun)
    fit$formula <- formula
    fit
}

# The default methods: x, y and z as a data frame and a formula; weights,
# when given, a column of that frame that the formula method finds by name.
.default_method <- function(fun, method, mcall, x, y, z, na.action, weights = NULL, ...) {
    d <- .default_frame(fun, x, y, z)
    if (is.null(weights)) {
        fit <- method(d$formula, data = d$data, na.action = na.action, ...)
    } else {
        if (length(weights) != nrow(d$data))
            .stopf(fun, "weights has %d values but x has %d rows", length(weights), nrow(d$data))
        d$data[[".weights"]] <- weights
        # The call names the column, as a formula call names its weights.
        fit <- do.call(method, c(list(d$formula, data = d$data, na.action = na.action,
                                      weights = as.name(".weights")), list(...)))
    }
    fit$call <- .generic_call(mcall, fun)
    fit
}

.dots_unused <- function(fun, ...) {
    extra <- names(list(...))
    if (length(list(...)))
        .stopf(fun, "unknown argument%s: %s", if (length(extra) > 1) "s" else "",
               paste(if (is.null(extra)) "(unnamed)" else extra, collapse = ", "))
}

# The order: at least 2 (the cubic spline in one variable, the thin plate
# spline in two) and 2m > d.
.order <- function(fun, m, dim) {
    if (is.null(m)) return(max(2L, dim %/% 2L + 1L))
    m <- .count(fun, m, "m", lo = 1)
    if (2L * m <= dim)
        .stopf(fun, "the order m must satisfy 2m > d: m = %d with d = %d smooth variables (m >= %d)",
               m, dim, dim %/% 2L + 1L)
    m
}

# One thin plate fit (tps: dtpss_ with the covariates as its ncov; ptps:
# dptpss_ with the linear terms of group1 first and the rest second),
# searched by .tarn_search, as an object of class "tps" ("ptps", "tps").
.spline_fit <- function(fun, mf, m, replicates, args, widen, group1, knots = NULL,
                        criterion = "GCV") {
    X <- mf$X
    y <- mf$y
    n <- length(y)
    dim <- ncol(X)
    m <- .order(fun, m, dim)
    partial <- fun == "ptps"
    # tps on knots: given, with weights or a criterion other than GCV (every
    # distinct point a knot unless knots says otherwise), or by default above
    # .knots_threshold distinct points.
    if (!partial) {
        on <- !is.null(knots) || !is.null(mf$weights) || criterion != "GCV"
        if (!on && length(.distinct_rows(X)) > .knots_threshold) {
            knots <- .knots_default(dim)
            on <- TRUE
        }
        if (on) return(.knots_fit(fun, mf, m, knots, criterion, args, widen))
    }
    first <- if (partial) mf$assign %in% group1 else rep(TRUE, ncol(mf$Z))
    Z <- mf$Z[, c(which(first), which(!first)), drop = FALSE]
    ncov1 <- sum(first)
    ngrid <- args$ngrid
    if (partial) {
        routine <- "dptpss_"
        run <- function(lg, keep)
            .Call(C_rtarn_ptps, X, y, Z, ncov1, m, ngrid, lg, 1L + 10L * keep)
    } else {
        routine <- "dtpss_"
        run <- function(lg, keep)
            .Call(C_rtarn_tps, X, y, Z, m, ngrid, lg, replicates + 10L + 100L * keep)
    }
    r <- .tarn_search(fun, routine, run, n, args, widen, "GCV")
    nsv <- r$iout[1]
    ncoef <- r$iout[2]
    nnull <- r$iout[3]
    nu <- r$iout[4]
    npoly <- .Call(C_rtarn_mkpoly, m, dim)
    r$warnings <- c(r$warnings, .singular_warning(fun, r, nsv, nu - npoly - ncov1))
    points <- matrix(r$points, n, dim)[seq_len(nu), , drop = FALSE]
    colnames(points) <- colnames(X)
    smooth <- paste0("s(", paste(colnames(X), collapse = ","), ")")
    coef <- r$coef[seq_len(ncoef)]
    names(coef) <- c(.monomial_labels(m, colnames(X)), colnames(Z), paste0(smooth, ".", seq_len(nu)))
    fitted <- r$fitted
    names(fitted) <- names(y)
    trace <- r$fitsum[4]
    fit <- list(
        coefficients = coef, fitted.values = fitted, residuals = y - fitted, hat = r$hat,
        lambda = r$fitsum[1], log10.nlambda = r$srchsum[1], criterion = "GCV",
        score = r$srchsum[4], edf = n - trace, df.residual = trace,
        sigma = .sigma(r$fitsum[3], trace), rss = r$fitsum[3],
        pure.error = if (partial) NA_real_ else r$fitsum[5],
        n = n, nu = nu, m = m, dim = dim, npoly = npoly, ncov1 = ncov1,
        ncov2 = ncol(Z) - ncov1, nnull = nnull, points = points, sv = r$sv[seq_len(max(nsv, 0))],
        crittab = data.frame(log10.nlambda = r$crittab[seq_len(ngrid)],
                             score = r$crittab[max(ngrid, 1) + seq_len(ngrid)]),
        search = r$search, info = r$info, warnings = r$warnings,
        replicates = replicates, y = y, x = X, z = Z, smooth = colnames(X),
        terms = mf$terms, lin.terms = mf$lin.terms, xlevels = mf$xlevels,
        contrasts = mf$contrasts, column.order = c(which(first), which(!first)),
        na.action = mf$na.action, driver = routine)
    class(fit) <- if (partial) c("ptps", "tps") else "tps"
    fit
}

# The call as the user wrote it: the generic's name, not the method's.
.generic_call <- function(call, name) {
    call[[1L]] <- as.name(name)
    call
}
