#!/usr/bin/env bash
# Measures what bench/RESULTS.md reports and prints it as markdown:
#   - Real arithmetic beside double (bench real_bench), as time ratios;
#   - drawing and encoding one four-curve chart (bench chart_bench);
#   - a whole scripted nozzle_bisect run with its eight charts saved (hyperfine);
#   - the peak resident size of each program on its scripted run (/usr/bin/time -v).
#
# Usage: bench/measure_runs.sh [BUILD_DIR] > bench/RESULTS.md
#   BUILD_DIR defaults to build/default; it must hold bin/real_bench, bin/chart_bench
#   and the five programs (ninja -C BUILD_DIR).
# Nothing here is a test: the goals are printed beside the figures, never enforced.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
bin=$build/bin

missing=()
command -v hyperfine >/dev/null || missing+=("hyperfine")
[[ -x /usr/bin/time ]] || missing+=("time")
command -v jq >/dev/null || missing+=("jq")
if ((${#missing[@]})); then
  echo "measure_runs.sh needs: ${missing[*]}" >&2
  echo "install with: sudo apt-get install ${missing[*]}" >&2
  exit 2
fi
for p in real_bench chart_bench nozzle_study nozzle_bisect spline_study spline_point lagrange_point; do
  if [[ ! -x $bin/$p ]]; then
    echo "$bin/$p not built; run: ninja -C $build" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
charts=$work/charts
mkdir -p "$charts"

# The scripted input of each program: every question answered, every Enter pressed.
declare -A input=(
  [nozzle_study]='2\n1\n\n\n\n\n\n'         # fixed data, bisection, four charts, closing
  [nozzle_bisect]='\n\n\n\n\n\n\n\n'        # eight charts
  [spline_study]='\n\n'                     # table, the two-panel screen
  [spline_point]='\n'                       # the closing wait
  [lagrange_point]='2.5\n\n\n\n'            # the point, the chart, two waits
)
programs=(nozzle_study nozzle_bisect spline_study spline_point lagrange_point)
for p in "${programs[@]}"; do printf "${input[$p]}" >"$work/$p.in"; done

cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
echo "## Performance"
echo
echo "Measured $(date -u +%Y-%m-%d) on ${cpu:-this machine} ($(nproc) cores), one core per run,"
echo "build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt"). Produced by:"
echo
echo '```sh'
echo "ninja -C ${build#"$here"/}"
echo "bench/measure_runs.sh ${build#"$here"/} > bench/RESULTS.md"
echo '```'
echo

# --- Real against double ------------------------------------------------------------
"$bin/real_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/real.json" --benchmark_out_format=json >/dev/null
echo "### Real arithmetic against double"
echo
echo "Median of 5 repetitions, nanoseconds per operation. *throughput*: independent"
echo "operations over 512 operand pairs; *latency*: each result feeds the next operation."
echo "Goal: + − × ÷ within 4× of double."
echo
echo "| operation | Real ns | double ns | Real / double |"
echo "|---|---:|---:|---:|"
jq -r '
  [.benchmarks[] | select(.aggregate_name == "median")
   | {name: .run_name, ns: (1e9 / .items_per_second)}] as $runs
  | ($runs | map({key: .name, value: .ns}) | from_entries) as $ns
  | $runs[] | select(.name | endswith("/Real"))
  | (.name | rtrimstr("/Real")) as $base
  | select($ns[$base + "/double"] != null)
  | "| \($base) | \(.ns * 100 | round / 100) | \($ns[$base + "/double"] * 100 | round / 100) | \(.ns / $ns[$base + "/double"] * 10 | round / 10)× |"
' "$work/real.json"
echo
echo "(decimal_digits: Real's exact 12-digit expansion against std::to_chars of the double"
echo "in scientific form with 12 significant digits.)"
echo

# --- Charts -----------------------------------------------------------------------
"$bin/chart_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/chart.json" --benchmark_out_format=json >/dev/null
echo "### One chart of 4 × 200 points"
echo
echo "Median of 5 repetitions."
echo
echo "| step | time | goal |"
echo "|---|---:|---:|"
chart_row() {  # benchmark name, label, goal
  jq -r --arg n "$1" --arg what "$2" --arg goal "$3" '
    .benchmarks[] | select(.run_name == $n and .aggregate_name == "median")
    | "| \($what) | \(.cpu_time / 1000 * 1000 | round / 1000) ms | \($goal) |"' "$work/chart.json"
}
chart_row BM_draw_plot_curves "plot_curves into the raster (open, draw, wait, close)" "< 1 ms"
chart_row BM_encode_png "PNG encoding of the screen (to /dev/null)" "< 5 ms"
chart_row BM_write_png_file "PNG written to a file in the temporary folder" "—"
echo

# --- Whole run -----------------------------------------------------------------------
run_cmd="NUMLAB_GRAPHICS=image NUMLAB_CHARTS=$charts $bin/nozzle_bisect < $work/nozzle_bisect.in"
# One run first, to be sure it does what is timed: exit 0 and all sixteen files.
(eval "$run_cmd") >/dev/null
saved=$(find "$charts" -name 'nozzle_bisect-*' | wc -l)
if [[ $saved -ne 16 ]]; then
  echo "nozzle_bisect saved $saved chart files, not 16" >&2
  exit 1
fi
hyperfine --warmup 5 --min-runs 50 --export-json "$work/run.json" "$run_cmd" >/dev/null 2>&1
echo "### Whole run: nozzle_bisect with its eight charts saved"
echo
echo "Two study passes on 200 points, eight charts drawn and saved as PNG + CSV"
echo "(NUMLAB_CHARTS, 16 files), eight Enters on standard input; timed by hyperfine"
echo "(shell start-up subtracted). Goal: under 100 ms."
echo
echo "| mean | σ | min | max | runs |"
echo "|---:|---:|---:|---:|---:|"
jq -r '.results[0] | "| \(.mean * 1e4 | round / 10) ms | \(.stddev * 1e4 | round / 10) ms | \(.min * 1e4 | round / 10) ms | \(.max * 1e4 | round / 10) ms | \(.times | length) |"' "$work/run.json"
echo
echo '```sh'
echo "printf '\\n\\n\\n\\n\\n\\n\\n\\n' > in.txt"
echo "hyperfine --warmup 5 --min-runs 50 \\"
echo "  'NUMLAB_GRAPHICS=image NUMLAB_CHARTS=/tmp/charts ${bin#"$here"/}/nozzle_bisect < in.txt'"
echo '```'
echo

# --- Peak memory ---------------------------------------------------------------------
peak_kib() {  # program, then env assignments
  local p=$1
  shift
  /usr/bin/time -v -o "$work/time.txt" env "$@" "$bin/$p" <"$work/$p.in" >/dev/null
  local status
  status=$(sed -n 's/^\s*Exit status: //p' "$work/time.txt")
  if [[ $status != 0 ]]; then
    echo "$p ended with exit status $status on its scripted run" >&2
    exit 1
  fi
  sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt"
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
echo "### Peak resident size"
echo
echo "Each program on its scripted run (every question answered, every Enter pressed),"
echo "charts in memory only (NUMLAB_GRAPHICS=image), and again with every chart saved"
echo "(NUMLAB_CHARTS). Maximum resident set size from /usr/bin/time -v. Goal: under 10 MiB."
echo
echo "| program | typed input | peak RSS | peak RSS, charts saved |"
echo "|---|---|---:|---:|"
for p in "${programs[@]}"; do
  plain=$(peak_kib "$p" NUMLAB_GRAPHICS=image)
  saving=$(peak_kib "$p" NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$charts")
  printf '| %s | `%s` | %s | %s |\n' "$p" "${input[$p]}" "$(mib "$plain")" "$(mib "$saving")"
done
echo
echo '```sh'
echo "printf '2\\n1\\n\\n\\n\\n\\n\\n' | /usr/bin/time -v env NUMLAB_GRAPHICS=image ${bin#"$here"/}/nozzle_study > /dev/null"
echo '```'
