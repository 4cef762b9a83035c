# The meanings of the library's info codes, one table for the package.
#
# Each routine the package calls (and each stage of a composite routine)
# has its codes here: 0 success, > 0 a refusal or failure, < 0 a warning
# that comes with complete results. A composite routine adds an offset to
# the code of the stage that failed (dtpss_'s 200 + c is dgcv1_'s c); those
# offsets are the rows of .tarn_stages. The package's tests check the table
# against the codes tarn.h documents, so a code added to the header shows up
# as a missing row.

.tarn_code_rows <- function(routine, ...) {
    m <- c(...)
    data.frame(routine = routine, code = as.integer(names(m)), meaning = unname(m),
               stringsAsFactors = FALSE)
}

.tarn_search_codes <- c(
    "0" = "success",
    "-1" = "the chosen smoothing parameter is at or below the lower end of the search interval (or the interval is one point)",
    "-2" = "the chosen smoothing parameter is at or above the upper end of the search interval")

.tarn_criterion_codes <- c(
    .tarn_search_codes,
    "11" = "the smoothing parameter search refused: the largest singular value of the penalised part is 0",
    "12" = "the smoothing parameter search refused: the smallest singular value of the penalised part is negative",
    "14" = "the smoothing parameter search refused: no component lies outside the null space (the singular values underflow when squared)",
    "16" = "the smoothing parameter search refused: the rotated response or its sums of squares are not finite (a response beyond about 1e154)",
    "17" = "the search ended where n*lambda, the residual sum of squares or the trace is not finite",
    "21" = "the coefficients could not be recovered: the unpenalised terms are nearly collinear (their triangle is ill-conditioned)",
    "23" = "the largest singular value squared overflows (a design above about 1e154 in scale)",
    "31" = "the fit is not finite (factors or data at the limits of double)")

.tarn_interval <- "the search interval is inverted (lgrange[1] > lgrange[2]), has an end that is not finite, or 10^lgrange[2] is infinite"

.tarn_singular_codes <- c(
    "-10" = "the penalty is numerically singular: the fit used only its numerically positive directions",
    "-11" = "the penalty is numerically singular: the fit used only its numerically positive directions; the chosen smoothing parameter is at or below the lower end of the search interval",
    "-12" = "the penalty is numerically singular: the fit used only its numerically positive directions; the chosen smoothing parameter is at or above the upper end of the search interval")

