#!/usr/bin/env bash
# Answer-set engine benchmark: solves generated programs with the engine runner and with
# clasp on the same ground program, and prints time, memory, answers and choice points.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/engine.sh [-h] [FACTOR]

Builds ostrel, ostrel_engine_runner, ostrel_bench_aspif and ostrel_bench_gen in build-bench
(Release; clasp, Debian's package, is installed when missing), generates each family (fixed
seed) at doubling sizes, grounds it once with ostrel, writes the same ground program as aspif,
then solves it with the engine runner (which grounds again and runs the whole engine) and
with clasp, and prints one row per program:
  ground s    elapsed time of the ostrel run (grounding and output only)
  engine s    elapsed time of the engine runner, grounding included
  MB          its peak resident memory (from /usr/bin/time -v)
  answers     answer sets the engine reported; with weak constraints the optimum cost
              in thousandths per level, highest first ("none" without an answer set)
  choices     the engine's choice points (its -stats)
  clasp s, MB, answers, choices
              the same of clasp on the aspif file ("Choices" of its --stats)
  t/clasp     (engine s - ground s) / clasp s: the search against clasp's whole run
  m/clasp     engine MB / clasp MB
  t x2        engine s against the row of half the size
A row whose answer-set count (or optimum) differs between the two ends with "DISAGREE" and
the script exits with status 1. Per family either every answer set is counted ("all"), the
first is asked for ("first"), or the optimum is searched and proved ("opt"); the families,
their sizes and modes are listed below in this script.

FACTOR (default 1, may be a decimal such as 0.5) scales every size. A run that takes longer
than BENCH_TIMEOUT seconds (default 300) is reported and ends its family.

Settings (environment):
  BENCH_BUILD    build folder (default build-bench).
  BENCH_TIMEOUT  time limit per run in seconds (default 300).
  BENCH_SEED     generator seed (default 1).
  BENCH_REPEAT   runs per program (default 1); the rows show the fastest run of each
                 solver, their runs alternating so that both meet the same load.
  BENCH_CPU      the processor every run is pinned to (taskset -c); "none": no pinning.
                 Unset: for each family the processor on which ostrel grounds a small
                 calibration program fastest.
EOF
}

# family, mode (all, first or opt) and sizes at factor 1, each the double of the one before
engine_families=(
  "hardcolour first 100 200 400"
  "hardhamilton first 80 160 320"
  "saturation first 256 512 1024"
  "cover opt 20 40 80"
  "strata all 5000 10000 20000"
)

source "$(dirname "$0")/lib.sh"
read_arguments "$@"
cd "$(dirname "$0")/.."
ensure_time
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} OSTREL_EXTRA_PACKAGES=clasp \
  scripts/setup.sh "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF >/dev/null
ostrel=$build/ostrel
engine=$build/ostrel_engine_runner
aspif=$build/ostrel_bench_aspif
gen=$build/ostrel_bench_gen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The engine's answer: the optimum cost in thousandths per level, highest level first, with
# weak constraints ("none" without an answer set), else the number of answer sets printed;
# and its choice points.
engine_answer() {
  if [ "$1" = opt ]; then
    grep -o '\[[0-9]*:[0-9]*\]' "$work/engine-out" | tr -d '[]' |
      awk -F: '{ print $2, $1 * 1000 }' | sort -k1,1nr |
      awk '{ printf "%s%s", sep, $2; sep = "," } END { if (NR == 0) print "none" }'
  else
    awk -F': *' '/^Answer sets printed/ { print $2 }' "$work/engine-err"
  fi
}
engine_choices() { awk -F': *' '/^Choice Points/ { c = $2 } END { print c + 0 }' "$work/engine-err"; }

# clasp's answer in the same form ("Models : 3", "Models : 1+", "Optimization : 4000 2000").
clasp_answer() {
  if [ "$1" = opt ]; then
    awk -F': *' '/^Optimization *:/ { gsub(/^ +| +$/, "", $2); gsub(/ +/, ",", $2); o = $2 }
      END { print o == "" ? "none" : o }' "$work/clasp-out"
  else
    awk -F': *' '/^Models/ { sub(/\+.*/, "", $2); print $2 + 0 }' "$work/clasp-out"
  fi
}
clasp_choices() { awk -F': *' '/^Choices/ { split($2, w, " "); print w[1] + 0; exit }' "$work/clasp-out"; }

# Whether the two answers agree: equal counts, or for "first" both found one or neither.
agree() {
  local mode=$1 a=$2 b=$3
  [ -n "$a" ] && [ -n "$b" ] || return 1
  if [ "$mode" = first ]; then
    [ "$((a > 0 ? 1 : 0))" -eq "$((b > 0 ? 1 : 0))" ]
  else
    [ "$a" = "$b" ]
  fi
}

