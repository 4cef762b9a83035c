# A cubic smoothing spline from R with tarn's dtpss_, through dyn.load and .C.
#
# usage: Rscript tps.R [path/to/libtarn.so]
# The library is the argument, else the environment variable TARN_LIBRARY,
# else build/release/libtarn.so of the source tree this script sits in.
#
# .C passes every argument by address, as copies of the R vectors, and
# returns them as a list: doubles with as.double, 32-bit integers with
# as.integer (R's integers are 32-bit), the names of the list being those
# given here. Matrices are column-major in R as in the library.

args <- commandArgs(trailingOnly = TRUE)
lib <- if (length(args) >= 1) args[1] else Sys.getenv("TARN_LIBRARY", unset = "")
if (lib == "") {
    file_arg <- grep("^--file=", commandArgs(trailingOnly = FALSE), value = TRUE)
    here <- if (length(file_arg)) dirname(normalizePath(sub("^--file=", "", file_arg))) else "."
    lib <- file.path(here, "..", "..", "build", "release", "libtarn.so")
}
dyn.load(lib)

# Noisy values of sin(2 pi x) at 100 points.
set.seed(1)
n <- 100L
x <- seq(0, 1, length.out = n)
truth <- sin(2 * pi * x)
y <- truth + rnorm(n, sd = 0.2)

# A thin plate spline of order m = 2 in one variable is the cubic smoothing
# spline; its null space (1, x) has nnull = 2 terms. job = 10: no replicate
# search, the hat diagonal, the search interval computed, no diagnostics.
# The work lengths are those of tarn.h with the number of distinct points
# bounded by n.
m <- 2L
nnull <- 2L
ngrid <- 41L
lwork <- n * (nnull + n + 2L) + n + 2L * nnull
liwork <- 2L * n + (n - nnull)
fit <- .C("dtpss_",
    des = as.double(x), lddes = n, nobs = n, dim = 1L, m = m,
    s = double(1), lds = 1L, ncov = 0L,
    y = as.double(y), ngrid = ngrid, hatd = double(n), lgrange = double(2),
    fitsum = double(5), iout = integer(4), coef = double(nnull + n), sv = double(n),
    crittab = double(3 * ngrid), ldcrit = ngrid, srchsum = double(9),
    work = double(lwork), lwork = as.integer(lwork),
    iwork = integer(liwork), liwork = as.integer(liwork),
    job = 10L, info = 0L)

if (fit$info > 0) stop("dtpss_ failed with info = ", fit$info, " (see tarn.h)")
edf <- n - fit$fitsum[4]
cat(sprintf("dtpss_: info %d, log10(n*lambda) = %.4f, lambda = %.4g, GCV = %.5g, edf = %.3f\n",
            fit$info, fit$srchsum[1], fit$fitsum[1], fit$srchsum[4], edf))

# Checks. (1) the hat diagonal sums to the degrees of freedom.
stopifnot(abs(sum(fit$hatd) - edf) < 1e-8 * n)

# (2) the fit is the penalised least-squares solution at the chosen lambda:
# f = K c + T d with (K + n lambda I) c + T d = y and T'c = 0, K(i, j) =
# |x_i - x_j|^3 / 12 the kernel of order 2 in one variable, solved here with
# R's own dense algebra.
K <- abs(outer(x, x, "-"))^3 / 12
Tm <- cbind(1, x)
A <- rbind(cbind(K + n * fit$fitsum[1] * diag(n), Tm), cbind(t(Tm), matrix(0, 2, 2)))
sol <- solve(A, c(y, 0, 0))
direct <- K %*% sol[1:n] + Tm %*% sol[n + 1:2]
gap <- max(abs(direct - fit$y))
cat(sprintf("largest difference from the direct solve: %.3g\n", gap))
stopifnot(gap < 1e-6)

# (3) the coefficients: the polynomial part first, then one kernel
# coefficient per point, as the direct solve has them.
stopifnot(max(abs(fit$coef[1:2] - sol[n + 1:2])) < 1e-6,
          max(abs(fit$coef[2 + 1:n] - sol[1:n])) < 1e-6 * max(1, abs(sol[1:n])))

# (4) prediction on a grid with dpred_, and the curve follows the truth.
grid <- seq(0, 1, length.out = 201)
npred <- length(grid)
pred <- .C("dpred_",
    xpred = as.double(grid), ldxpred = as.integer(npred), npred = as.integer(npred),
    dim = 1L, m = m, xu = fit$des, ldxu = n, nuobs = fit$iout[4],
    spred = double(1), ldspred = 1L, ncov1 = 0L, ncov2 = 0L,
    coef = fit$coef, ncoef = fit$iout[2], ypred = double(npred),
    work = double((nnull + n) * npred), lwork = as.integer((nnull + n) * npred),
    iwork = integer(1), info = 0L)
stopifnot(pred$info == 0)
rms <- sqrt(mean((pred$ypred - sin(2 * pi * grid))^2))
cat(sprintf("root mean square distance of the curve from sin(2 pi x): %.4f\n", rms))
stopifnot(rms < 0.15)
cat("R host: all checks passed\n")
