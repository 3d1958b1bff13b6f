#!/usr/bin/env bash
# Runs the fuzz targets: fuzz/run_fuzzers.sh SECONDS [target...]
# Targets: token_reader number_text line_editor line_source raster real_arithmetic
# chart_files (all when none are named).
# Builds build/fuzz with clang if needed, runs each target for SECONDS on a copy of its
# corpus (so the repository keeps only the hand-picked inputs), prints executions and
# crashes per target, and exits non-zero if any target crashed. Crash inputs are kept in
# the run's directory, printed at the end. Needs no terminal and reads no input.
# Settings: NUMLAB_FUZZ_BUILD (build directory), NUMLAB_FUZZ_WORK (where runs are kept;
# a fresh temporary directory by default).
set -euo pipefail
exec </dev/null

root="$(cd "$(dirname "$0")/.." && pwd)"
all_targets=(token_reader number_text line_editor line_source raster real_arithmetic chart_files)

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
  echo "usage: $0 SECONDS [target...]   targets: ${all_targets[*]}" >&2
  exit 2
fi
seconds="$1"
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " =~ " $t " ]]; then
    echo "$0: unknown target '$t' (targets: ${all_targets[*]})" >&2
    exit 2
  fi
done

build="${NUMLAB_FUZZ_BUILD:-$root/build/fuzz}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNUMLAB_FUZZ=ON -DNUMLAB_BENCHMARKS=OFF >/dev/null
fi
ninja -C "$build" "${targets[@]/%/_fuzz}" >/dev/null

work="${NUMLAB_FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/numlab-fuzz.XXXXXX")}"
mkdir -p "$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

failed=0
summary=()
for t in "${targets[@]}"; do
  dir="$work/$t"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/crashes"
  cp -r "$root/fuzz/corpus/$t/." "$dir/corpus/"
  set +e
  "$build/bin/${t}_fuzz" "$dir/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$dir/crashes/" >"$dir/log" 2>&1
  rc=$?
  set -e
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)"
  crashes="$(find "$dir/crashes" -type f | wc -l)"
  if [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi  # died without an artifact
  summary+=("$(printf '%-16s executions %12s   crashes %s' "$t" "${executions:-?}" "$crashes")")
  if [ "$crashes" -ne 0 ]; then
    failed=1
    echo "== $t crashed (exit $rc); log $dir/log; inputs:" >&2
    find "$dir/crashes" -type f >&2
    grep -m 20 -E 'check failed|ERROR|runtime error|SUMMARY|expected|^    #[0-9]' "$dir/log" >&2 || true
  fi
done

echo "fuzzing for ${seconds} s per target (work directory $work):"
printf '%s\n' "${summary[@]}"
exit "$failed"
