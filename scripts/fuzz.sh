#!/bin/sh
# Builds the host fuzzing harness of the portable launcher logic and runs
# every target in parallel for a while; prints per target the executions,
# libFuzzer's coverage (cov, ft) and the findings, and exits non-zero when
# anything was found.
#
#   scripts/fuzz.sh SECONDS      every target for SECONDS (default 60)
#   scripts/fuzz.sh --smoke      a few seconds per target, for CI
#   options: --workers N         fuzzing processes per target (default:
#                                cores shared out among the targets)
#            --workers TARGET=N  for one target
#            --only TARGET       that target only (may be repeated)
#            --build-dir DIR     default build-fuzz/ at the repository's top
#   environment: TAVI_FUZZ_KNOWN=id,...  faults already reported that the
#                targets look past (see the targets' comments)
#
# The seed corpus is copied to a scratch directory for the run, so the
# project's corpus stays as it is; tests/fuzz/regressions/ is replayed first.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
smoke=false
build_dir=$top/build-fuzz
workers=""
worker_overrides=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=true; seconds=8 ;;
    --workers)
      case "$2" in
        *=*) worker_overrides="$worker_overrides $2" ;;
        *) workers=$2 ;;
      esac
      shift ;;
    --only) only="$only $2"; shift ;;
    --build-dir) build_dir=$2; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *[!0-9]*|"") echo "fuzz.sh: unknown argument $1" >&2; exit 2 ;;
    *) seconds=$1 ;;
  esac
  shift
done

targets="config_lines jvm_cfg command_line proxy java_home_rewrite text_helpers dde_command quoting"
if [ -n "$only" ]; then
  targets=$only
fi
count=$(echo $targets | wc -w)
if [ -z "$workers" ]; then
  workers=$(( $(nproc) / count ))
  [ "$workers" -ge 1 ] || workers=1
fi

"$top/scripts/setup-fuzz.sh"

echo "== building the fuzz targets in $build_dir"
cmake -G Ninja -S "$top/tests/fuzz" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build_dir" -- --quiet

run_dir=$build_dir/run-$(date +%Y%m%d-%H%M%S)
mkdir -p "$run_dir"
export TAVI_FUZZ_SCRATCH="$run_dir"
# Fork mode's work directories too, so that an interrupted run leaves
# nothing behind elsewhere.
export TMPDIR="$run_dir"
export LSAN_OPTIONS="suppressions=$top/tests/fuzz/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -z "${TAVI_FUZZ_KNOWN:-}" ] || echo "== looking past known faults: $TAVI_FUZZ_KNOWN"

workers_of() {
  for override in $worker_overrides; do
    if [ "${override%%=*}" = "$1" ]; then
      echo "${override#*=}"
      return
    fi
  done
  echo "$workers"
}

# The line that names a finding: the harness's check, a sanitizer's summary
# or libFuzzer's own verdict.
signature_of() {
  grep -m1 -E '==FUZZ CHECK FAILED==|Assertion .* failed|^SUMMARY: |ERROR: libFuzzer: (timeout|out-of-memory)' "$1" |
    sed -e 's/^==FUZZ CHECK FAILED== //' -e 's/==[0-9]*==//' || echo "no report"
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

echo "== fuzzing $count targets for ${seconds}s each, $workers process(es) per target${worker_overrides:+ ($worker_overrides )}, in $run_dir"
for target in $targets; do
  mkdir -p "$run_dir/$target/corpus" "$run_dir/$target/findings"
  if [ -d "$top/tests/fuzz/corpus/$target" ]; then
    cp "$top/tests/fuzz/corpus/$target"/* "$run_dir/$target/corpus/" 2>/dev/null || true
  fi
  # Fork mode goes on past a finding, so one run reports all it meets.
  (cd "$run_dir/$target" &&
    "$build_dir/fuzz_$target" -fork="$(workers_of "$target")" -ignore_crashes=1 \
      -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" -timeout=25 \
      -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$run_dir/$target/findings/" corpus >fuzz.log 2>&1
    echo $? >status) &
done
wait

printf '\n%-18s %12s %8s %8s %7s %9s %6s %9s\n' target executions cov ft corpus exec/s time findings
total_findings=$regression_failures
for target in $targets; do
  dir=$run_dir/$target
  last=$(grep -E '^#[0-9]+: cov:' "$dir/fuzz.log" | tail -1 || true)
  executions=$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')
  cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  corpus=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
  time=$(echo "$last" | sed -n 's/.* time: \([0-9]*\)s.*/\1/p')
  rate=0
  [ -z "$time" ] || [ "$time" -eq 0 ] || rate=$((executions / time))
  findings=$(find "$dir/findings" -type f | wc -l)
  status=$(cat "$dir/status" 2>/dev/null || echo "?")
  # A report in the log with no input kept for it still counts.
  if [ "$findings" -eq 0 ] && { [ "$status" != 0 ] ||
      grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$dir/fuzz.log"; }; then
    findings=1
  fi
  total_findings=$((total_findings + findings))
  printf '%-18s %12s %8s %8s %7s %9s %5ss %9s\n' "$target" "${executions:-?}" "${cov:-?}" \
    "${ft:-?}" "${corpus:-?}" "$rate" "${time:-?}" "$findings"
done

# What each finding is, once per distinct report; a few inputs are replayed.
tab=$(printf '\t')
for target in $targets; do
  dir=$run_dir/$target
  set -- "$dir"/findings/*
  [ -f "$1" ] || continue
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
