# The eight charts of a nozzle_bisect run drawn by gnuplot, for timing beside
# nozzle_bisect saving them itself (bench/measure_runs.sh).
#
#   gnuplot -c bench/nozzle_charts.gp DATA_DIR OUT_DIR [TERMINAL]
#
# DATA_DIR holds the chart files of one run (nozzle_bisect-1.csv ... -8.csv, as saved
# with NUMLAB_CHARTS); each becomes OUT_DIR/gnuplot-<n>.png, 640 x 480, with the same
# curves, axis names and title, a dotted grid and two-decimal labels as the program's
# own chart. TERMINAL is pngcairo (the default) or png (libgd).

if (ARGC < 2) {
  print "usage: gnuplot -c nozzle_charts.gp DATA_DIR OUT_DIR [pngcairo|png]"
  exit status 2
}
data_dir = ARG1
out_dir = ARG2
terminal = (ARGC >= 3) ? ARG3 : "pngcairo"

if (terminal eq "png") {
  set terminal png size 640,480 background rgb "black" font ",8"
} else {
  set terminal pngcairo size 640,480 background rgb "black" font ",8"
}
set encoding utf8
set datafile separator ","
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
  file = sprintf("%s/nozzle_bisect-%d.csv", data_dir, n)
  set output sprintf("%s/gnuplot-%d.png", out_dir, n)
  set title word(titles, kind) textcolor rgb "white"
  set xlabel word(x_names, kind) textcolor rgb "white"
  set ylabel word(y_names, kind) textcolor rgb "white"
  # Rows are title,series,i,x,y; the header row is skipped.
  if (kind <= 2) {
    plot file every ::1 using 4:5 with lines lc rgb "yellow"
  } else {
    plot for [s = 1:4] file every ::1 using 4:($2 == s ? $5 : NaN) with lines lc rgb word(colours, s)
  }
  unset output
}
