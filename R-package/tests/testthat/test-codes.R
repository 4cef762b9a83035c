# Every info code that tarn.h documents for the routines the package calls
# has a meaning in the package's table (a composite code "N + c" an offset
# to the stage it names). The header is the installed one, found by
# pkg-config as the package's configure found it.

header_path <- function() {
    dir <- tryCatch(system2("pkg-config", c("--variable=includedir", "tarn"), stdout = TRUE,
                            stderr = FALSE), error = function(e) character(0), warning = function(w) character(0))
    path <- file.path(dir, "tarn.h")
    if (length(path) == 1 && file.exists(path)) path else NULL
}

# The comment block that documents routine: the last one before its
# declaration (variants declared together share it).
doc_block <- function(lines, routine) {
    decl <- grep(sprintf("^(void|double|int32_t|float) %s\\(", routine), lines)[1]
    end <- max(grep("\\*/\\s*$", lines[seq_len(decl - 1)]))
    start <- max(grep("^\\s*/\\*", lines[seq_len(end)]))
    lines[start:end]
}

# The codes of a block's info section: code lists at the start of a line
# ("3, 4 with ...", "31 to 38 the ..."), single codes after "; ", ": ",
# "(out) " or "Then " ("; 2 ldec too short"; a range followed by "as", "211
# to 231 as dgcv_ describes", names codes of a stage), and the offsets of
# "N + c".
documented_codes <- function(block) {
    text <- sub("^\\s*(/\\*|\\*)\\s?", "", block)
    at <- grep("^\\s*info\\b", text)[1]
    text <- text[at:length(text)]
    item <- "-?[0-9]+(?:\\s+to\\s+-?[0-9]+)?"
    spans <- c(regmatches(text, regexpr(sprintf("^\\s*%s(?:,\\s*%s)*(?=\\s+[A-Za-z(])(?!\\s+as\\s)", item, item),
                                        text, perl = TRUE)),
               unlist(regmatches(text, gregexpr("(?:;|:|\\(out\\)|Then)\\s+-?[0-9]+(?=\\s+[A-Za-z])",
                                                text, perl = TRUE))))
    codes <- integer(0)
    for (s in gsub("^(;|:|\\(out\\)|Then)", "", spans)) for (part in strsplit(s, ",")[[1]]) {
        ends <- as.integer(strsplit(trimws(part), "\\s+to\\s+")[[1]])
        codes <- c(codes, if (length(ends) == 2) ends[1]:ends[2] else ends)
    }
    offsets <- as.integer(sub("\\s*\\+ c.*", "", regmatches(text, regexpr("^\\s*[0-9]+ \\+ c", text))))
    excluded <- as.integer(unlist(regmatches(block, gregexpr("(?<=\\(no )[0-9]+(?=\\))", block, perl = TRUE))))
    list(codes = setdiff(unique(codes), excluded), offsets = unique(offsets))
}

test_that("every code tarn.h documents for the routines called is in the table", {
    path <- header_path()
    skip_if(is.null(path), "tarn.h not found by pkg-config")
    lines <- readLines(path)
    shared <- grep("Criterion drivers: choose", lines)
    shared <- lines[shared:(shared - 1 + grep("\\*/\\s*$", lines[shared:length(lines)])[1])]
    routines <- c("dtpss_", "dptpss_", "dpred_", "dsnsm_", "dsnsm1_", "ddcom_", "dzdc_", "dgcv_",
                  "dgcvnew_", "dgcv1_", "dvlop1_")
    missing <- character(0)
    for (r in routines) {
        block <- doc_block(lines, r)
        if (r %in% c("dgcv_", "dgcvnew_", "dgcv1_")) block <- c(shared, block)
        doc <- documented_codes(block)
        expect_true(length(doc$codes) > 0, info = r)
        for (code in doc$codes)
            if (is.na(tarn:::.tarn_meaning(r, code))) missing <- c(missing, sprintf("%s %d", r, code))
        base <- if (r %in% names(tarn:::.tarn_aliases)) tarn:::.tarn_aliases[[r]] else r
        for (offset in doc$offsets)
            if (!any(tarn:::.tarn_stages$routine == base & tarn:::.tarn_stages$offset == offset))
                missing <- c(missing, sprintf("%s %d + c", r, offset))
    }
    expect(length(missing) == 0,
           paste("codes documented in tarn.h without a meaning in R/codes.R:",
                 paste(missing, collapse = ", ")))
})

test_that("composite codes read through their stages", {
    expect_match(tarn:::.tarn_meaning("dtpss_", 211), "^dgcv1_: .*largest singular value .* is 0")
    expect_match(tarn:::.tarn_meaning("dptpss_", 1205), "^dsnsm_: dgcv_: .*inverted")
    expect_match(tarn:::.tarn_meaning("has1_", 138), "^ddcom_: dzdc_: fewer observations")
    expect_true(is.na(tarn:::.tarn_meaning("dpred_", 99)))
})

test_that("a fit on a numerically singular penalty warns, with the search's own end", {
    expect_equal(vapply(list(-10L, -11L, -12L, -3L), function(i) tarn:::.search_side(list(info = i)), 0L),
                 c(0L, -1L, -2L, NA_integer_))
    expect_warning(msg <- tarn:::.singular_warning("tps", list(info = -11L), 3L, 5L),
                   "used only 3 of its 5 penalised directions", class = "tarn_warning")
    expect_length(tarn:::.singular_warning("tps", list(info = 0L), 5L, 5L), 0)
})
