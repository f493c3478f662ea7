#!/bin/sh
# Sets up the machine, builds, and runs every test, then a short fuzz run.
# TAVI_JOBS sets how many compilers and tests run at once.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/jobs.sh"
build=${1:-$top/build}
"$top/scripts/setup-debian.sh"
"$top/scripts/build.sh" "$build"
cd "$build"
# Wine's one server per prefix is the bottleneck: without TAVI_JOBS, more
# than 6 tests at once do not help.
[ -n "${TAVI_JOBS:-}" ] || [ "$jobs" -le 6 ] || jobs=6
ctest --output-on-failure -j "$jobs"
# The fuzz targets of the portable logic, a few seconds each: a regression
# shows at once. A full run: scripts/fuzz.sh <seconds per target>.
"$top/scripts/fuzz.sh" --smoke
