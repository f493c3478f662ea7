#!/bin/sh
# Runs the benchmarks of a build tree a number of times, each after the
# machine's uptime and load, so that figures from a shared machine can be
# told apart from a quiet one's.
#
#   scripts/bench.sh [build directory] [runs] [target]
#
# Defaults: build, 3 runs, run-bench (run-bench-detail adds the breakdown).
# Any build tree works: build-x64 measures the 64-bit programs in its own
# 64-bit prefix.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-3}
target=${3:-run-bench}
i=1
while [ "$i" -le "$runs" ]; do
  echo "== run $i of $runs in $build, $(uptime)"
  cmake --build "$build" --target "$target" 2>&1 | grep -v -e '^\[' -e 'Built target'
  i=$((i + 1))
done
