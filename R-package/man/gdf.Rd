\name{gdf}
\alias{gdf}
\alias{print.gdf}
\alias{summary.gdf}
\alias{plot.gdf}
\title{The cost of forward selection in degrees of freedom}
\description{
  Generalized degrees of freedom of the forward selection of
  \code{\link{select}}, by perturbation: normal noise of standard deviation
  \code{sigma} is added to the response \code{nrep} times, the selection is
  repeated on each, and the fitted values of each model size are regressed
  on the perturbations.
}
\usage{
gdf(x, y, sigma, nforce = 0, nmax = NULL, nrep = 50, seed = NULL,
    na.action = na.omit)

\method{print}{gdf}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{summary}{gdf}(object, ...)
\method{plot}{gdf}(x, ...)
}
\arguments{
  \item{x}{the candidate matrix, as for \code{\link{select}} (for the
    methods, the result).}
  \item{y}{the response.}
  \item{sigma}{the standard deviation of the perturbations (of the order of
    the noise in \code{y}).}
  \item{nforce, nmax, na.action}{as for \code{\link{select}}.}
  \item{nrep}{the number of perturbed responses, at least 2.}
  \item{seed}{the seed of the library's normal generator (a positive
    integer; seeds that agree modulo 32707 give the same numbers). By default
    it is drawn from R's generator, so \code{\link{set.seed}} makes the result
    reproducible.}
  \item{object}{the result.}
  \item{digits}{significant digits printed.}
  \item{\dots}{further arguments, passed to \code{plot} by \code{plot}.}
}
\value{
  An object of class \code{"gdf"}: \code{gdf} the generalized degrees of
  freedom per model size, \code{cost} the cost per selected column per size
  (\code{cost[nmax]} is the charge to give \code{\link{select}} or
  \code{\link{has}}), \code{order} and \code{rss} of the selection on
  \code{y} itself, and the \code{seed} used.
}
\seealso{\code{\link{select}}, \code{\link{has}}}
\examples{
d <- cars[!duplicated(cars$speed), ]
u <- d$speed / 25
x <- cbind(1, exp(-0.5 * (outer(u, u, "-") / 0.08)^2))
g <- gdf(x, d$dist, sigma = 15, nforce = 1, nmax = 8, seed = 1)
g
select(x, d$dist, nforce = 1, nmax = 8, cost = g$cost[8])$nsel
}
\keyword{regression}
