"""Many fits across worker processes: fit_many.

    fit_many(func, tasks, seed=None, client=None, executor=None, ...)

runs func(task) for every task and returns the results in task order, as a
Batch (a list that keeps the batch seed as its attribute seed). Where they
run:

- serially in this process, when neither client nor executor is given;
- on a Dask distributed cluster: client a distributed.Client, or the address
  of a scheduler (a Client is then opened on it and closed afterwards);
- on a concurrent.futures executor of processes (ProcessPoolExecutor).

Before each task the process that runs it seeds the library's generators
and numpy's global generator from the batch seed and the task's position
(tarn.generators.task_seeds, reseed): the results are the same to the bit
wherever and in whatever order the tasks run, serial included. Nothing else
of a process reaches a fit: the criterion block gcvcom_ is written by every
search before it is read. The library's state is process-wide, so the
workers must be processes: in one process the tasks of fit_many take a lock
in turn, and a thread executor is refused.

What travels to a worker is pickled: with Dask, by cloudpickle (lambdas and
functions of __main__ travel by value); with an executor, by pickle, so func
must be a module-level function that the worker can import (defined in a
module, or in the main script of a fork-started pool), and every task and
result must be picklable. A worker finds the library as this package does:
TARN_LIBRARY, then pkg-config, then the loader, in the worker's environment
(local workers inherit this process's).
"""

import asyncio
import os
import concurrent.futures
import pickle
import threading
import time
import traceback
import warnings

import numpy as np

from .generators import SEED_MAX, batch_seed, reseed, task_seeds

__all__ = ["fit_many", "Batch", "TaskError"]

# The tasks of fit_many that run in one process take this lock in turn: the
# library's generators and gcvcom_ are process-wide, and a threaded worker
# would otherwise run two fits at once.
_PROCESS_LOCK = threading.Lock()


class Batch(list):
    """The results of fit_many in task order, a list; seed is the batch
    seed they were made with (drawn from numpy's global generator when none
    was given), so that fit_many(func, tasks, seed=batch.seed) remakes them
    and task_seeds(batch.seed, k) gives the seeds of task k."""

    def __init__(self, results=(), seed=None):
        super().__init__(results)
        self.seed = seed


class TaskError(Exception):
    """The failure of one task of fit_many, in place of its result.

    index       the task's position in the batch (0-based)
    seeds       its TaskSeeds (to rerun it alone)
    exception   the exception the task raised (None when it could not be
                sent back from the worker; then see kind and message)
    kind        the exception's class name; message its text
    traceback   the traceback in the process that ran the task, as text
    """

    def __init__(self, index, seeds, exception, kind, message, tb):
        self.index = index
        self.seeds = seeds
        self.exception = exception
        self.kind = kind
        self.message = message
        self.traceback = tb
        super().__init__(f"task {index} failed: {kind}: {message}")

    def __reduce__(self):
        return (type(self), (self.index, self.seeds, self.exception, self.kind, self.message,
                             self.traceback))


def _sendable(exc):
    """exc when it survives pickling, else None."""
    try:
        pickle.loads(pickle.dumps(exc))
    except Exception:  # any failure to pickle or rebuild
        return None
    return exc


def _run_one(func, seed, index, task, with_seeds):
    """One task: reseed, run, catch. Returns (result or TaskError, warnings
    as (category, message) pairs)."""
    seeds = task_seeds(seed, index)
    with _PROCESS_LOCK, warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        reseed(seeds)
        try:
            value = func(task, seeds) if with_seeds else func(task)
        except Exception as e:
            value = TaskError(index, seeds, _sendable(e), type(e).__name__, str(e),
                              traceback.format_exc())
    return value, [(w.category, str(w.message)) for w in caught]


class _Chunk:
    """Consecutive tasks from position start on. An object of its own, so
    that a scheduler passes the tasks through as they are (Dask reads tuples
    and strings among a call's arguments as references to other work)."""

    def __init__(self, start, tasks):
        self.start = start
        self.tasks = tasks


def _run_chunk(func, seed, chunk, with_seeds):
    """The tasks of a chunk, in order."""
    return [_run_one(func, seed, chunk.start + k, task, with_seeds)
            for k, task in enumerate(chunk.tasks)]


