# Thin plate regression on knots: the thin plate spline whose kernels are
# centred at k knots u_1..u_k instead of at every distinct design point,
#   f(x) = sum_l d_l phi_l(x) + sum_l theta_l z_l + sum_j c_j E(|x - u_j|),
# with T_u'c = 0 (T_u the monomials at the knots). With T_u = Q_u R_u (QR) and
# Q2 the last k - npoly columns of Q_u, c = Q2 delta, and the fit minimises
# sum_i w_i (y_i - f(x_i))^2 + n*lambda*delta'(Q2'K_u Q2)delta: a semi-norm
# problem with the design X = [T, Z, K Q2] and the penalty diag(0, Q2'K_u Q2),
# both assembled by the library's dctsx_ (X a block of rows at a time), each
# row of X and y times sqrt(w_i). The coefficients come back as (d, theta,
# c = Q_u (0, delta)), the layout of dpred_ with the knots as its points, so
# prediction is the same call as for the full thin plate spline. With every
# distinct design point a knot this is the full thin plate spline.
#
# The penalised block Q2'K_u Q2 is numerically singular when knots crowd
# (every distinct point a knot in one variable from a few hundred points on).
# The reduction's own factorisation (dsgdc_: pivoted Cholesky, rank by
# (R(j,j)/R(1,1))^2 > 2^-52) finds its numerical rank r; when r is short,
# the kernel columns become K Q2 P Q1 U_S^-T (dcrtz_ applied to the identity,
# its first r columns) with the identity as their penalty: the fit uses the
# r numerically positive directions and leaves the others out, instead of
# letting the reduction make them unpenalised. It warns, as the library's
# thin plate drivers do (info -10 + c).
#
# Two routes to the same fit:
# - n <= .knots_direct * p (p columns of X): the semi-norm driver dsnsm1_ on
#   (X, y) with the criterion;
# - above: X is compressed first. A QR factorisation of X a block of rows at
#   a time (each block stacked under the triangle so far and factored by
#   dqrdc_, the response rotated with it by dqrsl_) leaves the p x p
#   triangle R, the rotated response (Q'y)(1..p) and r0 = |(Q'y)(p+1..n)|^2,
#   the part of y no coefficient can fit. ddcom_ reduces (R, penalty),
#   drsap_ rotates the response, r0 joins ssfix and ssnull, and dvlop1_
#   searches with the true n: lambda's scale and every criterion count the
#   n observations, each of the n - p directions outside X adding 1 to the
#   trace of I - A. dcfcr_ gives the coefficients, a second pass over the
#   blocks the fitted values; the blocks are kept from the first pass while
#   they take at most .knots_keep_bytes, and formed again above: then X
#   never exists whole, memory O(b*p + p^2) for blocks of b rows; time
#   O(n*p^2). The hat diagonal, a_ii = |W'x_i|^2 with W from R^-T, the QR
#   of the null part and the left singular vectors of the reduction, is
#   formed on demand by hatvalues().
#
# Knots chosen by default: the candidates are the distinct design points
# (exact duplicates removed) in order of first appearance. k of them are
# picked from the fixed subsample of M = min(nu, 20k) candidates at positions
# floor((i - 1)*nu/M) + 1, i = 1..M, by greedy maximin in the coordinates as
# given: first the candidate nearest the subsample's centroid, then each
# time the one farthest from the knots so far (distances compared squared,
# ties to the lowest position). The Python package makes the same choice
# with the same arithmetic, so both give the same knots on the same data.

# tps without knots fits every distinct point up to .knots_threshold of
# them, and .knots_default(dim) knots above.
.knots_threshold <- 1000L
.knots_default <- function(dim) if (dim <= 2L) 200L else 300L
# The maximin choice looks at .knots_subsample candidates a knot.
.knots_subsample <- 20L
# The semi-norm driver directly up to .knots_direct rows a column of X.
.knots_direct <- 2L
# Rows a block of the compressed route: about this many bytes of design
# (where the QR factorisation of a block runs fastest here, some 5000 to
# 20000 rows), and the design kept from the first pass to the second when
# it takes no more than .knots_keep_bytes.
.knots_block_bytes <- 2^24
.knots_keep_bytes <- 2^29
# The coefficient recovery refuses a triangle whose reciprocal condition is
# not above this; so does the check of T at the knots.
.knots_rcond <- 100 * 2^-52

