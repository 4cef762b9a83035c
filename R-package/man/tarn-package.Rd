\name{tarn-package}
\alias{tarn-package}
\alias{tarn}
\docType{package}
\title{Thin plate smoothing splines and adaptive basis selection}
\description{
  The fits of the tarn library from R: thin plate and partial thin plate
  smoothing splines in any number of variables, with the smoothing parameter
  chosen by generalized cross-validation (\code{\link{tps}},
  \code{\link{ptps}}); thin plate regression on knots for large data, with
  prior weights and the criteria GCV, GML or UBR (\code{\link{tps}} with
  \code{knots}, \code{weights} or \code{criterion}); general penalised regressions with the smoothing
  parameter chosen by generalized cross-validation, generalized maximum
  likelihood or an unbiased risk (\code{\link{snsm}}); forward basis
  selection and the model size (\code{\link{select}}), its cost in degrees of
  freedom (\code{\link{gdf}}) and the hybrid adaptive spline fit
  (\code{\link{has}}).
}
\details{
  The package calls the installed library (\code{libtarn.so}, found by
  \code{pkg-config} when the package is installed) through registered native
  routines. The library keeps process-wide state (its criterion block and its
  random generators): its routines must not run concurrently within one R
  process; separate processes (for example the workers of a PSOCK cluster)
  each have their own. \code{\link{fit_many}} runs many fits on such
  workers, each task's generators seeded from one batch seed
  (\code{\link{task_seeds}}), with the same results as a serial run.

  Errors of the library are R errors of class \code{"tarn_error"}, with the
  routine and its code in the fields \code{routine} and \code{code}; its
  warnings are R warnings of class \code{"tarn_warning"}, which the fits keep
  and their summaries show.

  The smoothing parameter is searched on the scale
  \eqn{t = \log_{10}(n\lambda)}{t = log10(n*lambda)}, \eqn{n} the number of
  observations: the fit minimises
  \eqn{\sum (y_i - f(x_i))^2 + n\lambda J(f)}{sum (y_i - f(x_i))^2 + n*lambda*J(f)}.
  The library computes the interval from the problem (two decades beyond the
  range of the squared singular values of its penalised part). When the
  chosen \eqn{t} lies at an end of that interval, the package widens the
  interval on that side by 3 decades and searches again, up to 4 times, and
  stops early once the criterion at that end has become flat (a relative
  change below \eqn{10^{-6}}): the fit is then the limit of
  \eqn{\lambda \to 0}{lambda -> 0} (interpolation) or
  \eqn{\lambda \to \infty}{lambda -> infinity} (the unpenalised terms alone)
  to that precision, and a warning says so. A caller's interval
  (\code{lgrange}) and a fixed \code{lambda} are searched as given. The fit's
  \code{search} element records the interval searched (\code{lgrange}, which
  covers the chosen \eqn{t}: the final golden-section steps may go up to one
  grid step beyond the grid), the first interval (\code{initial}), how often
  it was widened (\code{widened}) and whether the minimum is interior
  (\code{interior}).
}
\keyword{package}
\keyword{smooth}
