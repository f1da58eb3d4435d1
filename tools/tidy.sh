#!/usr/bin/env bash
# clang-tidy, with the checks of .clang-tidy, over every source file of a
# configured build (its compile_commands.json): the engine, the game, the
# program, the tests and the benchmarks. Prints each finding once and fails
# when there is any.
#   tools/tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/tidy.sh BUILD_DIR [JOBS]}
jobs=${2:-4}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure the build first" >&2
  exit 2
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$jobs" "^$(pwd)/(src|tests|bench)/" >"$out" 2>&1 || status=$?
# A header's finding shows once for every file that includes it: once is enough.
sed 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (error|warning):' | sort -u || true
if [ "$status" -ne 0 ]; then
  echo "tidy: findings above (checks in .clang-tidy)" >&2
  exit 1
fi
echo "tidy: clean"
