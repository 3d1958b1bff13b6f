#!/usr/bin/env bash
# Compares what two builds save for every charting program: each program on a few inputs,
# in both styles at scales 1, 3 and 8, saving PNG, SVG, PDF and CSV. The transcripts
# (standard output and standard error) and the SVG, PDF (but its creation time) and CSV files must be the same
# bytes; a PNG must decode to the same pixels (its bytes may differ). Prints one line a
# difference and a summary; exits 1 when anything differs.
#
# Usage: bench/compare_chart_files.sh OLD_BIN_DIR NEW_BIN_DIR
#   e.g. a build of main's tree beside this one: bench/compare_chart_files.sh ../main/build/bench/bin build/bench/bin
#   STYLES and SCALES (words separated by spaces) narrow the styles and scales compared.
set -euo pipefail

old=$(cd "${1:?usage: bench/compare_chart_files.sh OLD_BIN_DIR NEW_BIN_DIR}" && pwd)
new=$(cd "${2:?usage: bench/compare_chart_files.sh OLD_BIN_DIR NEW_BIN_DIR}" && pwd)
for tool in pngtopnm ppmtoppm md5sum cmp; do
  command -v "$tool" >/dev/null || { echo "compare_chart_files.sh needs $tool (Debian's netpbm, coreutils)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# program and input, one a line (the input as printf's %b reads it).
runs=$(cat <<'EOF'
nozzle_study 2\n1\n\n\n\n\n\n
nozzle_study 2\n2\n\n\n\n\n\n
nozzle_study 2\n3\n\n\n\n\n\n
nozzle_study 2\n4\n\n\n\n\n\n
nozzle_study 2\n5\n\n\n\n\n\n
nozzle_bisect \n\n\n\n\n\n\n\n\n\n
nozzle_compare 2\n10\n\n\n\n\n
nozzle_compare 2\n0\n21\n20\n\n\n\n\n
spline_study \n\n\n
lagrange_point 2.5\n\n\n
interp_compare 3\n40\n\n\n10\n\n
interp_compare 3\n80\n\n\n90\n10\n\n
EOF
)

# A PDF's bytes but its creation time.
pdf_bytes() { LC_ALL=C sed -E 's|/CreationDate \(D:[0-9]+Z?\)||' "$1" | md5sum | cut -d' ' -f1; }
# The decoded pixels of a PNG, as a PPM's digest (paletted, grey or RGB alike).
pixels() { pngtopnm "$1" 2>/dev/null | ppmtoppm 2>/dev/null | md5sum | cut -d' ' -f1; }

differences=0 pngs=0 files=0
report() { echo "differs: $*"; differences=$((differences + 1)); }
n=0
while read -r program input; do
  n=$((n + 1))
  for style in ${STYLES:-screen print}; do
    for scale in ${SCALES:-1 3 8}; do
      case_name="$program #$n ($style, scale $scale)"
      for side in old new; do
        bin=$old
        [[ $side == new ]] && bin=$new
        dir=$work/$side
        rm -rf "$dir"
        mkdir -p "$dir"
        printf '%b' "$input" | (cd "$dir" && NUMLAB_GRAPHICS=image NUMLAB_CHARTS="$dir/charts" \
          NUMLAB_CHART_FORMATS=png,svg,pdf,csv NUMLAB_CHART_STYLE=$style NUMLAB_CHART_SCALE=$scale \
          "$bin/$program" >"$dir/stdout" 2>"$dir/stderr") || echo "exit $?" >>"$dir/stdout"
      done
      cmp -s "$work/old/stdout" "$work/new/stdout" || report "$case_name: standard output"
      cmp -s "$work/old/stderr" "$work/new/stderr" || report "$case_name: standard error"
      old_list=$(ls "$work/old/charts" 2>/dev/null || true)
      new_list=$(ls "$work/new/charts" 2>/dev/null || true)
      [[ $old_list == "$new_list" ]] || report "$case_name: the files saved"
      for f in $old_list; do
        [[ -f $work/new/charts/$f ]] || continue
        if [[ $f == *.png ]]; then
          pngs=$((pngs + 1))
          [[ $(pixels "$work/old/charts/$f") == "$(pixels "$work/new/charts/$f")" ]] || report "$case_name: pixels of $f"
        elif [[ $f == *.pdf ]]; then
          files=$((files + 1))
          [[ $(pdf_bytes "$work/old/charts/$f") == "$(pdf_bytes "$work/new/charts/$f")" ]] || report "$case_name: bytes of $f"
        else
          files=$((files + 1))
          cmp -s "$work/old/charts/$f" "$work/new/charts/$f" || report "$case_name: bytes of $f"
        fi
      done
    done
  done
done <<<"$runs"
echo "compared $n runs in the styles ${STYLES:-screen print} at the scales ${SCALES:-1 3 8}: $pngs PNGs by their pixels, $files other files by their bytes; $differences differences"
[[ $differences -eq 0 ]]
