#!/usr/bin/env bash
# Measures what bench/RESULTS.md reports and prints it as markdown, a summary first
# (figure, goal, measured, command), then the details:
#   - Real arithmetic and functions beside double (bench real_bench), as time ratios;
#   - drawing and encoding one four-curve chart (bench chart_bench);
#   - reading piped lines: long ones, many short ones, one past the bound (console_bench);
#   - a whole scripted nozzle_bisect run with its eight charts saved (hyperfine), and the
#     same run beside gnuplot drawing those charts (bench/charts_vs_gnuplot.sh);
#   - the peak resident size of each program on its scripted run (/usr/bin/time -v);
#   - start-up and the chart files: nozzle_study to its first question beside hello
#     worlds, print-style and scale-8 PNGs, SVG and PDF bytes beside matplotlib
#     (bench/exports_and_startup.sh).
#
# Usage: bench/measure_runs.sh [BUILD_DIR [BARE_BUILD_DIR]] > bench/RESULTS.md
#   BUILD_DIR defaults to build/bench (cmake --preset bench && cmake --build --preset
#   bench); it must hold bin/real_bench, bin/chart_bench and the five programs.
#   BARE_BUILD_DIR, if given, is a build without the terminal and window displays, such
#   as build/bench-nodisplay (the bench-nodisplay preset): its programs are timed and
#   measured beside the others, to show what the display modules cost a run.
# scripts/setup installs everything this needs. Nothing here is a test: the goals are
# printed beside the figures, never enforced.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
bin=$build/bin
bare=${2:-}

# How a build folder is made: its preset's two commands, or a plain build of it.
how_to_build() {
  case $(realpath -m "$1") in
    "$here/build/bench") echo "cmake --preset bench && cmake --build --preset bench" ;;
    "$here/build/bench-nodisplay") echo "cmake --preset bench-nodisplay && cmake --build --preset bench-nodisplay" ;;
    *) echo "cmake --build $1" ;;
  esac
}

