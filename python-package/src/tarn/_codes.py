"""The info codes of the routines the package calls, with their meanings.

One table, in the words of tarn.h (the package's tests check that every code
the header documents for these routines is here). A positive code is a
refusal or a failure, a negative one a warning that comes with complete
results. Composite routines add an offset per stage to the code of the stage
that failed: STAGES names the stage behind each offset.
"""

# The search's own warnings, shared by every routine that searches.
_SEARCH = {
    -1: "the chosen smoothing parameter is at or below the lower end of the search interval "
    "(or the interval is one point)",
    -2: "the chosen smoothing parameter is at or above the upper end of the search interval",
}

# The criterion drivers' results after their own refusals: the search's and the
# recovery's codes.
_CRITERION_TAIL = {
    **_SEARCH,
    11: "the search refused: the largest singular value is 0",
    12: "the search refused: the smallest singular value is negative",
    14: "the search refused: no component outside the null space",
    16: "the search refused: the rotated response or its sums of squares are not finite "
    "(a response beyond about 1e154)",
    17: "the search ended where n*lambda, the residual sum of squares or the trace is not "
    "finite",
    21: "the coefficients could not be recovered: the null-space triangle is ill-conditioned",
    22: "the coefficients could not be recovered: the penalty triangle has a zero diagonal "
    "element",
    23: "the largest singular value squared overflows (a design above about 1e154 in scale)",
    31: "the fit is not finite (factors or data at the limits of double)",
}

_INTERVAL = ("a search interval that is inverted, has an end that is not finite, or whose "
             "10^lgrange(2) is infinite")

