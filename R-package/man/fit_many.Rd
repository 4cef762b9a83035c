\name{fit_many}
\alias{fit_many}
\alias{print.tarn_task_error}
\title{Many fits across worker processes}
\description{
  Runs \code{FUN(task, ...)} for every task, serially or on the worker
  processes of a cluster of the \pkg{parallel} package (a PSOCK cluster
  spans machines), with the generators seeded before each task from one batch
  seed and the task's number, so that the results are the same to the bit
  wherever and in whatever order the tasks run: a curve per sensor, a
  simulation study, a bootstrap.
}
\usage{
fit_many(tasks, FUN, ..., cl = NULL, seed = NULL, errors = c("return", "stop"),
         with.seeds = FALSE, chunk.size = NULL)
}
\arguments{
  \item{tasks}{a list (or a vector) of tasks, e.g. one data set each.}
  \item{FUN}{a function of one task that uses the package: a fit, a
    \code{\link{gdf}} run, a simulation.}
  \item{\dots}{further arguments to \code{FUN}, the same for every task.}
  \item{cl}{\code{NULL} (the tasks run in this session, one after the
    other) or a cluster made by \code{parallel::makeCluster} or
    \code{parallel::makePSOCKcluster}.}
  \item{seed}{the batch seed, a whole number from 1 to \eqn{2^{31} - 1}. By
    default it is drawn from R's generator (as \code{\link{gdf}} draws its
    seed), so that \code{\link{set.seed}} makes the batch reproducible.}
  \item{errors}{\code{"return"}: a task whose \code{FUN} stops gives an
    error condition of class \code{"tarn_task_error"} as its result and the
    batch goes on; \code{"stop"}: the batch stops with the error of the
    first failed task.}
  \item{with.seeds}{call \code{FUN(task, seeds, ...)} with the task's row of
    \code{\link{task_seeds}}, e.g. to seed a generator of its own.}
  \item{chunk.size}{tasks sent to a worker together (they run there in
    order). By default about ten chunks a worker: in R 4.2 every message
    back from a PSOCK worker of more than a few kilobytes waits some 40 ms
    for the socket's delayed acknowledgement, so one task a message would
    cost that much.}
}
\details{
  Before task \eqn{i} runs, the process that runs it seeds the library's
  normal generator by \code{rstart_} with the task's \code{normal} seed, its
  uniform generator by \code{uni_} with the \code{uniform} seed, and R's
  generator by \code{set.seed(uniform, kind = "Mersenne-Twister",
  normal.kind = "Inversion", sample.kind = "Rejection")} (so
  \code{\link{gdf}} without a seed, \code{rnorm} and \code{sample} in
  \code{FUN} give the same numbers wherever the task runs); see
  \code{\link{task_seeds}} for the rule. Nothing else of a process reaches a
  fit: the library's criterion block is written by every search before it
  is read. A serial batch leaves R's generator as it found it; the library's
  generators are left as the last task left them.

  On a cluster the package is attached on every worker (so \code{FUN} may
  call \code{tps} and the others unqualified); the workers load it from
  their own library paths, and \code{FUN}, its arguments and the tasks are
  sent to them by \code{serialize}: what \code{FUN} needs must travel with
  it (as arguments, or exported with \code{parallel::clusterExport}).
  Scheduling is load-balanced (\code{parallel::clusterApplyLB}).

  The warnings and messages of the tasks are signalled in this session, in
  task order, each as \code{"task i: ..."}. A worker process that dies ends
  the batch with the cluster's error.
}
\value{
  A list with one element per task, in task order (named as \code{tasks}
  is), with the batch seed as its attribute \code{"seed"}: the value of
  \code{FUN}, or for a failed task (with \code{errors = "return"}) an
  error condition of class
  \code{c("tarn_task_error", "error", "condition")} with \code{message}
  (\code{"task i: ..."}), \code{task}, \code{seeds} (its row of
  \code{\link{task_seeds}}) and \code{error}, the condition \code{FUN}
  signalled (of class \code{"tarn_error"} for a refusal of the library).
}
\seealso{\code{\link{task_seeds}}, \code{\link{reseed}}, \code{\link{rnor}}}
\examples{
sine_fit <- function(n) {
    x <- (seq_len(n) - 0.5) / n
    tps(x, sin(2 * pi * x) + 0.3 * rnor(n))   # the library's normal generator
}
serial <- fit_many(rep(60, 4), sine_fit, seed = 42)
cl <- parallel::makePSOCKcluster(2)
on_cluster <- fit_many(rep(60, 4), sine_fit, cl = cl, seed = 42)
parallel::stopCluster(cl)
identical(lapply(serial, fitted), lapply(on_cluster, fitted), num.eq = FALSE)
# Task 3 alone:
reseed(task_seeds(42, 3))
identical(fitted(sine_fit(60)), fitted(serial[[3]]), num.eq = FALSE)
}
\keyword{regression}
