# The smoothing parameter search, widened where it stops at an end.
#
# The library searches t = log10(n*lambda) over an interval it computes from
# the singular values of the problem (two decades beyond the range of their
# squares on each side) and warns when the chosen t lies at or beyond an
# end. When that happens on the computed interval, the fit is repeated on an
# interval widened by .widen_decades on that side, up to .widen_times times
# (12 decades in all), and sooner stops when the criterion at that end has
# become flat (it changed by less than .widen_flat of its value: the fit is
# then the limit lambda -> 0 or lambda -> infinity to that precision). A
# caller's own interval (lgrange) and a fixed lambda are searched as given.
# The fit records the interval searched, the first one, how often it was
# widened and whether the chosen t is interior.

.widen_decades <- 3
.widen_times <- 4L
.widen_flat <- 1e-6

# The search's own code of a raw fit: 0 interior, -1 at the lower end, -2 at
# the upper end (the singular-penalty warnings -10 + c carry it as c), NA
# when the driver does not say (a raised null space, -3, hides it).
.search_side <- function(r) {
    info <- r$info
    if (info %in% c(0L, -1L, -2L)) return(info)
    if (info %in% -12:-10) return(info + 10L)
    NA_integer_
}

# The same from the chosen t and the interval searched, for drivers that
# return their search summary: the library's definition of -1 and -2.
.search_side_t <- function(r) {
    t <- r$srchsum[1]
    lg <- r$lgrange
    if (t <= lg[1]) -1L else if (t >= lg[2]) -2L else 0L
}

# run(lg, keep) makes one fit: keep = FALSE lets the driver compute the
# interval (and write it back into the result's lgrange), keep = TRUE
# searches lg. Returns the last good raw fit with $search and $warnings.
.tarn_search <- function(fun, routine, run, n, args, widen, criterion,
                         side_of = .search_side) {
    fixed <- !is.null(args$lambda)
    given <- !fixed && !is.null(args$lgrange)
    lg <- if (fixed) rep(log10(n * args$lambda), 2) else if (given) args$lgrange else c(0, 0)
    r <- run(lg, fixed || given)
    if (r$info > 0) .tarn_stop(fun, routine, r$info)
    initial <- r$lgrange
    side <- side_of(r)
    times <- 0L
    warnings <- character(0)
    while (widen && !fixed && !given && isTRUE(side != 0L) && times < .widen_times) {
        lg <- r$lgrange
        if (side == -1L) lg[1] <- lg[1] - .widen_decades else lg[2] <- lg[2] + .widen_decades
        s <- run(lg, TRUE)
        if (s$info > 0) {
            warnings <- c(warnings, .tarn_warn(fun, sprintf(
                "widening the search interval to [%.4g, %.4g] failed (%s info = %d: %s); the fit on [%.4g, %.4g] is returned",
                lg[1], lg[2], routine, s$info, .tarn_meaning(routine, s$info), r$lgrange[1],
                r$lgrange[2])))
            break
        }
        flat <- !is.null(s$srchsum) &&
            abs(s$srchsum[4] - r$srchsum[4]) <= .widen_flat * abs(r$srchsum[4])
        r <- s
        side <- side_of(r)
        times <- times + 1L
        if (flat) break
    }
    # The final golden-section steps may go up to one grid step beyond the
    # grid's interval: the interval reported covers the chosen t.
    searched <- r$lgrange
    if (!is.null(r$srchsum))
        searched <- c(min(searched[1], r$srchsum[1]), max(searched[2], r$srchsum[1]))
    if (!fixed && isTRUE(side != 0L)) {
        how <- if (given) "the given interval" else if (!widen) "the computed interval" else
            if (times == 0) "the interval" else
                sprintf("the interval widened %d time%s by %g decades", times,
                        if (times > 1) "s" else "", .widen_decades)
        limit <- if (side == -1L)
            "lower end: the fit is close to interpolating the (distinct) data points" else
            "upper end: the fit is close to the fit of the unpenalised terms alone"
        warnings <- c(warnings, .tarn_warn(fun, sprintf(
            "the %s criterion decreases to the end of %s, [%.4g, %.4g] of log10(n*lambda), at its %s",
            criterion, how, searched[1], searched[2], limit)))
    }
    r$search <- list(lgrange = searched, initial = initial, widened = times,
                     interior = if (fixed) NA else side == 0L,
                     fixed = fixed, given = given)
    r$warnings <- warnings
    r
}

# The warning of a fit on a numerically singular penalty (-10 + c): the fit
# used only r of its k penalised directions.
.singular_warning <- function(fun, r, used, directions) {
    if (!(r$info %in% -12:-10)) return(character(0))
    .tarn_warn(fun, sprintf(
        "the penalty is numerically singular: the fit used only %d of its %d penalised directions",
        used, directions))
}
