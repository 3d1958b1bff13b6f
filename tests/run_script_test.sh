#!/usr/bin/env bash
# ./run's arguments, in a copy of the script whose set-up, cmake and programs are stand-ins
# that only say how they were called: the program's own options reach it, and a name that
# is not one program is refused before anything is built.
set -euo pipefail
run_script=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/build/default/bin" "$tree/path"
cp "$run_script" "$tree/run"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/setup"
printf '#!/bin/sh\necho "cmake $*" >>"%s/cmake.log"\n' "$tree" >"$tree/path/cmake"
for p in nozzle_study nozzle_bisect nozzle_compare spline_study spline_point lagrange_point interp_compare; do
  printf '#!/bin/sh\necho "%s: $#: $*"\n' "$p" >"$tree/build/default/bin/$p"
done
chmod +x "$tree/scripts/setup" "$tree/path/cmake" "$tree"/build/default/bin/*
export PATH="$tree/path:$PATH"
failed=0
expect() {  # expect WHAT EXPECTED-OUTPUT EXPECTED-CODE ARG...
  local what=$1 want=$2 want_code=$3 got code=0
  shift 3
  got=$("$tree/run" "$@" 2>&1) || code=$?
  # shellcheck disable=SC2053 # the expected output is a pattern
  if [ "$code" != "$want_code" ] || [[ "$got" != $want ]]; then
    echo "FAILED: $what: exit $code (want $want_code), output: $got" >&2
    failed=1
  fi
}
expect "no options" 'spline_point: 0: ' 0 spline_point
expect "the guided dialogue" 'interp_compare: 1: --guided' 0 interp_compare --guided
expect "two options" 'nozzle_study: 2: --guided --help' 0 nozzle_study --guided --help
expect "two names in one word" 'usage: ./run PROGRAM*' 2 "nozzle_study nozzle_bisect"
expect "a part of a name" 'usage: ./run PROGRAM*' 2 nozzle
expect "no name" 'usage: ./run PROGRAM*' 2
if grep -q -- 'nozzle_study nozzle_bisect' "$tree/cmake.log" 2>/dev/null; then
  echo "FAILED: a refused name was built" >&2
  failed=1
fi
exit $failed
