# Pulse dosing (100 infused over half an hour every 12 h for 5 days from t = 0.25,
# one compartment, elimination 0.1/h) by R deSolve's lsoda with events, against a
# zorvek run of the same model written with pulse and step (the model of
# tests/simulation/event_methods_test.cpp). Dev only: needs r-cran-desolve.
# Usage: Rscript scripts/pulse_dosing_desolve.R ZORVEK_RUN.csv
library(deSolve)
args <- commandArgs(trailingOnly = TRUE)
k <- 0.1
on <- 0.25 + 12 * (0:9)
ev <- rbind(data.frame(var = "rate", time = on, value = 200, method = "rep"),
            data.frame(var = "rate", time = on + 0.5, value = 0, method = "rep"))
ev <- ev[order(ev$time), ]
f <- function(t, y, p) list(c(y[["rate"]] - k * y[["A"]], 0))
out <- suppressWarnings(ode(y = c(A = 0, rate = 0), times = 0:144, func = f, parms = NULL,
                            method = "lsoda", rtol = 1e-12, atol = 1e-12,
                            events = list(data = ev)))
z <- read.csv(args[1])
ref <- out[match(z[, 1], out[, "time"]), "A"]
cat(sprintf("zorvek against deSolve: largest difference %.2e (relative, absolute below 1)\n",
            max(abs(z[, 2] - ref) / pmax(abs(ref), 1))))
