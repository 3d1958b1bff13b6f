#!/usr/bin/env bash
# Measures start-up and the chart files, each figure a ratio taken side by side in one
# run, and prints them as markdown:
#   - nozzle_study reaching its first question (standard input empty: the question is
#     written, the read meets the end and the run stops with its 106 report) beside a C
#     and a C++ iostream hello world built here; the shared libraries the run maps;
#   - nozzle_bisect's eight charts as print-style PNGs at scale 3 beside the same run
#     saving its screen-style PNGs (the default files), in rounds taken in turn;
#   - the eight charts with all four formats at scale 8, each style: time and peak
#     resident size;
#   - the bytes of the eight charts' SVG and PDF files beside matplotlib drawing the same
#     charts from the CSV files of that run (bench/charts_matplotlib.py), when Debian's
#     python3-matplotlib is installed.
#
# Usage: bench/exports_and_startup.sh BIN_DIR [SUMMARY_FILE]
#   BIN_DIR: a release build's bin/ (build/bench/bin). With SUMMARY_FILE, the table rows
#   of bench/measure_runs.sh's summary (figure, goal, measured, command) are appended to
#   it. Nothing here is a test: the goals are printed beside the figures, never enforced.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: bench/exports_and_startup.sh BIN_DIR [SUMMARY_FILE]}" && pwd)
summary_file=${2:-}
for tool in hyperfine jq cc c++; do
  command -v "$tool" >/dev/null || { echo "exports_and_startup.sh needs $tool (scripts/setup installs it)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "exports_and_startup.sh needs /usr/bin/time" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rel() { echo "${1#"$here"/}"; }
summary() { [[ -n $summary_file ]] && echo "| $1 | $2 | $3 | \`${4//|/\\|}\` |" >>"$summary_file"; return 0; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
le() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b ? "met" : "**missed**") }'; }
mean_of() { jq -r --arg c "$2" '.results[] | select(.command == $c) | .mean' "$1"; }

# --- Start-up --------------------------------------------------------------------------
printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' >"$work/hello.c"
printf '#include <iostream>\nint main() { std::cout << "hello" << std::endl; return 0; }\n' >"$work/hello.cpp"
cc -O2 "$work/hello.c" -o "$work/c_hello"
c++ -O2 "$work/hello.cpp" -o "$work/cpp_hello"
study="$bin/nozzle_study"
hyperfine -N --warmup 50 --min-runs 500 -i --export-json "$work/start.json" \
  -n "C hello" "$work/c_hello" -n "C++ hello" "$work/cpp_hello" -n "nozzle_study" "$study" >/dev/null 2>&1
c_s=$(mean_of "$work/start.json" "C hello")
cpp_s=$(mean_of "$work/start.json" "C++ hello")
study_s=$(mean_of "$work/start.json" "nozzle_study")
start_ratio=$(ratio "$study_s" "$cpp_s")
libraries=$(LD_DEBUG=files "$study" </dev/null 2>&1 >/dev/null | grep -c "calling init: /" || true)
echo "### Start-up: nozzle_study to its first question"
echo
echo "hyperfine -N, 500 runs or more each, standard input empty (nozzle_study writes its first"
echo "question, meets the end of input and stops with its 106 report). Goal: at most 1.5 times"
echo "a C++ iostream hello world."
echo
echo "| program | mean | / C hello | / C++ hello |"
echo "|---|---:|---:|---:|"
for name in "C hello" "C++ hello" "nozzle_study"; do
  m=$(mean_of "$work/start.json" "$name")
  echo "| $name | $(ms "$m") | $(ratio "$m" "$c_s")× | $(ratio "$m" "$cpp_s")× |"
done
echo
echo "Objects whose initialisers run in that run (LD_DEBUG=files, the program and ld.so"
echo "included): $libraries. The PNG module (libpng, ISA-L) and the vector module (cairo and"
echo "what it brings) are loaded by the first chart saved that needs them."
echo
summary "nozzle_study to its first question / C++ iostream hello world" "≤ 1.5×" \
  "${start_ratio}× ($(ms "$study_s")): $(le "$start_ratio" 1.5)" \
  "bench/exports_and_startup.sh $(rel "$bin")"

# --- PNGs --------------------------------------------------------------------------------
printf '\n\n\n\n\n\n\n\n' >"$work/eight.in"
charts=$work/charts
bisect="NUMLAB_GRAPHICS=image NUMLAB_CHARTS=$charts $bin/nozzle_bisect < $work/eight.in"
# Five rounds of eight runs of each, in turn, so that a change of the machine's load
# between the two falls on both alike; the medians of all forty.
for round in 1 2 3 4 5; do
  hyperfine --warmup 2 --runs 8 --prepare "rm -rf $charts" --export-json "$work/png$round.json" \
    -n "screen" "$bisect" \
    -n "print, scale 3" "NUMLAB_CHART_STYLE=print NUMLAB_CHART_SCALE=3 $bisect" >/dev/null 2>&1
done
median_of_rounds() {
  jq -s -r --arg c "$1" '[.[].results[] | select(.command == $c) | .times[]] | sort
    | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end' \
    "$work"/png[1-5].json
}
screen_s=$(median_of_rounds "screen")
print_s=$(median_of_rounds "print, scale 3")
print_ratio=$(ratio "$print_s" "$screen_s")
echo "### PNGs: nozzle_bisect's eight charts"
echo
echo "hyperfine, five rounds of 8 runs of each in turn, into an emptied folder; PNG + CSV; the medians"
echo "of the 40 (a few runs slowed by other work on the machine move a mean far more). Goal: the print style"
echo "at scale 3 within 5 times the screen-style run."
echo
echo "| run | median | / screen style |"
echo "|---|---:|---:|"
echo "| screen style, scale 1 | $(ms "$screen_s") | 1× |"
echo "| print style, scale 3 | $(ms "$print_s") | ${print_ratio}× |"
echo
summary "print-style PNGs at scale 3 / screen-style run, nozzle_bisect's eight charts" "≤ 5×" \
  "${print_ratio}× ($(ms "$print_s")): $(le "$print_ratio" 5)" \
  "bench/exports_and_startup.sh $(rel "$bin")"

echo "### All four formats at scale 8"
echo
echo "One run each of nozzle_bisect saving PNG, SVG, PDF and CSV of its eight charts at"
echo "NUMLAB_CHART_SCALE=8 (5120 × 3840), /usr/bin/time -v. Goal: peak resident size at most 24 MiB."
echo
echo "| style | elapsed | peak RSS | PNG bytes |"
echo "|---|---:|---:|---:|"
for style in screen print; do
  rm -rf "$charts"
  /usr/bin/time -v -o "$work/time.txt" env NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$charts" \
    NUMLAB_CHART_FORMATS=png,svg,pdf,csv NUMLAB_CHART_STYLE=$style NUMLAB_CHART_SCALE=8 \
    "$bin/nozzle_bisect" <"$work/eight.in" >/dev/null
  kib=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt")
  elapsed=$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  bytes=$(cat "$charts"/*.png | wc -c)
  mib=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
  echo "| $style | $elapsed | $mib MiB | $bytes |"
  summary "peak resident size, nozzle_bisect's eight charts in all four formats at scale 8, $style style" \
    "≤ 24 MiB" "$mib MiB: $(le "$mib" 24)" \
    "printf '\\n\\n\\n\\n\\n\\n\\n\\n' | /usr/bin/time -v env NUMLAB_GRAPHICS=image NUMLAB_CHARTS=charts NUMLAB_CHART_FORMATS=png,svg,pdf,csv NUMLAB_CHART_STYLE=$style NUMLAB_CHART_SCALE=8 $(rel "$bin")/nozzle_bisect"
done
echo

# --- Vector files beside matplotlib -----------------------------------------------------------
echo "### SVG and PDF bytes beside matplotlib"
echo
for style in screen print; do
  rm -rf "$charts"
  mkdir -p "$charts"
  (cd "$work" && NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$charts" NUMLAB_CHART_FORMATS=svg,pdf,csv \
    NUMLAB_CHART_STYLE=$style "$bin/nozzle_bisect" <"$work/eight.in" >/dev/null)
  cat "$charts"/*.svg | wc -c >"$work/$style.svg.bytes"
  cat "$charts"/*.pdf | wc -c >"$work/$style.pdf.bytes"
  paths=$(cat "$charts"/*.svg | grep -o '<path' | wc -l)
  echo "$((paths / 8))" >"$work/$style.paths"
  cp "$charts"/*.csv "$work/" 2>/dev/null || true
done
if /usr/bin/python3 -c 'import matplotlib' 2>/dev/null; then
  mkdir -p "$work/matplotlib"
  /usr/bin/python3 "$here/bench/charts_matplotlib.py" "$work/matplotlib" "$work"/nozzle_bisect-*.csv
  mpl_svg=$(cat "$work/matplotlib"/*.svg | wc -c)
  mpl_pdf=$(cat "$work/matplotlib"/*.pdf | wc -c)
  mpl_version=$(/usr/bin/python3 -c 'import matplotlib; print(matplotlib.__version__)')
  echo "nozzle_bisect's eight charts; matplotlib $mpl_version draws the same eight from the CSV files"
  echo "of that run (bench/charts_matplotlib.py: lines, grid, ticks, axis names, title, legend;"
  echo "its defaults otherwise, text as glyph outlines in SVG, Type 3 fonts in PDF). Goal: no"
  echo "more bytes than matplotlib's."
  echo
  echo "| files | SVG bytes | PDF bytes | SVG + PDF / matplotlib's | paths a chart (SVG) |"
  echo "|---|---:|---:|---:|---:|"
  echo "| matplotlib | $mpl_svg | $mpl_pdf | 1× | — |"
  for style in screen print; do
    svg=$(cat "$work/$style.svg.bytes")
    pdf=$(cat "$work/$style.pdf.bytes")
    r=$(ratio $((svg + pdf)) $((mpl_svg + mpl_pdf)))
    echo "| $style style | $svg | $pdf | ${r}× | $(cat "$work/$style.paths") |"
    summary "SVG + PDF bytes of nozzle_bisect's eight charts / matplotlib's, $style style" "≤ 1×" \
      "${r}× (SVG $(ratio "$svg" "$mpl_svg")×, PDF $(ratio "$pdf" "$mpl_pdf")×): $(le "$r" 1)" \
      "bench/exports_and_startup.sh $(rel "$bin")"
  done
else
  echo "python3-matplotlib is not installed: the comparison is left out."
  echo
  echo "| files | SVG bytes | PDF bytes | paths a chart (SVG) |"
  echo "|---|---:|---:|---:|"
  for style in screen print; do
    echo "| $style style | $(cat "$work/$style.svg.bytes") | $(cat "$work/$style.pdf.bytes") | $(cat "$work/$style.paths") |"
  done
fi
echo
