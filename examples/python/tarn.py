"""tarn: the tarn library from Python, through ctypes and numpy.

One function per driver, taking and returning numpy arrays:

    tps(x, y, ...)          thin plate smoothing spline (dtpss_)
    ptps(x, y, ...)         partial thin plate spline with covariates (dptpss_)
    predict(fit, xnew, ...) a fitted thin plate spline at new points (dpred_)
    snsm(X, y, penalty, nnull, ...)  general penalised regression (dsnsm_, dsnsm1_)
    has(y, xcand, ...)      hybrid adaptive spline fit (has1_)
    select(y, xcand, ...)   forward basis selection and model size (presele2_, nbsele_)
    gdf(y, xcand, ...)      selection cost by perturbation (libcost2_)

Every function checks its arguments first and raises ValueError, naming the
argument, before the library is called. The work arrays are sized here from
the lengths that tarn.h gives. A positive info code of the library raises
TarnError (its .routine, .code and the meaning from the header); a negative
one, a warning that comes with complete results, is issued as a TarnWarning.
The caller's arrays are never changed: everything the library writes is a
fresh copy.

Indices returned to Python count from 0 (the library's count from 1).

Finding the library: the environment variable TARN_LIBRARY, when set, is the
path of libtarn.so. Otherwise the module looks next to a build of the source
tree it sits in (build/release, then build/demo, under the
repository root, two folders above this file), then asks the system loader
for libtarn.so (an installed library on the loader's path).

The library keeps process-wide state (the generators and the criterion block
gcvcom_): the functions here must not run concurrently in several threads.
"""

import ctypes
import os
import warnings
from math import comb

import numpy as np

__all__ = [
    "TarnError",
    "TarnWarning",
    "TpsFit",
    "SnsmFit",
    "HasFit",
    "Selection",
    "GdfResult",
    "tps",
    "ptps",
    "predict",
    "snsm",
    "has",
    "select",
    "gdf",
    "mkpoly",
    "library_path",
]

_INT32_MAX = 2**31 - 1

# ---------------------------------------------------------------------------
# Errors and warnings, with the meanings of tarn.h
# ---------------------------------------------------------------------------


class TarnError(RuntimeError):
    """A library routine refused or failed: .routine, .code, .meaning."""

    def __init__(self, routine, code, meaning):
        self.routine = routine
        self.code = int(code)
        self.meaning = meaning
        super().__init__(f"{routine} returned info = {code}: {meaning}")


class TarnWarning(UserWarning):
    """A library routine succeeded with a warning (a negative info)."""


_WARNINGS = {
    -1: "the chosen smoothing parameter is at or below the lower end of the search "
    "interval (or the interval is one point)",
    -2: "the chosen smoothing parameter is at or above the upper end of the search interval",
    -3: "the null-space dimension was raised: the penalty has lower rank than declared",
}

# Criterion drivers (dgcv_, dgcvnew_, dgcv1_): refusals 1 to 6, then the
# search's and the recovery's codes.
_CRITERION = {
    1: "a dimension out of range (no penalised direction, or fewer observations "
    "than null-space terms)",
    2: "ngrid < 0 or ngrid > ldcrit",
    3: "a work array too short",
    4: "a work array too short, or an inverted search interval",
    5: "an inverted search interval (lgrange(1) > lgrange(2))",
    6: "the criterion code imeth outside 0..2",
    11: "the search refused: the largest singular value is 0",
    12: "the search refused: the smallest singular value is negative",
    14: "the search refused: no component outside the null space",
    21: "the coefficients could not be recovered: the null-space triangle is "
    "ill-conditioned",
    22: "the coefficients could not be recovered: the penalty triangle has a zero "
    "diagonal element",
}

_REDUCTION = {
    1: "bad dimensions or leading dimension of the reduction",
    2: "decomposition store too short",
    3: "work array too short",
    4: "integer work array too short",
    11: "the penalty has numerical rank above npar - nnull",
    21: "the change of coefficients met a singular factor",
    31: "the decomposition step: work array too short",
    32: "the decomposition step: negative truncation tolerance",
    33: "the decomposition step: leading dimension too small",
    34: "the truncated decomposition failed",
    35: "the singular value decomposition failed",
    36: "the truncated decomposition failed",
    37: "the singular value decomposition failed",
    38: "fewer observations than unpenalised columns",
}


def _snsm_meaning(code):
    table = {
        1: "nobs, npar or nnull out of range, or nnull >= npar",
        2: "work array too short",
        3: "integer work array too short",
        4: "ngrid < 0, ngrid > ldcrit or trtol < 0",
    }
    if code in table:
        return table[code]
    if 100 < code < 200:
        c = code - 100
        return "the reduction (ddcom_) failed: " + _REDUCTION.get(c, "code %d" % c)
    if 200 < code < 300:
        c = code - 200
        if c == 1:
            return "nothing is penalised: the penalty is numerically zero"
        return "the criterion driver failed: " + _CRITERION.get(c, "code %d" % c)
    return "see tarn.h"


def _tps_meaning(code):
    table = {
        1: "bad nobs, m, dim, ncov or ngrid, or 2m <= dim",
        2: "two observations share a design point but differ in a covariate",
        3: "work array too short",
        4: "integer work array too short",
        11: "polynomial generation inconsistent (the monomial guard of dmaket_)",
        101: "scratch too short for the decomposition of the penalised block",
        102: "the penalised block is not numerically positive definite (for example two "
        "observations at one point without the replicate search)",
        103: "the singular value decomposition of the penalised block failed",
    }
    if code in table:
        return table[code]
    if 200 < code < 300:
        c = code - 200
        if c == 1:
            return "no more distinct points than null-space terms"
        return "the criterion driver dgcv1_ failed: " + _CRITERION.get(c, "code %d" % c)
    return "see tarn.h"