CODES = {
    "dgcv_": {
        1: "a dimension out of range (no penalised direction, or fewer observations than "
        "null-space terms)",
        2: "ngrid < 0 or ldcrit < ngrid",
        3: "the decomposition store is too short",
        4: "the work array is too short",
        5: _INTERVAL,
        6: "the criterion code imeth outside 0..2",
        7: "a leading dimension short of its rows (ldxd < n or ldsig < npar)",
        8: "the response, the singular values or the true values hold a value that is not "
        "finite",
        **_CRITERION_TAIL,
    },
    "dgcv1_": {
        1: "no more distinct points than null-space terms",
        2: "ngrid < 0 or ldcrit < ngrid",
        3: "the work array is too short",
        4: _INTERVAL,
        5: "a leading dimension short of its rows (ldxd or ldtq < nuniq)",
        6: "the response, the singular values, the pure-error sum of squares or the true "
        "values hold a value that is not finite",
        **_CRITERION_TAIL,
    },
    "dzdc_": {
        1: "the work array is too short",
        2: "a negative truncation tolerance",
        3: "the leading dimension is too small",
        4: "the truncated decomposition failed",
        5: "the singular value decomposition failed",
        6: "the truncated decomposition failed",
        7: "the singular value decomposition failed",
        8: "fewer observations than unpenalised columns",
        9: "a leading dimension short of its rows (ldx < nobs or ldv < w)",
    },
    "ddcom_": {
        -3: "the null-space dimension was raised: the penalty has lower rank than declared",
        1: "bad dimensions or leading dimension, or a negative truncation tolerance",
        2: "the decomposition store is too short",
        3: "the work array is too short",
        4: "the integer work array is too short",
        5: "the penalty's leading dimension is short (ldsig < npar)",
        11: "the penalty has numerical rank above npar - nnull",
        21: "the change of coefficients met a singular factor",
    },
    "dsnsm_": {
        1: "nobs, npar or nnull out of range, or nnull >= npar",
        2: "the work array is too short",
        3: "the integer work array is too short",
        4: "ngrid < 0, ngrid > ldcrit or a negative truncation tolerance",
        5: "the response (or the true values) holds a value that is not finite",
        6: "the design holds a value that is not finite",
        201: "nothing is penalised: the penalty is numerically zero",
        -3: "the null-space dimension was raised: the penalty has lower rank than declared",
        **_SEARCH,
    },
    "dtpss_": {
        1: "bad nobs, m, dim, ncov or ngrid, or 2m <= dim",
        2: "two observations share a design point but differ in a covariate",
        3: "the work array is too short",
        4: "the integer work array is too short",
        5: "a leading dimension short of its rows (lddes < nobs, or lds < nobs with "
        "covariates)",
        6: "the design, the covariates, the response or the true values hold a value that "
        "is not finite",
        11: "the monomial guard of the polynomial basis tripped",
        101: "the scratch of the penalised block's decomposition is too short",
        102: "the penalised block has no numerically positive direction (for example every "
        "observation at one point)",
        103: "the singular value decomposition of the penalised block failed",
        201: "no more distinct points than null-space terms",
        -10: "the penalty is numerically singular: the fit used only its numerically "
        "positive directions",
        **_SEARCH,
    },
    "dptpss_": {
        1: "bad nobs, m, dim, ncov1, ncov2 or ngrid, or 2m <= dim",
        2: "two observations share a design point but differ in a covariate of the first "
        "group",
        3: "the work array is too short",
        4: "the integer work array is too short",
        5: "the monomial guard of the polynomial basis tripped",
        6: "the penalty is not numerically positive definite and its fallback failed (which "
        "is not expected)",
        7: "a leading dimension short of its rows (lddes < nobs, or lds < nobs with "
        "covariates)",
        8: "the design, the covariates, the response or the true values hold a value that "
        "is not finite",
        1001: "no more distinct points than columns of T: nothing is penalised",
        -10: "the penalty is numerically singular: the fit used only its numerically "
        "positive directions",
        **_SEARCH,
    },
    "dvlop1_": {
        1: "the largest singular value is 0: nothing is penalised",
        2: "the smallest singular value is not positive",
        3: _INTERVAL,
        4: "no component outside the null space to derive the search interval from",
        5: "the criterion code imeth outside 0..2",
        6: "the reduced response, the singular values or the sums of squares are not finite "
        "(a response beyond about 1e154)",
        7: "the search ended where n*lambda, the residual sum of squares or the trace is not "
        "finite",
        **_SEARCH,
    },
    "dcfcr_": {
        1: "the unpenalised terms are nearly collinear (their triangle is ill-conditioned)",
        2: "the penalty triangle has a zero diagonal element",
    },
    "dcrtz_": {
        1: "the triangular factor of the penalty is singular",
        2: "a leading dimension short of its rows (ldx < nobs or ldsig < npar)",
    },
    "dmaket_": {1: "the polynomial part has more monomials than the 32-bit range holds"},
    "dpred_": {
        1: "bad nuobs, m, dim, ncov1 or ncov2, or 2m <= dim",
        2: "the number of coefficients is inconsistent with the other counts",
        3: "the work array is too short",
        4: "the monomial guard of the polynomial basis tripped",
        5: "a leading dimension short of its rows (ldxpred, ldxu or ldspred)",
    },
}
CODES["dgcvnew_"] = CODES["dgcv_"]
CODES["dsnsm1_"] = {**CODES["dsnsm_"]}

# Offsets of the stages of composite routines, largest first: code = offset + c,
# c the code of the stage routine. has1_ returns the code of dsnsm1_ unchanged.
STAGES = {
    "dtpss_": [(200, "dgcv1_")],
    "dptpss_": [(1000, "dsnsm_")],
    "dsnsm_": [(200, "dgcv_"), (100, "ddcom_")],
    "dsnsm1_": [(200, "dgcvnew_"), (100, "ddcom_")],
    "ddcom_": [(30, "dzdc_")],
}
ALIASES = {"has1_": "dsnsm1_"}

# The warnings -10 + c of the thin plate drivers: c is the search's own code.
SINGULAR = -10


def meaning(routine, code):
    """The meaning of routine's info code, or None when the table does not know it."""
    routine = ALIASES.get(routine, routine)
    table = CODES.get(routine, {})
    if code in table:
        return table[code]
    if code < SINGULAR + 1 and SINGULAR in table:
        c = code - SINGULAR
        if c in _SEARCH:
            return table[SINGULAR] + ", and " + _SEARCH[c]
        return None
    for offset, stage in STAGES.get(routine, []):
        if code > offset:
            inner = meaning(stage, code - offset)
            return None if inner is None else f"{stage} failed: {inner}"
    return None


def search_code(code):
    """The search's own warning (0, -1 or -2) inside a driver's code, or None."""
    if code in (0, -1, -2):
        return code
    if SINGULAR - 2 <= code <= SINGULAR:
        return code - SINGULAR
    return None
