#!/bin/sh
# Sets up the machine, builds, and runs the tests in three tiers, then a
# short fuzz run:
#   build/        the 32-bit programs: the whole suite
#   build-x64/    the 64-bit programs in win64 prefixes: the 64-bit tier
#   build-utf8/   the 32-bit programs with UTF-8 as their ANSI code page:
#                 names in any script
# Every tier runs even when an earlier one failed; the exit code says whether
# all passed. TAVI_JOBS sets how many compilers and tests run at once
# (default: a compiler per core, two tests per core and at most 6).
# While ctest is silent (it shows a test at its end), a line at least every
# 10 s says which tests run and how far the long ones are. The run ends with
# one line per tier: its tests, passed, failed, time, and the starts that
# Wine failed before any code of the program ran, which were tried again.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-debian.sh"
logs=$(mktemp -d "${TMPDIR:-/tmp}/test.sh.XXXXXX")
trap 'rm -rf "$logs"' EXIT
trap 'exit 143' HUP INT TERM

# heartbeat <pid> <log> <what> [progress folder]: while the process runs, a
# line into its log whenever the log has been still for 9 s: what runs, and
# for ctest how many tests are done and the bench's tests that run.
heartbeat() {
  while kill -0 "$1" 2>/dev/null; do
    sleep 1
    now=$(date +%s)
    still=$((now - $(stat -c %Y "$2")))
    [ $still -ge 9 ] || continue
    if [ -z "${4:-}" ]; then
      echo "   (still $3; $still s without output)" >>"$2"
      continue
    fi
    running=$(for file in "$4"/*; do
      [ -f "$file" ] || continue
      read -r since test <"$file" || continue
      printf '; %s (%s s)' "$test" $((now - since))
    done)
    done_count=$(grep -c '^ *[0-9]* */ *[0-9]* *Test *#' "$2" || true)
    echo "   ($3: $done_count done${running:-; no test of the bench running})" >>"$2"
  done
}

# shown <what> <log> <progress folder or ""> <command...>: runs the command,
# its output shown as it comes (through the log) with the heartbeat; status
# is its exit code.
shown() {
  what=$1
  log=$2
  progress=$3
  shift 3
  : >"$log"
  # Appending, as the heartbeat does, so that neither writes over the other.
  "$@" >>"$log" 2>&1 &
  runner=$!
  tail -s 0.2 --pid=$runner -n +1 -f "$log" &
  shower=$!
  heartbeat $runner "$log" "$what" $progress &
  beater=$!
  wait $runner && status=0 || status=$?
  wait $beater $shower || true
}

# The three build trees share the prefixes' templates.
TAVI_WINE_TEMPLATES=$top/build/wineprefix-templates
export TAVI_WINE_TEMPLATES
shown "building" "$logs/build" "" "$top/scripts/build.sh"
[ $status -eq 0 ] || exit $status
# Of the UTF-8 build only what its tests need: their program and the two
# prefixes they use (the shared one lists the tests). They also run the
# 32-bit build's ANSI programs beside its own.
shown "building" "$logs/build-utf8" "" env TAVI_COMPANION_BUILD="$top/build" \
  "$top/scripts/build.sh" "$top/build-utf8" 32 utf8 utf8_tests wineprefix-shared wineprefix-desktop
[ $status -eq 0 ] || exit $status

# Without TAVI_JOBS: a test spends much of its time waiting for the Wine
# programs it starts, so two run on each core; Wine's one server per prefix
# is the bottleneck past 6 at once.
. "$top/scripts/jobs.sh"
if [ -z "${TAVI_JOBS:-}" ]; then
  jobs=$((jobs * 2))
  [ "$jobs" -le 6 ] || jobs=6
fi

failed=""
summary=""
# note <summary line>
note() {
  summary="$summary$1
"
}

# tier <name> <build dir> [ctest selection...]
tier() {
  name=$1
  dir=$2
  shift 2
  echo "== $name"
  log=$dir/test-tier.log
  progress=$dir/test-progress
  retries=$dir/wine-start-retries.log
  rm -rf "$progress"
  mkdir -p "$progress"
  : >"$retries"
  began=$(date +%s)
  shown "$name" "$log" "$progress" env TAVI_PROGRESS_DIR="$progress" \
    TAVI_WINE_START_LOG="$retries" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
  took=$(($(date +%s) - began))
  total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  bad=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -n 1)
  [ $status -eq 0 ] || failed="$failed $name"
  note "$(printf '%-13s %5s tests, %5s passed, %4s failed, %4d:%02d, %s Wine start retries' \
    "$name:" "${total:-?}" $((${total:-0} - ${bad:-0})) "${bad:-?}" $((took / 60)) $((took % 60)) \
    "$(wc -l <"$retries")")$([ $status -eq 0 ] || [ -n "$total" ] || echo " (ctest failed: $status)")"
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
began=$(date +%s)
fuzz=passed
shown "the fuzz smoke run" "$logs/fuzz" "" "$top/scripts/fuzz.sh" --smoke
[ $status -eq 0 ] || { failed="$failed fuzz"; fuzz=failed; }
took=$(($(date +%s) - began))
note "$(printf '%-13s %s, %d:%02d' "fuzz smoke:" $fuzz $((took / 60)) $((took % 60)))"

echo "== Summary"
printf '%s' "$summary"
if [ -n "$failed" ]; then
  echo "test.sh: failed:$failed" >&2
  exit 1
fi