def _ptps_meaning(code):
    table = {
        1: "bad nobs, m, dim, ncov1, ncov2 or ngrid, or 2m <= dim",
        2: "two observations share a design point but differ in a covariate of the "
        "first group",
        3: "work array too short",
        4: "integer work array too short",
        5: "polynomial generation inconsistent (the monomial guard of dmaket_)",
        6: "the penalty is numerically rank deficient (the null space was raised); "
        "the kernel coefficients are not transformed",
        1001: "no more distinct points than columns of T: nothing is penalised",
    }
    if code in table:
        return table[code]
    if code > 1000:
        return "dsnsm_ failed: " + _snsm_meaning(code - 1000)
    return "see tarn.h"


def _pred_meaning(code):
    return {
        1: "bad nuobs, m or dim, or 2m <= dim",
        2: "the number of coefficients is inconsistent with the other counts",
        3: "work array too short",
        4: "polynomial generation inconsistent (the monomial guard of dmaket_)",
    }.get(code, "see tarn.h")


def _report(routine, info, meaning):
    """Turns an info code into an exception (> 0) or a warning (< 0)."""
    info = int(info)
    if info > 0:
        raise TarnError(routine, info, meaning(info))
    if info < 0:
        warnings.warn(f"{routine}: {_WARNINGS.get(info, 'warning %d' % info)}", TarnWarning,
                      stacklevel=3)


# ---------------------------------------------------------------------------
# Loading the library
# ---------------------------------------------------------------------------

_lib = None
_lib_path = None

_D = ctypes.POINTER(ctypes.c_double)
_I = ctypes.POINTER(ctypes.c_int32)


class _Gcvcom(ctypes.Structure):
    _fields_ = [
        ("rssfix", ctypes.c_double),
        ("rsscur", ctypes.c_double),
        ("trcur", ctypes.c_double),
        ("nobs", ctypes.c_int32),
        ("nnull", ctypes.c_int32),
    ]


# The arguments of every routine used here, in order, as in tarn.h: d a
# double array or scalar, i an int32 array or scalar (all by address).
_SIGNATURES = {
    "dtpss_": "diiiidiididddidddiddiiiii",
    "dptpss_": "diiiidiiididddidddiddiiiii",
    "dpred_": "diiiidiidiiididdiii",
    "dsnsm_": "diddiiiidddididddidiidiii",
    "dsnsm1_": "diddiiiidddididddidiidiiii",
    "has1_": "iddiiiiddiiiddddddidiiidiidddddddddiddddd",
    "presele2_": "diidiiididdddddd",
    "nbsele_": "iidiidid",
    "libcost2_": "iddiiididdididdddiddddddddd",
}


def _candidates():
    path = os.environ.get("TARN_LIBRARY")
    if path:
        return [path], True
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = [
        os.path.join(root, "build", b, "libtarn.so") for b in ("release", "demo")
    ]
    return [p for p in found if os.path.exists(p)] + ["libtarn.so"], False


def _library():
    """The loaded library, loaded at the first call."""
    global _lib, _lib_path
    if _lib is not None:
        return _lib
    paths, explicit = _candidates()
    errors = []
    for path in paths:
        try:
            lib = ctypes.CDLL(path)
        except OSError as e:
            errors.append(f"{path}: {e}")
            continue
        _declare(lib)
        _lib, _lib_path = lib, path
        return lib
    where = "TARN_LIBRARY" if explicit else "the build folders and the system loader"
    raise OSError("tarn: cannot load libtarn.so from " + where + " (set TARN_LIBRARY to its "
                  "path):\n  " + "\n  ".join(errors))


def library_path():
    """The path the library was loaded from (loading it if needed)."""
    _library()
    return _lib_path


def _declare(lib):
    kinds = {"d": _D, "i": _I}
    for name, sig in _SIGNATURES.items():
        fn = getattr(lib, name)
        fn.argtypes = [kinds[k] for k in sig]
        fn.restype = None
    lib.mkpoly_.argtypes = [_I, _I]
    lib.mkpoly_.restype = ctypes.c_int32
    lib.rstart_.argtypes = [_I]
    lib.rstart_.restype = ctypes.c_float


def _gcvcom():
    return _Gcvcom.in_dll(_library(), "gcvcom_")


# ---------------------------------------------------------------------------
# Argument handling
# ---------------------------------------------------------------------------


def _ptr(a):
    """Address of a float64 or int32 array for ctypes."""
    return a.ctypes.data_as(_D if a.dtype == np.float64 else _I)


def _i(v):
    """A 32-bit integer scalar, passed by address."""
    return np.array([v], dtype=np.int32)


def _d(v):
    return np.array([v], dtype=np.float64)


def _real(a, name, ndim, allow_nan=False):
    """A float64 copy of a, column-major, with 1 or 2 dimensions (a vector
    becomes one column when ndim = 2); checks that it is finite."""
    try:
        arr = np.array(a, dtype=np.float64, order="F", copy=True)
    except (TypeError, ValueError) as e:
        raise ValueError(f"{name} must be an array of real numbers ({e})") from None
    if ndim == 2 and arr.ndim == 1:
        arr = arr.reshape(-1, 1, order="F")
    if arr.ndim != ndim:
        raise ValueError(f"{name} must have {ndim} dimension(s), it has {arr.ndim}")
    if not allow_nan and not np.all(np.isfinite(arr)):
        raise ValueError(f"{name} has values that are not finite")
    return np.asfortranarray(arr)


def _count(v, name, lo=None, hi=None):
    if isinstance(v, (bool, np.bool_)) or not isinstance(v, (int, np.integer)):
        raise ValueError(f"{name} must be an integer, not {v!r}")
    v = int(v)
    if lo is not None and v < lo:
        raise ValueError(f"{name} must be at least {lo}, it is {v}")
    if hi is not None and v > hi:
        raise ValueError(f"{name} must be at most {hi}, it is {v}")
    return v


