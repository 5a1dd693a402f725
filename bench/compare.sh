#!/usr/bin/env bash
# Checks that two ostrel builds write byte-identical output on every benchmark instance (the
# families and sizes of bench/families.sh, scaled by FACTOR).
set -euo pipefail

usage() {
  cat <<'EOF_USAGE'
usage: bench/compare.sh [-h] OLD_OSTREL NEW_OSTREL [FACTOR]

Generates every benchmark instance with ostrel_bench_gen (BENCH_GEN, default
build-bench/ostrel_bench_gen; BENCH_SEED as in bench/run.sh), grounds it with both binaries
and compares their standard output and exit status byte for byte. Prints one line per
instance and exits with status 1 when any differs. FACTOR (default 1) scales every size.
EOF_USAGE
}

case "${1:-}" in -h | --help) usage; exit 0 ;; esac
if [ $# -lt 2 ] || [ $# -gt 3 ]; then usage >&2; exit 2; fi
old=$(realpath "$1")
new=$(realpath "$2")
factor=${3:-1}
[[ $factor =~ ^[0-9]*\.?[0-9]+$ ]] || { usage >&2; exit 2; }
cd "$(dirname "$0")/.."
gen=${BENCH_GEN:-build-bench/ostrel_bench_gen}
seed=${BENCH_SEED:-1}
source bench/families.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for entry in "${families[@]}"; do
  read -r family sizes <<<"$entry"
  for base in $sizes; do
    size=$(awk -v b="$base" -v f="$factor" 'BEGIN { s = int(b * f + 0.5); print s < 2 ? 2 : s }')
    program=$work/program.lp
    "$gen" "$family" "$size" "$seed" >"$program"
    mapfile -t options < <(ostrel_options "$family" "$size")
    old_status=0 new_status=0
    "$old" "${options[@]}" "$program" >"$work/old" 2>/dev/null || old_status=$?
    "$new" "${options[@]}" "$program" >"$work/new" 2>/dev/null || new_status=$?
    if [ "$old_status" -eq "$new_status" ] && cmp -s "$work/old" "$work/new"; then
      printf '%-10s %9s  same (%s bytes)\n' "$family" "$size" "$(wc -c <"$work/new")"
    else
      printf '%-10s %9s  DIFFERENT (status %s and %s)\n' "$family" "$size" "$old_status" "$new_status"
      failed=1
    fi
  done
done
exit "$failed"
