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
  t x2, o x2  time and output ratio to the row of half the size; with several rounds the
              time ratio is the median of the ratios within one round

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
  BENCH_REPEAT   rounds over the sizes of each family (default 1): each round runs every
                 size once, smallest first, and with a peer each ostrel run is followed by
                 the peer's on the same file, so that all sizes and both grounders meet the
                 same load; the rows show the fastest run of each, which is steadier on a
                 shared machine, and "t x2" the median over the rounds of the ratio of the
                 two sizes' runs in the same round, seconds apart: a slow spell of the
                 machine that lasts longer than a round then slows both sides of a ratio.
  BENCH_CPU      the processor every run is pinned to (taskset -c); "none": no pinning.
                 Unset: for each round the processor on which ostrel grounds a small
                 calibration program fastest.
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

# The output figures of a run (bytes, atoms and rules of $work/out) into the entry i of
# out_bytes, out_atoms, out_rules.
record_output() {
  local i=$1
  out_bytes[i]=$(wc -c <"$work/out")
  read -r "out_atoms[i]" "out_rules[i]" < <(awk '
      /^-4 / { atoms = $2 }
      /^-1 Parsed program:/ { program = 1; next }
      program && ($1 == 1 || $1 == 15 || $1 == 10 || $1 == 11) { ++rules }
      program && ($1 == 2 || $1 == 3 || $1 == 4) { rules += $2 }
      END { print atoms + 0, rules + 0 }' "$work/out")
}

# The fastest of the last run and the best so far in the entry i of the arrays named by
# $2 (wall) and $3 (peak).
keep_fastest() {
  local i=$1
  local -n walls=$2 peaks=$3
  if [ -z "${walls[i]:-}" ] || less_than "$run_wall" "${walls[i]}"; then
    walls[i]=$run_wall
    peaks[i]=$run_peak_kb
  fi
}

header="family      size       wall s   peak MB    out MB      atoms      rules   t x2   o x2"
[ -n "${BENCH_PEER:-}" ] && header+="   peer s  peer MB  t/peer  m/peer"
echo "$header"

"$gen" rules 5000 "$seed" >"$work/calibrate.lp"

# Per family: every size is generated, and then BENCH_REPEAT rounds go over the sizes,
# ostrel and the peer in turn on each, the runs of a round pinned to one processor, so that
# all sizes and both grounders meet the same load; a failed run ends the family at its size.
for entry in "${families[@]}"; do
  read -r family sizes <<<"$entry"
  programs=() sizes_of=() failed=() reason=()
  wall=() peak=() p_wall=() p_peak=() p_status=() out_bytes=() out_atoms=() out_rules=()
  # Every round's wall times of each size, in round order, for the growth per doubling.
  walls_of=()
  for base in $sizes; do
    size=$(scaled_size "$base" "$factor")
    sizes_of+=("$size")
    programs+=("$work/$family-$size.lp")
    "$gen" "$family" "$size" "$seed" >"${programs[-1]}"
  done
  count=${#programs[@]}
  for ((k = 0; k < repeat; ++k)); do
    choose_processor "$ostrel" "$work/calibrate.lp"
    for ((i = 0; i < count; ++i)); do
      [ -z "${failed[i]:-}" ] || continue
      mapfile -t options < <(ostrel_options "$family" "${sizes_of[i]}")
      timed "$work/out" "$work/err" "$ostrel" "${options[@]}" "${programs[i]}"
      if [ "$run_status" -ne 0 ]; then
        failed[i]=$run_status
        reason[i]=$(grep -v '^Command exited' "$work/err" | head -n 1 | cut -c 1-60)
        count=$((i + 1))
        break
      fi
      keep_fastest "$i" wall peak
      walls_of[i]+="$run_wall "
      [ -n "${out_bytes[i]:-}" ] || record_output "$i"
      if [ -n "${BENCH_PEER:-}" ] && [ "${p_status[i]:-0}" -eq 0 ]; then
        # The peer's command line is split into words on purpose.
        # shellcheck disable=SC2086
        timed /dev/null "$work/peer-err" $BENCH_PEER "${programs[i]}"
        p_status[i]=$run_status
        [ "$run_status" -ne 0 ] || keep_fastest "$i" p_wall p_peak
      fi
    done
  done
  rm -f "${programs[@]}"

  for ((i = 0; i < count; ++i)); do
    size=${sizes_of[i]}
    if [ "${failed[i]:-0}" -eq 124 ]; then
      printf '%-10s %9s   timeout after %s s\n' "$family" "$size" "$limit"
      break
    fi
    if [ -n "${failed[i]:-}" ]; then
      printf '%-10s %9s   skipped: status %s%s\n' "$family" "$size" "${failed[i]}" \
        "${reason[i]:+ (${reason[i]})}"
      break
    fi
    tx2=$( ((i > 0)) && round_ratio "${walls_of[i]}" "${walls_of[i - 1]}" || echo "-")
    ox2=$( ((i > 0)) && ratio "${out_bytes[i]}" "${out_bytes[i - 1]}" || echo "-")
    row=$(printf '%-10s %9s %8.2f %9.1f %9.1f %10s %10s %6s %6s' "$family" "$size" \
      "${wall[i]}" "$(awk -v k="${peak[i]}" 'BEGIN { print k / 1024 }')" \
      "$(awk -v b="${out_bytes[i]}" 'BEGIN { print b / 1048576 }')" "${out_atoms[i]}" \
      "${out_rules[i]}" "$tx2" "$ox2")
    if [ -n "${BENCH_PEER:-}" ]; then
      if [ "${p_status[i]:-0}" -eq 0 ] && [ -n "${p_wall[i]:-}" ]; then
        row+=$(printf ' %8.2f %8.1f %7s %7s' "${p_wall[i]}" \
          "$(awk -v k="${p_peak[i]}" 'BEGIN { print k / 1024 }')" \
          "$(ratio "${wall[i]}" "${p_wall[i]}")" "$(ratio "${peak[i]}" "${p_peak[i]}")")
      else
        row+="   peer failed (status ${p_status[i]})"
      fi
    fi
    echo "$row"
  done
done
