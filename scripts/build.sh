#!/bin/sh
# Configures and builds the programs, the tests and the Wine prefixes of the
# tests into the build directory (default: build), with TAVI_JOBS compilers
# at once (default: one per core).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/jobs.sh"
build=${1:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
  -DTAVI_WARNINGS_AS_ERRORS=ON --no-warn-unused-cli >/dev/null
cmake --build "$build" -j "$jobs"
