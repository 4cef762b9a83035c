"""Many fits across worker processes (fit_many) and the seeds of a batch.

Oracle: the serial run. A batch on a Dask LocalCluster of 2 worker
processes (by its Client and by its scheduler address) and on a
ProcessPoolExecutor of 2 processes returns results equal to the serial ones
in every array, bit for bit, both for a batch that draws from the
generators and for one that does not; one task rerun alone after reseeding
gives its batch result. The seeds are checked against values worked by hand
and the distinctness the rule promises by brute force.
"""

import concurrent.futures
import multiprocessing
import time
import warnings

import numpy as np
import pytest

import tarn
from tarn.generators import task_seeds

# The whole test's clusters and batches take a few seconds; a batch that
# does not finish in this time fails instead of hanging the run.
BATCH_SECONDS = 120

# Dask's event loop on this Debian's tornado, not ours.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


def differences(a, b, where="result"):
    """The places where a and b differ, in any array bit or any value."""
    if type(a) is not type(b):
        return [f"{where}: {type(a).__name__} against {type(b).__name__}"]
    if isinstance(a, np.ndarray):
        same = a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()
        return [] if same else [where]
    if isinstance(a, float):
        return [] if np.float64(a).tobytes() == np.float64(b).tobytes() else [where]
    if isinstance(a, (list, tuple)):
        if len(a) != len(b):
            return [f"{where}: length"]
        return [d for k, (u, v) in enumerate(zip(a, b)) for d in differences(u, v, f"{where}[{k}]")]
    if isinstance(a, dict):
        if a.keys() != b.keys():
            return [f"{where}: keys"]
        return [d for k in a for d in differences(a[k], b[k], f"{where}.{k}")]
    if hasattr(a, "__dict__") and not isinstance(a, Exception):
        return differences(vars(a), vars(b), where)
    return [] if a == b else [where]


# The tasks' functions are module-level, so that the workers can import them.


def simulated(n):
    """Draws from every generator: y = sin(2 pi x) + 0.3 N(0, 1) by the
    library's rnor_, x by its uni_, an offset from numpy's global generator,
    and the selection cost of gdf on the generator as the task's seeding
    left it."""
    x = np.sort(tarn.runi(n))
    y = np.sin(2.0 * np.pi * x) + 0.3 * tarn.rnor(n) + np.random.normal()
    cand = np.column_stack([np.ones(n), x, np.exp(-((x[:, None] - x[None, :8]) / 0.1) ** 2)])
    return {"tps": tarn.tps(x, y), "gdf": tarn.gdf(y, cand, nforce=2, nmax=6, nrep=4)}


def given(data):
    """Draws nothing: fits of the task's own data by the drivers that search
    for the smoothing parameter (they all reach the criterion block)."""
    x, y, cand = data
    # Four kernels penalised by their values at one another's centres.
    pen = np.zeros((6, 6))
    pen[2:, 2:] = cand[:4, 2:6]
    return {"tps": tarn.tps(x, y, hat=True),
            "ptps": tarn.ptps(x, y, s2=x**2),
            "snsm": tarn.snsm(cand[:, :6], y, pen, 2, criterion="gml"),
            "has": tarn.has(y, cand, nforce=2, nmax=6),
            "select": tarn.select(y, cand, nforce=2, nmax=6)}


def with_own_generator(task, seeds):
    """A task that seeds a numpy generator of its own from its seeds."""
    rng = np.random.default_rng(seeds.uniform)
    return task, seeds, rng.standard_normal(3)


def warns_or_fails(k):
    """Task k warns twice; task 3 fails in the library, task 5 in Python."""
    warnings.warn(f"first of {k}", UserWarning)
    warnings.warn(f"second of {k}", tarn.TarnWarning)
    if k == 3:  # covariates that differ at a repeated point: dtpss_ refuses
        tarn.tps([0.1, 0.1, 0.5, 0.7, 0.9], [1.0, 2.0, 0.5, 0.3, 0.2],
                 s=[0.0, 1.0, 0.5, 0.2, 0.1])
    if k == 5:
        raise KeyError("five")
    return k


