#!/bin/sh
# Sets up the machine, builds, and runs the tests in three tiers, then a
# short fuzz run:
#   build/        the 32-bit programs: the whole suite
#   build-x64/    the 64-bit programs in win64 prefixes: the 64-bit tier
#   build-utf8/   the 32-bit programs with UTF-8 as their ANSI code page:
#                 names in any script
# Every tier runs even when an earlier one failed; the exit code says whether
# all passed. TAVI_JOBS sets how many compilers and tests run at once
# (default: one per core, and at most 6 tests).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-debian.sh"
"$top/scripts/build.sh"
# Of the UTF-8 build only what its tests need; they also run the 32-bit
# build's ANSI programs beside its own.
TAVI_COMPANION_BUILD="$top/build" \
  "$top/scripts/build.sh" "$top/build-utf8" 32 utf8 utf8_tests wineprefix-common

# Wine's one server per prefix is the bottleneck: without TAVI_JOBS, more
# than 6 tests at once do not help.
. "$top/scripts/jobs.sh"
[ -n "${TAVI_JOBS:-}" ] || [ "$jobs" -le 6 ] || jobs=6

failed=""
# tier <name> <build dir> [ctest selection...]
tier() {
  name=$1
  dir=$2
  shift 2
  echo "== $name"
  if ! (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@"); then
    failed="$failed $name"
  fi
}

tier "32-bit suite" "$top/build"
# The 64-bit tier runs what can differ between the builds: the unit tests
# (the logic at 64-bit pointer and handle sizes, the VM loaded in-process),
# the system tests (the real programs, the VM load and its JNI calls, the
# prompt and the message boxes), the registry tests (the 64-bit registry
# view, WinINet's 64-bit record), the desktop tests (DDE between the
# launchers, the file types opened through the shell, the restart and the
# update process), the names in the ANSI code pages, the package and the
# imports. It leaves out what runs the same portable code and failure paths
# in either build and takes most of the suite's time: the hostile corpora,
# the fault builds, the hand-off soak, and the checks on the host alone.
tier "64-bit tier" "$top/build-x64" -LE '^(hostile|faults|soak|host)$'
tier "UTF-8 build" "$top/build-utf8" -L '^utf8$'

# The fuzz targets of the portable logic, a few seconds each: a regression
# shows at once. A full run: scripts/fuzz.sh <seconds per target>.
"$top/scripts/fuzz.sh" --smoke || failed="$failed fuzz"

if [ -n "$failed" ]; then
  echo "test.sh: failed:$failed" >&2
  exit 1
fi
