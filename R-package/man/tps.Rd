\name{tps}
\alias{tps}
\alias{tps.formula}
\alias{tps.default}
\title{Thin plate smoothing spline}
\description{
  Fits a thin plate smoothing spline of order \eqn{m} in one or more
  variables, optionally with linear covariates, choosing the smoothing
  parameter by generalized cross-validation (GCV).
}
\usage{
tps(x, ...)

\method{tps}{formula}(formula, data = NULL, subset, na.action, m = NULL,
    replicates = TRUE, lgrange = NULL, lambda = NULL, ngrid = 41,
    widen = TRUE, ...)

\method{tps}{default}(x, y, z = NULL, ..., na.action = na.omit)
}
\arguments{
  \item{formula}{\code{y ~ x1 + x2}: every term is a smooth variable; or
    \code{y ~ s(x1, x2) + z1 + z2}: the variables of \code{s()} are smooth
    and the other terms are linear covariates (factors in treatment
    contrasts).}
  \item{data, subset, na.action}{as for \code{\link{lm}}: rows with a missing
    value are dropped by \code{na.action} (\code{na.omit} by default, with a
    message saying how many; \code{na.exclude} pads fitted values and
    residuals with \code{NA}).}
  \item{x}{the smooth variables: a numeric vector or matrix (one column per
    variable).}
  \item{y}{the response.}
  \item{z}{linear covariates: a numeric vector or matrix, or \code{NULL}.}
  \item{m}{the order of the spline, with \eqn{2m > d} for \eqn{d} smooth
    variables. The default is \eqn{\max(2, \lfloor d/2 \rfloor + 1)}{max(2, floor(d/2) + 1)}:
    the cubic smoothing spline in one variable, the thin plate spline of
    order 2 in two or three.}
  \item{replicates}{search for replicated design points and collapse them:
    every observation of a group gets the fit of its point, and the
    pure-error sum of squares enters the criterion. Without it, two
    observations at one point make the problem singular.}
  \item{lgrange}{the interval of \eqn{\log_{10}(n\lambda)}{log10(n*lambda)}
    to search, searched as given; by default the library computes it and the
    package widens it where the search stops at an end (see
    \code{\link{tarn-package}}).}
  \item{lambda}{a fixed smoothing parameter instead of a search.}
  \item{ngrid}{grid points of the search before its golden-section steps.}
  \item{widen}{widen the computed interval where the search stops at an
    end.}
  \item{\dots}{the arguments of the formula method, for the default method.}
}
\details{
  The spline minimises \eqn{\sum_i (y_i - f(x_i))^2 + n\lambda J_m(f)}{sum (y_i - f(x_i))^2 + n*lambda*J_m(f)},
  \eqn{J_m} the thin plate penalty of order \eqn{m}; \eqn{f} is a polynomial
  of degree below \eqn{m} plus a kernel expansion at the distinct design
  points, plus the covariate terms. The covariates take part in the search
  for replicates: two observations at one design point must have the same
  covariates, otherwise the library refuses the fit (its code 2) and
  \code{\link{ptps}}, which keeps every observation, fits such data.
}
\value{
  An object of class \code{"tps"}, a list with, among others:
  \item{coefficients}{the polynomial coefficients (named by their
    monomials), the covariate coefficients, then one kernel coefficient per
    distinct point.}
  \item{fitted.values, residuals, hat}{at the observations; \code{hat} the
    diagonal of the influence matrix.}
  \item{lambda, log10.nlambda, score}{the chosen \eqn{\lambda},
    \eqn{\log_{10}(n\lambda)}{log10(n*lambda)} and the GCV score there.}
  \item{edf, df.residual, sigma, rss}{the equivalent degrees of freedom
    \eqn{\mathrm{tr} A}{tr A}, the residual degrees of freedom
    \eqn{n - \mathrm{tr} A}{n - tr A}, \eqn{\hat\sigma = \sqrt{RSS/(n - \mathrm{tr} A)}}{sigma = sqrt(RSS/(n - tr A))}
    and the residual sum of squares.}
  \item{pure.error, nu, points}{the pure-error sum of squares of the
    replicates, the number of distinct points and the points themselves (in
    the order of the kernel coefficients).}
  \item{crittab, search, warnings}{the criterion table of the last search
    (\code{log10.nlambda}, \code{score}), the search (see
    \code{\link{tarn-package}}) and the library's warnings.}
  Methods: \code{\link[=predict.tps]{predict}}, \code{print},
  \code{summary}, \code{fitted}, \code{residuals}, \code{coef}, \code{plot}.
}
\seealso{\code{\link{ptps}}, \code{\link{predict.tps}}, \code{\link{snsm}}}
\examples{
# cars: tied speeds, collapsed by the replicate search.
fit <- tps(dist ~ speed, data = cars)
fit
summary(fit)
predict(fit, data.frame(speed = c(10, 20)))

# quakes: magnitude over latitude and longitude.
q <- tps(mag ~ lat + long, data = quakes)
q$edf

# The default interface.
tps(cars$speed, cars$dist)$edf
}
\keyword{smooth}
\keyword{regression}
