"""Finding, loading and declaring libtarn.so, once per process.

Where the library comes from, in this order:

1. the environment variable TARN_LIBRARY, the path of libtarn.so (when it is
   set, nothing else is tried);
2. the installed prefix that pkg-config knows: the libdir of the pkg-config
   package "tarn" (PKG_CONFIG_PATH finds a prefix outside the usual places);
3. the system loader: libtarn.so on its path (ld.so.cache, LD_LIBRARY_PATH).

The routines used by the package are declared here with their argument types,
in the order of tarn.h: every argument by address, a 32-bit integer or a
double array.
"""

import ctypes
import os
import shutil
import subprocess

import numpy as np

_D = ctypes.POINTER(ctypes.c_double)
_I = ctypes.POINTER(ctypes.c_int32)

# The arguments of every routine called, as in tarn.h: d a double array or
# scalar, i an int32 array or scalar, all by address.
SIGNATURES = {
    "dtpss_": "diiiidiididddidddiddiiiii",
    "dptpss_": "diiiidiiididddidddiddiiiii",
    "dpred_": "diiiidiidiiididdiii",
    "dsnsm_": "diddiiiidddididddidiidiii",
    "dsnsm1_": "diddiiiidddididddidiidiiii",
    "has1_": "iddiiiiddiiiddddddidiiidiidddddddddiddddd",
    "presele2_": "diidiiididdddddd",
    "nbsele_": "iidiidid",
    "libcost2_": "iddiiididdididdddiddddddddd",
    # The pieces of the thin plate fit on knots (tarn.knots).
    "dqrdc_": "diiididi",
    "dqrsl_": "diiidddddddii",
    "dtrsl_": "diidii",
    "dtrco_": "diiddi",
    "dsgdc_": "diiidii",
    "dcrtz_": "diiiidididi",
    "dmaket_": "iiididiiidiii",
    "dmakek_": "iiidiididi",
    "dctsx_": "diidiiidiididiidd",
    "ddcom_": "didiiiididididdiiiii",
    "drsap_": "diiiddiiidddd",
    "dvlop1_": "ddiiidddiddiddiii",
    "dpmse_": "diiiiddididdiddidd",
    "dcfcr_": "diidiiidididididdddddi",
}


class Gcvcom(ctypes.Structure):
    """The criterion block gcvcom_ (struct tarn_gcvcom of tarn.h)."""

    _fields_ = [
        ("rssfix", ctypes.c_double),
        ("rsscur", ctypes.c_double),
        ("trcur", ctypes.c_double),
        ("nobs", ctypes.c_int32),
        ("nnull", ctypes.c_int32),
    ]


_lib = None
_path = None


def _pkg_config_libdir():
    """The libdir of the pkg-config package tarn, or None."""
    exe = shutil.which("pkg-config")
    if exe is None:
        return None
    try:
        run = subprocess.run([exe, "--variable=libdir", "tarn"], capture_output=True, text=True,
                             timeout=30, check=False)
    except OSError:
        return None
    libdir = run.stdout.strip()
    return libdir if run.returncode == 0 and libdir else None


def candidates():
    """The paths to try, in order, and where they came from."""
    path = os.environ.get("TARN_LIBRARY")
    if path:
        return [(path, "TARN_LIBRARY")]
    found = []
    libdir = _pkg_config_libdir()
    if libdir:
        found.append((os.path.join(libdir, "libtarn.so"), "pkg-config"))
    found.append(("libtarn.so", "the system loader"))
    return found


def _declare(lib):
    kinds = {"d": _D, "i": _I}
    for name, sig in SIGNATURES.items():
        fn = getattr(lib, name)
        fn.argtypes = [kinds[k] for k in sig]
        fn.restype = None
    lib.rstart_.argtypes = [_I]
    lib.rstart_.restype = ctypes.c_float
    lib.rnor_.argtypes = []
    lib.rnor_.restype = ctypes.c_float
    lib.uni_.argtypes = [_I]
    lib.uni_.restype = ctypes.c_double


def library():
    """The loaded library, loaded and declared at the first call."""
    global _lib, _path
    if _lib is not None:
        return _lib
    errors = []
    for path, source in candidates():
        try:
            lib = ctypes.CDLL(path)
        except OSError as e:
            errors.append(f"{path} ({source}): {e}")
            continue
        _declare(lib)
        _lib, _path = lib, path
        return lib
    sources = ", then ".join(s for _, s in candidates())
    raise OSError("tarn: cannot load libtarn.so from " + sources + "; set TARN_LIBRARY to its "
                  "path, or PKG_CONFIG_PATH to the lib/pkgconfig folder of the prefix it is "
                  "installed in:\n  " + "\n  ".join(errors))


def library_path():
    """The path the library was loaded from (loading it if needed)."""
    library()
    return _path


def gcvcom():
    """The library's criterion block, read in place."""
    return Gcvcom.in_dll(library(), "gcvcom_")


def ptr(a):
    """The address of a float64 or int32 numpy array."""
    return a.ctypes.data_as(_D if a.dtype == np.float64 else _I)


def i32(v):
    """A 32-bit integer scalar, passed by address."""
    return np.array([v], dtype=np.int32)


def f64(v):
    """A double scalar, passed by address."""
    return np.array([v], dtype=np.float64)