.tarn_codes <- rbind(
    .tarn_code_rows("dtpss_",
        .tarn_search_codes, .tarn_singular_codes,
        "1" = "nobs, m, dim, ncov or ngrid out of range, or 2m <= dim",
        "2" = "two observations share a design point but differ in a covariate; ptps() fits such data (it keeps every observation and compares the design points only)",
        "3" = "the work array is too short",
        "4" = "the integer work array is too short",
        "5" = "a leading dimension is short of its rows (lddes < nobs, or lds < nobs with covariates)",
        "6" = "the design, the covariates, the response or the true values hold a value that is not finite",
        "11" = "the polynomial part has more monomials than the 32-bit range holds",
        "101" = "the scratch of the penalty decomposition is too short",
        "102" = "the penalised block has no numerically positive direction (for example every observation at one point)",
        "103" = "the singular value decomposition of the penalised block failed",
        "201" = "there are no more distinct design points than unpenalised terms (polynomial and covariates)"),
    .tarn_code_rows("dgcv1_",
        .tarn_criterion_codes,
        "1" = "no more distinct points than null-space terms",
        "2" = "ngrid < 0 or ngrid > ldcrit",
        "3" = "the work array is too short",
        "4" = .tarn_interval,
        "5" = "a leading dimension is short of its rows (ldxd or ldtq < nuniq)",
        "6" = "the response, the singular values, the pure-error sum of squares or the true values hold a value that is not finite"),
    .tarn_code_rows("dptpss_",
        .tarn_search_codes, .tarn_singular_codes,
        "1" = "nobs, m, dim, the covariate counts or ngrid out of range, or 2m <= dim",
        "2" = "two observations share a design point but differ in a covariate of the first group (group1); leave that covariate in the second group",
        "3" = "the work array is too short",
        "4" = "the integer work array is too short",
        "5" = "the polynomial part has more monomials than the 32-bit range holds",
        "6" = "the penalty of the kernel part is not numerically positive definite and its fallback failed (which is not expected)",
        "7" = "a leading dimension is short of its rows (lddes < nobs, or lds < nobs with covariates)",
        "8" = "the design, the covariates, the response or the true values hold a value that is not finite",
        "1001" = "there are no more distinct design points than polynomial and first-group terms: nothing is penalised"),
    .tarn_code_rows("dsnsm_",
        .tarn_search_codes,
        "-3" = "the null-space dimension was raised: the penalty has lower rank than declared",
        "1" = "nobs, npar or nnull out of range (nnull must be below the number of columns)",
        "2" = "the work array is too short",
        "3" = "the integer work array is too short",
        "4" = "ngrid out of range or a negative truncation tolerance",
        "5" = "the response (or the true values) holds a value that is not finite",
        "6" = "the design holds a value that is not finite",
        "201" = "nothing is penalised: the penalty is numerically zero"),
    .tarn_code_rows("dgcv_",
        .tarn_criterion_codes,
        "22" = "the coefficients could not be recovered: the penalty triangle has a zero diagonal element",
        "1" = "a dimension out of range (no penalised direction, or fewer observations than null-space terms)",
        "2" = "ngrid < 0 or ngrid > ldcrit",
        "3" = "the decomposition store is too short",
        "4" = "the work array is too short",
        "5" = .tarn_interval,
        "6" = "the criterion code is outside 0..2",
        "7" = "a leading dimension is short of its rows (ldxd < n or ldsig < npar)",
        "8" = "the response, the singular values or the true values hold a value that is not finite"),
    .tarn_code_rows("ddcom_",
        "-3" = "the null-space dimension was raised: the penalty has lower rank than declared",
        "1" = "a dimension out of range (nnull above the number of observations, or nothing penalised)",
        "2" = "the decomposition store is too short",
        "3" = "the work array is too short",
        "4" = "the integer work array is too short",
        "5" = "the penalty's leading dimension is short (ldsig < npar)",
        "11" = "the penalty has numerical rank above npar - nnull: nnull is declared too large",
        "21" = "the triangular factor of the penalty is singular"),
    .tarn_code_rows("dzdc_",
        "1" = "the work array is too short",
        "2" = "a negative truncation tolerance",
        "3" = "the leading dimension is too small",
        "4" = "the truncated singular value decomposition failed",
        "5" = "the singular value decomposition failed",
        "6" = "the truncated singular value decomposition failed",
        "7" = "the singular value decomposition failed",
        "8" = "fewer observations than unpenalised columns",
        "9" = "a leading dimension is short of its rows (ldx < nobs or ldv < w)"),
            .tarn_code_rows("dvlop1_",
        .tarn_search_codes,
        "1" = "the smoothing parameter search refused: the largest singular value of the penalised part is 0",
        "2" = "the smoothing parameter search refused: the smallest singular value of the penalised part is not positive",
        "3" = .tarn_interval,
        "4" = "no component outside the null space to derive the search interval from",
        "5" = "the criterion code is outside 0..2",
        "6" = "the reduced response, the singular values or the sums of squares are not finite (a response beyond about 1e154)",
        "7" = "the search ended where n*lambda, the residual sum of squares or the trace is not finite"),
    .tarn_code_rows("dcfcr_",
        "1" = "the coefficients could not be recovered: the unpenalised terms are nearly collinear (their triangle is ill-conditioned)",
        "2" = "the coefficients could not be recovered: the penalty triangle has a zero diagonal element"),
    .tarn_code_rows("dcrtz_",
        "1" = "the triangular factor of the penalty is singular",
        "2" = "a leading dimension is short of its rows (ldx < nobs or ldsig < npar)"),
    .tarn_code_rows("dmaket_",
        "1" = "the polynomial part has more monomials than the 32-bit range holds"),
    .tarn_code_rows("dpred_",
        "0" = "success",
        "1" = "nuobs, m or dim out of range, or 2m <= dim",
        "2" = "the number of coefficients does not match the fit",
        "3" = "the work array is too short",
        "4" = "the polynomial part has more monomials than the 32-bit range holds",
        "5" = "a leading dimension is short of its rows (ldxpred, ldxu or ldspred)"))

# Composite routines: code offset + c of routine is code c of inner.
.tarn_stages <- data.frame(
    routine = c("dtpss_", "dptpss_", "dsnsm_", "dsnsm_", "ddcom_"),
    offset = c(200L, 1000L, 100L, 200L, 30L),
    inner = c("dgcv1_", "dsnsm_", "ddcom_", "dgcv_", "dzdc_"),
    stringsAsFactors = FALSE)

# Routines whose codes are another routine's: dsnsm1_ has dsnsm_'s (its
# criterion driver dgcvnew_ has dgcv_'s, imeth included), has1_ returns
# dsnsm1_'s code unchanged.
.tarn_aliases <- c(dsnsm1_ = "dsnsm_", dgcvnew_ = "dgcv_", has1_ = "dsnsm_")

# The meaning of code of routine, or NA when the table has none.
.tarn_meaning <- function(routine, code) {
    if (routine %in% names(.tarn_aliases)) routine <- .tarn_aliases[[routine]]
    row <- .tarn_codes$routine == routine & .tarn_codes$code == code
    if (any(row)) return(.tarn_codes$meaning[row][1])
    st <- .tarn_stages[.tarn_stages$routine == routine & .tarn_stages$offset < code, ]
    if (nrow(st) == 0) return(NA_character_)
    st <- st[which.max(st$offset), ]
    inner <- .tarn_meaning(st$inner, code - st$offset)
    if (is.na(inner)) NA_character_ else paste0(st$inner, ": ", inner)
}

# An R error for a refusal or failure of routine, of class "tarn_error" with
# the routine and the code.
.tarn_stop <- function(fun, routine, code) {
    meaning <- .tarn_meaning(routine, code)
    if (is.na(meaning)) meaning <- "see tarn.h"
    msg <- sprintf("%s: %s (%s info = %d)", fun, meaning, routine, as.integer(code))
    stop(structure(class = c("tarn_error", "error", "condition"),
                   list(message = msg, call = NULL, routine = routine, code = as.integer(code))))
}

# An R warning of class "tarn_warning"; returns the message, which the fit
# keeps for its summary.
.tarn_warn <- function(fun, text) {
    msg <- paste0(fun, ": ", text)
    warning(structure(class = c("tarn_warning", "warning", "condition"),
                      list(message = msg, call = NULL)))
    msg
}
