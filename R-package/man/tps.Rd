\name{tps}
\alias{tps}
\alias{tps.formula}
\alias{tps.default}
\title{Thin plate smoothing spline}
\description{
  Fits a thin plate smoothing spline of order \eqn{m} in one or more
  variables, optionally with linear covariates and prior weights, choosing
  the smoothing parameter by generalized cross-validation (GCV),
  generalized maximum likelihood (GML) or an unbiased risk (UBR). On large
  data the kernels sit at knots, a subset of the design points: thin plate
  regression on knots, with memory \eqn{O(nk)}{O(n k)} and time
  \eqn{O(nk^2)}{O(n k^2)}.
}
\usage{
tps(x, ...)

\method{tps}{formula}(formula, data = NULL, subset, weights, na.action,
    m = NULL, replicates = TRUE, lgrange = NULL, lambda = NULL, ngrid = 41,
    widen = TRUE, knots = NULL, criterion = c("GCV", "GML", "UBR"), ...)

\method{tps}{default}(x, y, z = NULL, weights = NULL, ..., na.action = na.omit)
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
  \item{weights}{prior weights, positive, as for \code{\link{lm}} and
    \code{gam}: the fit minimises
    \eqn{\sum_i w_i (y_i - f(x_i))^2 + n\lambda J_m(f)}{sum w_i (y_i - f(x_i))^2 + n*lambda*J_m(f)}.
    The criteria count the \eqn{n} observations; fitted values and residuals
    are on the scale of \code{y}, \code{rss} and \code{sigma} on the
    weighted one. A weighted fit is a fit on knots (every distinct point
    unless \code{knots} says otherwise).}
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
  \item{knots}{\code{NULL}: a kernel at every distinct design point up to
    1000 of them, and 200 knots (300 in three or more variables) chosen
    among them above that (see Details). A count \eqn{k}: \eqn{k} knots
    chosen so (every distinct point when \eqn{k} is at least their number).
    A matrix or data frame of points, one per row, with a column per smooth
    variable (by name when it has them; in one variable also a vector of
    points): finite, no two alike, at least
    \eqn{M + 1} of them, \eqn{M} the number of polynomial terms, and not all
    on a polynomial surface of degree below \eqn{m} (in two variables with
    \eqn{m = 2}: not all on one line).}
  \item{criterion}{the criterion of the smoothing parameter: \code{"GCV"},
    \code{"GML"} or \code{"UBR"} (an unbiased risk with the noise variance
    estimated at each \eqn{\lambda} as \eqn{RSS/(n - \mathrm{tr} A)}{RSS/(n - tr A)}).
    Other than GCV the fit is on knots (every distinct point unless
    \code{knots} says otherwise): the full thin plate spline by maximum
    likelihood or unbiased risk.}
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

  \emph{Fits on knots.} With knots \eqn{u_1, \dots, u_k} the kernel expansion
  is \eqn{\sum_j c_j E(|x - u_j|)}{sum c_j E(|x - u_j|)} with
  \eqn{T_u'c = 0}{T_u' c = 0} (\eqn{T_u} the polynomials at the knots): the
  design \eqn{X = [T, Z, K Q_2]}{X = [T, Z, K Q2]} (\eqn{K} the kernel between
  the observations and the knots, \eqn{Q_2}{Q2} spanning the null space of
  \eqn{T_u'}{T_u'}) and the penalty \eqn{Q_2'K_uQ_2}{Q2' K_u Q2} are assembled by
  the library's \code{dctsx_}, a block of rows at a time. Every observation
  is a row, so covariates may differ at a repeated design point. Up to
  twice as many observations as coefficients the semi-norm driver
  \code{dsnsm1_} fits the problem; above, \eqn{X} is first reduced to its
  triangle by a QR factorisation taken a block of rows at a time (\eqn{X}
  never exists whole), and the library's reduction, search and coefficient
  recovery run on the triangle with the criteria counting the \eqn{n}
  observations. The coefficients are in the layout of the full fit with the
  knots as its points, so \code{predict} is unchanged; \code{hat} is then
  \code{NULL} and \code{\link[=hatvalues.tps]{hatvalues}} forms it on demand.
  When knots crowd, the penalty among them can be numerically singular
  (every distinct point a knot in one variable from a few hundred points
  on): the fit then leaves out its numerically null directions (those the
  reduction's pivoted Cholesky factor finds below its rank tolerance),
  warns, and reports \code{info} \eqn{-10 + c}.

  \emph{The knots chosen.} The candidates are the distinct design points
  (exact duplicates removed) in order of first appearance. From the fixed
  subsample of \eqn{M = \min(n_u, 20k)}{M = min(nu, 20k)} candidates at
  positions \eqn{\lfloor (i - 1) n_u / M \rfloor + 1}{floor((i - 1) nu / M) + 1},
  \eqn{i = 1, \dots, M}, greedy maximin in the coordinates as given takes
  first the candidate nearest the subsample's centroid, then each time the
  one farthest from the knots chosen so far (Euclidean distance, ties to
  the lowest position). The Python package makes the same choice, so both
  give the same knots on the same data. Coordinates on very different
  scales are best rescaled first: the distances, like the thin plate
  penalty itself, treat them alike.
}
\value{
  An object of class \code{"tps"}, a list with, among others:
  \item{coefficients}{the polynomial coefficients (named by their
    monomials), the covariate coefficients, then one kernel coefficient per
    distinct point or knot.}
  \item{fitted.values, residuals, hat}{at the observations; \code{hat} the
    diagonal of the influence matrix (\code{NULL} for a fit on knots with
    more than twice as many observations as coefficients:
    \code{\link[=hatvalues.tps]{hatvalues}} forms it).}
  \item{lambda, log10.nlambda, criterion, score}{the chosen \eqn{\lambda},
    \eqn{\log_{10}(n\lambda)}{log10(n*lambda)}, the criterion and its value
    there.}
  \item{knots, nknots, knots.from}{for a fit on knots: the knots (one per
    row), their number and how they came: \code{"all"} (every distinct
    point), \code{"chosen"} or \code{"given"}; \code{NULL} for the full
    fit. \code{gcv} is then the GCV score at the chosen \eqn{\lambda}
    whatever the criterion, and \code{prior.weights} the weights.}
  \item{edf, df.residual, sigma, rss}{the equivalent degrees of freedom
    \eqn{\mathrm{tr} A}{tr A}, the residual degrees of freedom
    \eqn{n - \mathrm{tr} A}{n - tr A}, \eqn{\hat\sigma = \sqrt{RSS/(n - \mathrm{tr} A)}}{sigma = sqrt(RSS/(n - tr A))}
    and the residual sum of squares.}
  \item{pure.error, nu, points}{the pure-error sum of squares of the
    replicates (\code{NA} on knots), the number of distinct points and the
    points of the kernels (the distinct points or the knots, in the order of
    the kernel coefficients).}
  \item{crittab, search, warnings}{the criterion table of the last search
    (\code{log10.nlambda}, \code{score}), the search (see
    \code{\link{tarn-package}}) and the library's warnings.}
  Methods: \code{\link[=predict.tps]{predict}}, \code{print},
  \code{summary}, \code{fitted}, \code{residuals}, \code{coef},
  \code{hatvalues}, \code{plot}.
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

# On 60 knots chosen among the 998 locations, by maximum likelihood.
k <- tps(mag ~ lat + long, data = quakes, knots = 60, criterion = "GML")
k
head(k$knots)
summary(hatvalues(k))
predict(k, data.frame(lat = c(-20, -30), long = c(180, 182)))

# Knots given as points: in one variable a vector.
tps(dist ~ speed, data = cars, knots = c(4, 10, 15, 20, 25))$edf

# Prior weights.
w <- tps(dist ~ speed, data = cars, weights = rep(1:2, 25))
w$edf
}
\keyword{smooth}
\keyword{regression}