# The indices of the distinct rows of X (exact duplicates removed; -0 and 0
# are one value) in order of first appearance. The radix order is stable,
# so the first row of each run of equal rows is its first appearance.
.distinct_rows <- function(X) {
    X0 <- X + 0
    o <- do.call(order, c(lapply(seq_len(ncol(X0)), function(j) X0[, j]), method = "radix"))
    xs <- X0[o, , drop = FALSE]
    n <- nrow(xs)
    new <- rep(TRUE, n)
    if (n > 1) new[-1] <- rowSums(xs[-1, , drop = FALSE] != xs[-n, , drop = FALSE]) > 0
    sort(o[new])
}

# sum_j (a[, j] - centre[j])^2, the coordinates added in order.
.squared_distances <- function(a, centre) {
    out <- (a[, 1] - centre[1]) * (a[, 1] - centre[1])
    for (j in seq_len(ncol(a))[-1]) out <- out + (a[, j] - centre[j]) * (a[, j] - centre[j])
    out
}

# k knots among the candidate points (rows, in candidate order) by greedy
# maximin on the fixed subsample; every point when k >= their number. The
# centroid is summed one term at a time (Reduce), as the Python package
# sums it, so that both packages choose the same knots to the bit.
.choose_knots <- function(points, k) {
    nu <- nrow(points)
    if (k >= nu) return(points)
    msub <- min(nu, .knots_subsample * k)
    pos <- floor(as.double(seq_len(msub) - 1L) * nu / msub) + 1
    sub <- points[pos, , drop = FALSE]
    centroid <- vapply(seq_len(ncol(sub)), function(j) Reduce(`+`, sub[, j]) / msub, 0)
    chosen <- integer(k)
    chosen[1] <- which.min(.squared_distances(sub, centroid))
    near <- .squared_distances(sub, sub[chosen[1], ])
    for (i in seq_len(k)[-1]) {
        chosen[i] <- which.max(near)
        near <- pmin(near, .squared_distances(sub, sub[chosen[i], ]))
    }
    sub[chosen, , drop = FALSE]
}

# The knots of a fit: NULL (every distinct point), a count (chosen among the
# distinct points of X) or a matrix or data frame of points, checked.
# Returns list(knots, from = "all", "chosen" or "given", nu).
.resolve_knots <- function(fun, knots, X, npoly, m) {
    cand <- .distinct_rows(X)
    nu <- length(cand)
    points <- X[cand, , drop = FALSE]
    rownames(points) <- NULL
    dim <- ncol(X)
    if (is.null(knots)) return(list(knots = points, from = "all", nu = nu))
    if (is.null(dim(knots)) && !is.list(knots) && length(knots) == 1) {
        k <- .count(fun, knots, "knots", lo = npoly + 1)
        if (k >= nu) return(list(knots = points, from = "all", nu = nu))
        return(list(knots = .choose_knots(points, k), from = "chosen", nu = nu))
    }
    # In one variable a vector is the points.
    if (is.null(dim(knots)) && !is.list(knots)) {
        if (dim > 1)
            .stopf(fun, "knots must be a count or a matrix of points (one per row, %d columns)",
                   dim)
        knots <- matrix(knots, ncol = 1)
    }
    named <- !is.null(colnames(knots)) && all(colnames(X) %in% colnames(knots))
    if (is.data.frame(knots) || named) {
        missing <- setdiff(colnames(X), colnames(knots))
        if (length(missing)) .stopf(fun, "knots lacks %s", paste(missing, collapse = ", "))
        knots <- as.matrix(as.data.frame(knots)[, colnames(X), drop = FALSE])
    }
    u <- .real_matrix(fun, knots, "knots")
    if (ncol(u) != dim)
        .stopf(fun, "knots has %d column%s but there %s %d smooth variable%s", ncol(u),
               if (ncol(u) > 1) "s" else "", if (dim > 1) "are" else "is", dim,
               if (dim > 1) "s" else "")
    if (nrow(u) < npoly + 1)
        .stopf(fun, "too few knots: %d, a thin plate spline of order %d in %d variable%s needs at least npoly + 1 = %d (npoly = %d polynomial terms)",
               nrow(u), m, dim, if (dim > 1) "s" else "", npoly + 1L, npoly)
    keep <- .distinct_rows(u)
    if (length(keep) < nrow(u))
        .stopf(fun, "knots has duplicated rows (rows %s repeat earlier ones)",
               paste(head(setdiff(seq_len(nrow(u)), keep), 5), collapse = ", "))
    colnames(u) <- colnames(X)
    list(knots = u, from = "given", nu = nu)
}

