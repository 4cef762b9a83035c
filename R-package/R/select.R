# Adaptive basis selection: select() (forward selection and the model size:
# presele2_, nbsele_), has() (the hybrid adaptive spline fit: has1_) and
# gdf() (the selection cost by perturbation: libcost2_).

.methods <- c(GCV = 1L, AIC = 2L, BIC = 3L, Cp = 4L)

# The candidate matrix, the response and the counts, with rows holding a
# missing value dropped; the forced columns must be independent.
.selection_args <- function(fun, x, y, nforce, nmax, na.action) {
    if (is.null(dim(x))) x <- matrix(x, ncol = 1)
    if (!is.numeric(x)) .stopf(fun, "x must be a numeric matrix of candidate columns")
    if (length(y) != nrow(x)) .stopf(fun, "y has %d values but x has %d rows", length(y), nrow(x))
    frame <- .drop_missing(fun, data.frame(y = y, x = I(as.matrix(x))), na.action)
    X <- .real_matrix(fun, unclass(frame$x), "x")
    if (is.null(colnames(X))) colnames(X) <- paste0("x", seq_len(ncol(X)))
    y <- .real_vector(fun, frame$y, "y")
    n <- length(y)
    ncand <- ncol(X)
    nforce <- .count(fun, nforce, "nforce", lo = 0, hi = ncand)
    nmax <- if (is.null(nmax)) min(n, ncand) else
        .count(fun, nmax, "nmax", lo = max(nforce, 1), hi = min(n, ncand))
    if (nmax < max(nforce, 1)) .stopf(fun, "there must be more observations than forced columns")
    if (nforce > 0 && qr(X[, seq_len(nforce), drop = FALSE])$rank < nforce)
        .stopf(fun, "the forced columns x[, 1:%d] are linearly dependent", nforce)
    list(X = X, y = y, n = n, ncand = ncand, nforce = nforce, nmax = nmax,
         na.action = attr(frame, "na.action"))
}

select <- function(x, y, nforce = 0, nmax = NULL, method = c("GCV", "AIC", "BIC", "Cp"),
                   cost = 2, na.action = na.omit) {
    fun <- "select"
    method <- match.arg(method)
    a <- .selection_args(fun, x, y, nforce, nmax, na.action)
    cost <- .number(fun, cost, "cost", positive = TRUE)
    r <- .Call(C_rtarn_select, a$X, a$y, a$nforce, a$nmax, .methods[[method]], cost)
    steps <- r$steps
    order <- r$isel[seq_len(steps)]
    structure(list(order = order, columns = colnames(a$X)[order], steps = steps,
                   rss = r$rss[seq_len(steps)], criterion = r$crit[seq_len(steps)],
                   nsel = r$nsel, selected = order[seq_len(r$nsel)],
                   fitted = matrix(r$fitv, a$n, a$nmax)[, seq_len(steps), drop = FALSE],
                   method = method, cost = cost, nforce = a$nforce, n = a$n,
                   na.action = a$na.action, call = match.call()),
              class = "selection")
}

fitted.selection <- function(object, size = object$nsel, ...) {
    size <- .count("fitted", size, "size", lo = 1, hi = object$steps)
    napredict(object$na.action, object$fitted[, size])
}

print.selection <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
    cat(sprintf("Forward selection of %d columns, the model size by %s (cost %s)\n\n", x$steps,
                x$method, format(x$cost, digits = digits)))
    tab <- data.frame(size = seq_len(x$steps), column = x$columns,
                      rss = signif(x$rss, digits), criterion = signif(x$criterion, digits),
                      chosen = ifelse(seq_len(x$steps) == x$nsel, "<-", ""))
    print(tab, row.names = FALSE)
    invisible(x)
}

summary.selection <- function(object, ...) object

plot.selection <- function(x, ...) {
    .plot_sizes(x$criterion, x$nsel, x$method, ...)
    invisible(x)
}

has <- function(x, y, nforce, nmax = NULL, method = c("GCV", "AIC", "BIC", "Cp"), cost = 2,
                ridge = 1e-3, criterion = c("GCV", "GML", "UBR"), truncate = NULL,
                lgrange = NULL, ngrid = 41, widen = TRUE, na.action = na.omit) {
    fun <- "has"
    method <- match.arg(method)
    criterion <- match.arg(criterion)
    a <- .selection_args(fun, x, y, nforce, nmax, na.action)
    if (a$ncand - a$nforce > a$n)
        .stopf(fun, "the kernel layout allows at most n = %d candidates beyond the forced ones, there are %d",
               a$n, a$ncand - a$nforce)
    cost <- .number(fun, cost, "cost", positive = TRUE)
    ridge <- .number(fun, ridge, "ridge", lo = 0)
    trtol <- if (is.null(truncate)) 0 else .number(fun, truncate, "truncate", lo = 0)
    args <- .search_args(fun, ngrid, lgrange, NULL)
    job <- 1000L * !is.null(truncate)
    run <- function(lg, keep)
        .Call(C_rtarn_has, a$X, a$y, a$nforce, a$nmax, .methods[[method]], cost, ridge, 0L,
              .criteria[[criterion]], args$ngrid, lg, job + 10L * keep, trtol)
    r <- run(c(0, 0), FALSE)
    warnings <- character(0)
    search <- NULL
    if (r$refit) {
        r <- .tarn_search(fun, "has1_", function(lg, keep) if (keep) run(lg, TRUE) else r,
                          a$n, args, .flag(fun, widen, "widen"), criterion)
        warnings <- r$warnings
        search <- r$search
        if (r$info == -3L)
            warnings <- c(warnings, .tarn_warn(fun, sprintf(
                "the penalty of the refit has lower rank than its %d penalised columns: %d columns were left unpenalised",
                r$nsel - a$nforce, r$nforce)))
    }
    k <- r$nsel
    selected <- r$isel[seq_len(k)]
    if (r$refit) {
        coef <- r$coef[seq_len(k)]
        fitted <- r$fitted
        edf <- r$edf
    } else {
        # No penalised part: the least-squares fit of the chosen columns.
        coef <- if (k) qr.coef(qr(a$X[, selected, drop = FALSE]), a$y) else numeric(0)
        fitted <- if (k) matrix(r$fitv, a$n, a$nmax)[, k] else numeric(a$n)
        edf <- k
    }
    names(coef) <- colnames(a$X)[selected]
    steps <- r$steps
    structure(list(
        coefficients = coef, fitted.values = fitted, residuals = a$y - fitted,
        selected = selected, nsel = k, order = r$isel[seq_len(steps)],
        edf = edf, sigma = if (r$refit) r$sighat else NA_real_, refit = r$refit,
        nforce = r$nforce, criterion = criterion, method = method, cost = cost,
        score = if (r$refit && criterion == "GCV") a$n * r$rsstr[1] / r$rsstr[2]^2 else NA_real_,
        crit = r$crit[seq_len(steps)], rss = r$rss[seq_len(steps)], ncand = a$ncand,
        n = a$n, search = search, info = r$info, warnings = warnings,
        na.action = a$na.action, call = match.call()),
        class = "has")
}