# BENCH_REPEAT alternating runs of the engine and of clasp, the fastest of each kept in
# engine_status, engine_wall, engine_peak_kb and clasp_status, clasp_wall, clasp_peak_kb.
# clasp's statuses 10, 20 and 30 (answer found, none exists, search complete) are success.
solve_both() {
  local program=$1 ground=$2 mode=$3 k
  local engine_options=(-stats -silent -nofacts -n=1) clasp_options=(--stats -n 1)
  case $mode in
    all) engine_options=(-stats -silent -nofacts -n=all) clasp_options=(--stats -n 0) ;;
    opt) clasp_options=(--stats -n 0 --opt-mode=opt) ;;
  esac
  engine_wall="" clasp_wall="" engine_status=0 clasp_status=0
  for ((k = 0; k < repeat; ++k)); do
    timed "$work/engine-out" "$work/engine-err" "$engine" "${engine_options[@]}" "$program"
    engine_status=$run_status
    [ "$engine_status" -eq 0 ] || return 0
    if [ -z "$engine_wall" ] || less_than "$run_wall" "$engine_wall"; then
      engine_wall=$run_wall
      engine_peak_kb=$run_peak_kb
    fi
    timed "$work/clasp-out" "$work/clasp-err" clasp "${clasp_options[@]}" "$ground"
    case $run_status in 10 | 20 | 30) run_status=0 ;; esac
    clasp_status=$run_status
    [ "$clasp_status" -eq 0 ] || return 0
    if [ -z "$clasp_wall" ] || less_than "$run_wall" "$clasp_wall"; then
      clasp_wall=$run_wall
      clasp_peak_kb=$run_peak_kb
    fi
  done
}

megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

printf '%-12s %6s %8s %8s %7s %9s %9s %8s %7s %9s %9s %7s %7s %6s\n' family size "ground s" \
  "engine s" MB answers choices "clasp s" MB answers choices t/clasp m/clasp "t x2"
"$gen" rules 5000 "$seed" >"$work/calibrate.lp"
failed=0
for entry in "${engine_families[@]}"; do
  read -r family mode sizes <<<"$entry"
  choose_processor "$ostrel" "$work/calibrate.lp"
  previous_wall=""
  for base in $sizes; do
    size=$(scaled_size "$base" "$factor")
    program=$work/$family-$size.lp
    "$gen" "$family" "$size" "$seed" >"$program"
    timed /dev/null "$work/ground-err" "$ostrel" "$program"
    ground_status=$run_status ground_wall=$run_wall
    timed "$work/ground.aspif" "$work/aspif-err" "$aspif" "$program"
    if [ "$ground_status" -ne 0 ] || [ "$run_status" -ne 0 ]; then
      printf '%-12s %6s   skipped: grounding failed (status %s, %s)\n' "$family" "$size" \
        "$ground_status" "$run_status"
      break
    fi
    solve_both "$program" "$work/ground.aspif" "$mode"
    if [ "$engine_status" -eq 124 ] || [ "$clasp_status" -eq 124 ]; then
      printf '%-12s %6s   timeout after %s s (%s)\n' "$family" "$size" "$limit" \
        "$([ "$engine_status" -eq 124 ] && echo engine || echo clasp)"
      break
    fi
    if [ "$engine_status" -ne 0 ] || [ "$clasp_status" -ne 0 ]; then
      printf '%-12s %6s   FAILED: engine status %s, clasp status %s\n' "$family" "$size" \
        "$engine_status" "$clasp_status"
      failed=1
      break
    fi
    engine_result=$(engine_answer "$mode")
    clasp_result=$(clasp_answer "$mode")
    solve_wall=$(awk -v a="$engine_wall" -v b="$ground_wall" 'BEGIN { d = a - b; print (d > 0 ? d : 0) }')
    tx2=$([ -n "$previous_wall" ] && ratio "$engine_wall" "$previous_wall" || echo "-")
    row=$(printf '%-12s %6s %8.2f %8.2f %7s %9s %9s %8.2f %7s %9s %9s %7s %7s %6s' "$family" \
      "$size" "$ground_wall" "$engine_wall" "$(megabytes "$engine_peak_kb")" \
      "${engine_result:--}" "$(engine_choices)" "$clasp_wall" "$(megabytes "$clasp_peak_kb")" \
      "${clasp_result:--}" "$(clasp_choices)" "$(ratio "$solve_wall" "$clasp_wall")" \
      "$(ratio "$engine_peak_kb" "$clasp_peak_kb")" "$tx2")
    if ! agree "$mode" "$engine_result" "$clasp_result"; then
      row+="  DISAGREE"
      failed=1
    fi
    echo "$row"
    previous_wall=$engine_wall
  done
done
exit "$failed"