def _number(v, name, positive=False, nonnegative=False):
    try:
        x = float(v)
    except (TypeError, ValueError):
        raise ValueError(f"{name} must be a real number, not {v!r}") from None
    if not np.isfinite(x):
        raise ValueError(f"{name} must be finite")
    if positive and not x > 0.0:
        raise ValueError(f"{name} must be positive, it is {x}")
    if nonnegative and x < 0.0:
        raise ValueError(f"{name} must not be negative, it is {x}")
    return x


def _length(v, name):
    """A work-array length: it must fit a 32-bit integer."""
    if v > _INT32_MAX:
        raise ValueError(f"the problem is too large: {name} would need {v} elements, more "
                         f"than 2^31 - 1")
    return int(v)


def _rows(a, n, name, what):
    if a.shape[0] != n:
        raise ValueError(f"{name} has {a.shape[0]} rows but {what} has {n}")


def _search(lgrange, ngrid):
    """The job digits (hundreds: caller's lgrange) and the interval array."""
    ngrid = _count(ngrid, "ngrid", lo=0, hi=100000)
    if lgrange is None:
        return np.zeros(2), False, ngrid
    lg = _real(lgrange, "lgrange", 1)
    if lg.shape != (2,):
        raise ValueError("lgrange must hold two numbers, the ends of the interval of "
                         "log10(n*lambda)")
    if lg[0] > lg[1]:
        raise ValueError("lgrange must be increasing: lgrange[0] <= lgrange[1]")
    return lg, True, ngrid


# ---------------------------------------------------------------------------
# Thin plate splines
# ---------------------------------------------------------------------------


class TpsFit:
    """A fitted thin plate (tps) or partial thin plate (ptps) spline.

    fitted      fitted values at the observations, in the caller's order
    coef        coefficients: polynomial, covariates (first group, then
                second), then one kernel coefficient per distinct point
    points      the distinct design points (nu x dim), in the order of the
                kernel coefficients
    lam         the chosen lambda; log10_nlam the chosen log10(n*lambda)
    gcv         the generalized cross-validation score there
    edf         equivalent degrees of freedom, the trace of the hat matrix
    sigma       noise estimate sqrt(RSS / (n - edf))
    rss         residual sum of squares; pure_error the pure-error sum of
                squares of the replicates (tps)
    hat         the hat-matrix diagonal (when asked for), else None
    mse         the mean squared error against the true values (when given)
    crittab     the criterion table: log10(n*lambda), criterion (and mse)
    lgrange     the search interval; sv the singular values; nu, nnull
    info        the library's code (0, or a warning -1 / -2)
    predict(xnew, s=None)  the spline at new points (see predict)
    """

    def __init__(self, **kw):
        self.__dict__.update(kw)

    def predict(self, xnew, s=None):
        return predict(self, xnew, s)

    def __repr__(self):
        return (f"TpsFit(n={len(self.fitted)}, dim={self.dim}, m={self.m}, nu={self.nu}, "
                f"log10_nlam={self.log10_nlam:.4f}, edf={self.edf:.3f}, "
                f"sigma={self.sigma:.4g})")


def _design(x, y, m):
    des = _real(x, "x", 2)
    yy = _real(y, "y", 1)
    nobs, dim = des.shape
    if yy.shape[0] != nobs:
        raise ValueError(f"x has {nobs} points but y has {yy.shape[0]} values")
    m = _count(m, "m", lo=1)
    if 2 * m <= dim:
        raise ValueError(f"the order m must satisfy 2m > dim: m = {m}, dim = {dim}")
    if nobs < 1:
        raise ValueError("there must be at least one observation")
    return des, yy, nobs, dim, m


def _covariates(s, nobs, name):
    if s is None:
        return np.zeros((max(nobs, 1), 0), order="F"), 0
    ss = _real(s, name, 2)
    _rows(ss, nobs, name, "x")
    return ss, ss.shape[1]


def _truth(truth, nobs):
    hatd = np.zeros(nobs)
    if truth is not None:
        t = _real(truth, "truth", 1)
        if t.shape[0] != nobs:
            raise ValueError(f"truth has {t.shape[0]} values but y has {nobs}")
        hatd = t.copy()
    return hatd