# T: the npoly monomials of dmaket_ at the rows of x.
.knots_poly <- function(m, x, npoly) {
    n <- max(nrow(x), 1L)
    r <- .C(C_dmaket_, m = m, n = nrow(x), dim = ncol(x), des = x, lddes = n, s = double(1),
            lds = 1L, ncov = 0L, npoly = 0L, t = matrix(0, n, npoly), ldt = n,
            ptr = integer(ncol(x)), info = 0L, NAOK = TRUE)
    if (r$info != 0) .tarn_stop("tps", "dmaket_", r$info)
    r$t
}

# K between the rows of a and the knots (dmakek_), in the first columns of
# a matrix of ncol columns.
.knots_kernel <- function(m, a, knots, ncol = nrow(knots)) {
    n <- max(nrow(a), 1L)
    .C(C_dmakek_, m = m, na = nrow(a), dim = ncol(a), xa = a, ldxa = n, nb = nrow(knots),
       xb = knots, ldxb = nrow(knots), kmat = matrix(0, n, ncol), ldk = n, NAOK = TRUE)$kmat
}

# The knots' part of the problem, built once: the QR form of T at the knots,
# the penalty and its directions.
.knots_design <- function(fun, m, knots, npoly, ncov) {
    k <- nrow(knots)
    storage.mode(knots) <- "double"
    tu <- .knots_poly(m, knots, npoly)
    p0 <- ncov + k
    sig <- matrix(0, p0, p0)
    sig[ncov + seq_len(k), ncov + seq_len(k)] <- .knots_kernel(m, knots, knots)
    # No observation rows: dctsx_ factors T_u and forms the penalty only.
    r <- .C(C_dctsx_, tobs = double(npoly), ldtobs = 1L, nt = npoly, s = double(1), lds = 1L,
            ncov = ncov, nobs = 0L, tu = tu, ldtu = k, nuobs = k, sig = sig, ldsig = p0,
            x = double(p0), ldx = 1L, npar = 0L, tqraux = double(npoly), work = double(k),
            NAOK = TRUE)
    rc <- .C(C_dtrco_, tri = r$tu, ldtri = k, n = npoly, rcest = 0, zvec = double(npoly),
             job = 1L, NAOK = TRUE)$rcest
    if (!(rc > .knots_rcond))
        .stopf(fun, "the %d knots do not determine the %d polynomial terms of the null space (T at the knots is numerically of lower rank%s)",
               k, npoly, if (ncol(knots) == 2 && m == 2) ": in two variables with m = 2 they lie on one line" else "")
    nnull <- npoly + ncov
    w0 <- k - npoly
    block <- r$sig[nnull + seq_len(w0), nnull + seq_len(w0), drop = FALSE]
    change <- .knots_directions(fun, block)
    rank <- if (is.null(change)) w0 else ncol(change)
    p <- nnull + rank
    sigma <- matrix(0, p, p)
    sigma[nnull + seq_len(rank), nnull + seq_len(rank)] <-
        if (is.null(change)) block else diag(rank)
    list(m = m, knots = knots, k = k, npoly = npoly, ncov = ncov, nnull = nnull, w0 = w0,
         rank = rank, p = p, tu = tu, tq = r$tu, taux = r$tqraux, change = change,
         sigma = sigma)
}

