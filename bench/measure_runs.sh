#!/usr/bin/env bash
# Measures what bench/RESULTS.md reports and prints it as markdown:
#   - Real arithmetic beside double (bench real_bench), as time ratios;
#   - drawing and encoding one four-curve chart (bench chart_bench);
#   - reading piped lines: long ones, many short ones, one past the bound (console_bench);
#   - a whole scripted nozzle_bisect run with its eight charts saved (hyperfine);
#   - the peak resident size of each program on its scripted run (/usr/bin/time -v).
#
# Usage: bench/measure_runs.sh [BUILD_DIR [BARE_BUILD_DIR]] > bench/RESULTS.md
#   BUILD_DIR defaults to build/default; it must hold bin/real_bench, bin/chart_bench,
#   bin/console_bench and the five programs (ninja -C BUILD_DIR).
#   BARE_BUILD_DIR, if given, is a build configured with -DNUMLAB_TERMINAL_DISPLAY=OFF
#   -DNUMLAB_WINDOW_DISPLAY=OFF: its programs are timed and measured beside the others,
#   to show what linking libchafa and SDL2 costs a run.
# Nothing here is a test: the goals are printed beside the figures, never enforced.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
bin=$build/bin
bare=${2:-}

missing=()
command -v hyperfine >/dev/null || missing+=("hyperfine")
[[ -x /usr/bin/time ]] || missing+=("time")
command -v jq >/dev/null || missing+=("jq")
if ((${#missing[@]})); then
  echo "measure_runs.sh needs: ${missing[*]}" >&2
  echo "install with: sudo apt-get install ${missing[*]}" >&2
  exit 2
fi
for p in real_bench chart_bench console_bench nozzle_study nozzle_bisect spline_study spline_point lagrange_point; do
  if [[ ! -x $bin/$p ]]; then
    echo "$bin/$p not built; run: ninja -C $build" >&2
    exit 2
  fi
done
if [[ -n $bare ]]; then
  for p in nozzle_study nozzle_bisect spline_study spline_point lagrange_point; do
    if [[ ! -x $bare/bin/$p ]]; then
      echo "$bare/bin/$p not built; run: ninja -C $bare" >&2
      exit 2
    fi
  done
fi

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
if [[ -n $bare ]]; then
  echo "cmake -S . -B ${bare#"$here"/} -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \\"
  echo "  -DNUMLAB_TERMINAL_DISPLAY=OFF -DNUMLAB_WINDOW_DISPLAY=OFF"
  echo "ninja -C ${bare#"$here"/} nozzle_study nozzle_bisect spline_study spline_point lagrange_point"
fi
echo "bench/measure_runs.sh ${build#"$here"/}${bare:+ ${bare#"$here"/}} > bench/RESULTS.md"
echo '```'
echo

run_benchmark() {  # program, name of its JSON results in $work
  "$bin/$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/$2.json" --benchmark_out_format=json >/dev/null
}

# --- Real against double ------------------------------------------------------------
run_benchmark real_bench real
echo "### Real arithmetic against double"
echo
echo "Median of 5 repetitions, nanoseconds per operation. *throughput*: independent"
echo "operations over 512 operand pairs; *latency*: each result feeds the next operation."
echo "Goal: + − × ÷ within 4× of double."
echo
echo "| operation | Real ns | double ns | Real / double | goal |"
echo "|---|---:|---:|---:|---|"
jq -r '
  [.benchmarks[] | select(.aggregate_name == "median")
   | {name: .run_name, ns: (1e9 / .items_per_second)}] as $runs
  | ($runs | map({key: .name, value: .ns}) | from_entries) as $ns
  | $runs[] | select(.name | endswith("/Real"))
  | (.name | rtrimstr("/Real")) as $base
  | select($ns[$base + "/double"] != null)
  | (.ns / $ns[$base + "/double"]) as $ratio
  | (if ($base | test("^(add|subtract|multiply|divide)/"))
     then (if $ratio <= 4 then "≤ 4×: met" else "≤ 4×: **missed**" end) else "—" end) as $goal
  | "| \($base) | \(.ns * 100 | round / 100) | \($ns[$base + "/double"] * 100 | round / 100) | \($ratio * 10 | round / 10)× | \($goal) |"
' "$work/real.json"
echo
echo "double is computed by the processor's floating-point unit, Real in integer"
echo "instructions with one rounding step per operation. decimal_digits: Real's exact"
echo "12-digit expansion against std::to_chars of the double in scientific form with"
echo "12 significant digits."
echo

# --- Charts -----------------------------------------------------------------------
run_benchmark chart_bench chart
echo "### One chart of 4 × 200 points"
echo
echo "Median of 5 repetitions."
echo
echo "| step | time | goal |"
echo "|---|---:|---|"
chart_row() {  # benchmark name, label, goal in ms (0: none)
  # The chart benchmarks report in microseconds.
  jq -r --arg n "$1" --arg what "$2" --argjson goal "$3" '
    .benchmarks[] | select(.run_name == $n and .aggregate_name == "median")
    | (.cpu_time / 1000) as $ms
    | (if $goal == 0 then "—" elif $ms < $goal then "< \($goal) ms: met" else "< \($goal) ms: **missed**" end) as $status
    | "| \($what) | \($ms * 1000 | round / 1000) ms | \($status) |"' "$work/chart.json"
}
chart_row BM_draw_plot_curves "plot_curves into the raster (open, draw, wait, close)" 1
chart_row BM_encode_png "PNG encoding of the screen (to /dev/null)" 5
chart_row BM_write_png_file "PNG written to a file in the temporary folder" 0
echo

# --- Reading piped lines -----------------------------------------------------------
run_benchmark console_bench console
echo "### Reading piped lines"
echo
echo "Median of 5 repetitions. *LongPipedLine*: one line of N bytes written into a pipe in"
echo "4 KiB pieces and taken whole (N up to the 1 MiB bound). *LinePastTheBound*: a line of"
echo "N bytes without an end, which ends in the 106 report at the bound. *ManyShortLines*:"
echo "N bytes of 7-byte scripted lines. Goal: time in proportion to the bytes read, and"
echo "past the bound the same time whatever N is; memory near the longest line. Peak RSS is"
echo "the process's so far (it includes the scripted text of ManyShortLines)."
echo
echo "| benchmark | N | time | MiB/s | peak RSS |"
echo "|---|---:|---:|---:|---:|"
jq -r '
  .benchmarks[] | select(.aggregate_name == "median")
  | (.run_name | split("/")) as $p
  | (.real_time / (if .time_unit == "ms" then 1e3 elif .time_unit == "us" then 1e6 else 1e9 end)) as $s
  | "| \($p[0]) | \(($p[1] | tonumber) / 1048576 * 1000 | round / 1000) MiB | \($s * 1e6 | round / 1000) ms | \(if .bytes_per_second then (.bytes_per_second / 1048576 | round) else "—" end) | \(.peak_rss_MiB * 10 | round / 10) MiB |"
' "$work/console.json"
jq -r '.benchmarks[] | select(.aggregate_name == "BigO") | "\(.run_name): fitted complexity O(\(.big_o))"' "$work/console.json" |
  sed 's/^/- /'
echo

# --- Whole run -----------------------------------------------------------------------
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
whole_run_row() {  # label, bin dir
  local cmd="NUMLAB_GRAPHICS=image NUMLAB_CHARTS=$charts $2/nozzle_bisect < $work/nozzle_bisect.in"
  # One run first, to be sure it does what is timed: exit 0 and all sixteen files.
  rm -f "$charts"/*
  (eval "$cmd") >/dev/null
  local saved
  saved=$(find "$charts" -name 'nozzle_bisect-*' | wc -l)
  if [[ $saved -ne 16 ]]; then
    echo "$2/nozzle_bisect saved $saved chart files, not 16" >&2
    exit 1
  fi
  hyperfine --warmup 5 --min-runs 50 --export-json "$work/run.json" "$cmd" >/dev/null 2>&1
  local f
  f=$(jq -r '.results[0] | "\(.mean) \(.stddev) \(.min) \(.max) \(.times | length)"' "$work/run.json")
  read -r mean sd min max runs <<<"$f"
  local goal
  goal=$(awk -v s="$mean" 'BEGIN { print (s < 0.1 ? "met" : "**missed**") }')
  echo "| $1 | $(ms "$mean") | $(ms "$sd") | $(ms "$min") | $(ms "$max") | $runs | $goal |"
}
echo "### Whole run: nozzle_bisect with its eight charts saved"
echo
echo "Two study passes on 200 points, eight charts drawn and saved as PNG + CSV"
echo "(NUMLAB_CHARTS, 16 files), eight Enters on standard input; timed by hyperfine"
echo "(shell start-up subtracted). Goal: under 100 ms."
echo
echo "| build | mean | σ | min | max | runs | goal |"
echo "|---|---:|---:|---:|---:|---:|---|"
whole_run_row "${build#"$here"/}" "$bin"
[[ -n $bare ]] && whole_run_row "${bare#"$here"/} (no terminal or window display)" "$bare/bin"
echo
echo '```sh'
echo "printf '\\n\\n\\n\\n\\n\\n\\n\\n' > in.txt"
echo "hyperfine --warmup 5 --min-runs 50 \\"
echo "  'NUMLAB_GRAPHICS=image NUMLAB_CHARTS=/tmp/charts ${bin#"$here"/}/nozzle_bisect < in.txt'"
echo '```'
echo

# --- Peak memory ---------------------------------------------------------------------
peak_kib() {  # bin dir, program, then env assignments
  local dir=$1 p=$2
  shift 2
  /usr/bin/time -v -o "$work/time.txt" env "$@" "$dir/$p" <"$work/$p.in" >/dev/null
  local status
  status=$(sed -n 's/^\s*Exit status: //p' "$work/time.txt")
  if [[ $status != 0 ]]; then
    echo "$dir/$p ended with exit status $status on its scripted run" >&2
    exit 1
  fi
  sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt"
}
# Figures over the goal are marked.
mib() { awk -v k="$1" 'BEGIN { printf (k < 10240 ? "%.1f MiB" : "**%.1f MiB**"), k / 1024 }'; }
echo "### Peak resident size"
echo
echo "Each program on its scripted run (every question answered, every Enter pressed),"
echo "charts in memory only (NUMLAB_GRAPHICS=image), and again with every chart saved"
echo "(NUMLAB_CHARTS). Maximum resident set size from /usr/bin/time -v. Goal: under 10 MiB"
echo "(figures in bold miss it)."
echo
if [[ -n $bare ]]; then
  echo "| program | typed input | peak RSS | peak RSS, charts saved | without terminal and window displays | the same, charts saved |"
  echo "|---|---|---:|---:|---:|---:|"
else
  echo "| program | typed input | peak RSS | peak RSS, charts saved |"
  echo "|---|---|---:|---:|"
fi
for p in "${programs[@]}"; do
  row="| $p | \`${input[$p]}\` | $(mib "$(peak_kib "$bin" "$p" NUMLAB_GRAPHICS=image)")"
  row+=" | $(mib "$(peak_kib "$bin" "$p" NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$charts")")"
  if [[ -n $bare ]]; then
    row+=" | $(mib "$(peak_kib "$bare/bin" "$p" NUMLAB_GRAPHICS=image)")"
    row+=" | $(mib "$(peak_kib "$bare/bin" "$p" NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$charts")")"
  fi
  echo "$row |"
done
if [[ -n $bare ]]; then
  echo
  echo "The two builds differ only in the terminal and window displays. Those are modules that"
  echo "a run loads only when it shows a chart on the terminal or in a window, so a headless run"
  echo "costs the same in both."
fi
echo
echo '```sh'
echo "printf '2\\n1\\n\\n\\n\\n\\n\\n' | /usr/bin/time -v env NUMLAB_GRAPHICS=image ${bin#"$here"/}/nozzle_study > /dev/null"
echo '```'
