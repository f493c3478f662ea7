#!/bin/sh
# wine-run as ctest meets it: the program's standard output, error and exit
# code come back as the program gave them, its standard input reaches it, and
# the output ends when the program ends, also when the program left another
# one running (start.exe starts one and ends at once), which keeps the
# streams it was given.
#   wine_run_test.sh <wine-run> <winprobe.exe> <the prefix wine-run uses>
set -u
wine_run=$1
probe=$2
prefix=$3
failures=0
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-run-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# expect <name> <exit code> <output> <error> <input> <program and arguments>...
expect() {
  name=$1 code=$2 out=$3 err=$4 input=$5
  shift 5
  printf '%b' "$input" | timeout 60 "$wine_run" "$@" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = "$code" ] || fail "$name: exit code $status, expected $code"
  [ "$(cat "$work/out")" = "$(printf '%b' "$out")" ] ||
    fail "$name: standard output [$(cat "$work/out")], expected [$out]"
  case $(cat "$work/err") in
    $err) ;;
    *) fail "$name: standard error [$(cat "$work/err")], expected [$err]" ;;
  esac
}

expect output 0 'arg=a\narg=b c' '' '' "$probe" args a 'b c'
expect error 1 '' 'usage: winprobe *' '' "$probe"
expect exit_code 7 '' '' '' cmd /c exit 7
expect input 0 '[hello]\r' '' 'hello\r\n' cmd /c 'set /p line=&echo [%line%]'

# The program left running sleeps for a time that no other test uses, so
# that it can be found in the prefix and waited for.
sleep_ms=$((6000 + $$ % 1000))
sleepers() {
  for pid in $(pgrep -f "winprobe.exe sleep $sleep_ms\$"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && echo "$pid"
  done
}
begin=$(date +%s%N)
timeout 60 "$wine_run" start /unix "$probe" sleep $sleep_ms 2>&1 | cat >/dev/null
took=$((($(date +%s%N) - begin) / 1000000))
echo "the output of a program that left one running ended after $took ms"
[ "$took" -lt 4000 ] ||
  fail "the output ended only after $took ms, with the program left running for $sleep_ms ms"
[ -n "$(sleepers)" ] || fail "winprobe.exe sleep $sleep_ms did not run"
for i in $(seq 100); do
  [ -n "$(sleepers)" ] || break
  sleep 0.2
done
left=$(sleepers)
if [ -n "$left" ]; then
  fail "winprobe.exe sleep $sleep_ms (pid $left) still runs; ended it"
  kill $left
fi

[ "$failures" = 0 ] && echo "passed"
[ "$failures" = 0 ]