def tps(x, y, m=2, s=None, replicates=True, lgrange=None, ngrid=41, hat=False, truth=None):
    """Thin plate smoothing spline of order m by generalized cross-validation.

    x           design points, shape (n,) or (n, dim)
    y           responses, shape (n,)
    m           order of the spline (2m > dim); m = 2 in one variable is the
                cubic smoothing spline
    s           covariates, shape (n, ncov), entering as unpenalised terms
    replicates  search replicated design points and collapse them (otherwise
                two observations at one point make the problem singular)
    lgrange     (lo, hi): the search interval of log10(n*lambda); equal ends
                fix lambda. Default: computed from the problem
    ngrid       grid points of the search before the golden-section steps
    hat         return the hat-matrix diagonal
    truth       true values at the points: the mean squared error of the
                fit against them is returned (fit.mse)
    Returns a TpsFit.
    """
    des, yy, nobs, dim, m = _design(x, y, m)
    ss, ncov = _covariates(s, nobs, "s")
    lg, keep, ngrid = _search(lgrange, ngrid)
    hatd = _truth(truth, nobs)
    if nobs <= mkpoly(m, dim) + ncov:
        raise ValueError(f"too few observations: {nobs} for {mkpoly(m, dim) + ncov} "
                         f"unpenalised terms")
    nnull = mkpoly(m, dim) + ncov
    job = (1 if replicates else 0) + (10 if hat else 0) + (100 if keep else 0) + \
        (1000 if truth is not None else 0)
    # Lengths of tarn.h with nu = nobs, enough for any number of distinct points.
    lwork = _length(nobs * (nnull + nobs + 2) + nobs + 2 * nnull, "work")
    liwork = _length(2 * nobs + max(nobs - nnull, dim), "iwork")
    ldcrit = max(ngrid, 1)

    lib = _library()
    fitsum, srchsum = np.zeros(5), np.zeros(9)
    iout = np.zeros(4, dtype=np.int32)
    coef, sv = np.zeros(nnull + nobs), np.zeros(nobs)
    crittab = np.zeros((ldcrit, 3), order="F")
    work, iwork = np.zeros(lwork), np.zeros(liwork, dtype=np.int32)
    info = _i(0)
    lds = max(nobs, 1)
    lib.dtpss_(_ptr(des), _ptr(_i(nobs)), _ptr(_i(nobs)), _ptr(_i(dim)), _ptr(_i(m)), _ptr(ss),
               _ptr(_i(lds)), _ptr(_i(ncov)), _ptr(yy), _ptr(_i(ngrid)), _ptr(hatd), _ptr(lg),
               _ptr(fitsum), _ptr(iout), _ptr(coef), _ptr(sv), _ptr(crittab), _ptr(_i(ldcrit)),
               _ptr(srchsum), _ptr(work), _ptr(_i(lwork)), _ptr(iwork), _ptr(_i(liwork)),
               _ptr(_i(job)), _ptr(info))
    _report("dtpss_", info[0], _tps_meaning)
    nu, ncoef = int(iout[3]), int(iout[1])
    return TpsFit(
        kind="tps", fitted=yy, coef=coef[:ncoef].copy(), points=des[:nu].copy(), m=m, dim=dim,
        ncov1=ncov, ncov2=0, nu=nu, nnull=int(iout[2]), lam=fitsum[0], log10_nlam=srchsum[0], gcv=srchsum[3],
        edf=nobs - fitsum[3], rss=fitsum[2], sigma=float(np.sqrt(fitsum[2] / fitsum[3])),
        pure_error=fitsum[4], hat=hatd if hat else None,
        mse=srchsum[6] if truth is not None else None,
        crittab=crittab[:ngrid, : (3 if truth is not None else 2)].copy(), lgrange=lg,
        sv=sv[: max(nu - int(iout[2]), 0)].copy(), info=int(info[0]))


def ptps(x, y, m=2, s1=None, s2=None, lgrange=None, ngrid=41, hat=False, truth=None):
    """Partial thin plate smoothing spline by generalized cross-validation.

    Like tps, with two groups of covariates: s1 (n, ncov1) enters like the
    polynomial terms and takes part in the search for replicates (two
    observations are replicates when their points and s1 agree); s2 (n,
    ncov2) enters as plain unpenalised columns and is not compared. Every
    observation stays a row of the design, so replicates need no weights.
    Returns a TpsFit (coef: polynomial, s1, s2, kernel coefficients).
    """
    des, yy, nobs, dim, m = _design(x, y, m)
    s1a, ncov1 = _covariates(s1, nobs, "s1")
    s2a, ncov2 = _covariates(s2, nobs, "s2")
    lg, keep, ngrid = _search(lgrange, ngrid)
    hatd = _truth(truth, nobs)
    npoly = mkpoly(m, dim)
    nt, nnull = npoly + ncov1, npoly + ncov1 + ncov2
    if nobs <= nt:
        raise ValueError(f"too few observations: {nobs} for {nt} terms of T")
    s = np.asfortranarray(np.hstack([s1a, s2a])) if ncov1 + ncov2 else s1a
    job = (1 if hat else 0) + (10 if keep else 0) + (100 if truth is not None else 0)
    # Lengths of tarn.h with nu = nobs, enough for any number of distinct points.
    nu = nobs
    npar = ncov2 + nu
    big = max(npar, nobs)
    w = nu - nt
    u = big * npar + npar * npar + nt * (nobs + nu) + nt
    v = npar + nobs + w * (npar + nobs - 2 * nnull + 2)
    lwork = _length(u + max(v, nu), "work")
    liwork = _length(2 * nobs + max(npar + w, dim), "iwork")
    ldcrit = max(ngrid, 1)

    lib = _library()
    fitsum, srchsum = np.zeros(5), np.zeros(9)
    iout = np.zeros(4, dtype=np.int32)
    coef, sv = np.zeros(nnull + nobs), np.zeros(max(w, 1))
    crittab = np.zeros((ldcrit, 3), order="F")
    work, iwork = np.zeros(lwork), np.zeros(liwork, dtype=np.int32)
    info = _i(0)
    lib.dptpss_(_ptr(des), _ptr(_i(nobs)), _ptr(_i(nobs)), _ptr(_i(dim)), _ptr(_i(m)), _ptr(s),
                _ptr(_i(max(nobs, 1))), _ptr(_i(ncov1)), _ptr(_i(ncov2)), _ptr(yy),
                _ptr(_i(ngrid)), _ptr(hatd), _ptr(lg), _ptr(fitsum), _ptr(iout), _ptr(coef),
                _ptr(sv), _ptr(crittab), _ptr(_i(ldcrit)), _ptr(srchsum), _ptr(work),
                _ptr(_i(lwork)), _ptr(iwork), _ptr(_i(liwork)), _ptr(_i(job)), _ptr(info))
    _report("dptpss_", info[0], _ptps_meaning)
    nu, ncoef = int(iout[3]), int(iout[1])
    return TpsFit(
        kind="ptps", fitted=yy, coef=coef[:ncoef].copy(), points=des[:nu].copy(), m=m, dim=dim,
        ncov1=ncov1, ncov2=ncov2, nu=nu, nnull=int(iout[2]), lam=fitsum[0],
        log10_nlam=srchsum[0], gcv=srchsum[3], edf=nobs - fitsum[3], rss=fitsum[2],
        sigma=float(np.sqrt(fitsum[2] / fitsum[3])), pure_error=0.0,
        hat=hatd if hat else None, mse=srchsum[6] if truth is not None else None,
        crittab=crittab[:ngrid, : (3 if truth is not None else 2)].copy(), lgrange=lg,
        sv=sv[: int(iout[0])].copy(), info=int(info[0]))


