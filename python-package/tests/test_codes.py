"""The package's table of info codes against tarn.h: every code the header
documents for a routine the package calls has its meaning in the table.

The header lists a routine's codes in its comment, after its info argument:
as entries at the start of a line ("  2    two observations ..."), as
"200 + c  ... 201 when ..., 211 to 221 ..." for a stage's codes, or inline
("0 on success; 1 ...; 2 ..."). The header is found through TARN_HEADER, or
in the installed prefix that pkg-config knows.
"""

import os
import re
import shutil
import subprocess

import pytest

from tarn import _codes


def header_text():
    path = os.environ.get("TARN_HEADER")
    if not path and shutil.which("pkg-config"):
        run = subprocess.run(["pkg-config", "--variable=includedir", "tarn"],
                             capture_output=True, text=True, check=False)
        path = os.path.join(run.stdout.strip(), "tarn.h") if run.returncode == 0 else None
    if not path or not os.path.exists(path):
        pytest.skip("tarn.h not found: set TARN_HEADER or install tarn where pkg-config finds it")
    with open(path) as f:
        return f.read()


def comment_before(text, routine):
    """The comment that ends right before the declaration of routine."""
    at = re.search(r"\n(?:void|double|int32_t|float) " + re.escape(routine) + r"\(", text)
    assert at, routine
    end = text.rindex("*/", 0, at.start())
    return text[text.rindex("/*", 0, end):end]


def documented_codes(comment):
    """The codes listed after the info argument of a comment."""
    start = re.search(r"\binfo\b\s+(?:\(out\)|out\b)", comment)
    assert start, "no info argument"
    text = comment[start.start():]
    codes = set()
    entries = re.split(r"\n\s*\*\s{4,8}(?=-?\d)", text)
    for entry in entries[1:]:
        lead = re.match(r"(-?\d+(?:,\s*-?\d+)*)\s*(\+\s*c)?", entry)
        numbers = [int(v) for v in re.findall(r"-?\d+", lead.group(1))]
        if lead.group(2):
            base = numbers[0]
            codes.update(int(v) for v in re.findall(r"\b(\d{3,4})\b", entry)
                         if base < int(v) < base + 100 * (1 + (base >= 1000) * 9))
        else:
            codes.update(numbers)
    # Inline lists: "(out) 0 on success; 1 ...; 2 ...".
    codes.update(int(v) for v in re.findall(r"(?:\(out\)|;)[\s*]+(\d+)\s+[a-z]", text))
    return codes


ROUTINES = {
    # routine: the comment that documents its codes, and codes the parse must find
    "dtpss_": ("dtpss_", {1, 2, 3, 4, 5, 6, 11, 101, 102, 103, 201, 204, 206, 211, 231, -1, -2,
                         -10, -11, -12}),
    "dptpss_": ("dptpss_", {1, 2, 3, 4, 5, 6, 7, 8, 1001, 1006, 1101, 1205, 1223, 1231, -1, -2,
                           -10, -12}),
    "dsnsm_": ("dsnsm_", {1, 2, 3, 4, 5, 6, 101, 105, 111, 121, 131, 138, 201, 205, 206, 208,
                         216, 217, 222, 223, 231, -3, -1}),
    "dpred_": ("dpred_", {1, 2, 3, 4}),
    "dvlop1_": ("dvlop_", {1, 2, 3, 4, 5, -1, -2}),
}


@pytest.mark.parametrize("routine", sorted(ROUTINES))
def test_every_documented_code_has_its_meaning(routine):
    source, must = ROUTINES[routine]
    codes = documented_codes(comment_before(header_text(), source)) - {0}
    assert must <= codes, f"the parse of tarn.h missed {sorted(must - codes)}"
    unknown = sorted(c for c in codes if _codes.meaning(routine, c) is None)
    assert not unknown, f"{routine}: codes of tarn.h without a meaning in tarn/_codes.py: {unknown}"


def test_stage_codes_read_through_their_stage():
    assert _codes.meaning("dptpss_", 1205).startswith("dsnsm_ failed: dgcv_ failed: a search interval that is inverted")
    assert _codes.meaning("has1_", 206) == _codes.meaning("dsnsm1_", 206)
    assert "ill-conditioned" in _codes.meaning("dtpss_", 221)
    assert _codes.meaning("dtpss_", 299) is None and _codes.meaning("dpred_", 9) is None


def test_the_declared_argument_types_are_the_headers():
    """Every routine _lib declares takes, argument by argument, a double or a
    32-bit integer where tarn.h says so."""
    from tarn import _lib

    text = header_text()
    for routine, sig in _lib.SIGNATURES.items():
        at = re.search(r"\n(?:void|double|int32_t|float) " + re.escape(routine) + r"\((.*?)\)",
                       text, re.S)
        assert at, routine
        args = [a for a in at.group(1).split(",") if a.strip()]
        assert "".join("d" if "double" in a else "i" for a in args) == sig, routine