def sleeps(seconds):
    time.sleep(seconds)
    return seconds


def datasets(count, n=60):
    rng = np.random.default_rng(20)
    out = []
    for _ in range(count):
        x = np.sort(rng.uniform(size=n))
        y = np.sin(2.0 * np.pi * x) + 0.3 * rng.standard_normal(n)
        cand = np.column_stack([np.ones(n), x, np.exp(-((x[:, None] - x[None, :8]) / 0.1) ** 2)])
        out.append((x, y, cand))
    return out


@pytest.fixture(scope="module")
def cluster():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=40,
                                  worker_class=distributed.Nanny) as lc, \
            distributed.Client(lc, timeout="60s", set_as_default=False) as client:
        client.wait_for_workers(2, timeout=60)
        yield client


@pytest.fixture(scope="module")
def pool():
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=context) as ex:
        yield ex


# ---------------------------------------------------------------------------
# The seeds
# ---------------------------------------------------------------------------


@pytest.mark.parametrize("seed, index, normal, uniform", [
    (1, 0, 1, 1),
    (1, 1, 7920, 15839),
    (2, 0, 2, 3),
    (32706, 0, 32706, 65411),                     # the last normal seed
    (32707, 0, 1, 65413),                          # b = 32706 wraps to 1
    (1073741823, 0, 1 + 1073741822 % 32706, 2147483645),   # the largest uniform
    (1073741824, 0, 1 + 1073741823 % 32706, 1),           # b = 2^30 - 1 wraps
    (2**31 - 1, 0, 1 + (2**31 - 2) % 32706, 1),
    (5, 4, 1 + (4 + 4 * 7919) % 32706, 2 * (4 + 4 * 7919) + 1),
])
def test_task_seeds_follow_the_rule(seed, index, normal, uniform):
    assert tuple(task_seeds(seed, index)) == (index, normal, uniform)


def test_consecutive_tasks_have_distinct_normal_streams():
    normal = {task_seeds(12345, k).normal for k in range(32706)}
    assert len(normal) == 32706 and min(normal) == 1 and max(normal) == 32706
    assert task_seeds(12345, 32706).normal == task_seeds(12345, 0).normal
    assert len({task_seeds(12345, k).uniform for k in range(40000)}) == 40000


@pytest.mark.parametrize("seed", [0, -1, 2**31, 1.0, True, "1"])
def test_batch_seed_is_an_integer_from_1_to_2_31_minus_1(seed):
    with pytest.raises(ValueError, match="seed"):
        tarn.fit_many(sleeps, [0.0], seed=seed)


# ---------------------------------------------------------------------------
# The same results to the bit
# ---------------------------------------------------------------------------


def test_batches_on_workers_equal_the_serial_batch_bit_for_bit(cluster, pool):
    batches = {"simulated": (simulated, [40 + 4 * k for k in range(6)]),
               "given": (given, datasets(6))}
    for name, (func, tasks) in batches.items():
        serial = tarn.fit_many(func, tasks, seed=77)
        runs = {"dask client": tarn.fit_many(func, tasks, seed=77, client=cluster,
                                             timeout=BATCH_SECONDS),
                "scheduler address, chunks of 4": tarn.fit_many(
                    func, tasks, seed=77, client=cluster.scheduler.address, chunksize=4,
                    timeout=BATCH_SECONDS),
                "process pool": tarn.fit_many(func, tasks, seed=77, executor=pool,
                                              timeout=BATCH_SECONDS)}
        assert not any(isinstance(r, tarn.TaskError) for r in serial)
        for how, results in runs.items():
            assert differences(serial, results) == [], f"{name} batch, {how}"
        # The tasks are not copies of one another.
        assert differences(serial[0], serial[1])
    # The seeds reach the fits: another batch seed draws other data.
    first = tarn.fit_many(simulated, [40], seed=77)[0]
    assert differences(tarn.fit_many(simulated, [40], seed=78)[0], first)
    # One task rerun alone after reseeding gives its batch result.
    tarn.reseed(task_seeds(77, 0))
    assert differences(simulated(40), first) == []


