# The model frame of the spline functions: a formula y ~ x1 + x2 (every
# term a smooth variable) or y ~ s(x1, x2) + z1 + z2 (the variables of s()
# smooth, the other terms linear covariates), the data, subset and
# na.action as lm takes them.

# The smooth variables and linear terms of a formula, from its terms.
.split_formula <- function(fun, formula, data) {
    tt <- terms(formula, specials = "s", data = data)
    if (attr(tt, "response") == 0) .stopf(fun, "the formula needs a response: y ~ ...")
    labels <- attr(tt, "term.labels")
    vars <- attr(tt, "variables")
    sp <- attr(tt, "specials")$s
    if (length(sp) > 1) .stopf(fun, "the formula may hold one smooth term s(...) only")
    if (length(sp) == 1) {
        call <- vars[[sp + 1]]
        args <- as.list(call)[-1]
        if (length(args) == 0 || !is.null(names(args)) && any(names(args) != ""))
            .stopf(fun, "s() takes the smooth variables only, e.g. s(x1, x2)")
        smooth <- vapply(args, function(a) paste(deparse(a), collapse = ""), "")
        label <- paste(deparse(call), collapse = "")
        linear <- labels[labels != label]
    } else {
        smooth <- labels
        linear <- character(0)
    }
    if (length(smooth) == 0) .stopf(fun, "the formula has no smooth variable")
    if (any(attr(tt, "order")[labels %in% smooth] > 1))
        .stopf(fun, "the smooth variables must be single variables, not interactions")
    list(response = vars[[attr(tt, "response") + 1]], smooth = smooth, linear = linear,
         env = environment(formula))
}

# Evaluates the model frame (in the caller's frame, as lm does) and builds
# the smooth design X, the covariates Z (treatment contrasts, without an
# intercept: the polynomial part has the constant) and the response.
.model_frame <- function(fun, mcall, frame, formula, data) {
    parts <- .split_formula(fun, formula, data)
    rhs <- c(parts$smooth, parts$linear)
    full <- reformulate(rhs, response = parts$response, env = parts$env)
    mf <- mcall[c(1L, match(c("formula", "data", "subset", "weights", "na.action"), names(mcall),
                            0L))]
    mf$formula <- full
    mf$drop.unused.levels <- TRUE
    mf[[1L]] <- quote(stats::model.frame)
    mf <- eval(mf, frame)
    nas <- attr(mf, "na.action")
    if (length(nas))
        message(sprintf("%s: %d observation%s with missing values dropped", fun, length(nas),
                        if (length(nas) == 1) "" else "s"))
    if (nrow(mf) == 0) .stopf(fun, "no observations without missing values")
    y <- model.response(mf, "numeric")
    if (!is.numeric(y)) .stopf(fun, "the response must be numeric")
    X <- .smooth_matrix(fun, mf, parts$smooth)
    lin <- .linear_terms(parts$linear, parts$env)
    Z <- .linear_matrix(lin, mf, NULL)
    w <- model.weights(mf)
    if (!is.null(w)) {
        w <- .real_vector(fun, w, "weights")
        if (!all(w > 0)) .stopf(fun, "weights must be positive: leave out the observations of weight 0")
    }
    list(y = .real_vector(fun, y, "the response"), X = .real_matrix(fun, X, "the smooth variables"),
         weights = w,
         Z = .real_matrix(fun, Z, "the covariates"), smooth = parts$smooth,
         terms = terms(mf), lin.terms = lin, assign = attr(Z, "assign"),
         xlevels = .getXlevels(terms(mf), mf), contrasts = attr(Z, "contrasts"),
         na.action = nas)
}

.smooth_matrix <- function(fun, mf, smooth) {
    X <- mf[, 1 + seq_along(smooth), drop = FALSE]
    ok <- vapply(X, function(v) is.numeric(v) && is.null(dim(v)), TRUE)
    if (!all(ok)) .stopf(fun, "the smooth variables must be numeric: %s is not",
                         paste(smooth[!ok], collapse = ", "))
    X <- as.matrix(X)
    colnames(X) <- smooth
    X
}

.linear_terms <- function(linear, env) {
    if (length(linear) == 0) return(NULL)
    delete.response(terms(reformulate(linear, env = env)))
}

# The covariate columns of the linear terms in a model frame: the model
# matrix without its intercept column.
.linear_matrix <- function(lin, mf, contrasts) {
    n <- nrow(mf)
    if (is.null(lin)) return(structure(matrix(0, n, 0), assign = integer(0)))
    Z <- model.matrix(lin, mf, contrasts.arg = contrasts)
    keep <- colnames(Z) != "(Intercept)"
    structure(Z[, keep, drop = FALSE], assign = attr(Z, "assign")[keep],
              contrasts = attr(Z, "contrasts"))
}

# The default interface: x (a vector or matrix of the smooth variables), y
# and z (linear covariates) as a data frame and a formula, so that both
# interfaces share one path and predict() takes newdata by column name.
.default_frame <- function(fun, x, y, z) {
    x <- as.data.frame(if (is.null(dim(x))) list(x = x) else x)
    if (is.null(colnames(x)) || all(grepl("^V[0-9]+$", colnames(x))))
        colnames(x) <- if (ncol(x) == 1) "x" else paste0("x", seq_len(ncol(x)))
    colnames(x) <- make.names(colnames(x), unique = TRUE)
    d <- x
    linear <- character(0)
    if (!is.null(z)) {
        z <- as.data.frame(if (is.null(dim(z))) list(z = z) else z)
        if (all(grepl("^V[0-9]+$", colnames(z))))
            colnames(z) <- if (ncol(z) == 1) "z" else paste0("z", seq_len(ncol(z)))
        colnames(z) <- make.names(colnames(z), unique = TRUE)
        if (nrow(z) != nrow(x)) .stopf(fun, "z has %d rows but x has %d", nrow(z), nrow(x))
        linear <- colnames(z)
        d <- cbind(d, z)
    }
    if (length(y) != nrow(x)) .stopf(fun, "y has %d values but x has %d rows", length(y), nrow(x))
    response <- make.names(c(colnames(d), "y"), unique = TRUE)[ncol(d) + 1]
    d[[response]] <- y
    rhs <- paste0("s(", paste(colnames(x), collapse = ", "), ")")
    formula <- reformulate(c(rhs, linear), response = response, env = baseenv())
    list(data = d, formula = formula)
}

# Labels of the polynomial part in the column order of the library's
# monomials: 1, the variables, then for each degree k = 2..m-1 and each
# variable i, x_i times every monomial of degree k-1 whose lowest variable
# is i or higher, in their order.
.monomial_labels <- function(m, vars) {
    d <- length(vars)
    if (m < 1) return(character(0))
    if (m < 2) return("(Intercept)")
    unit <- function(i) replace(integer(d), i, 1L)
    prev <- lapply(seq_len(d), unit)
    lowest <- seq_len(d)
    all <- prev
    for (k in seq_len(m - 1L)[-1]) {
        nxt <- list()
        low <- integer(0)
        for (i in seq_len(d)) for (q in seq_along(prev)) if (lowest[q] >= i) {
            nxt <- c(nxt, list(prev[[q]] + unit(i)))
            low <- c(low, i)
        }
        all <- c(all, nxt)
        prev <- nxt
        lowest <- low
    }
    label <- function(e) paste(ifelse(e[e > 0] > 1, paste0(vars[e > 0], "^", e[e > 0]),
                                      vars[e > 0]), collapse = "*")
    c("(Intercept)", vapply(all, label, ""))
}
