#!/bin/sh
# Builds the host fuzzing harness of the portable launcher logic and runs
# every target in parallel for a while; prints per target the executions,
# libFuzzer's coverage (cov, ft) and the findings, and exits non-zero when
# anything was found.
#
#   scripts/fuzz.sh SECONDS      every target for SECONDS (default 60)
#   scripts/fuzz.sh --smoke      a few seconds per target, for CI
#   options: --workers N         fuzzing processes per target (default:
#                                cores, or TAVI_JOBS, shared out among the
#                                targets)
#            --workers TARGET=N  for one target
#            --time TARGET=S     another time for one target
#            --only TARGET       that target only (may be repeated)
#            --build-dir DIR     default build-fuzz/ at the repository's top
#   environment: TAVI_FUZZ_KNOWN=id,...  faults already reported that the
#                targets look past (see the targets' comments)
#
# The seed corpus is copied to a scratch directory for the run, so the
# project's corpus stays as it is; tests/fuzz/regressions/ is replayed first.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/jobs.sh"
cores=$jobs
seconds=60
build_dir=$top/build-fuzz
workers=""
worker_overrides=""
time_overrides=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) seconds=8 ;;
    --workers)
      case "$2" in
        *=*) worker_overrides="$worker_overrides $2" ;;
        *) workers=$2 ;;
      esac
      shift ;;
    --time) time_overrides="$time_overrides $2"; shift ;;
    --only) only="$only $2"; shift ;;
    --build-dir) build_dir=$2; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *[!0-9]*|"") echo "fuzz.sh: unknown argument $1" >&2; exit 2 ;;
    *) seconds=$1 ;;
  esac
  shift
done

# Every target: fuzz_NAME for each tests/fuzz/targets/NAME.cpp, as the
# build makes them.
targets=""
for source in "$top"/tests/fuzz/targets/*.cpp; do
  name=${source##*/}
  targets="$targets ${name%.cpp}"
done
if [ -n "$only" ]; then
  targets=$only
fi
count=$(echo "$targets" | wc -w)
if [ -z "$workers" ]; then
  workers=$(( cores / count ))
  [ "$workers" -ge 1 ] || workers=1
fi

"$top/scripts/setup-fuzz.sh"

echo "== building the fuzz targets in $build_dir"
cmake -G Ninja -S "$top/tests/fuzz" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build_dir" -j "$cores" -- --quiet

run_dir=$build_dir/run-$(date +%Y%m%d-%H%M%S)
mkdir -p "$run_dir"
# The targets' files (each target process makes its own directory in
# TMPDIR) live in memory where it can be had: on a disk the creating,
# renaming and removing of every input's files makes the java_home_rewrite
# run three times and config_lines half again as slow. Removed when the run
# ends, crashed targets' leftovers included.
TMPDIR=$run_dir
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/tavi-fuzz-run-XXXXXX)
  trap 'rm -rf "$TMPDIR"' EXIT
  trap 'exit 130' INT TERM
fi
export TMPDIR
export LSAN_OPTIONS="suppressions=$top/tests/fuzz/lsan.supp:print_suppressions=0"
# Allocation stacks of 12 frames instead of 30: unwinding at every malloc is
# a good part of each input's cost, and 12 still reach a function that
# lsan.supp could name.
export ASAN_OPTIONS="detect_leaks=1:symbolize=1:malloc_context_size=12"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -z "${TAVI_FUZZ_KNOWN:-}" ] || echo "== looking past known faults: $TAVI_FUZZ_KNOWN"

# The value for target $1 among "TARGET=VALUE" words $2, else $3.
override_of() {
  for override in $2; do
    if [ "${override%%=*}" = "$1" ]; then
      echo "${override#*=}"
      return
    fi
  done
  echo "$3"
}

# The file targets cost time in proportion to the file. 2048 bytes still
# hold a line past the rewrite's 1023-byte chunks and past the reader's
# first 512-byte buffer; the reader's 64 KiB block has a sweep of its own.
max_len_of() {
  case "$1" in
    config_lines|java_home_rewrite) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

# The line that names a finding: the harness's check, a sanitizer's summary
# or libFuzzer's own verdict.
signature_of() {
  line=$(grep -a -m1 -E '==FUZZ CHECK FAILED==|Assertion .* failed|^SUMMARY: |ERROR: libFuzzer: (timeout|out-of-memory)' "$1" |
    sed -e 's/^==FUZZ CHECK FAILED== //' -e 's/==[0-9]*==//')
  echo "${line:-no report (see $1)}"
}