def _chunks(tasks, chunksize):
    return [_Chunk(start, tasks[start:start + chunksize])
            for start in range(0, len(tasks), chunksize)]


def _lost(chunk, seed, exc):
    """The results of a chunk whose worker did not return it (a worker
    process that died, a result that could not be sent back)."""
    return [(TaskError(chunk.start + k, task_seeds(seed, chunk.start + k), _sendable(exc),
                       type(exc).__name__, f"the worker did not return the task: {exc}", ""), [])
            for k in range(len(chunk.tasks))]


def _failed(out):
    return any(isinstance(value, TaskError) for value, _ in out)


def _serial(func, tasks, seed, chunksize, with_seeds, errors):
    # numpy's global generator is the caller's again afterwards, as it is
    # when the tasks run elsewhere; the library's generators are left as the
    # last task leaves them.
    state = np.random.get_state()
    try:
        for chunk in _chunks(tasks, chunksize):
            out = _run_chunk(func, seed, chunk, with_seeds)
            yield chunk, out
            if errors == "raise" and _failed(out):
                return
    finally:
        np.random.set_state(state)


_TIMEOUTS = (TimeoutError, concurrent.futures.TimeoutError, asyncio.TimeoutError)


def _remote(submit, cancel, func, tasks, seed, chunksize, with_seeds, errors, timeout):
    """Submits every chunk, then collects them in task order; a collected
    job is let go at once, so that a cluster can release its result."""
    deadline = None if timeout is None else time.monotonic() + timeout
    chunks = _chunks(tasks, chunksize)
    jobs = [submit(_run_chunk, func, seed, chunk, with_seeds) for chunk in chunks]
    try:
        for k, chunk in enumerate(chunks):
            left = None if deadline is None else max(0.0, deadline - time.monotonic())
            try:
                out = jobs[k].result(timeout=left)
            except _TIMEOUTS:
                raise TimeoutError(f"fit_many: the batch did not finish within {timeout} s") \
                    from None
            except Exception as e:  # the worker, not the task, failed
                out = _lost(chunk, seed, e)
            jobs[k] = None
            yield chunk, out
            if errors == "raise" and _failed(out):
                return
    finally:
        cancel([job for job in jobs if job is not None])


def _collect(stream, seed, errors, level):
    """The Batch of results in task order from a stream of (chunk,
    results); the tasks' warnings issued at the given stack level, a failure
    raised when errors is 'raise'."""
    results = Batch(seed=seed)
    try:
        for chunk, out in stream:
            for k, (value, caught) in enumerate(out):
                for category, message in caught:
                    warnings.warn(f"task {chunk.start + k}: {message}", category,
                                  stacklevel=level)
                if errors == "raise" and isinstance(value, TaskError):
                    if value.exception is not None:
                        raise value.exception from value
                    raise value
                results.append(value)
    finally:
        stream.close()
    return results


