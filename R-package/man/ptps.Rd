\name{ptps}
\alias{ptps}
\alias{ptps.formula}
\alias{ptps.default}
\title{Partial thin plate smoothing spline}
\description{
  A thin plate smoothing spline plus linear covariates, every observation
  kept as a row of the fit: replicated design points need no collapsing, so
  observations at one point may differ in their covariates. The smoothing
  parameter is chosen by generalized cross-validation.
}
\usage{
ptps(x, ...)

\method{ptps}{formula}(formula, data = NULL, subset, na.action, m = NULL,
    group1 = NULL, lgrange = NULL, lambda = NULL, ngrid = 41, widen = TRUE,
    ...)

\method{ptps}{default}(x, y, z = NULL, ..., na.action = na.omit)
}
\arguments{
  \item{formula}{\code{y ~ s(x1, x2) + z1 + z2}: the variables of \code{s()}
    are smooth, the other terms linear covariates; without \code{s()} every
    term is a smooth variable.}
  \item{group1}{names of linear terms that join the polynomial part: the
    kernel part of the spline is then orthogonal to them at the distinct
    points, as the covariates of \code{\link{tps}} are, and two observations
    are replicates only when these covariates agree too (they must, or the
    library refuses the fit). The other linear terms (by default all) enter
    as plain unpenalised columns and are not compared.}
  \item{x, y, z, data, subset, na.action, m, lgrange, lambda, ngrid, widen,
    \dots}{as for \code{\link{tps}}.}
}
\value{
  An object of class \code{c("ptps", "tps")}, with the elements of
  \code{\link{tps}} (the coefficients: polynomial, \code{group1}
  covariates, the other covariates, then one kernel coefficient per
  distinct point in order of first appearance; \code{pure.error} is
  \code{NA}). The methods are those of \code{\link{tps}}.
}
\seealso{\code{\link{tps}}, \code{\link{predict.tps}}}
\examples{
# A covariate that differs between observations at the same speed.
d <- transform(cars, z = seq_along(speed) \%\% 2)
fit <- ptps(dist ~ s(speed) + z, data = d)
coef(fit)[c("(Intercept)", "speed", "z")]
summary(fit)
}
\keyword{smooth}
\keyword{regression}