# NULL when the penalised block has full numerical rank by the reduction's
# rule (dsgdc_); else the change of coefficients onto its r numerically
# positive directions, P Q1 U_S^-T (w0 x r: the first r columns of dcrtz_
# applied to the identity), in which the penalty is the identity.
.knots_directions <- function(fun, block) {
    w0 <- nrow(block)
    g <- .C(C_dsgdc_, sig = block, ldsig = w0, npar = w0, nnull = 0L, qrv = double(w0),
            ipvt = integer(w0), info = 0L, NAOK = TRUE)
    if (g$info == 0L) return(NULL)
    r <- w0 - g$nnull
    if (r == 0L) .stopf(fun, "the penalty among the knots is numerically zero: the knots are too close together to tell apart")
    z <- .C(C_dcrtz_, x = diag(w0), ldx = w0, nobs = w0, npar = w0, nrank = r, sig = g$sig,
            ldsig = w0, qrv = g$qrv, ipvt = g$ipvt, work = double(w0), info = 0L, NAOK = TRUE)
    if (z$info != 0L) .tarn_stop(fun, "dcrtz_", z$info)
    z$x[, seq_len(r), drop = FALSE]
}

# The rows of X at the points x (covariates z, a matrix with 0 columns when
# there are none).
.knots_rows <- function(design, x, z) {
    nb <- nrow(x)
    k <- design$k
    p0 <- design$ncov + k
    kx <- .knots_kernel(design$m, x, design$knots, p0)
    r <- .C(C_dctsx_, tobs = .knots_poly(design$m, x, design$npoly), ldtobs = max(nb, 1L),
            nt = design$npoly, s = if (design$ncov) z else double(1), lds = max(nb, 1L),
            ncov = design$ncov, nobs = nb, tu = design$tu, ldtu = k, nuobs = k,
            sig = double(p0 * p0), ldsig = p0, x = kx, ldx = max(nb, 1L), npar = 0L,
            tqraux = double(design$npoly), work = double(k), NAOK = TRUE)$x
    if (is.null(design$change)) return(r)
    cbind(r[, seq_len(design$nnull), drop = FALSE],
          r[, design$nnull + seq_len(design$w0), drop = FALSE] %*% design$change)
}

# (d, theta, c) in dpred_'s layout from beta = (d, theta, delta).
.knots_coefficients <- function(design, beta) {
    delta <- beta[design$nnull + seq_len(design$rank)]
    z <- c(double(design$npoly), if (is.null(design$change)) delta else design$change %*% delta)
    k <- design$k
    c <- .C(C_dqrsl_, a = design$tq, lda = k, nrow = k, k = design$npoly, aux = design$taux,
            y = as.double(z), qyv = double(k), qtyv = double(1), coef = double(1),
            resid = double(1), fitted = double(1), job = 10000L, info = 0L, NAOK = TRUE)$qyv
    c(beta[seq_len(design$nnull)], c)
}

# Q'y for the first k reflections of the compact QR form a (from dqrdc_).
.knots_qt <- function(a, aux, k, y) {
    .C(C_dqrsl_, a = a, lda = nrow(a), nrow = nrow(a), k = k, aux = aux, y = as.double(y),
       qyv = double(1), qtyv = double(nrow(a)), coef = double(1), resid = double(1),
       fitted = double(1), job = 1000L, info = 0L, NAOK = TRUE)$qtyv
}

# The weighted rows of X (root = sqrt(w), or NULL), a block of rows at a
# time of about .knots_block_bytes: f(rows, Xb) for each block.
.knots_blocks <- function(design, X, Z, root, f) {
    n <- nrow(X)
    block <- max(design$p, floor(.knots_block_bytes / (8 * design$p)))
    for (start in seq(1, n, by = block)) {
        rows <- start:min(n, start + block - 1)
        xb <- .knots_rows(design, X[rows, , drop = FALSE], Z[rows, , drop = FALSE])
        f(rows, if (is.null(root)) xb else xb * root[rows])
    }
}