def fit_many(func, tasks, seed=None, *, client=None, executor=None, errors="return",
             with_seeds=False, chunksize=None, timeout=None):
    """Runs func(task) for every task, across worker processes, and returns
    the results in task order, a Batch, the same to the bit as a serial
    run.

    func        a function of one task (of the task and its TaskSeeds when
                with_seeds), using the package: a fit, a gdf run, a
                simulation. With executor it must be picklable by reference
                (a module-level function).
    tasks       the tasks, an iterable (each picklable)
    seed        the batch seed, 1 <= seed <= 2^31 - 1: before the task at
                position k runs, the generators are seeded with
                task_seeds(seed, k) (see tarn.generators). None: drawn from
                numpy's global generator (np.random.randint), so that
                np.random.seed makes the batch reproducible, as it does
                scikit-learn's random_state=None; the result keeps it as
                its attribute seed.
    client      None, a distributed.Client, or a scheduler address
    executor    None, or a concurrent.futures executor of processes
                (client and executor exclude each other; with neither the
                tasks run here, one after the other)
    errors      'return': a task that raises gives a TaskError as its result
                and the batch goes on; 'raise': the first failure in task
                order raises its exception (chained from the TaskError)
    with_seeds  call func(task, seeds), so that func can seed a generator of
                its own (e.g. np.random.default_rng(seeds.uniform))
    chunksize   tasks sent to a worker together (they run in order there);
                None: about CHUNKS_PER_WORKER chunks a worker (the pool's
                max_workers, the cluster's threads), as R's fit_many
                sends them, few enough round trips for short tasks and
                enough chunks to balance the load. The results do not
                depend on it.
    timeout     seconds for the whole batch on a cluster or an executor
                (None: no limit); on expiry the tasks not yet done are
                cancelled and TimeoutError is raised. A serial batch runs to
                its end.

    The warnings of the tasks are issued here, in task order, each as
    'task k: message' with its own category. A worker that dies (or a result
    that cannot be sent back) gives TaskErrors for the tasks it had.
    """
    if seed is not None:
        seed = batch_seed(seed)
    if errors not in ("return", "raise"):
        raise ValueError(f"errors must be 'return' or 'raise', not {errors!r}")
    if chunksize is not None and (isinstance(chunksize, (bool, np.bool_))
                                  or not isinstance(chunksize, (int, np.integer)) or chunksize < 1):
        raise ValueError(f"chunksize must be a positive integer, not {chunksize!r}")
    if timeout is not None and not (isinstance(timeout, (int, float)) and timeout > 0):
        raise ValueError(f"timeout must be None or a positive number of seconds, not {timeout!r}")
    if not callable(func):
        raise ValueError("func must be a function of one task")
    if client is not None and executor is not None:
        raise ValueError("give client or executor, not both")
    if isinstance(executor, concurrent.futures.ThreadPoolExecutor):
        raise ValueError("the library's state is process-wide: threads would run fits at once; "
                         "use a ProcessPoolExecutor or a Dask cluster of processes")
    if executor is not None and not isinstance(executor, concurrent.futures.Executor):
        raise ValueError("executor must be a concurrent.futures executor of processes")
    if seed is None:
        seed = int(np.random.randint(1, SEED_MAX + 1))
    tasks = list(tasks)
    if chunksize is not None:
        chunksize = int(chunksize)
    with_seeds = bool(with_seeds)

    if executor is not None:
        def cancel(jobs):
            for job in jobs:
                job.cancel()

        if chunksize is None:
            workers = getattr(executor, "_max_workers", None) or os.cpu_count() or 1
            chunksize = _chunk_for(len(tasks), workers)
        return _collect(_remote(executor.submit, cancel, func, tasks, seed, chunksize,
                                with_seeds, errors, timeout), seed, errors, 3)
    if client is not None:
        return _on_dask(client, func, tasks, seed, chunksize, with_seeds, errors, timeout)
    return _collect(_serial(func, tasks, seed, chunksize or 1, with_seeds, errors), seed, errors, 3)


# Chunks a worker by default: few round trips for short tasks, and enough
# chunks to balance the load when tasks take unequal times.
CHUNKS_PER_WORKER = 10


def _chunk_for(ntasks, workers):
    """The default chunk size: about CHUNKS_PER_WORKER chunks a worker."""
    return max(1, -(-ntasks // (CHUNKS_PER_WORKER * max(1, int(workers)))))


def _on_dask(client, func, tasks, seed, chunksize, with_seeds, errors, timeout):
    import distributed  # only when a cluster is used

    own = None
    if isinstance(client, str):
        own = client = distributed.Client(client, timeout=timeout if timeout else "30s",
                                          set_as_default=False)
    elif not isinstance(client, distributed.Client):
        raise ValueError("client must be a distributed.Client or a scheduler address")
    try:
        # pure=False: every submission is a task of its own, never merged
        # with an equal one.
        def submit(fn, *args):
            return client.submit(fn, *args, pure=False)

        if chunksize is None:
            chunksize = _chunk_for(len(tasks), sum(client.nthreads().values()))

        return _collect(_remote(submit, client.cancel, func, tasks, seed, chunksize, with_seeds,
                                errors, timeout), seed, errors, 4)
    finally:
        if own is not None:
            own.close()
