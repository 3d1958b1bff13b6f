# The eight charts of a nozzle_bisect run drawn by gnuplot, for timing beside
# nozzle_bisect saving them itself (bench/measure_runs.sh).
#
#   gnuplot -c bench/nozzle_charts.gp DATA_DIR OUT_DIR [TERMINAL]
#
# DATA_DIR holds the data of the eight charts of one run, chart-1.dat ... chart-8.dat:
# one row per point, x and then the y of each curve (bench/charts_vs_gnuplot.sh writes
# them from the CSV files the run saved, so gnuplot reads each point once, in its own
# format). Each becomes OUT_DIR/gnuplot-<n>.png, 640 x 480, with the same curves, axis
# names and title, a grid and two-decimal labels as the program's own chart.
# TERMINAL is png (libgd, the default) or pngcairo.

if (ARGC < 2) {
  print "usage: gnuplot -c nozzle_charts.gp DATA_DIR OUT_DIR [png|pngcairo]"
  exit status 2
}
data_dir = ARG1
out_dir = ARG2
terminal = (ARGC >= 3) ? ARG3 : "png"

if (terminal eq "pngcairo") {
  set terminal pngcairo size 640,480 background rgb "black" font ",8"
} else {
  set terminal png size 640,480 background rgb "black" font ",8"
}
set encoding utf8
set border lc rgb "white"
set grid xtics ytics lt 0 lc rgb "white"
set tics textcolor rgb "white"
set format "%.2f"
set tics out nomirror
set autoscale xfix
set autoscale yfix
set key off

# The run's charts, in the order it shows them: the profile and the Mach number along
# the axis (one curve), then the four gas-dynamic functions against M and along X.
titles = "'Профиль сопла' 'Распределение числа маха вдоль оси сопла' 'Газодинамические функции' 'Газодинамические функции'"
x_names = "X X M X"
y_names = "Y M GF GF"
# Okabe-Ito colours of the four curves; single curves are yellow.
colours = "#56B4E9 #E69F00 #CC79A7 #3D7ED6"

do for [n = 1:8] {
  kind = (n - 1) % 4 + 1
  file = sprintf("%s/chart-%d.dat", data_dir, n)
  set output sprintf("%s/gnuplot-%d.png", out_dir, n)
  set title word(titles, kind) textcolor rgb "white"
  set xlabel word(x_names, kind) textcolor rgb "white"
  set ylabel word(y_names, kind) textcolor rgb "white"
  if (kind <= 2) {
    plot file using 1:2 with lines lc rgb "yellow"
  } else {
    plot for [s = 1:4] file using 1:s + 1 with lines lc rgb word(colours, s)
  }
  unset output
}
