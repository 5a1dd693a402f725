# Helpers of the benchmark scripts, sourced by bench/run.sh and bench/engine.sh: the command
# line and settings, the timed run of a command, ratios and the scaled sizes.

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
  timeout "$limit" /usr/bin/time -v -o "$work/time" "$@" >"$out" 2>"$err" || run_status=$?
  end=$(date +%s%N)
  run_wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  run_peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time" 2>/dev/null)
  [ -n "$run_peak_kb" ] || run_peak_kb=0
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# Whether a < b as decimals.
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# The size base scaled by factor, at least 2.
scaled_size() { awk -v b="$1" -v f="$2" 'BEGIN { s = int(b * f + 0.5); print s < 2 ? 2 : s }'; }
