#!/usr/bin/env bash
# Runs the fuzz targets: fuzz/run_fuzzers.sh SECONDS [target...]
# The targets are those of fuzz/CMakeLists.txt (all when none are named); the script builds
# them with the fuzz preset (clang, build/fuzz), runs each for SECONDS on a copy of its
# corpus (so the repository keeps only the hand-picked inputs), prints executions and
# crashes per target, and exits non-zero if any target crashed. Crash inputs are kept in
# the run's directory, printed at the end. Needs no terminal and reads no input.
# Settings: NUMLAB_FUZZ_BUILD (a build directory configured with NUMLAB_FUZZ=ON, used
# instead of the preset's), NUMLAB_FUZZ_WORK (where runs are kept; a fresh temporary
# directory by default), NUMLAB_FUZZ_JOBS (targets run at once; default 2).
set -euo pipefail
exec </dev/null

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
  echo "usage: $0 SECONDS [target...]   (targets: see fuzz/CMakeLists.txt)" >&2
  exit 2
fi
seconds="$1"
shift

if [ -n "${NUMLAB_FUZZ_BUILD:-}" ]; then
  build="$NUMLAB_FUZZ_BUILD"
  cmake --build "$build" --target fuzz_targets >/dev/null
else
  build="$root/build/fuzz"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target fuzz_targets >/dev/null
fi
mapfile -t all_targets <"$build/fuzz_targets.txt"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " =~ " $t " ]]; then
    echo "$0: unknown target '$t' (targets: ${all_targets[*]})" >&2
    exit 2
  fi
done
jobs="${NUMLAB_FUZZ_JOBS:-2}"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "$0: NUMLAB_FUZZ_JOBS must be a whole number from 1" >&2; exit 2; }

work="${NUMLAB_FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/numlab-fuzz.XXXXXX")}"
mkdir -p "$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# One target's run; its exit status is the fuzzer's.
fuzz_one() {
  local t="$1" dir="$work/$1"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/crashes"
  cp -r "$root/fuzz/corpus/$t/." "$dir/corpus/"
  local rc=0
  "$build/bin/${t}_fuzz" "$dir/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$dir/crashes/" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/status"
}
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait || true

failed=0
summary=()
for t in "${targets[@]}"; do
  dir="$work/$t"
  rc="$(cat "$dir/status" 2>/dev/null || echo 1)"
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
