\name{snsm}
\alias{snsm}
\alias{print.snsm}
\alias{summary.snsm}
\alias{print.summary.snsm}
\alias{predict.snsm}
\alias{fitted.snsm}
\alias{residuals.snsm}
\alias{coef.snsm}
\alias{plot.snsm}
\title{Penalised regression with a chosen smoothing parameter}
\description{
  Minimises \eqn{\|y - Xb\|^2 + n\lambda\, b'Sb}{||y - X b||^2 + n*lambda*b'Sb}
  for a design \eqn{X} and a symmetric positive semidefinite penalty
  \eqn{S}, with \eqn{\lambda} chosen by generalized cross-validation,
  generalized maximum likelihood or an unbiased risk.
}
\usage{
snsm(x, y, penalty, nnull = NULL, criterion = c("GCV", "GML", "UBR"),
     truncate = NULL, lgrange = NULL, lambda = NULL, ngrid = 41, widen = TRUE,
     na.action = na.omit)

\method{print}{snsm}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{summary}{snsm}(object, ...)
\method{print}{summary.snsm}(x, digits = max(3L, getOption("digits") - 3L), ...)
\method{predict}{snsm}(object, newdata, se.fit = FALSE, ...)
\method{fitted}{snsm}(object, ...)
\method{residuals}{snsm}(object, ...)
\method{coef}{snsm}(object, ...)
\method{plot}{snsm}(x, ...)
}
\arguments{
  \item{x}{the design, a numeric matrix (for the methods, the fit).}
  \item{y}{the response.}
  \item{penalty}{the penalty \eqn{S}, symmetric, with as many rows and
    columns as \code{x} has columns.}
  \item{nnull}{the dimension of the null space of \eqn{S}. By default it is
    found from the numerical rank of \eqn{S}; a declared value below it is
    raised, with a warning, and one above it is refused.}
  \item{criterion}{\code{"GCV"} generalized cross-validation
    \eqn{n\,RSS/T^2}{n*RSS/T^2}; \code{"GML"} generalized maximum likelihood
    \eqn{y'(I-A)y / (n \det{}^+(I-A)^{1/n})}{y'(I-A)y / (n * det+(I-A)^(1/n))};
    \code{"UBR"} the unbiased risk \eqn{(RSS + 2 (RSS/T)(n - T))/n}, with
    \eqn{A} the influence matrix and \eqn{T = \mathrm{tr}(I - A)}{T = tr(I - A)}.}
  \item{truncate}{\code{NULL} for the full singular value decomposition of
    the penalised part, or the tolerance factor (\eqn{\ge 0}, in units of
    \eqn{2^{-52}}) of a truncated one.}
  \item{lgrange, lambda, ngrid, widen}{the search, as for \code{\link{tps}}.}
  \item{na.action}{rows of \code{x} or \code{y} with a missing value are
    dropped, with a message.}
  \item{object}{a fit of \code{snsm}.}
  \item{newdata}{a design matrix with the columns of \code{x}.}
  \item{se.fit}{also \eqn{\hat\sigma\sqrt{a_{ii}}}{sigma * sqrt(a_ii)}, at
    the design points only.}
  \item{digits}{significant digits printed.}
  \item{\dots}{further arguments, passed to \code{plot} by \code{plot}.}
}
\value{
  An object of class \code{"snsm"} with \code{coefficients},
  \code{fitted.values}, \code{residuals}, \code{hat}, \code{lambda},
  \code{log10.nlambda}, \code{criterion}, \code{score} (the criterion at the
  chosen \eqn{\lambda}), \code{edf}, \code{df.residual}, \code{sigma},
  \code{rss}, \code{nnull} (as the reduction found it), \code{sv}, the
  criterion table \code{crittab}, \code{search} and \code{warnings}. The
  plot is the criterion curve of the last search.
}
\seealso{\code{\link{tps}}}
\examples{
# cars: a cubic B-spline basis in speed with a second-difference penalty.
X <- splines::bs(cars$speed, df = 10, intercept = TRUE)
S <- crossprod(diff(diag(10), differences = 2))
fit <- snsm(X, cars$dist, S)
fit
snsm(X, cars$dist, S, criterion = "GML")$edf
plot(fit)
}
\keyword{smooth}
\keyword{regression}