def predict(fit, xnew, s=None):
    """A fitted thin plate spline (a TpsFit of tps or ptps) at new points.

    xnew  points, shape (k,) or (k, dim)
    s     covariates at the new points, shape (k, ncov1 + ncov2), both
          groups side by side; required when the fit has covariates
    Returns the k predicted values (dpred_).
    """
    if not isinstance(fit, TpsFit):
        raise ValueError("fit must be the result of tps or ptps")
    xp = _real(xnew, "xnew", 2)
    npred, dim = xp.shape
    if dim != fit.dim:
        raise ValueError(f"xnew has {dim} columns but the fit has dim = {fit.dim}")
    ncov = fit.ncov1 + fit.ncov2
    if ncov:
        if s is None:
            raise ValueError(f"the fit has {ncov} covariates: give s with {ncov} columns")
        sp = _real(s, "s", 2)
        _rows(sp, npred, "s", "xnew")
        if sp.shape[1] != ncov:
            raise ValueError(f"s has {sp.shape[1]} columns but the fit has {ncov} covariates")
    else:
        if s is not None:
            raise ValueError("the fit has no covariates: s must be None")
        sp = np.zeros((max(npred, 1), 0), order="F")
    npoly = mkpoly(fit.m, fit.dim)
    lwork = _length((npoly + fit.nu) * npred, "work")
    lib = _library()
    ypred = np.zeros(max(npred, 1))
    work, iwork = np.zeros(max(lwork, 1)), np.zeros(max(dim, 1), dtype=np.int32)
    pts = np.asfortranarray(fit.points)
    info = _i(0)
    lib.dpred_(_ptr(xp), _ptr(_i(max(npred, 1))), _ptr(_i(npred)), _ptr(_i(dim)),
               _ptr(_i(fit.m)), _ptr(pts), _ptr(_i(fit.nu)), _ptr(_i(fit.nu)), _ptr(sp),
               _ptr(_i(max(npred, 1))), _ptr(_i(fit.ncov1)), _ptr(_i(fit.ncov2)),
               _ptr(np.ascontiguousarray(fit.coef)), _ptr(_i(len(fit.coef))), _ptr(ypred),
               _ptr(work), _ptr(_i(lwork)), _ptr(iwork), _ptr(info))
    _report("dpred_", info[0], _pred_meaning)
    return ypred[:npred]


_MKPOLY = {}


def mkpoly(m, dim):
    """The number of monomials of degree below m in dim variables: the
    null-space dimension of a thin plate penalty of order m."""
    m, dim = _count(m, "m", lo=1), _count(dim, "dim", lo=1)
    key = (m, dim)
    if key not in _MKPOLY:
        # C(m - 1 + dim, dim), as mkpoly_ gives it, computed here so that the
        # checks need no call.
        _MKPOLY[key] = comb(m - 1 + dim, dim)
    return _MKPOLY[key]


# ---------------------------------------------------------------------------
# Semi-norm smoothing
# ---------------------------------------------------------------------------

_CRITERIA = {"gml": 0, "gcv": 1, "ur": 2}


class SnsmFit:
    """A penalised regression fit (snsm).

    fitted, coef      fitted values and coefficients beta
    lam, log10_nlam   the chosen lambda and log10(n*lambda)
    score             the value of the chosen criterion there
    edf, sigma, rss   equivalent degrees of freedom, noise estimate
                      sqrt(RSS/(n - edf)), residual sum of squares
    nnull, nsv, sv    the null-space dimension after the reduction, the
                      number of singular values used and the values
    hat, mse, crittab, lgrange, info   as for TpsFit
    """

    def __init__(self, **kw):
        self.__dict__.update(kw)

    def __repr__(self):
        return (f"SnsmFit(n={len(self.fitted)}, npar={len(self.coef)}, "
                f"log10_nlam={self.log10_nlam:.4f}, edf={self.edf:.3f})")


