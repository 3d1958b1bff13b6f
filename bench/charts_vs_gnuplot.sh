#!/usr/bin/env bash
# nozzle_bisect saving its eight charts (PNG + CSV, NUMLAB_CHARTS) beside gnuplot drawing
# the same eight charts to PNG (bench/nozzle_charts.gp), timed side by side in one
# hyperfine run. Prints a markdown table with the ratio of the means.
#
# Usage: bench/charts_vs_gnuplot.sh [BIN_DIR [JSON]]
#   BIN_DIR holds nozzle_bisect; default build/bench/bin, made by
#   cmake --preset bench && cmake --build --preset bench
#   JSON, if given, receives hyperfine's results (bench/measure_runs.sh reads them).
# Nothing here is a test: the goal is printed beside the figure, never enforced.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bench/bin}
json=${2:-}
goal=4

missing=()
for tool in hyperfine gnuplot jq; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]})); then
  echo "charts_vs_gnuplot.sh needs: ${missing[*]} (scripts/setup installs them)" >&2
  exit 2
fi
if [[ ! -x $bin/nozzle_bisect ]]; then
  echo "$bin/nozzle_bisect not built; run: cmake --preset bench && cmake --build --preset bench" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/data" "$work/charts" "$work/png" "$work/pngcairo"
printf '\n\n\n\n\n\n\n\n' >"$work/enter8.txt"  # eight Enters: every chart closed

# One run first, to be sure the program does what is timed (exit 0 and all sixteen
# files), and to give gnuplot the very points of its charts: one row per point, x and
# then the y of each curve (the CSV rows are title,series,i,x,y; the title may hold
# quoted commas, so the fields are counted from the right).
NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$work/run" "$bin/nozzle_bisect" <"$work/enter8.txt" >/dev/null
saved=$(find "$work/run" -name 'nozzle_bisect-*' | wc -l)
if [[ $saved -ne 16 ]]; then
  echo "$bin/nozzle_bisect saved $saved chart files, not 16" >&2
  exit 1
fi
for n in 1 2 3 4 5 6 7 8; do
  # Columns title,series,i,x,y,series_name,x_name,y_name: counted from the end, as a
  # title may hold a comma (quoted); the three names hold none.
  awk -F, 'NR > 1 {
      s = $(NF - 6); i = $(NF - 5); x[i] = $(NF - 4); y[s, i] = $(NF - 3)
      if (s > curves) curves = s
      if (i > points) points = i
    }
    END {
      for (i = 1; i <= points; ++i) {
        row = x[i]
        for (s = 1; s <= curves; ++s) row = row " " y[s, i]
        print row
      }
    }' "$work/run/nozzle_bisect-$n.csv" >"$work/data/chart-$n.dat"
done
gp=$here/bench/nozzle_charts.gp
for terminal in png pngcairo; do
  gnuplot -c "$gp" "$work/data" "$work/$terminal" "$terminal"
  drawn=$(find "$work/$terminal" -name 'gnuplot-*.png' | wc -l)
  if [[ $drawn -ne 8 ]]; then
    echo "gnuplot ($terminal) drew $drawn charts, not 8" >&2
    exit 1
  fi
done

# Each command writes into an emptied folder, as on a first run.
hyperfine --warmup 5 --min-runs 50 --export-json "$work/pair.json" \
  --prepare "rm -f $work/charts/*" --prepare "rm -f $work/png/*" --prepare "rm -f $work/pngcairo/*" \
  --command-name "nozzle_bisect" "NUMLAB_GRAPHICS=image NUMLAB_CHARTS=$work/charts $bin/nozzle_bisect < $work/enter8.txt" \
  --command-name "gnuplot, png terminal" "gnuplot -c $gp $work/data $work/png png" \
  --command-name "gnuplot, pngcairo terminal" "gnuplot -c $gp $work/data $work/pngcairo pngcairo" \
  >/dev/null 2>&1
[[ -n $json ]] && cp "$work/pair.json" "$json"

echo "| command | mean | σ | runs | gnuplot / nozzle_bisect | goal |"
echo "|---|---:|---:|---:|---:|---|"
jq -r --argjson goal "$goal" '
  def ms: . * 10000 | round / 10 | tostring + " ms";
  .results[0] as $own
  | .results[]
  | (if . == $own then "—"
     else (.mean / $own.mean) as $r
       # The spread of a ratio of two means, as hyperfine gives it.
       | ($r * ((((.stddev / .mean) | . * .) + (($own.stddev / $own.mean) | . * .)) | sqrt)) as $sd
       | "\($r * 10 | round / 10)× ± \($sd * 10 | round / 10)" end) as $ratio
  | (if . == $own then "—" elif .mean / $own.mean >= $goal then "≥ \($goal)×: met"
     else "≥ \($goal)×: **missed**" end) as $status
  | "| \(.command) | \(.mean | ms) | \(.stddev | ms) | \(.times | length) | \($ratio) | \($status) |"
' "$work/pair.json"