# One knots fit, set up once (the design rows, and on the compressed route
# their compression and reduction); the result's $attempt(lg, keep) searches
# and fits, for .tarn_search.
.knots_problem <- function(fun, design, X, y, Z, w, imeth, ngrid, route = NULL) {
    n <- length(y)
    p <- design$p
    root <- if (is.null(w)) NULL else sqrt(w)
    yw <- if (is.null(root)) y else y * root
    if (is.null(route)) route <- if (n <= .knots_direct * p) "direct" else "compressed"
    if (route == "direct") {
        Xw <- .knots_rows(design, X, Z)
        if (!is.null(root)) Xw <- Xw * root
        attempt <- function(lg, keep) {
            r <- .Call(C_rtarn_snsm, Xw, yw, design$sigma, design$nnull, 0, imeth, ngrid, lg,
                       1L + 10L * keep)
            r$routine <- "dsnsm1_"
            if (r$info > 0) return(r)
            r$beta <- r$coef[seq_len(p)]
            if (!is.null(root)) r$fitted <- r$fitted / root
            r$crittab <- matrix(r$crittab, max(ngrid, 1))[seq_len(ngrid), 1:2, drop = FALSE]
            r$sv <- r$sv[seq_len(max(r$iout[1], 0))]
            r
        }
        return(list(route = route, attempt = attempt, finish = identity))
    }
    # Compression: R, (Q'y)(1..p) and r0.
    tri <- NULL
    top <- NULL
    r0 <- 0
    kept <- if (8 * n * p <= .knots_keep_bytes) list() else NULL
    .knots_blocks(design, X, Z, root, function(rows, xb) {
        if (!is.null(kept)) kept[[length(kept) + 1]] <<- list(rows = rows, xb = xb)
        a <- if (is.null(tri)) xb else rbind(tri, xb)
        q <- .C(C_dqrdc_, a = a, lda = nrow(a), nrow = nrow(a), ncol = p, aux = double(p),
                piv = integer(1), work = double(1), job = 0L, NAOK = TRUE)
        qty <- .knots_qt(q$a, q$aux, p, c(top, yw[rows]))
        top <<- qty[seq_len(p)]
        r0 <<- r0 + sum(qty[-seq_len(p)]^2)
        t <- q$a[seq_len(p), , drop = FALSE]
        t[lower.tri(t)] <- 0
        tri <<- t
    })
    # The reduction (ddcom_) of the compressed problem and its rotated
    # response (drsap_): the canonical form the searches read.
    nnull <- design$nnull
    w <- p - nnull
    ldec <- 2L * p - nnull + w * w
    lwork <- p + w * (p - nnull + 1L)
    dc <- .C(C_ddcom_, x = tri, ldx = p, sig = design$sigma, ldsig = p, nobs = p, npar = p,
             nnull = nnull, trtol = 0, nsv = 0L, sv = double(max(w, 1L)), ipvt = integer(p),
             dec = double(ldec), ldec = ldec, ssqtr = 0, work = double(lwork), lwork = lwork,
             iwork = integer(max(w, 1L)), liwork = max(w, 1L), trunc = 0L, info = 0L,
             NAOK = TRUE)
    if (dc$info > 0) .tarn_stop(fun, "ddcom_", dc$info)
    nnull <- dc$nnull
    w <- p - nnull
    s <- dc$dec[p + seq_len(w)]
    used <- which(s[seq_len(dc$nsv)] * s[seq_len(dc$nsv)] > 0)
    nsv <- if (length(used)) max(used) else 0L
    reduced <- list(tri = tri, tq = dc$x[, w + seq_len(nnull), drop = FALSE],
                    tqraux = dc$dec[w + seq_len(nnull)],
                    u = dc$x[nnull + seq_len(p - nnull), seq_len(max(nsv, 1L)), drop = FALSE],
                    sv = s[seq_len(nsv)], nnull = nnull)
    rs <- .C(C_drsap_, tq = reduced$tq, ldtq = p, nr = p, nnull = nnull, tqraux = reduced$tqraux,
             u = reduced$u, ldu = p - nnull, nu = p - nnull, nsv = nsv, y = top, ssnull = 0,
             ssfix = 0, work = double(max(nsv, 1L)), NAOK = TRUE)
    attempt <- function(lg, keep) {
        zr <- rs$y[nnull + seq_len(nsv)]
        ldcrit <- max(ngrid, 1L)
        v <- .C(C_dvlop1_, zr = zr, sv = s, n = n, nnull = nnull, nsv = nsv,
                ssfix = rs$ssfix + r0, ssnull = rs$ssnull + r0, lgrange = as.double(lg),
                ngrid = ngrid, nlam = 0, crittab = double(2 * ldcrit), ldcrit = ldcrit,
                srchsum = double(9), rsstr = double(2), keeprange = as.integer(keep), info = 0L,
                imeth = imeth, NAOK = TRUE)
        out <- list(routine = "dvlop1_", info = v$info, lgrange = v$lgrange, srchsum = v$srchsum)
        if (v$info > 0) return(out)
        cf <- .C(C_dcfcr_, tq = reduced$tq, ldtq = p, nnull = nnull, sig = dc$sig, ldsig = p,
                 npar = p, nfree = w, sqraux = dc$dec[seq_len(w)], ipvt = dc$ipvt, xr = dc$x,
                 ldxr = p, sv = s, nsv = nsv, v = dc$dec[p + w + seq_len(w * w)],
                 ldv = max(w, 1L), nlam = v$nlam, y = rs$y, zr = zr, coef = double(p), pval = 0,
                 work = double(max(nnull, 1L)), info = 0L, NAOK = TRUE)
        if (cf$info > 0) .tarn_stop(fun, "dcfcr_", cf$info)
        out$info <- if (dc$info == -3L) -3L else v$info
        if (dc$info == -3L) out$routine <- "ddcom_"
        c(out, list(beta = cf$coef, fitsum = c(v$nlam / n, cf$pval, v$rsstr, 1),
                    crittab = matrix(v$crittab, ldcrit)[seq_len(ngrid), , drop = FALSE],
                    sv = s[seq_len(nsv)], nnull = nnull, reduced = reduced))
    }
    # The fitted values of the search's last attempt: a second pass over the
    # blocks of X, kept from the first or formed again.
    finish <- function(r) {
        fitted <- numeric(n)
        each <- function(rows, xb) {
            fw <- drop(xb %*% r$beta)
            fitted[rows] <<- if (is.null(root)) fw else fw / root[rows]
        }
        if (is.null(kept)) .knots_blocks(design, X, Z, root, each) else
            for (b in kept) each(b$rows, b$xb)
        r$fitted <- fitted
        r
    }
    list(route = route, attempt = attempt, finish = finish)
}