def snsm(X, y, penalty, nnull, criterion="gcv", truncate=None, lgrange=None, ngrid=41,
         hat=False, truth=None):
    """Penalised least squares with the smoothing parameter chosen by a criterion.

    Minimises ||y - X beta||^2 + n lambda beta' P beta for the lambda that
    the criterion chooses.
    X          design, shape (n, npar)
    y          responses, shape (n,)
    penalty    P, symmetric positive semi-definite, shape (npar, npar)
    nnull      dimension of the null space of P, 0 <= nnull < npar
    criterion  'gcv' generalized cross-validation (dsnsm_), 'gml'
               generalized maximum likelihood or 'ur' unbiased risk (dsnsm1_)
    truncate   None for the full singular value decomposition, or the
               truncation tolerance factor (>= 0) of the truncated one
    lgrange, ngrid, hat, truth as for tps.
    Returns a SnsmFit.
    """
    xd = _real(X, "X", 2)
    yy = _real(y, "y", 1)
    nobs, npar = xd.shape
    if yy.shape[0] != nobs:
        raise ValueError(f"X has {nobs} rows but y has {yy.shape[0]} values")
    p = _real(penalty, "penalty", 2)
    if p.shape != (npar, npar):
        raise ValueError(f"penalty must be {npar} x {npar} (X has {npar} columns), it is "
                         f"{p.shape[0]} x {p.shape[1]}")
    if not np.allclose(p, p.T, rtol=1e-12, atol=1e-12 * max(np.abs(p).max(), 1e-300)):
        raise ValueError("penalty must be symmetric")
    nnull = _count(nnull, "nnull", lo=0, hi=npar - 1)
    if nnull > nobs:
        raise ValueError(f"nnull = {nnull} exceeds the number of observations {nobs}")
    if criterion not in _CRITERIA:
        raise ValueError(f"criterion must be one of {sorted(_CRITERIA)}, not {criterion!r}")
    trtol = 0.0 if truncate is None else _number(truncate, "truncate", nonnegative=True)
    lg, keep, ngrid = _search(lgrange, ngrid)
    hatd = _truth(truth, nobs)
    job = (1000 if truncate is not None else 0) + (100 if truth is not None else 0) + \
        (10 if keep else 0) + (1 if hat else 0)
    w = npar - nnull
    ldec = 2 * npar - nnull + w * w
    lwork = _length(ldec + nobs + w * (nobs - nnull + 1), "work")
    liwork = _length(2 * npar - nnull, "iwork")
    ldx = max(nobs, npar)
    x = np.zeros((ldx, npar), order="F")
    x[:nobs] = xd
    ldcrit = max(ngrid, 1)

    lib = _library()
    fitsum, srchsum = np.zeros(5), np.zeros(9)
    iout = np.zeros(3, dtype=np.int32)
    coef, sv = np.zeros(npar), np.zeros(max(w, 1))
    crittab = np.zeros((ldcrit, 3), order="F")
    work, iwork = np.zeros(lwork), np.zeros(liwork, dtype=np.int32)
    nn, info = _i(nnull), _i(0)
    args = [_ptr(x), _ptr(_i(ldx)), _ptr(yy), _ptr(p), _ptr(_i(npar)), _ptr(_i(nobs)),
            _ptr(_i(npar)), _ptr(nn), _ptr(hatd), _ptr(_d(trtol)), _ptr(lg), _ptr(_i(ngrid)),
            _ptr(fitsum), _ptr(iout), _ptr(coef), _ptr(sv), _ptr(crittab), _ptr(_i(ldcrit)),
            _ptr(srchsum), _ptr(iwork), _ptr(_i(liwork)), _ptr(work), _ptr(_i(lwork)),
            _ptr(_i(job)), _ptr(info)]
    if criterion == "gcv":
        routine = "dsnsm_"
        lib.dsnsm_(*args)
    else:
        routine = "dsnsm1_"
        lib.dsnsm1_(*args, _ptr(_i(_CRITERIA[criterion])))
    _report(routine, info[0], _snsm_meaning)
    return SnsmFit(
        fitted=yy, coef=coef, lam=fitsum[0], log10_nlam=srchsum[0], score=srchsum[3],
        edf=nobs - fitsum[3], rss=fitsum[2], sigma=float(np.sqrt(fitsum[2] / fitsum[3])),
        nnull=int(nn[0]), nsv=int(iout[0]), sv=sv[: int(iout[0])].copy(),
        hat=hatd if hat else None, mse=srchsum[6] if truth is not None else None,
        crittab=crittab[:ngrid, : (3 if truth is not None else 2)].copy(), lgrange=lg,
        truncation=fitsum[4], info=int(info[0]))


# ---------------------------------------------------------------------------
# Adaptive basis selection
# ---------------------------------------------------------------------------

_METHODS = {"gcv": 1, "aic": 2, "bic": 3, "cp": 4}


def _selection_args(y, xcand, nforce, nmax, method=None, cost=None):
    yy = _real(y, "y", 1)
    xc = _real(xcand, "xcand", 2)
    n = yy.shape[0]
    if xc.shape[0] != n:
        raise ValueError(f"xcand has {xc.shape[0]} rows but y has {n} values")
    ncand = xc.shape[1]
    nforce = _count(nforce, "nforce", lo=0, hi=ncand)
    if nmax is None:
        nmax = min(n, ncand)
    nmax = _count(nmax, "nmax", lo=max(nforce, 1), hi=min(n, ncand))
    if nforce:
        # The forced columns must be linearly independent.
        if np.linalg.matrix_rank(xc[:, :nforce]) < nforce:
            raise ValueError("the forced columns xcand[:, :nforce] are linearly dependent")
    out = [yy, xc, n, ncand, nforce, nmax]
    if method is not None:
        if isinstance(method, str):
            if method not in _METHODS:
                raise ValueError(f"method must be one of {sorted(_METHODS)}, not {method!r}")
            method = _METHODS[method]
        else:
            method = _count(method, "method", lo=1, hi=4)
        out.append(method)
        out.append(_number(cost, "cost", positive=True))
    return out


class Selection:
    """Forward selection (select).

    order       the candidate (0-based column) taken at each step
    steps       the number of steps made (fewer than nmax when no candidate
                qualified)
    rss         residual sum of squares per model size 1..steps (NaN below
                nforce)
    fitted      fitted values per model size, shape (n, steps)
    nsel        the model size chosen by the criterion; crit its values
                per size (NaN where not evaluated)
    selected    order[:nsel]
    """

    def __init__(self, **kw):
        self.__dict__.update(kw)


def select(y, xcand, nforce=0, nmax=None, method="gcv", cost=2.0):
    """Greedy forward selection of columns of xcand, then the model size.

    y        responses, shape (n,)
    xcand    candidate matrix, shape (n, ncand); its first nforce columns
             are taken first, in order, and must be independent
    nmax     largest model size (default min(n, ncand))
    method   model-size criterion: 'gcv' (each basis beyond the forced ones
             charged cost degrees of freedom), 'aic', 'bic' or 'cp'
    cost     degrees of freedom per selected basis for 'gcv'
    Returns a Selection.
    """
    yy, xc, n, ncand, nforce, nmax, method, cost = _selection_args(y, xcand, nforce, nmax,
                                                                   method, cost)
    lib = _library()
    xwork, ywork = xc.copy(order="F"), yy.copy()
    isel = np.zeros(nmax, dtype=np.int32)
    iused = np.zeros(ncand, dtype=np.int32)
    rss = np.full(nmax, np.nan)
    hvec, fitv = np.zeros((n, nmax), order="F"), np.zeros((n, nmax), order="F")
    hdiag, ycomp = np.zeros(nmax), np.zeros(nmax)
    w1, w2 = np.zeros(n), np.zeros(n)
    lib.presele2_(_ptr(xwork), _ptr(_i(n)), _ptr(_i(ncand)), _ptr(ywork), _ptr(_i(nforce)),
                  _ptr(_i(nmax)), _ptr(isel), _ptr(rss), _ptr(iused), _ptr(hvec), _ptr(hdiag),
                  _ptr(ycomp), _ptr(fitv), _ptr(w1), _ptr(w2), _ptr(xc))
    steps = int(np.count_nonzero(isel))
    crit = np.full(max(steps, 1), np.nan)
    nsel = _i(0)
    if steps:
        lib.nbsele_(_ptr(_i(n)), _ptr(_i(nforce)), _ptr(rss), _ptr(_i(steps)), _ptr(_i(method)),
                    _ptr(_d(cost)), _ptr(nsel), _ptr(crit))
    order = isel[:steps].astype(np.int64) - 1
    return Selection(order=order, steps=steps, rss=rss[:steps], fitted=fitv[:, :steps],
                     nsel=int(nsel[0]), crit=crit[:steps], selected=order[: int(nsel[0])])


