\name{predict.tps}
\alias{predict.tps}
\alias{print.tps}
\alias{summary.tps}
\alias{print.summary.tps}
\alias{fitted.tps}
\alias{residuals.tps}
\alias{coef.tps}
\alias{hatvalues.tps}
\alias{plot.tps}
\title{Methods for thin plate smoothing splines}
\description{
  Prediction, summaries and plots of the fits of \code{\link{tps}} and
  \code{\link{ptps}}.
}
\usage{
\method{predict}{tps}(object, newdata, se.fit = FALSE, ...)
\method{print}{tps}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{summary}{tps}(object, ...)
\method{print}{summary.tps}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{fitted}{tps}(object, ...)
\method{residuals}{tps}(object, ...)
\method{coef}{tps}(object, ...)
\method{hatvalues}{tps}(model, ...)
\method{plot}{tps}(x, which = c("fit", "criterion"), se = TRUE, ngrid = NULL,
    ask = prod(par("mfcol")) < length(which) && dev.interactive(), ...)
}
\arguments{
  \item{object, x, model}{a fit of \code{\link{tps}} or \code{\link{ptps}}.}
  \item{newdata}{a data frame with the smooth variables and covariates of the
    fit, by name (a vector or an unnamed matrix is read in the fit's order
    of variables). Rows with a missing value give \code{NA}. Without it, the
    fitted values.}
  \item{se.fit}{also the standard errors, \eqn{\hat\sigma\sqrt{a_{ii}/w_i}}{sigma * sqrt(a_ii / w_i)}
    with \eqn{a_{ii}} the diagonal of the influence matrix (of the weighted
    problem) and \eqn{w_i} the prior weight (1 without): the Bayesian
    standard errors of the smoothing spline literature. They are available
    at the design points only (\code{newdata} missing).}
  \item{digits}{significant digits printed.}
  \item{which}{\code{"fit"}: in one variable the data (partial residuals
    when there are covariates), the fitted curve and a band of two standard
    errors at the design points; in two variables the fitted surface as an
    image with contours and the design points; \code{"criterion"}: the
    criterion against \eqn{\log_{10}(n\lambda)}{log10(n*lambda)} over the last
    search's grid, the chosen point marked.}
  \item{se}{draw the band.}
  \item{ngrid}{points of the curve (200) or of each side of the surface
    grid (50).}
  \item{ask}{ask before each new page.}
  \item{\dots}{further arguments, passed to \code{plot} by \code{plot}.}
}
\value{
  \code{predict}: a vector, or with \code{se.fit} a list with \code{fit},
  \code{se.fit}, \code{df} and \code{residual.scale}, padded by
  \code{na.exclude} as for \code{\link{predict.lm}}. \code{summary}: an
  object that prints the unpenalised coefficients, \eqn{\lambda}, the
  criterion, the degrees of freedom, \eqn{\hat\sigma}{sigma}, the knots of a
  fit on knots, the search and the library's warnings. \code{hatvalues}:
  the diagonal of the influence matrix at the observations, the fit's
  \code{hat}, or for a fit on knots whose \code{hat} is \code{NULL} formed
  now from the fit's reduction, the rows of its design formed again a block
  at a time (\eqn{O(nk^2)}{O(n k^2)}).
}
\examples{
fit <- tps(dist ~ speed, data = cars)
p <- predict(fit, se.fit = TRUE)
head(cbind(fit = p$fit, lower = p$fit - 2 * p$se.fit, upper = p$fit + 2 * p$se.fit))
plot(fit, which = "fit")
plot(fit, which = "criterion")
plot(tps(mag ~ lat + long, data = quakes[1:200, ]), which = "fit")

# A weighted fit on 10 knots: the hat diagonal formed on demand, and the
# standard errors sigma * sqrt(a_ii / w_i) at the design points.
kf <- tps(dist ~ speed, data = cars, knots = 10, weights = rep(1:2, 25))
sum(hatvalues(kf)) - kf$edf
head(predict(kf, se.fit = TRUE)$se.fit)
plot(kf, which = "fit")
}
\keyword{smooth}