# The hat diagonal of a fit on the compressed route, a_ii = |W'x_i|^2. The
# hat matrix is Q1 H Q1', Q1 = X R^-1 and H the compressed problem's, Q_N
# (I, U diag(sv^2/(sv^2 + n*lambda)) U') Q_N' in the reduction's terms; so
# W' = (I, diag(sv/sqrt(sv^2 + n*lambda)) U') Q_N' R^-T, formed a unit
# vector at a time, and the rows of X are formed again a block at a time.
.knots_hat <- function(fun, object) {
    red <- object$reduced
    tri <- red$tri
    p <- nrow(tri)
    nnull <- red$nnull
    rc <- .C(C_dtrco_, tri = tri, ldtri = p, n = p, rcest = 0, zvec = double(p), job = 1L,
             NAOK = TRUE)$rcest
    if (!(rc > .knots_rcond))
        .stopf(fun, "the hat diagonal needs the design at the observations to have full column rank: it does not with these knots (fewer distinct observations than coefficients in some direction)")
    nq <- matrix(0, p, p)
    for (j in seq_len(p)) {
        e <- .C(C_dtrsl_, tri = tri, ldtri = p, n = p, rhs = replace(double(p), j, 1),
                job = 11L, info = 0L, NAOK = TRUE)$rhs
        nq[, j] <- if (nnull) .knots_qt(red$tq, red$tqraux, nnull, e) else e
    }
    nsv <- length(red$sv)
    scale <- red$sv / sqrt(red$sv * red$sv + object$lambda * object$n)
    W <- t(rbind(nq[seq_len(nnull), , drop = FALSE],
                 scale * crossprod(red$u[, seq_len(nsv), drop = FALSE],
                                   nq[nnull + seq_len(p - nnull), , drop = FALSE])))
    hat <- numeric(object$n)
    root <- if (is.null(object$prior.weights)) NULL else sqrt(object$prior.weights)
    .knots_blocks(object$design, object$x, object$z, root,
                  function(rows, xb) hat[rows] <<- rowSums((xb %*% W)^2))
    hat
}

