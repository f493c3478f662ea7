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

# A start that Wine fails before any of the program's code ran (start.exe's
# message alone, in any language) is tried once more and noted; a program
# that wrote anything is not. A stand-in for wine plays the failure: "fail <n>" and
# "fail-chinese <n>" fail the first n starts with the message,
# "fail-after-output" and "not-found" fail every start otherwise.
real_wine=$(command -v wine)
cat >"$work/fake-wine" <<FAKE
#!/bin/sh
starts=\$(cat "$work/starts")
echo \$((starts + 1)) >"$work/starts"
set -- \$(cat "$work/mode") "\$@"
message() {
  printf 'Application could not be started, or no application associated with the specified file.\\nShellExecuteEx failed: %s.\\n\\n' "\$1" >&2
}
case \$1 in
fail) if [ \$starts -lt \$2 ]; then message 'Internal error'; exit 1; fi ;;
fail-chinese) if [ \$starts -lt \$2 ]; then
  printf '\\346\\227\\240\\346\\263\\225\\345\\220\\257\\345\\212\\250\\nShellExecuteEx \\345\\244\\261\\350\\264\\245\\n\\n' >&2
  exit 1
fi ;;
fail-after-output) echo started; message 'Internal error'; exit 1 ;;
not-found) message 'File not found'; exit 1 ;;
esac
shift 2
exec '$real_wine' "\$@"
FAKE
chmod +x "$work/fake-wine"
sed "s|'$real_wine'|'$work/fake-wine'|g" "$wine_run" >"$work/wine-run"
chmod +x "$work/wine-run"
# retry <name> <mode> <exit code> <output> <starts> <noted starts>
retry() {
  name=$1 mode=$2 code=$3 out=$4 starts=$5 noted=$6
  echo "$mode" >"$work/mode"
  echo 0 >"$work/starts"
  : >"$work/noted"
  TAVI_WINE_START_LOG=$work/noted timeout 60 "$work/wine-run" "$probe" args a \
    >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = "$code" ] || fail "$name: exit code $status, expected $code"
  [ "$(cat "$work/out")" = "$out" ] || fail "$name: standard output [$(cat "$work/out")], expected [$out]"
  [ "$(cat "$work/starts")" = "$starts" ] || fail "$name: $(cat "$work/starts") starts, expected $starts"
  [ "$(wc -l <"$work/noted")" = "$noted" ] ||
    fail "$name: $(wc -l <"$work/noted") noted retries, expected $noted"
}
retry "a failed start, then one that runs" "fail 1" 0 "arg=a" 2 1
retry "two failed starts: one retry only" "fail 2" 1 "" 2 1
retry "a program that wrote first" "fail-after-output 0" 1 "started" 1 0
retry "a failed start in the prefix's language" "fail-chinese 1" 0 "arg=a" 2 1
# Any start that Wine failed is tried once more: one that fails again still
# fails the run, and is counted.
retry "another start failure" "not-found 0" 1 "" 2 1
retry "a start that runs" "fail 0" 0 "arg=a" 1 0

[ "$failures" = 0 ] && echo "passed"
[ "$failures" = 0 ]
