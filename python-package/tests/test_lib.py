"""Finding the library: TARN_LIBRARY first, then the prefix pkg-config knows,
then the loader; a path that does not load is reported with its source."""

import os
import subprocess
import sys

import tarn
from tarn import _lib


def test_the_library_comes_from_the_first_source_that_has_it():
    """TARN_EXPECT_LIBRARY, when the test command sets it, is the library the
    environment must lead to (the installed one, through pkg-config)."""
    path, source = _lib.candidates()[0]
    if os.environ.get("TARN_LIBRARY"):
        assert source == "TARN_LIBRARY" and len(_lib.candidates()) == 1
    assert tarn.library_path() == path
    expected = os.environ.get("TARN_EXPECT_LIBRARY")
    if expected:
        assert os.path.realpath(tarn.library_path()) == os.path.realpath(expected)


def test_a_library_that_does_not_load_is_reported(tmp_path):
    env = dict(os.environ, TARN_LIBRARY=str(tmp_path / "missing" / "libtarn.so"))
    code = "import tarn\ntry:\n    tarn.library_path()\nexcept OSError as e:\n    print(e)\n"
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                         timeout=60)
    assert "cannot load libtarn.so from TARN_LIBRARY" in run.stdout
    assert str(tmp_path / "missing") in run.stdout