missing=()
for tool in hyperfine jq gnuplot; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[[ -x /usr/bin/time ]] || missing+=("time")
if ((${#missing[@]})); then
  echo "measure_runs.sh needs: ${missing[*]} (scripts/setup installs them)" >&2
  exit 2
fi
for p in real_bench chart_bench console_bench nozzle_study nozzle_bisect spline_study spline_point lagrange_point; do
  if [[ ! -x $bin/$p ]]; then
    echo "$bin/$p not built; run: $(how_to_build "$build")" >&2
    exit 2
  fi
done
if [[ -n $bare ]]; then
  for p in nozzle_study nozzle_bisect spline_study spline_point lagrange_point; do
    if [[ ! -x $bare/bin/$p ]]; then
      echo "$bare/bin/$p not built; run: $(how_to_build "$bare")" >&2
      exit 2
    fi
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs bin/NAME_bench five times over; the aggregates go to $work/NAME.json. The
# repetitions of all its benchmarks are interleaved in random order, so that other work
# on the machine reaches both sides of a ratio alike.
run_benchmark() {
  "$bin/$1_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$work/$1.json" --benchmark_out_format=json >/dev/null
}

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

# Other work on the machine slows every figure: its load is printed with them.
load_before=$(cut -d' ' -f1 /proc/loadavg)

# summary FIGURE GOAL MEASURED COMMAND: one row of the table that heads the results.
# A pipe in the command is escaped, as a table cell wants it.
summary() { echo "| $1 | $2 | $3 | \`${4//|/\\|}\` |" >>"$work/summary.md"; }
: >"$work/summary.md"
rel() { echo "${1#"$here"/}"; }
# met GOAL_TEXT TRUE_OR_FALSE: the goal followed by whether the figure meets it.
met() { if [[ $2 == true ]]; then echo "$1: met"; else echo "$1: **missed**"; fi; }

{
# --- Real against double ------------------------------------------------------------
run_benchmark real
echo "### Real arithmetic against double"
echo
echo "Median of 5 repetitions in random order, nanoseconds per operation. Names are"
echo "operation/mix/kind. *throughput*: independent operations over 512 operand pairs,"
echo "four a loop step; mixes: *uniform* (magnitudes 0.001 to 1000, random signs; ÷"
echo "positive), *like* (both in [1, 2): sums of a sweep, about half of them on a midpoint"
echo "between two Reals), *midpoint* (every exact result on a midpoint), *cancel* (x + (−x),"
echo "x − x). *latency*: each result feeds the next operation; chains: *undoing* (steps that"
echo "undo each other, near 1), *running* (a running sum of values in [0.5, 1)),"
echo "*midpoint* (every sum on a midpoint); *floor*: the chain of add/undoing with each sum"
echo "rounded to 40 bits in three vector steps (the Real's add without its tests) or two (a"
echo "carry and a clearing: the least any rounding takes), in the Real's column. Functions:"
echo "arguments uniform in ±80 (exp), 0.001 to 1000 (ln), ±40 (sin, cos), and for sin and cos"
echo "spread over the logarithm of the magnitude in [2^16, 2^20), [2^20, 10^20) and"
echo "[10^20, 1.7·10^38)."
echo "Goals: + − × within 3× of double on every mix and chain, ÷ within 1.5× (its chain"
echo "3×), the functions within 2× of double's libm (sin and cos beyond 2^20: 5×)."
echo
echo "| operation | Real ns | double ns | Real / double | goal |"
echo "|---|---:|---:|---:|---|"
# The goal of a figure (the largest ratio Real / double that meets it), from its name.
real_goal='def goal: split("/") as $p
  | if ($p[0] | IN("add", "subtract", "multiply")) then 3
    elif $p[0] == "divide" then (if $p[2] == "throughput" then 1.5 else 3 end)
    elif ($p[0] | IN("exp", "ln")) then 2
    elif ($p[0] | IN("sin", "cos")) then (if ($p[1] | IN("pm40", "2p16to2p20")) then 2 else 5 end)
    else null end;
  [.benchmarks[] | select(.aggregate_name == "median")
   | {name: (.run_name | sub("/min_warmup_time:[0-9.]+$"; "")), ns: (1e9 / .items_per_second),
      order: .family_index}] | sort_by(.order) as $runs
  | ($runs | map({key: .name, value: .ns}) | from_entries) as $ns
  | [$runs[] | select(.name | endswith("/Real")) | (.name | rtrimstr("/Real")) as $base
     | select($ns[$base + "/double"] != null)
     | {base: $base, op: ($base | split("/")[0]), mix: ($base | split("/")[1]),
        kind: ($base | split("/")[2]), ns: .ns, double: $ns[$base + "/double"],
        ratio: (.ns / $ns[$base + "/double"]), goal: ($base | goal)}]'
jq -r "$real_goal"'
  | .[] | (if .goal != null then "≤ \(.goal)×: " + (if .ratio <= .goal then "met" else "**missed**" end) else "—" end) as $g
  | "| \(.base) | \(.ns * 100 | round / 100) | \(.double * 100 | round / 100) | \(.ratio * 10 | round / 10)× | \($g) |"
' "$work/real.json"
echo
echo "double is computed by the processor's floating-point unit. decimal_digits: Real's"
echo "exact 12-digit expansion against std::to_chars of the double in scientific form with"
echo "12 significant digits."
echo
# The first call of each function in a fresh process, median of 21.
echo "First call of each function in a fresh process (\`real_bench --first_call=F\`, median"
echo "of 21 runs): goal ≤ 20 µs."
echo
echo "| function | first call |"
echo "|---|---:|"
for f in exp ln sin cos; do
  us=$(for i in $(seq 21); do "$bin/real_bench" --first_call=$f; done | sort -g | sed -n 11p)
  echo "| $f | $us µs |"
  summary "Real $f, first call in a process" "≤ 20 µs" \
    "$us µs: $(awk -v u="$us" 'BEGIN { print (u <= 20 ? "met" : "**missed**") }')" \
    "$(rel "$bin")/real_bench --first_call=$f"
done
echo
# Summary rows: for + − × ÷ the worst and the best throughput mix, the worst latency
# chain and the worst mix over the uniform one; for the functions each range.
jq -r "$real_goal"'
  | (map(select(.op | IN("add", "subtract", "multiply", "divide"))) | group_by(.op)[]
     | (map(select(.kind == "throughput")) | sort_by(.ratio)) as $t
     | (map(select(.kind == "latency")) | sort_by(.ratio)) as $l
     | ($t | map(select(.mix == "uniform"))[0]) as $u
     | [.[0].op, "throughput, worst mix (\($t[-1].mix))", $t[-1].goal, $t[-1].ratio, "^\(.[0].op)/.*/throughput/"],
       [.[0].op, "throughput, best mix (\($t[0].mix))", $t[0].goal, $t[0].ratio, "^\(.[0].op)/.*/throughput/"],
       [.[0].op, "latency, worst chain (\($l[-1].mix))", $l[-1].goal, $l[-1].ratio, "^\(.[0].op)/.*/latency/"],
       [.[0].op, "worst mix / uniform mix, time (\($t[-1].mix))", 1.5, ($t[-1].ns / $u.ns), "^\(.[0].op)/.*/throughput/Real"]),
    (.[] | select(.op | IN("exp", "ln", "sin", "cos"))
     | [.op, "\(.mix), throughput", .goal, .ratio, "^\(.op)/\(.mix)/"])
  | [.[0], .[1], .[2], (.[3] * 100 | round / 100), (if .[3] <= .[2] then "met" else "**missed**" end), .[4]] | @tsv
' "$work/real.json" | while IFS=$'\t' read -r op what goal ratio status filter; do
  label="Real $op / double, $what"
  [[ $what == "worst mix / uniform mix"* ]] && label="Real $op, $what"
  summary "$label" "≤ ${goal}×" "${ratio}×: $status" "$(rel "$bin")/real_bench '--benchmark_filter=$filter'"
done

# --- Charts -----------------------------------------------------------------------
run_benchmark chart
echo "### One chart of 4 × 200 points"
echo
echo "Median of 5 repetitions (processor time)."
echo
echo "| step | time | bytes | goal |"
echo "|---|---:|---:|---|"
chart_row() {  # benchmark name, label, goal in ms (0: none)
  # The chart benchmarks report in microseconds.
  jq -r --arg n "$1" --arg what "$2" --argjson goal "$3" '
    .benchmarks[] | select(.run_name == $n and .aggregate_name == "median")
    | (.cpu_time / 1000) as $ms
    | (if $goal == 0 then "—" elif $ms < $goal then "< \($goal) ms: met" else "< \($goal) ms: **missed**" end) as $status
    | "| \($what) | \($ms * 1000 | round / 1000) ms | \(.bytes // "—") | \($status) |"' "$work/chart.json"
}
chart_value() {  # benchmark name, field
  jq -r --arg n "$1" --arg f "$2" \
    '.benchmarks[] | select(.run_name == $n and .aggregate_name == "median") | .[$f]' "$work/chart.json"
}
chart_row BM_draw_plot_curves "plot_curves into the raster (open, draw, wait, close)" 1
chart_row BM_encode_png "PNG encoding of the screen (in memory)" 5
chart_row BM_save_chart_files "image and data saved as new files in a temporary folder" 0
chart_row BM_encode_png_libpng_defaults "for comparison: the screen encoded with libpng's defaults, as before" 0
echo
own_bytes=$(chart_value BM_encode_png bytes)
old_bytes=$(chart_value BM_encode_png_libpng_defaults bytes)
size_ratio=$(awk -v a="$own_bytes" -v b="$old_bytes" 'BEGIN { printf "%.2f", a / b }')
faster=$(awk -v a="$(chart_value BM_encode_png_libpng_defaults cpu_time)" -v b="$(chart_value BM_encode_png cpu_time)" \
  'BEGIN { printf "%.1f", a / b }')
echo "The PNG takes $size_ratio times the bytes of libpng's default encoding and is encoded"
echo "$faster times as fast."
echo
summary "plot_curves, one chart of 4 × 200 points" "< 1 ms" \
  "$(awk -v us="$(chart_value BM_draw_plot_curves cpu_time)" \
    'BEGIN { printf "%.3f ms: %s", us / 1000, (us < 1000 ? "met" : "**missed**") }')" \
  "$(rel "$bin")/chart_bench --benchmark_filter=BM_draw_plot_curves"
summary "PNG bytes of that chart / libpng's default encoding (as before)" "≤ 2×" \
  "${size_ratio}×: $(awk -v r="$size_ratio" 'BEGIN { print (r <= 2 ? "met" : "**missed**") }')" \
  "$(rel "$bin")/chart_bench --benchmark_filter=png"

# --- Reading piped lines -----------------------------------------------------------
run_benchmark console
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
  # Each run writes into an emptied folder, as a first run does.
  hyperfine --warmup 5 --min-runs 50 --prepare "rm -f $charts/*" --export-json "$work/run.json" "$cmd" \
    >/dev/null 2>&1
  local f
  f=$(jq -r '.results[0] | "\(.mean) \(.stddev) \(.min) \(.max) \(.times | length)"' "$work/run.json")
  read -r mean sd min max runs <<<"$f"
  local goal
  goal=$(awk -v s="$mean" 'BEGIN { print (s < 0.1 ? "met" : "**missed**") }')
  echo "| $1 | $(ms "$mean") | $(ms "$sd") | $(ms "$min") | $(ms "$max") | $runs | $goal |"
  whole_run_mean=$mean
}
echo "### Whole run: nozzle_bisect with its eight charts saved"
echo
echo "Two study passes on 200 points, eight charts drawn and saved as PNG + CSV"
echo "(NUMLAB_CHARTS, 16 files, into an emptied folder), eight Enters on standard input;"
echo "timed by hyperfine (shell start-up subtracted). Goal: under 100 ms."
echo
echo "| build | mean | σ | min | max | runs | goal |"
echo "|---|---:|---:|---:|---:|---:|---|"
whole_run_row "$(rel "$build")" "$bin"
summary "nozzle_bisect run, eight charts saved" "< 100 ms" \
  "$(ms "$whole_run_mean"): $(awk -v s="$whole_run_mean" 'BEGIN { print (s < 0.1 ? "met" : "**missed**") }')" \
  "printf '\\n\\n\\n\\n\\n\\n\\n\\n' > in.txt; hyperfine --warmup 5 --min-runs 50 --prepare 'rm -rf charts' 'NUMLAB_GRAPHICS=image NUMLAB_CHARTS=charts $(rel "$bin")/nozzle_bisect < in.txt'"
[[ -n $bare ]] && whole_run_row "$(rel "$bare") (no terminal or window display)" "$bare/bin"
echo
echo '```sh'
echo "printf '\\n\\n\\n\\n\\n\\n\\n\\n' > in.txt"
echo "hyperfine --warmup 5 --min-runs 50 --prepare 'rm -rf charts' \\"
echo "  'NUMLAB_GRAPHICS=image NUMLAB_CHARTS=charts $(rel "$bin")/nozzle_bisect < in.txt'"
echo '```'
echo

# --- Beside gnuplot --------------------------------------------------------------------
echo "### The eight charts saved by nozzle_bisect, beside gnuplot drawing them"
echo
echo "nozzle_bisect's whole run with its charts saved, against gnuplot drawing the same"
echo "eight charts (curves, grid, labels, axis names, titles) to 640 × 480 PNG files from the"
echo "points that run saved (bench/nozzle_charts.gp), in one hyperfine run of 50 or more"
echo "runs each. Goal: gnuplot's png terminal takes at least 4 times as long."
echo
"$here/bench/charts_vs_gnuplot.sh" "$bin" "$work/pair.json"
echo
ratio=$(jq -r '.results[0].mean as $own | .results[] | select(.command == "gnuplot, png terminal") | .mean / $own' \
  "$work/pair.json")
summary "gnuplot (png terminal) / nozzle_bisect, the eight charts saved" "≥ 4×" \
  "$(awk -v r="$ratio" 'BEGIN { printf "%.1f×: %s", r, (r >= 4 ? "met" : "**missed**") }')" \
  "bench/charts_vs_gnuplot.sh $(rel "$bin")"
echo '```sh'
echo "bench/charts_vs_gnuplot.sh $(rel "$bin")"
echo '```'
echo

# --- Start-up and the chart files ------------------------------------------------------
"$here/bench/exports_and_startup.sh" "$bin" "$work/summary.md"
echo '```sh'
echo "bench/exports_and_startup.sh $(rel "$bin")"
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
largest=0
for p in "${programs[@]}"; do
  plain=$(peak_kib "$bin" "$p" NUMLAB_GRAPHICS=image)
  saving=$(peak_kib "$bin" "$p" NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$charts")
  for k in "$plain" "$saving"; do ((k > largest)) && largest=$k; done
  row="| $p | \`${input[$p]}\` | $(mib "$plain") | $(mib "$saving")"
  if [[ -n $bare ]]; then
    row+=" | $(mib "$(peak_kib "$bare/bin" "$p" NUMLAB_GRAPHICS=image)")"
    row+=" | $(mib "$(peak_kib "$bare/bin" "$p" NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$charts")")"
  fi
  echo "$row |"
done
summary "largest peak resident size of a program's run" "< 10 MiB" \
  "$(awk -v k="$largest" 'BEGIN { printf "%.1f MiB: %s", k / 1024, (k < 10240 ? "met" : "**missed**") }')" \
  "/usr/bin/time -v env NUMLAB_GRAPHICS=image $(rel "$bin")/nozzle_study <<< \$'2\\n1\\n\\n\\n\\n\\n' > /dev/null"
if [[ -n $bare ]]; then
  echo
  echo "The two builds differ only in the terminal and window displays. Those are modules that"
  echo "a run loads only when it shows a chart on the terminal or in a window, so a headless run"
  echo "costs the same in both."
fi
echo
echo '```sh'
echo "printf '2\\n1\\n\\n\\n\\n\\n\\n' | /usr/bin/time -v env NUMLAB_GRAPHICS=image $(rel "$bin")/nozzle_study > /dev/null"
echo '```'
} >"$work/body.md"

cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
echo "## Performance"
echo
echo "Measured $(date -u +%Y-%m-%d) on ${cpu:-this machine} ($(nproc) cores, load average"
echo "$load_before at the start), build type $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")."
echo "Produced by:"
echo
echo '```sh'
echo "scripts/setup"
echo "$(how_to_build "$build")"
[[ -n $bare ]] && echo "$(how_to_build "$bare")"
echo "bench/measure_runs.sh $(rel "$build")${bare:+ $(rel "$bare")} > bench/RESULTS.md"
echo '```'
echo
echo "| figure | goal | measured | command |"
echo "|---|---|---|---|"
cat "$work/summary.md"
echo
cat "$work/body.md"
