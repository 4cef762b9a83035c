# Prediction from the thin plate fits (the library's dpred_), and the
# standard errors at the design points.

predict.tps <- function(object, newdata, se.fit = FALSE, ...) {
    se.fit <- .flag("predict", se.fit, "se.fit")
    if (missing(newdata) || is.null(newdata)) return(.design_prediction(object, se.fit))
    if (se.fit)
        .stopf("predict", "se.fit is available at the design points only: call predict() without newdata")
    nd <- .new_design(object, newdata)
    out <- rep(NA_real_, nrow(nd$X))
    ok <- stats::complete.cases(nd$X, nd$Z)
    out[ok] <- .spline_values(object, nd$X[ok, , drop = FALSE], nd$Z[ok, , drop = FALSE])
    names(out) <- nd$rows
    out
}

# The fitted values and, with se.fit, sigma * sqrt(a_ii / w_i) from the hat
# diagonal (a_ii of the weighted problem, w_i the prior weight, 1 without):
# the Bayesian standard error of the smoothing spline at the design points.
# Padded by na.exclude as lm pads them.
.design_prediction <- function(object, se.fit) {
    fit <- napredict(object$na.action, object$fitted.values)
    if (!se.fit) return(fit)
    se <- .standard_errors(object)
    names(se) <- names(object$fitted.values)
    list(fit = fit, se.fit = napredict(object$na.action, se), df = object$df.residual,
         residual.scale = object$sigma)
}

.standard_errors <- function(object) {
    hat <- if (inherits(object, "tps")) hatvalues(object) else object$hat
    w <- object$prior.weights
    object$sigma * sqrt(if (is.null(w)) hat else hat / w)
}

# The smooth variables and covariates at new points, by the names of the
# fit (a vector or an unnamed matrix is taken in the fit's column order).
.new_design <- function(object, newdata) {
    vars <- all.vars(delete.response(object$terms))
    if (is.null(dim(newdata)) && !is.list(newdata)) newdata <- matrix(newdata, ncol = 1)
    if (is.matrix(newdata)) {
        if (is.null(colnames(newdata))) {
            if (ncol(newdata) != length(vars))
                .stopf("predict", "newdata has %d columns but the fit has %d variables (%s)",
                       ncol(newdata), length(vars), paste(vars, collapse = ", "))
            colnames(newdata) <- vars
        }
        newdata <- as.data.frame(newdata)
    }
    missing <- setdiff(vars, names(newdata))
    if (length(missing)) .stopf("predict", "newdata lacks %s", paste(missing, collapse = ", "))
    mf <- model.frame(delete.response(object$terms), newdata, na.action = na.pass,
                      xlev = object$xlevels)
    X <- as.matrix(mf[, seq_len(object$dim), drop = FALSE])
    if (!is.numeric(X)) .stopf("predict", "the smooth variables of newdata must be numeric")
    storage.mode(X) <- "double"
    if (any(is.infinite(X))) .stopf("predict", "newdata has values that are not finite")
    Z <- .linear_matrix(object$lin.terms, mf, object$contrasts)
    Z <- Z[, object$column.order, drop = FALSE]
    storage.mode(Z) <- "double"
    list(X = X, Z = Z, rows = row.names(mf))
}

# The spline at the rows of X (covariates Z), in blocks that keep the
# library's work array of (npoly + nu) values per point near 32 MB.
.spline_values <- function(object, X, Z) {
    npred <- nrow(X)
    if (npred == 0) return(numeric(0))
    block <- max(1L, floor(4e6 / (object$npoly + nrow(object$points))))
    out <- numeric(npred)
    for (start in seq(1L, npred, by = block)) {
        rows <- start:min(npred, start + block - 1L)
        p <- .Call(C_rtarn_pred, X[rows, , drop = FALSE], Z[rows, , drop = FALSE], object$m,
                   object$points, object$ncov1, object$coefficients)
        if (p$info != 0) .tarn_stop("predict", "dpred_", p$info)
        out[rows] <- p$fit[seq_along(rows)]
    }
    out
}
