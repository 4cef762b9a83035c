\name{select}
\alias{select}
\alias{print.selection}
\alias{summary.selection}
\alias{fitted.selection}
\alias{plot.selection}
\title{Forward basis selection and the model size}
\description{
  Takes columns of a candidate matrix greedily, the forced ones first, each
  step the column that most reduces the residual sum of squares; then chooses
  the model size by a criterion.
}
\usage{
select(x, y, nforce = 0, nmax = NULL, method = c("GCV", "AIC", "BIC", "Cp"),
       cost = 2, na.action = na.omit)

\method{print}{selection}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{summary}{selection}(object, ...)
\method{fitted}{selection}(object, size = object$nsel, ...)
\method{plot}{selection}(x, ...)
}
\arguments{
  \item{x}{the candidate matrix, one candidate basis function per column
    (for the methods, the selection).}
  \item{y}{the response.}
  \item{nforce}{the first \code{nforce} columns are taken first, in order;
    they must be linearly independent.}
  \item{nmax}{the largest model size (default the smaller of the number of
    observations and of candidates).}
  \item{method}{the model-size criterion: \code{"GCV"}
    \eqn{(RSS_k/n)/(1 - (l + c(k - l))/n)^2}, \eqn{l} the forced columns (at
    least 1) and \eqn{c} the \code{cost} of each further column;
    \code{"AIC"} \eqn{n \log(RSS_k/n) + 2k}{n*log(RSS_k/n) + 2k}; \code{"BIC"}
    \eqn{n \log(RSS_k/n) + k \log n}{n*log(RSS_k/n) + k*log(n)}; \code{"Cp"}
    \eqn{RSS_k + 2k\,RSS_{max}/(n - k_{max})}{RSS_k + 2k*RSS_max/(n - kmax)}.}
  \item{cost}{the degrees of freedom charged per selected column by
    \code{"GCV"} (see \code{\link{gdf}} for an estimate).}
  \item{na.action}{rows with a missing value are dropped, with a message.}
  \item{object}{a selection.}
  \item{size}{the model size of the fitted values.}
  \item{digits}{significant digits printed.}
  \item{\dots}{further arguments, passed to \code{plot} by \code{plot}.}
}
\value{
  An object of class \code{"selection"}: \code{order} the column taken at
  each step (\code{columns} their names), \code{steps}, \code{rss} and
  \code{criterion} per size (\code{NA} below the forced columns),
  \code{nsel} the chosen size, \code{selected} the first \code{nsel}
  columns, \code{fitted} the least-squares fit of each size (one column per
  size).
}
\seealso{\code{\link{has}}, \code{\link{gdf}}}
\examples{
# cars: Gaussian bumps centred at the distinct speeds, and the constant.
d <- cars[!duplicated(cars$speed), ]
u <- d$speed / 25
x <- cbind(1, exp(-0.5 * (outer(u, u, "-") / 0.08)^2))
s <- select(x, d$dist, nforce = 1, nmax = 8)
s
plot(s)
}
\keyword{regression}
