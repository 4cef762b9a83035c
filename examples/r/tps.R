# Thin plate smoothing splines from R with the tarn package.
#
# usage: Rscript tps.R
# The package installs against the installed library (see R-package/ and
# the README). This script fits the braking distance of the cars data on
# speed (50 cars at 19 distinct speeds: the replicate search collapses the
# ties) and the magnitude of the quakes data on latitude and longitude,
# prints their summaries and draws both fits into tps-examples.pdf.

library(tarn)

fit <- tps(dist ~ speed, data = cars)
print(summary(fit))
p <- predict(fit, se.fit = TRUE)
band <- cbind(speed = cars$speed, fit = p$fit, lower = p$fit - 2 * p$se.fit,
              upper = p$fit + 2 * p$se.fit)
print(head(unique(band), 5))

q <- tps(mag ~ lat + long, data = quakes)
print(q)

pdf("tps-examples.pdf")
plot(fit)
plot(q)
invisible(dev.off())
cat("wrote tps-examples.pdf\n")
