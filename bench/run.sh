#!/usr/bin/env bash
# Grounder benchmark: builds ostrel and the program generator, grounds every family at
# doubling sizes and prints wall time, peak memory, output size and the growth per doubling.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/run.sh [-h] [FACTOR]

Builds ostrel and ostrel_bench_gen in build-bench (Release), generates each benchmark family
(fixed seed) at doubling sizes, grounds it and prints one table row per run:
  wall s      elapsed time of the ostrel run
  peak MB     peak resident memory (from /usr/bin/time -v; Debian's "time" package is
              installed when missing)
  out MB      bytes written to standard output
  atoms       ground atoms in the names table
  rules       ground statements: rule, constraint, weak-constraint and aggregate lines,
              facts and must-be entries
  t x2, o x2  time and output ratio to the row of half the size

The families, their sizes and the options ostrel is given are listed in bench/families.sh.
FACTOR (default 1, may be a decimal such as 0.25) scales every size. A family whose run fails
(for instance a construct this build cannot ground yet) is reported as skipped; a run that
takes longer than BENCH_TIMEOUT seconds (default 300) is reported and ends its family.

Settings (environment):
  BENCH_PEER     a command line of another grounder to compare with; it is run as
                 "$BENCH_PEER FILE" on the same program file, its standard output discarded
                 (its output format differs, so sizes are not compared), and its wall time,
                 peak memory and the ostrel/peer ratios of both are added to each row.
                 Unset: "gringo" when that command is installed (Debian's gringo package),
                 otherwise no comparison; "none": no comparison.
  BENCH_BUILD    build folder (default build-bench).
  BENCH_TIMEOUT  time limit per run in seconds (default 300).
  BENCH_SEED     generator seed (default 1).
  BENCH_REPEAT   runs per program (default 1); the rows show the fastest run, which is
                 steadier on a shared machine. With a peer, its runs alternate with
                 ostrel's, so that both meet the same load.
EOF
}

source "$(dirname "$0")/lib.sh"
read_arguments "$@"
cd "$(dirname "$0")/.."
ensure_time
scripts/setup.sh "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF >/dev/null
ostrel=$build/ostrel
gen=$build/ostrel_bench_gen

if [ -z "${BENCH_PEER+set}" ] && command -v gringo >/dev/null 2>&1; then BENCH_PEER=gringo; fi
[ "${BENCH_PEER:-}" = none ] && BENCH_PEER=

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/families.sh

# Runs ostrel on the program BENCH_REPEAT times (stopping at the first failure) and keeps
# the fastest run in run_status, run_wall, run_peak_kb. With a peer, each ostrel run is
# followed by a peer run on the same file, so that both meet the same load of the machine;
# the peer's fastest run goes to peer_status, peer_wall, peer_peak_kb.
best_of() {
  local program=$1
  shift
  local best_wall="" best_peak=0 peer_best="" peer_best_peak=0 k
  peer_status=0
  for ((k = 0; k < repeat; ++k)); do
    timed "$work/out" "$work/err" "$ostrel" "$@" "$program"
    [ "$run_status" -eq 0 ] || return 0
    if [ -z "$best_wall" ] || less_than "$run_wall" "$best_wall"; then
      best_wall=$run_wall
      best_peak=$run_peak_kb
    fi
    if [ -n "${BENCH_PEER:-}" ] && [ "$peer_status" -eq 0 ]; then
      local own_wall=$run_wall own_peak=$run_peak_kb
      # The peer's command line is split into words on purpose.
      # shellcheck disable=SC2086
      timed /dev/null "$work/peer-err" $BENCH_PEER "$program"
      peer_status=$run_status
      if [ "$peer_status" -eq 0 ] && { [ -z "$peer_best" ] || less_than "$run_wall" "$peer_best"; }; then
        peer_best=$run_wall
        peer_best_peak=$run_peak_kb
      fi
      run_status=0
      run_wall=$own_wall
      run_peak_kb=$own_peak
    fi
  done
  run_wall=$best_wall
  run_peak_kb=$best_peak
  peer_wall=$peer_best
  peer_peak_kb=$peer_best_peak
}

header="family      size       wall s   peak MB    out MB      atoms      rules   t x2   o x2"
[ -n "${BENCH_PEER:-}" ] && header+="   peer s  peer MB  t/peer  m/peer"
echo "$header"

for entry in "${families[@]}"; do
  read -r family sizes <<<"$entry"
  previous_wall=""
  previous_bytes=""
  for base in $sizes; do
    size=$(scaled_size "$base" "$factor")
    program=$work/$family-$size.lp
    "$gen" "$family" "$size" "$seed" >"$program"
    mapfile -t options < <(ostrel_options "$family" "$size")
    best_of "$program" "${options[@]}"
    if [ "$run_status" -eq 124 ]; then
      printf '%-10s %9s   timeout after %s s\n' "$family" "$size" "$limit"
      break
    fi
    if [ "$run_status" -ne 0 ]; then
      reason=$(grep -v '^Command exited' "$work/err" | head -n 1 | cut -c 1-60)
      printf '%-10s %9s   skipped: status %s%s\n' "$family" "$size" "$run_status" \
        "${reason:+ ($reason)}"
      break
    fi
    bytes=$(wc -c <"$work/out")
    read -r atoms rules < <(awk '
        /^-4 / { atoms = $2 }
        /^-1 Parsed program:/ { program = 1; next }
        program && ($1 == 1 || $1 == 15 || $1 == 10 || $1 == 11) { ++rules }
        program && ($1 == 2 || $1 == 3 || $1 == 4) { rules += $2 }
        END { print atoms + 0, rules + 0 }' "$work/out")
    tx2=$( [ -n "$previous_wall" ] && ratio "$run_wall" "$previous_wall" || echo "-")
    ox2=$( [ -n "$previous_bytes" ] && ratio "$bytes" "$previous_bytes" || echo "-")
    row=$(printf '%-10s %9s %8.2f %9.1f %9.1f %10s %10s %6s %6s' "$family" "$size" "$run_wall" \
      "$(awk -v k="$run_peak_kb" 'BEGIN { print k / 1024 }')" \
      "$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')" "$atoms" "$rules" "$tx2" "$ox2")
    if [ -n "${BENCH_PEER:-}" ]; then
      if [ "$peer_status" -eq 0 ]; then
        row+=$(printf ' %8.2f %8.1f %7s %7s' "$peer_wall" \
          "$(awk -v k="$peer_peak_kb" 'BEGIN { print k / 1024 }')" \
          "$(ratio "$run_wall" "$peer_wall")" "$(ratio "$run_peak_kb" "$peer_peak_kb")")
      else
        row+="   peer failed (status $peer_status)"
      fi
    fi
    echo "$row"
    previous_wall=$run_wall
    previous_bytes=$bytes
  done
done
