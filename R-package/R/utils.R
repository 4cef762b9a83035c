# Checks of the arguments, shared by the user functions. Each stops with a
# message that names the argument, before the library is called.

.stopf <- function(fun, ...) stop(paste0(fun, ": ", sprintf(...)), call. = FALSE)

.count <- function(fun, v, name, lo = -Inf, hi = Inf) {
    if (length(v) != 1 || !is.numeric(v) || is.na(v) || v != round(v))
        .stopf(fun, "%s must be a whole number", name)
    if (v < lo) .stopf(fun, "%s must be at least %s, it is %s", name, format(lo), format(v))
    if (v > hi) .stopf(fun, "%s must be at most %s, it is %s", name, format(hi), format(v))
    as.integer(v)
}

.number <- function(fun, v, name, lo = -Inf, positive = FALSE) {
    if (length(v) != 1 || !is.numeric(v) || !is.finite(v))
        .stopf(fun, "%s must be a finite number", name)
    if (positive && !(v > 0)) .stopf(fun, "%s must be positive, it is %s", name, format(v))
    if (v < lo) .stopf(fun, "%s must be at least %s, it is %s", name, format(lo), format(v))
    as.double(v)
}

.flag <- function(fun, v, name) {
    if (!is.logical(v) || length(v) != 1 || is.na(v)) .stopf(fun, "%s must be TRUE or FALSE", name)
    v
}

# A double matrix of finite numbers (a vector becomes one column).
.real_matrix <- function(fun, x, name) {
    if (is.data.frame(x)) x <- as.matrix(x)
    if (is.null(dim(x))) x <- matrix(x, ncol = 1)
    if (!is.numeric(x) && !is.logical(x)) .stopf(fun, "%s must be numeric", name)
    if (!all(is.finite(x))) .stopf(fun, "values that are not finite in %s", name)
    storage.mode(x) <- "double"
    x
}

.real_vector <- function(fun, y, name, n = NULL) {
    if (!is.numeric(y) || !is.null(dim(y)) && length(dim(y)) > 1 && ncol(y) != 1)
        .stopf(fun, "%s must be a numeric vector", name)
    if (!all(is.finite(y))) .stopf(fun, "values that are not finite in %s", name)
    if (!is.null(n) && length(y) != n)
        .stopf(fun, "%s has %d values but there are %d observations", name, length(y), n)
    as.double(y)
}

# The search arguments: ngrid, the caller's interval lgrange, a fixed lambda.
.search_args <- function(fun, ngrid, lgrange, lambda) {
    ngrid <- .count(fun, ngrid, "ngrid", lo = 0, hi = 1e5)
    if (!is.null(lgrange)) {
        if (!is.numeric(lgrange) || length(lgrange) != 2 || !all(is.finite(lgrange)))
            .stopf(fun, "lgrange must be two finite numbers, the ends of the interval of log10(n*lambda)")
        if (lgrange[1] > lgrange[2]) .stopf(fun, "lgrange must be increasing")
        lgrange <- as.double(lgrange)
    }
    if (!is.null(lambda)) {
        lambda <- .number(fun, lambda, "lambda", positive = TRUE)
        if (!is.null(lgrange)) .stopf(fun, "give lambda or lgrange, not both")
    }
    list(ngrid = ngrid, lgrange = lgrange, lambda = lambda)
}

# The criterion codes of the library: 0 GML, 1 GCV, 2 UBR.
.criteria <- c(GML = 0L, GCV = 1L, UBR = 2L)

# Rows with a missing value dropped by na.action, with a message as the
# count; returns the kept data frame (with its "na.action" attribute).
.drop_missing <- function(fun, frame, na.action) {
    kept <- na.action(frame)
    nas <- attr(kept, "na.action")
    if (length(nas))
        message(sprintf("%s: %d observation%s with missing values dropped", fun, length(nas),
                        if (length(nas) == 1) "" else "s"))
    if (nrow(kept) == 0) .stopf(fun, "no observations without missing values")
    kept
}

# sqrt(RSS / (n - edf)). The library forms the part of the residual sum of
# squares outside the fitted directions by a subtraction that can come out
# slightly below 0 when the fit is exact; that is 0.
.sigma <- function(rss, trace) sqrt(max(rss, 0) / trace)