# tps on knots, as an object of class "tps" like the full fit's, with the
# knots (knots, nknots, knots.from), the prior weights and what hatvalues()
# needs (design, reduced).
.knots_fit <- function(fun, mf, m, knots, criterion, args, widen) {
    X <- mf$X
    y <- mf$y
    Z <- mf$Z
    w <- mf$weights
    n <- length(y)
    dim <- ncol(X)
    ncov <- ncol(Z)
    npoly <- .Call(C_rtarn_mkpoly, m, dim)
    if (n <= npoly + ncov)
        .stopf(fun, "too few observations: %d for %d unpenalised terms", n, npoly + ncov)
    kn <- .resolve_knots(fun, knots, X, npoly, m)
    design <- .knots_design(fun, m, kn$knots, npoly, ncov)
    problem <- .knots_problem(fun, design, X, y, Z, w, .criteria[[criterion]], args$ngrid)
    routine <- if (problem$route == "direct") "dsnsm1_" else "dvlop1_"
    side <- function(r) if (r$info == -3L) .search_side_t(r) else .search_side(r)
    r <- problem$finish(.tarn_search(fun, routine, problem$attempt, n, args, widen, criterion,
                                     side))
    if (r$info == -3L)
        r$warnings <- c(r$warnings, .tarn_warn(fun, .tarn_meaning(r$routine, -3L)))
    if (!is.null(design$change) && r$info %in% -2:0) {
        r$info <- r$info - 10L
        r$warnings <- c(r$warnings, .singular_warning(fun, r, design$rank, design$w0))
    }
    k <- design$k
    smooth <- paste0("s(", paste(colnames(X), collapse = ","), ")")
    coef <- .knots_coefficients(design, r$beta)
    names(coef) <- c(.monomial_labels(m, colnames(X)), colnames(Z), paste0(smooth, ".", seq_len(k)))
    fitted <- r$fitted
    names(fitted) <- names(y)
    trace <- r$fitsum[4]
    colnames(kn$knots) <- colnames(X)
    fit <- list(
        coefficients = coef, fitted.values = fitted, residuals = y - fitted, hat = r$hat,
        lambda = r$fitsum[1], log10.nlambda = r$srchsum[1], criterion = criterion,
        score = r$srchsum[4], gcv = n * r$fitsum[3] / (trace * trace), edf = n - trace,
        df.residual = trace, sigma = .sigma(r$fitsum[3], trace), rss = r$fitsum[3],
        pure.error = NA_real_, n = n, nu = kn$nu, m = m, dim = dim, npoly = npoly,
        ncov1 = ncov, ncov2 = 0L, nnull = r$nnull, points = kn$knots, sv = r$sv,
        crittab = data.frame(log10.nlambda = r$crittab[, 1], score = r$crittab[, 2]),
        search = r$search, info = r$info, warnings = r$warnings, replicates = NA, y = y,
        x = X, z = Z, smooth = colnames(X), terms = mf$terms, lin.terms = mf$lin.terms,
        xlevels = mf$xlevels, contrasts = mf$contrasts, column.order = seq_len(ncov),
        na.action = mf$na.action, driver = r$routine, knots = kn$knots, nknots = k,
        knots.from = kn$from, prior.weights = w, design = design, reduced = r$reduced)
    class(fit) <- "tps"
    fit
}
