# Shared by the tests: the fit of ours at a given number of degrees of
# freedom (a peer's fits are compared with ours at matched edf, since a
# criterion curve may have several minima), and a headless plot device.

# Agreement with a peer fitted on the same data at the same edf, relative to
# the range of the response: both solve the same penalised problem, by
# different arithmetic.
PEER <- 1e-9

matched_edf <- function(fitfun, target) {
    gap <- function(l) fitfun(exp(l))$edf - target
    fitfun(exp(uniroot(gap, c(-40, 25), tol = 1e-13)$root))
}

gap <- function(a, b, y) max(abs(a - b)) / diff(range(y))

# Quiet: a fixed lambda is searched as a one-point interval.
at_lambda <- function(f) function(l) suppressWarnings(f(l))

plots_written <- function(draw) {
    file <- tempfile(fileext = ".pdf")
    grDevices::pdf(file)
    draw()
    grDevices::dev.off()
    file.exists(file) && file.size(file) > 1000
}