# Regression inputs of faults found before: each must now pass.
regression_failures=0
for target in $targets; do
  dir=$top/tests/fuzz/regressions/$target
  [ -d "$dir" ] || continue
  for input in "$dir"/*; do
    [ -f "$input" ] || continue
    log=$run_dir/regression-$target-$(basename "$input").log
    if ! "$build_dir/fuzz_$target" -close_fd_mask=1 "$input" >"$log" 2>&1; then
      regression_failures=$((regression_failures + 1))
      echo "regression $target/$(basename "$input"): $(signature_of "$log")"
    fi
  done
done

echo "== fuzzing $count targets for ${seconds}s each${time_overrides:+ ($time_overrides )}, $workers process(es) per target${worker_overrides:+ ($worker_overrides )}, in $run_dir"
started=$(date +%s)
for target in $targets; do
  mkdir -p "$run_dir/$target/corpus" "$run_dir/$target/findings"
  if [ -d "$top/tests/fuzz/corpus/$target" ]; then
    cp "$top/tests/fuzz/corpus/$target"/* "$run_dir/$target/corpus/" 2>/dev/null || true
  fi
  # Several workers share the corpus directory and pick up each other's
  # inputs; each writes its own fuzz-N.log. A worker stops at its first
  # finding, the others go on.
  n=$(override_of "$target" "$worker_overrides" "$workers")
  jobs=""
  [ "$n" -le 1 ] || jobs="-jobs=$n -workers=$n"
  # shellcheck disable=SC2086 # empty or two words
  (cd "$run_dir/$target" &&
    "$build_dir/fuzz_$target" $jobs -max_total_time="$(override_of "$target" "$time_overrides" "$seconds")" \
      -timeout=25 -reload=10 -max_len="$(max_len_of "$target")" \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$run_dir/$target/findings/" \
      corpus >fuzz.log 2>&1
    echo $? >status
    echo $(($(date +%s) - started)) >elapsed) &
done
wait

printf '\n%-18s %12s %8s %8s %7s %9s %6s %9s\n' target executions cov ft corpus exec/s time findings
total_findings=$regression_failures
for target in $targets; do
  dir=$run_dir/$target
  # Each worker's last status line: executions add up, coverage is the best.
  executions=0
  cov=0
  ft=0
  for log in "$dir"/fuzz.log "$dir"/fuzz-*.log; do
    [ -f "$log" ] || continue
    last=$(grep -aE '^#[0-9]+[[:space:]]' "$log" | tail -1 || true)
    [ -n "$last" ] || continue
    n=$(echo "$last" | sed -n 's/^#\([0-9]*\).*/\1/p')
    c=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    f=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    executions=$((executions + ${n:-0}))
    [ "${c:-0}" -le "$cov" ] || cov=$c
    [ "${f:-0}" -le "$ft" ] || ft=$f
  done
  corpus=$(find "$dir/corpus" -type f | wc -l)
  elapsed=$(cat "$dir/elapsed" 2>/dev/null || echo 0)
  rate=$((executions / (elapsed > 0 ? elapsed : 1)))
  findings=$(find "$dir/findings" -type f ! -name '*.log' | wc -l)
  # A report in a log with no input kept for it still counts.
  if [ "$findings" -eq 0 ] && cat "$dir"/fuzz*.log |
      grep -qaE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|FUZZ CHECK FAILED'; then
    findings=1
  fi
  total_findings=$((total_findings + findings))
  printf '%-18s %12s %8s %8s %7s %9s %5ss %9s\n' "$target" "$executions" "$cov" "$ft" "$corpus" \
    "$rate" "$elapsed" "$findings"
done

# What each finding is, once per distinct report; a few inputs are replayed.
tab=$(printf '\t')
for target in $targets; do
  dir=$run_dir/$target
  # The run directory's paths hold no blanks.
  # shellcheck disable=SC2046
  set -- $(find "$dir/findings" -type f ! -name '*.log' | sort)
  [ $# -gt 0 ] || continue
  echo
  echo "findings of $target:"
  replayed=0
  for input in "$@"; do
    [ "$replayed" -lt 40 ] || break
    replayed=$((replayed + 1))
    "$build_dir/fuzz_$target" -close_fd_mask=1 -timeout=25 "$input" >"$input.log" 2>&1 || true
    printf '  %s\t%s\n' "$(signature_of "$input.log")" "$input"
  done | sort -t"$tab" -k1,1 -u | sed "s/$tab/\\n    e.g. /"
  [ "$#" -le 40 ] || echo "  ($# inputs, the first 40 replayed)"
done

echo
if [ "$total_findings" -gt 0 ]; then
  echo "fuzz: $total_findings finding(s); inputs under $run_dir/*/findings"
  exit 1
fi
echo "fuzz: no findings"
