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

# Seeds: the program files of the command-line cases, fresh each time. The grown corpora
# and the findings stay in the build folder between runs.
rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/findings"
find tests/cli/cases -name '*.case' -print0 | sort -z | xargs -0 "$build/ostrel_fuzz_seeds" "$build/seeds"

status=0
for target in reader run; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # The reader's own messages are kept out of the log (reports still show); the run target
  # discards its children's output itself.
  extra=()
  [ "$target" = reader ] && extra=(-close_fd_mask=3)
  echo "== fuzzing $target for $seconds s (corpus $corpus)"
  if ! "$build/ostrel_fuzz_$target" -max_total_time="$seconds" -timeout=10 "${extra[@]}" \
       -dict=tests/fuzz/rules.dict -artifact_prefix="$build/findings/$target-" \
       -print_final_stats=1 "$corpus" "$build/seeds"; then
    echo "== $target: finding written to $build/findings/ (reproduce: $build/ostrel_fuzz_$target FILE)"
    status=1
  fi
done
exit $status
