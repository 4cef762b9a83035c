# Writes the mgcv fits that the package's tests compare with: the thin plate
# regression spline with a full basis (k = the number of distinct design
# points, so it is the thin plate smoothing spline itself), the smoothing
# parameter by GCV, on R's cars (dist on speed) and quakes (mag on lat and
# long, and with depth as a linear term). Run from this folder:
#   Rscript make_mgcv.R
# mgcv scales the penalty by S.scale before it applies sp, so
# sp / S.scale multiplies the thin plate penalty itself: its log10 is the
# package's log10(n*lambda).
suppressMessages(library(mgcv))
fits <- list(
  cars = gam(dist ~ s(speed, bs = "tp", k = length(unique(cars$speed))), data = cars,
             method = "GCV.Cp"),
  quakes = gam(mag ~ s(lat, long, bs = "tp", k = nrow(unique(quakes[, c("lat", "long")]))),
               data = quakes, method = "GCV.Cp"),
  quakes_depth = gam(mag ~ depth + s(lat, long, bs = "tp",
                                     k = nrow(unique(quakes[, c("lat", "long")]))),
                     data = quakes, method = "GCV.Cp"))
summary <- data.frame(fit = names(fits),
                      log10_nlam = sapply(fits, function(f)
                        log10(f$sp / f$smooth[[1]]$S.scale)),
                      edf = sapply(fits, function(f) sum(f$edf)),
                      gcv = sapply(fits, function(f) f$gcv.ubre),
                      depth = sapply(fits, function(f)
                        if ("depth" %in% names(coef(f))) coef(f)[["depth"]] else NA))
write.csv(summary, "mgcv_summary.csv", row.names = FALSE)
fitted <- do.call(rbind, lapply(names(fits), function(n)
  data.frame(fit = n, i = seq_along(fitted(fits[[n]])), fitted = unname(fitted(fits[[n]])))))
write.csv(fitted, "mgcv_fitted.csv", row.names = FALSE)
cat(sprintf("mgcv %s: %s\n", packageVersion("mgcv"), paste(names(fits), collapse = ", ")))
