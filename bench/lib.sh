# Helpers of the benchmark scripts, sourced by bench/run.sh and bench/engine.sh: the command
# line and settings, the processor the runs are pinned to, the timed run of a command,
# ratios and the scaled sizes.

# The command line [-h] [FACTOR] of a benchmark script (usage is the script's own) into
# factor, and the settings into build, limit, seed and repeat.
read_arguments() {
  factor=1
  case "${1:-}" in
    -h | --help) usage; exit 0 ;;
    "") ;;
    *)
      if ! [[ $1 =~ ^[0-9]*\.?[0-9]+$ ]] || [ $# -gt 1 ]; then usage >&2; exit 2; fi
      factor=$1
      ;;
  esac
  build=${BENCH_BUILD:-build-bench}
  limit=${BENCH_TIMEOUT:-300}
  seed=${BENCH_SEED:-1}
  repeat=${BENCH_REPEAT:-1}
  [[ $repeat =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 2; }
  cpu_setting=${BENCH_CPU:-}
  [[ -z $cpu_setting || $cpu_setting == none || $cpu_setting =~ ^[0-9]+$ ]] ||
    { usage >&2; exit 2; }
  pin=()
}

# The processors this script may run on, one a line (from its affinity list, "0-3,8").
allowed_processors() {
  local list range
  list=$(taskset -cp $$ | sed 's/.*: *//')
  for range in ${list//,/ }; do
    if [[ $range == *-* ]]; then seq "${range%-*}" "${range#*-}"; else echo "$range"; fi
  done
}

# Pins the runs that follow (pin, the prefix timed puts before a command) to one processor:
# BENCH_CPU when it is a number, none when it is "none" or taskset is missing, else the
# processor on which the command given here runs fastest (the lowest of two runs on each).
# On a machine shared with other jobs the processors differ in speed by up to two times,
# and a run that moves between them takes some of both; pinned runs meet one processor.
choose_processor() {
  pin=()
  [ "$cpu_setting" = none ] && return 0
  command -v taskset >/dev/null 2>&1 || return 0
  if [ -n "$cpu_setting" ]; then
    pin=(taskset -c "$cpu_setting")
    return 0
  fi
  local cpu k start end took best="" best_cpu=""
  for cpu in $(allowed_processors); do
    for k in 1 2; do
      start=$(date +%s%N)
      taskset -c "$cpu" "$@" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      took=$((end - start))
      if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took best_cpu=$cpu; fi
    done
  done
  [ -n "$best_cpu" ] && pin=(taskset -c "$best_cpu")
}

# Installs Debian's "time" package when /usr/bin/time is missing.
ensure_time() {
  [ -x /usr/bin/time ] && return 0
  echo "Installing: time" >&2
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq time
}

# Runs a command under /usr/bin/time (limit seconds at most, its record in $work/time); sets
# run_status, run_wall, run_peak_kb.
timed() {
  local out=$1 err=$2
  shift 2
  run_status=0
  local start end
  start=$(date +%s%N)
  timeout "$limit" "${pin[@]}" /usr/bin/time -v -o "$work/time" "$@" >"$out" 2>"$err" ||
    run_status=$?
  end=$(date +%s%N)
  run_wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  run_peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time" 2>/dev/null)
  [ -n "$run_peak_kb" ] || run_peak_kb=0
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# The median of the ratios a_k / b_k of two lists of times by round (blank-separated, round
# k at place k; a round missing from either list is left out).
round_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    n = split(a, x, " "); m = split(b, y, " "); if (m < n) n = m
    k = 0
    for (i = 1; i <= n; ++i) if (y[i] > 0) r[++k] = x[i] / y[i]
    if (k == 0) { printf "-"; exit }
    for (i = 2; i <= k; ++i) for (j = i; j > 1 && r[j - 1] > r[j]; --j) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    printf "%.2f", k % 2 ? r[(k + 1) / 2] : (r[k / 2] + r[k / 2 + 1]) / 2
  }'
}

# Whether a < b as decimals.
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# The size base scaled by factor, at least 2.
scaled_size() { awk -v b="$1" -v f="$2" 'BEGIN { s = int(b * f + 0.5); print s < 2 ? 2 : s }'; }
