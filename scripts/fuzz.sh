#!/usr/bin/env bash
# Installs what is missing, builds the fuzz targets with clang into build-fuzz and runs each
# for SECONDS (default 60). Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
install() {
  echo "Installing: $*"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$@"
}

missing=()
for p in clang cmake ninja-build flex bison; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || install "${missing[@]}"

# The fuzzer runtime comes in the compiler-rt package of clang's major version.
fuzzer_lib=$(clang++ -print-file-name="libclang_rt.fuzzer-$(uname -m).a")
if [ ! -f "$fuzzer_lib" ]; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  install "libclang-rt-$major-dev"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON -DOSTREL_TESTS=OFF >/dev/null
cmake --build "$build"

# Seeds: the program files of the command-line cases, fresh each time, in one folder per
# reader (rules, diag, plan, sql). The grown corpora and the findings stay in the build folder
# between runs.
rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/findings"
find tests/cli/cases -name '*.case' -print0 | sort -z | xargs -0 "$build/ostrel_fuzz_seeds" "$build/seeds"

# The targets: name, seed folder, dictionary ("-" for none: the engine target makes its
# programs from the bytes), share of SECONDS in percent (the front-end and engine targets get
# less, so that the whole step stays near seven minutes at the default), and whether it reads
# in memory (its messages are then kept out of the log; the run targets discard their
# children's output themselves, and reports still show).
targets=(
  "reader   rules rules.dict 100 memory"
  "run      rules rules.dict 100 process"
  "diag     diag  diag.dict   75 memory"
  "run_diag diag  diag.dict   75 process"
  "plan     plan  plan.dict   75 memory"
  "run_plan plan  plan.dict   75 process"
  "sql      sql   sql.dict    75 memory"
  "run_sql  sql   sql.dict    75 process"
  "engine   engine -          50 process"
)

status=0
for row in "${targets[@]}"; do
  read -r target seeds dict share kind <<<"$row"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/seeds/$seeds"
  time=$(( (seconds * share + 99) / 100 ))
  extra=()
  [ "$kind" = memory ] && extra=(-close_fd_mask=3)
  [ "$dict" = - ] || extra+=(-dict="tests/fuzz/$dict")
  echo "== fuzzing $target for $time s (corpus $corpus)"
  if ! "$build/ostrel_fuzz_$target" -max_total_time="$time" -timeout=10 "${extra[@]}" \
       -artifact_prefix="$build/findings/$target-" \
       -print_final_stats=1 "$corpus" "$build/seeds/$seeds"; then
    echo "== $target: finding written to $build/findings/ (reproduce: $build/ostrel_fuzz_$target FILE)"
    status=1
  fi
done
exit $status