class HasFit:
    """A hybrid adaptive spline fit (has).

    selected    the 0-based candidate columns of the model, in selection order
    nsel        the model size chosen by the criterion
    coef        coefficients of the refit, one per selected column
    fitted      fitted values of the refit
    edf, sigma  equivalent degrees of freedom and the cost-corrected noise
                estimate of has1_
    refit       False when the chosen model has no penalised part (or
                select_only): coef and edf then come from the least-squares
                fit of the selection, and sigma is None
    nforce      the unpenalised dimension after the refit (raised, with a
                warning, when the penalty has lower rank)
    log10_nlam  the refit's chosen log10(n*lambda), recovered from the trace
                that the search leaves in gcvcom_ (has1_ keeps its search
                summary to itself); score its GCV score n*RSS/T^2 when the
                refit's criterion is 'gcv'
    crit, rss   the model-size criterion and residual sums per size
    predict(xcand_new)  xcand_new[:, selected] @ coef
    """

    def __init__(self, **kw):
        self.__dict__.update(kw)

    def predict(self, xcand_new):
        xn = _real(xcand_new, "xcand_new", 2)
        if xn.shape[1] != self.ncand:
            raise ValueError(f"xcand_new has {xn.shape[1]} columns but the fit has "
                             f"{self.ncand} candidates")
        return xn[:, self.selected] @ self.coef


def has(y, xcand, nforce, nmax=None, method="gcv", cost=2.0, ridge=1e-3, criterion="gcv",
        select_only=False, lgrange=None, ngrid=41, truncate=None):
    """Hybrid adaptive spline fit: forward selection, model size, penalised refit.

    xcand      candidate matrix (n, ncand) in the kernel layout: columns
               0..nforce-1 unpenalised, column nforce + c the candidate
               centred at observation c (c = 0..ncand - nforce - 1, at most n
               of them), so xcand[a, nforce + b] is candidate b at the centre
               of candidate a. The refit penalises the selected kernels by
               their values at one another's centres plus ridge.
    nforce     number of unpenalised leading columns
    nmax       largest model size (default min(n, ncand))
    method, cost   the model-size criterion, as for select
    ridge      added to the diagonal of the penalty (>= 0)
    criterion  the refit's smoothing-parameter criterion: 'gcv', 'gml', 'ur'
    select_only   stop after choosing the model size
    lgrange, ngrid, truncate as for snsm.
    Returns a HasFit.
    """
    yy, xc, n, ncand, nforce, nmax, method, cost = _selection_args(y, xcand, nforce, nmax,
                                                                   method, cost)
    if ncand - nforce > n:
        raise ValueError(f"the kernel layout allows at most n = {n} candidates beyond the "
                         f"forced ones, there are {ncand - nforce}")
    ridge = _number(ridge, "ridge", nonnegative=True)
    if criterion not in _CRITERIA:
        raise ValueError(f"criterion must be one of {sorted(_CRITERIA)}, not {criterion!r}")
    trtol = 0.0 if truncate is None else _number(truncate, "truncate", nonnegative=True)
    lg, keep, ngrid = _search(lgrange, ngrid)
    job = (1000 if truncate is not None else 0) + (10 if keep else 0)
    liwork = 2 * nmax - nforce
    lwork = _length(n + nmax + (nmax - nforce) * (n + nmax - 2 * nforce + 2), "work")
    ldcrit = max(ngrid, 1)

    lib = _library()
    nf, nsel, info = _i(nforce), _i(0), _i(0)
    isel, iused = np.zeros(nmax, dtype=np.int32), np.zeros(ncand, dtype=np.int32)
    coef, yfit = np.zeros(nmax), np.zeros(n)
    sighat, edf = _d(np.nan), _d(np.nan)
    crit, rss = np.full(nmax, np.nan), np.full(nmax, np.nan)
    iwork = np.zeros(max(liwork, 1), dtype=np.int32)
    ywork, xwork = np.zeros(n), np.zeros((n, ncand), order="F")
    hvec, xsel = np.zeros((n, nmax), order="F"), np.zeros((n, nmax), order="F")
    sig, hatd, sv = np.zeros((nmax, nmax), order="F"), np.zeros(n), np.zeros(nmax)
    crittab, work = np.zeros((ldcrit, 3), order="F"), np.zeros(max(lwork, 1))
    hdiag, ycomp, fitv = np.zeros(nmax), np.zeros(nmax), np.zeros((n, nmax), order="F")
    w1, w2 = np.zeros(n), np.zeros(n)
    lib.has1_(_ptr(_i(n)), _ptr(yy), _ptr(xc), _ptr(nf), _ptr(_i(ncand)), _ptr(_i(nmax)),
              _ptr(_i(method)), _ptr(_d(cost)), _ptr(_d(ridge)),
              _ptr(_i(1 if select_only else 0)), _ptr(nsel), _ptr(isel), _ptr(coef),
              _ptr(yfit), _ptr(sighat), _ptr(edf), _ptr(crit), _ptr(rss), _ptr(info), _ptr(lg),
              _ptr(_i(ldcrit)), _ptr(_i(ngrid)), _ptr(_i(job)), _ptr(_d(trtol)), _ptr(iused),
              _ptr(iwork), _ptr(ywork), _ptr(xwork), _ptr(hvec), _ptr(xsel), _ptr(sig),
              _ptr(hatd), _ptr(sv), _ptr(crittab), _ptr(work), _ptr(_i(_CRITERIA[criterion])),
              _ptr(hdiag), _ptr(ycomp), _ptr(fitv), _ptr(w1), _ptr(w2))
    k = int(nsel[0])
    refit = not select_only and k > nforce
    if refit:
        _report("has1_", info[0], _snsm_meaning)
    steps = int(np.count_nonzero(isel))
    selected = isel[:k].astype(np.int64) - 1
    result = dict(selected=selected, nsel=k, ncand=ncand, order=isel[:steps].astype(np.int64) - 1,
                  crit=crit[:steps], rss=rss[:steps], refit=refit, nforce=int(nf[0]),
                  info=int(info[0]) if refit else 0)
    if refit:
        g = _gcvcom()
        result.update(coef=coef[:k].copy(), fitted=yfit, edf=float(edf[0]),
                      sigma=float(sighat[0]), sv=sv.copy(), lgrange=lg, trace=g.trcur,
                      rss_refit=g.rsscur,
                      score=n * g.rsscur / (g.trcur * g.trcur) if criterion == "gcv" else None)
        result["log10_nlam"] = _t_from_trace(n, int(nf[0]), k, sv, lg, g.trcur)
    else:
        # The least-squares fit of the selection at the chosen size.
        c = np.linalg.lstsq(xc[:, selected], yy, rcond=None)[0] if k else np.zeros(0)
        result.update(coef=c, fitted=fitv[:, k - 1].copy() if k else np.zeros(n),
                      edf=float(k), sigma=None, log10_nlam=None, score=None)
    return HasFit(**result)


