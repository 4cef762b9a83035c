\name{has}
\alias{has}
\alias{print.has}
\alias{summary.has}
\alias{print.summary.has}
\alias{predict.has}
\alias{fitted.has}
\alias{residuals.has}
\alias{coef.has}
\alias{plot.has}
\title{Hybrid adaptive spline}
\description{
  Forward selection of kernel basis functions (as \code{\link{select}}), the
  model size by a criterion, then a penalised refit of the selected columns
  whose smoothing parameter is chosen by generalized cross-validation,
  generalized maximum likelihood or an unbiased risk.
}
\usage{
has(x, y, nforce, nmax = NULL, method = c("GCV", "AIC", "BIC", "Cp"),
    cost = 2, ridge = 1e-3, criterion = c("GCV", "GML", "UBR"),
    truncate = NULL, lgrange = NULL, ngrid = 41, widen = TRUE,
    na.action = na.omit)

\method{print}{has}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{summary}{has}(object, ...)
\method{print}{summary.has}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{predict}{has}(object, newdata, ...)
\method{fitted}{has}(object, ...)
\method{residuals}{has}(object, ...)
\method{coef}{has}(object, ...)
\method{plot}{has}(x, ...)
}
\arguments{
  \item{x}{the candidate matrix in the kernel layout: columns
    \code{1:nforce} unpenalised, column \code{nforce + c} the kernel centred
    at observation \code{c} (at most as many kernels as observations), so
    that \code{x[a, nforce + b]} is kernel \code{b} at the centre of kernel
    \code{a}. (For the methods, the fit.)}
  \item{y}{the response.}
  \item{nforce}{the number of unpenalised leading columns.}
  \item{nmax, method, cost, na.action}{as for \code{\link{select}}.}
  \item{ridge}{added to the diagonal of the penalty: the selected kernels
    are penalised by their values at one another's centres plus
    \code{ridge}.}
  \item{criterion}{the refit's criterion, as for \code{\link{snsm}}.}
  \item{truncate, lgrange, ngrid, widen}{the refit's decomposition and
    search, as for \code{\link{snsm}}.}
  \item{object}{a fit of \code{has}.}
  \item{newdata}{the candidate matrix at new points (all its columns).}
  \item{digits}{significant digits printed.}
  \item{\dots}{further arguments, passed to \code{plot} by \code{plot}.}
}
\value{
  An object of class \code{"has"}: \code{coefficients} (one per selected
  column), \code{selected}, \code{fitted.values}, \code{residuals},
  \code{edf} (the trace of the refit's influence matrix), \code{sigma} (the
  noise estimate that charges each degree of freedom beyond the forced ones
  at \code{cost}), \code{score} (the refit's GCV score, with
  \code{criterion = "GCV"}), \code{crit} and \code{rss} per model size,
  \code{refit} (\code{FALSE} when no penalised column was chosen: the fit is
  then the least-squares fit of the forced columns), \code{search} and
  \code{warnings}. The plot is the model-size criterion.
}
\seealso{\code{\link{select}}, \code{\link{snsm}}}
\examples{
d <- cars[!duplicated(cars$speed), ]
u <- d$speed / 25
x <- cbind(1, exp(-0.5 * (outer(u, u, "-") / 0.08)^2))
fit <- has(x, d$dist, nforce = 1, nmax = 8)
summary(fit)
predict(fit, x[1:3, ])
}
\keyword{regression}
\keyword{smooth}