fitted.has <- function(object, ...) napredict(object$na.action, object$fitted.values)

residuals.has <- function(object, ...) naresid(object$na.action, object$residuals)

coef.has <- function(object, ...) object$coefficients

predict.has <- function(object, newdata, ...) {
    if (missing(newdata) || is.null(newdata)) return(fitted(object))
    X <- if (is.null(dim(newdata))) matrix(newdata, nrow = 1) else as.matrix(newdata)
    if (ncol(X) != object$ncand)
        .stopf("predict", "newdata has %d columns but the fit has %d candidates", ncol(X),
               object$ncand)
    drop(X[, object$selected, drop = FALSE] %*% object$coefficients)
}

print.has <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
    cat("Hybrid adaptive spline\n\nCall: ", paste(deparse(x$call), collapse = "\n"), "\n\n",
        sep = "")
    cat(sprintf("%d of %d candidates selected (model size by %s, cost %s): %s\n", x$nsel,
                x$ncand, x$method, format(x$cost, digits = digits),
                paste(names(x$coefficients), collapse = " ")))
    if (x$refit) {
        cat(sprintf("refit by %s: equivalent degrees of freedom %s, sigma %s%s\n", x$criterion,
                    format(x$edf, digits = digits), format(x$sigma, digits = digits),
                    if (is.na(x$score)) "" else
                        sprintf(", GCV score %s", format(x$score, digits = digits))))
    } else {
        cat("no penalised column chosen: least-squares fit of the forced columns\n")
    }
    if (length(x$warnings)) cat(sprintf("warning: %s\n", x$warnings), sep = "")
    invisible(x)
}

summary.has <- function(object, ...) {
    structure(object, class = c("summary.has", "has"))
}

print.summary.has <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
    print.has(x, digits = digits)
    cat("\nCoefficients:\n")
    print(x$coefficients, digits = digits)
    .print_search_summary(x$search, x$warnings)
    invisible(x)
}

plot.has <- function(x, ...) {
    .plot_sizes(x$crit, x$nsel, x$method, ...)
    invisible(x)
}

gdf <- function(x, y, sigma, nforce = 0, nmax = NULL, nrep = 50, seed = NULL,
                na.action = na.omit) {
    fun <- "gdf"
    a <- .selection_args(fun, x, y, nforce, nmax, na.action)
    sigma <- .number(fun, sigma, "sigma", positive = TRUE)
    nrep <- .count(fun, nrep, "nrep", lo = 2, hi = .Machine$integer.max)
    # The library's normal generator is seeded from R's generator unless a
    # seed is given, so that set.seed() makes the result reproducible.
    seed <- if (is.null(seed)) sample.int(32706L, 1L) else
        .count(fun, seed, "seed", lo = 1, hi = .Machine$integer.max)
    r <- .Call(C_rtarn_gdf, a$X, a$y, a$nforce, a$nmax, nrep, sigma, seed)
    structure(list(gdf = r$gdf[seq_len(a$nmax)], cost = r$cost[seq_len(a$nmax)],
                   order = r$isel[seq_len(r$steps)], rss = r$rss[seq_len(r$steps)],
                   nforce = a$nforce, nrep = nrep, sigma = sigma, seed = seed,
                   call = match.call()),
              class = "gdf")
}

print.gdf <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
    cat(sprintf("Generalized degrees of freedom of forward selection (%d perturbations, sigma %s, seed %d)\n\n",
                x$nrep, format(x$sigma, digits = digits), x$seed))
    print(data.frame(size = seq_along(x$gdf), gdf = signif(x$gdf, digits),
                     cost = signif(x$cost, digits)), row.names = FALSE)
    cat(sprintf("\ncost per selected basis: %s\n", format(x$cost[length(x$cost)], digits = digits)))
    invisible(x)
}

summary.gdf <- function(object, ...) object

plot.gdf <- function(x, ...) {
    size <- seq_along(x$gdf)
    plot(size, x$gdf, type = "b", xlab = "model size", ylab = "generalized degrees of freedom", ...)
    abline(0, 1, lty = 3)
    invisible(x)
}