def _t_from_trace(n, nnull, nsel, sv, lgrange, trace):
    """log10(n*lambda) from the trace T(t) = (n - nnull - nsv) +
    sum 1/(sv^2/10^t + 1) of the refit, strictly increasing in t."""
    w = nsel - nnull
    s2 = sv[: max(w, 0)] ** 2
    s2 = s2[: min(len(s2), n - nnull)]
    s2 = s2[s2 > 0]
    base = n - nnull - len(s2)
    lo, hi = lgrange[0] - 10.0, lgrange[1] + 10.0
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        t = base + np.sum(1.0 / (s2 / 10.0**mid + 1.0))
        if t < trace:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


class GdfResult:
    """The selection cost by perturbation (gdf).

    gdf        generalized degrees of freedom per model size 1..nmax
    cost       cost per selected basis per size (bcost); cost[-1] is the
               charge to give select or has
    order      the 0-based selection order on the unperturbed y
    rss        residual sums of squares of that selection
    pert       the perturbations, shape (n, nrep)
    """

    def __init__(self, **kw):
        self.__dict__.update(kw)


def gdf(y, xcand, nforce, nmax=None, nrep=50, sigma=1.0, seed=None):
    """Generalized degrees of freedom of forward selection, by perturbation.

    Adds normal perturbations of standard deviation sigma to y nrep times,
    repeats the forward selection of select on each, and measures how the
    fitted values follow the perturbations (libcost2_).
    nrep   replicates, at least 2
    sigma  spread of the perturbations, > 0
    seed   when not None, the normal generator is reseeded first
           (rstart_(seed)), so the result is reproducible; otherwise the
           generator continues its process-wide sequence
    Returns a GdfResult.
    """
    yy, xc, n, ncand, nforce, nmax = _selection_args(y, xcand, nforce, nmax)
    nrep = _count(nrep, "nrep", lo=2)
    sigma = _number(sigma, "sigma", positive=True)
    if seed is not None:
        seed = _count(seed, "seed", lo=-(2**31), hi=_INT32_MAX)
    mh = nmax
    _length(n * mh * nrep, "hvrep")
    _length(n * nmax * nrep, "fitrep")

    lib = _library()
    if seed is not None:
        lib.rstart_(_ptr(_i(seed)))
    bcost, g = np.zeros(nmax), np.zeros(nmax)
    isel, iused = np.zeros(nmax, dtype=np.int32), np.zeros(ncand, dtype=np.int32)
    rss = np.full(nmax, np.nan)
    ywork, xwork = np.zeros(n), np.zeros((n, ncand), order="F")
    hvec = np.zeros((n, nmax), order="F")
    hvrep = np.zeros(n * mh * nrep)
    iselrep, pert = np.zeros((nmax, nrep), order="F"), np.zeros((n, nrep), order="F")
    hdiag, ycomp = np.zeros(nmax), np.zeros(nmax)
    fitrep, fitv = np.zeros(n * nmax * nrep), np.zeros((n, nmax), order="F")
    w1, w2, yrep = np.zeros(n), np.zeros(n), np.zeros((n, nrep), order="F")
    lib.libcost2_(_ptr(_i(n)), _ptr(yy), _ptr(xc), _ptr(_i(nforce)), _ptr(_i(ncand)),
                  _ptr(_i(nmax)), _ptr(bcost), _ptr(_i(nrep)), _ptr(g), _ptr(_d(sigma)),
                  _ptr(isel), _ptr(rss), _ptr(iused), _ptr(ywork), _ptr(xwork), _ptr(hvec),
                  _ptr(hvrep), _ptr(_i(mh)), _ptr(iselrep), _ptr(pert), _ptr(hdiag),
                  _ptr(ycomp), _ptr(fitrep), _ptr(fitv), _ptr(w1), _ptr(w2), _ptr(yrep))
    return GdfResult(gdf=g, cost=bcost, order=isel.astype(np.int64) - 1, rss=rss, pert=pert)
