"""The library's generators from Python, and the seeds of the tasks of a batch.

    rnor(n)                 n deviates of the normal generator (rnor_)
    runi(n)                 n numbers of the uniform generator (uni_)
    task_seeds(seed, k)     the seeds of task k of a batch with seed seed
    reseed(seeds)           seeds the generators as fit_many does before a task

The seeds of a batch. The batch seed s is an integer, 1 <= s <= 2^31 - 1.
The task at position k = 0, 1, 2, ... of the batch (task i = k + 1 counted
from 1) has, with b = s - 1 + k*7919,

    normal  = 1 + (b mod 32706)                    rstart_(normal)
    uniform = 2*(b mod 1073741823) + 1             uni_(uniform)

formed exactly in integer arithmetic. rstart_ tells seeds apart modulo 32707
only, and uni_ uses odd seeds only (it makes an even one odd): the normal
seeds run through 1..32706 and the uniform ones through the odd numbers of
1..2^31 - 3, and as 7919 is prime to both periods, up to 32706 consecutive
tasks have distinct normal streams and up to 2^30 - 1 distinct uniform ones.
numpy's global generator (np.random.seed, the legacy functions
np.random.normal and the like) is seeded with the uniform seed as well.

Not safe to run concurrently with any other use of the generators in one
process: they are the library's process-wide state.
"""

from collections import namedtuple

import numpy as np

from ._lib import i32, library, ptr

__all__ = ["TaskSeeds", "task_seeds", "reseed", "rnor", "runi", "SEED_MAX"]

SEED_MAX = 2**31 - 1
# The step between the seeds of consecutive tasks, a prime to both periods.
_STEP = 7919
# rstart_ reduces its seed modulo 32707; 0 would change nothing, so the
# normal seeds are 1..32706.
_NORMAL_PERIOD = 32706
# uni_ makes its seed odd: the odd numbers 1..2^31 - 3, 2^30 - 1 of them.
_UNIFORM_PERIOD = 2**30 - 1


class TaskSeeds(namedtuple("TaskSeeds", "index normal uniform")):
    """The seeds of the task at position index (0-based) of a batch: normal
    for rstart_, uniform for uni_ and numpy's global generator."""

    __slots__ = ()


def _whole(v, name, lo, hi):
    if isinstance(v, (bool, np.bool_)) or not isinstance(v, (int, np.integer)):
        raise ValueError(f"{name} must be an integer, not {v!r}")
    v = int(v)
    if not lo <= v <= hi:
        raise ValueError(f"{name} must be an integer from {lo} to {hi}, it is {v}")
    return v


def batch_seed(seed):
    """The batch seed checked: an integer 1 <= seed <= 2^31 - 1."""
    return _whole(seed, "seed", 1, SEED_MAX)


def task_seeds(seed, index):
    """The seeds of the task at position index (0-based) of a batch whose
    seed is seed, as fit_many gives them: a TaskSeeds(index, normal,
    uniform). To rerun that task alone: reseed(task_seeds(seed, index)),
    then the task's function."""
    b = batch_seed(seed) - 1 + _whole(index, "index", 0, 2**62) * _STEP
    return TaskSeeds(int(index), 1 + b % _NORMAL_PERIOD, 2 * (b % _UNIFORM_PERIOD) + 1)


def reseed(seeds):
    """Seeds the library's normal generator by rstart_(seeds.normal), its
    uniform generator by uni_(seeds.uniform) (the number that call draws is
    discarded) and numpy's global generator by np.random.seed(seeds.uniform)."""
    normal = _whole(seeds.normal, "seeds.normal", 1, SEED_MAX)
    uniform = _whole(seeds.uniform, "seeds.uniform", 1, SEED_MAX)
    lib = library()
    lib.rstart_(ptr(i32(normal)))
    lib.uni_(ptr(i32(uniform)))
    np.random.seed(uniform)


def rnor(n):
    """n standard normal deviates of the library's normal generator (rnor_,
    single precision, widened to double), continuing its sequence."""
    n = _whole(n, "n", 0, SEED_MAX)
    draw = library().rnor_
    return np.array([draw() for _ in range(n)], dtype=np.float64)


def runi(n):
    """n numbers in [0, 1) of the library's uniform generator (uni_),
    continuing its sequence."""
    n = _whole(n, "n", 0, SEED_MAX)
    draw, zero = library().uni_, ptr(i32(0))
    return np.array([draw(zero) for _ in range(n)], dtype=np.float64)