def test_the_seeds_are_given_to_the_task_on_request(cluster):
    serial = tarn.fit_many(with_own_generator, ["a", "b", "c"], seed=9, with_seeds=True)
    assert [r[1] for r in serial] == [task_seeds(9, k) for k in range(3)]
    on_dask = tarn.fit_many(with_own_generator, ["a", "b", "c"], seed=9, with_seeds=True,
                            client=cluster, timeout=BATCH_SECONDS)
    assert differences(serial, on_dask) == []


def test_a_serial_batch_keeps_numpys_global_generator_whose_draw_is_the_default_seed():
    np.random.seed(4)
    expected = np.random.get_state()[1].copy()
    assert tarn.fit_many(simulated, [30, 31], seed=3).seed == 3
    assert np.array_equal(np.random.get_state()[1], expected)
    # Without a seed the batch seed is drawn from numpy's global generator.
    np.random.seed(5)
    drawn = tarn.fit_many(simulated, [30, 31])
    np.random.seed(5)
    assert drawn.seed == np.random.randint(1, 2**31)
    np.random.seed(5)
    assert differences(tarn.fit_many(simulated, [30, 31]), drawn) == []
    assert differences(tarn.fit_many(simulated, [30, 31], seed=drawn.seed), drawn) == []


# ---------------------------------------------------------------------------
# Failures, warnings, refusals
# ---------------------------------------------------------------------------


def test_a_failed_task_is_its_result_or_raises_on_request(cluster):
    tasks = list(range(7))
    for where in ({}, {"client": cluster, "timeout": BATCH_SECONDS}):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            out = tarn.fit_many(warns_or_fails, tasks, seed=11, **where)
        assert [r for r in out if not isinstance(r, tarn.TaskError)] == [0, 1, 2, 4, 6]
        lib, py = out[3], out[5]
        assert (lib.index, lib.seeds, lib.kind) == (3, task_seeds(11, 3), "TarnError")
        assert isinstance(lib.exception, tarn.TarnError) and lib.exception.code == 2
        assert lib.exception.hint and "dtpss_" in lib.traceback
        assert (py.index, py.kind, type(py.exception)) == (5, "KeyError", KeyError)
        # Every task's warnings, in task order, with their categories.
        expected = [(f"task {k}: {w} of {k}", c) for k in tasks
                    for w, c in (("first", UserWarning), ("second", tarn.TarnWarning))]
        assert [(str(w.message), w.category) for w in caught] == expected
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            with pytest.raises(tarn.TarnError) as err:
                tarn.fit_many(warns_or_fails, tasks, seed=11, errors="raise", **where)
        assert err.value.code == 2 and isinstance(err.value.__cause__, tarn.TaskError)
        assert err.value.__cause__.index == 3


def test_a_batch_that_outlives_its_timeout_raises(pool):
    start = time.monotonic()
    with pytest.raises(TimeoutError, match="within 0.3 s"):
        tarn.fit_many(sleeps, [0.0, 2.0, 2.0, 2.0], 1, executor=pool, timeout=0.3)
    assert time.monotonic() - start < 1.5


@pytest.mark.parametrize("kwargs, match", [
    ({"errors": "ignore"}, "errors must be"),
    ({"chunksize": 0}, "chunksize"),
    ({"timeout": -1}, "timeout"),
    ({"client": "tcp://127.0.0.1:1", "executor": "x"}, "not both"),
    ({"executor": concurrent.futures.ThreadPoolExecutor(1)}, "process-wide"),
    ({"executor": object()}, "executor must be"),
    ({"client": 3}, "client must be"),
])
def test_refused_arguments(kwargs, match):
    with pytest.raises(ValueError, match=match):
        tarn.fit_many(sleeps, [0.0], 1, **kwargs)
