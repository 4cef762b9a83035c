\name{task_seeds}
\alias{task_seeds}
\alias{reseed}
\alias{rnor}
\alias{runi}
\title{The seeds of a batch's tasks, and the library's generators}
\description{
  \code{task_seeds} gives the seeds that \code{\link{fit_many}} sets before
  each task of a batch, \code{reseed} sets them (to rerun one task alone),
  and \code{rnor} and \code{runi} draw from the library's normal and uniform
  generators.
}
\usage{
task_seeds(seed, task)
reseed(seeds)
rnor(n)
runi(n)
}
\arguments{
  \item{seed}{the batch seed, a whole number from 1 to \eqn{2^{31} - 1}.}
  \item{task}{task numbers, from 1 on.}
  \item{seeds}{a row of \code{task_seeds} (or a list with \code{normal} and
    \code{uniform}).}
  \item{n}{the number of values to draw.}
}
\details{
  With \eqn{b = s - 1 + 7919 (i - 1)} for batch seed \eqn{s} and task
  \eqn{i}, the normal seed is \eqn{1 + (b \bmod 32706)}{1 + (b mod 32706)}
  and the uniform seed \eqn{2 (b \bmod (2^{30} - 1)) + 1}{2*(b mod (2^30 - 1)) + 1},
  computed exactly (in double arithmetic, every value below \eqn{2^{53}}).
  The library's \code{rstart_} tells seeds apart modulo 32707 only and
  \code{uni_} uses odd seeds only, and 7919 is prime to both periods: up to
  32706 consecutive tasks have distinct normal streams, and up to
  \eqn{2^{30} - 1} distinct uniform streams. The same rule gives the same
  seeds in the Python package (its task at position \eqn{k = i - 1}).

  \code{reseed} calls \code{rstart_(normal)} and \code{uni_(uniform)} (the
  number that call draws is discarded), then \code{set.seed(uniform, kind =
  "Mersenne-Twister", normal.kind = "Inversion", sample.kind =
  "Rejection")}.

  \code{rnor} draws standard normal deviates from the library's \code{rnor_}
  (single precision, widened to double) and \code{runi} numbers in
  \eqn{[0, 1)} from its \code{uni_}, each continuing its generator's
  sequence, which is the process's: they must not run concurrently with
  another use of the library in one process.
}
\value{
  \code{task_seeds}: a data frame with columns \code{task}, \code{normal} and
  \code{uniform} (integers), one row per task. \code{reseed}: \code{seeds},
  invisibly. \code{rnor}, \code{runi}: a double vector of length \code{n}.
}
\seealso{\code{\link{fit_many}}}
\examples{
task_seeds(1, 1:3)
reseed(task_seeds(1, 2))
a <- rnor(3)
reseed(task_seeds(1, 2))
identical(rnor(3), a)
}
\keyword{datagen}
