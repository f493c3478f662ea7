#!/bin/sh
# Sets up the machine, builds the launchers and runs them on a demo
# installation: an IDE directory with its launchers, configuration files and
# archives, beside a stand-in SDK. No Java can be installed here: the SDK's
# jvm.dll is the test bench's stand-in VM, which runs no Java but shows what
# a launcher hands to a VM. It runs in a Wine prefix of its own.
#
# Every run starts from the same state: a new copy of the prepared template
# prefix (the launchers register file types and may store a Java home there),
# which shares the template's files through hard links, and a new demo
# installation, so that a second run shows what the first showed. It builds
# only the programs it runs: the tests and their prefixes come with
# scripts/test.sh or scripts/build.sh.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}

step() {
  printf '== %s\n' "$*"
}

step "Checking the packages the build needs (setup-debian.sh installs what is missing)"
"$top/scripts/setup-debian.sh"

# The build's output goes to a log; its progress is a line at every 10% and
# at least every 5 s.
log=$build/demo-build.log
mkdir -p "$build"
step "Building the launchers and the stand-in VM into $build (the first build takes a minute or two; output in $log)"
"$top/scripts/build.sh" "$build" 32 "" taviw tavi kaln standin_vm >"$log" 2>&1 &
builder=$!
shown=0
last=$(date +%s)
while kill -0 $builder 2>/dev/null; do
  sleep 1
  # make counts each target's share anew: the highest so far is shown.
  percent=$(grep -o '^\[ *[0-9]*%\]' "$log" | tr -dc '0-9\n' | sort -n | tail -n 1)
  now=$(date +%s)
  if [ "${percent:-0}" -ge $((shown + 10)) ] || [ $((now - last)) -ge 5 ]; then
    echo "   ${percent:-0}%"
    shown=${percent:-0}
    last=$now
  fi
done
if ! wait $builder; then
  echo "demo.sh: the build failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
fi

prefix=$build/wineprefix-demo
step "Preparing the demo's Wine prefix $prefix (about ten seconds the first time, for its template)"
"$top/scripts/prepare-wine-prefix.sh" --fresh "$prefix"
# The demo's programs leave a wineserver behind for a minute; it ends now.
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT

demo=$build/demo
step "Making the demo installation in $demo"
rm -rf "$demo"
sdk=$demo/stand-in-jdk
mkdir -p "$demo/ide/bin" "$demo/ide/lib/ext" "$demo/projects" \
  "$sdk/jre/bin/client" "$sdk/jre/lib/i386" "$sdk/lib"
cp "$build/bin/taviw.exe" "$build/bin/tavi.exe" "$build/bin/kaln.exe" "$demo/ide/bin/"
cp "$build/bin/standin/jvm.dll" "$sdk/jre/bin/client/jvm.dll"
cat >"$sdk/README.txt" <<'TEXT'
This is not a Java SDK. It is the launcher test bench's stand-in: its
jre\bin\client\jvm.dll answers the JNI calls of the launchers and prints what
it received (standin.ini beside it: print=1). java.exe and the archives are
empty placeholders.
TEXT
printf 'print=1\r\n' >"$sdk/jre/bin/client/standin.ini"
touch "$sdk/jre/bin/java.exe" "$sdk/lib/tools.jar" "$sdk/lib/dt.jar" \
  "$demo/ide/lib/tavi-loader.jar" "$demo/ide/lib/tavi-ide.jar" "$demo/ide/lib/tavi-editor.jar" \
  "$demo/ide/lib/ext/parser.jar"
printf -- '-client KNOWN\r\n-hotspot ALIASED_TO -client\r\n' >"$sdk/jre/lib/i386/jvm.cfg"
printf 'class Hello {}\r\n' >"$demo/projects/Hello.java"
cat >"$demo/ide/bin/tavi.conf" <<'CONF'
# The IDE's launcher configuration.
SetJavaHome ../../stand-in-jdk
SetJavaVM client
AddJavaLibPath ../lib
AddJavaLibPath ../lib/ext
AddVMOption -Xmx512m
SetMainClass ferrant.ideimpl.IdeMain
SetUserHomeVariable TAVI_DEMO_HOME
SetUpdateMainClass ferrant.ideimpl.update.Installer
SetUpdateClassPath ../lib/tavi-ide.jar
CONF
cat >"$demo/ide/bin/kaln.conf" <<'CONF'
# The compiler's launcher configuration.
SetJavaHome ../../stand-in-jdk
SetJavaVM client
AddJavaLibFile ../lib/ext/parser.jar
AddVMOption -Xmx256m
SetMainClass ferrant.compiler.Main
SetUserHomeVariable TAVI_DEMO_HOME
CONF
sed -i 's/$/\r/' "$demo/ide/bin/tavi.conf" "$demo/ide/bin/kaln.conf"

# run "what it shows" program args...
run() {
  printf '\n# %s\n$ %s\n' "$1" "$(shift; echo "$*")"
  shift
  (cd "$demo/projects" && TAVI_DEMO_HOME='C:\Users\demo\.tavi' TAVI_TEST_WINEPREFIX=$prefix \
    "$build/wine-run" "$demo/ide/bin/$@") || printf '(exit code %s)\n' "$?"
}

step "Running the launchers on the demo installation (its SDK is a stand-in, see $sdk/README.txt)"
run "The IDE launcher (-multi: no running IDE is looked for). A file that exists reaches main as a full path, one that does not as typed." \
  tavi.exe -verbose -multi Hello.java Missing.java
run "The compiler launcher: class path and VM made absolute against its directory, main run in the user's directory." \
  kaln.exe -verbose -d out Hello.java
run "A configuration file that cannot be opened: the message, and its number as exit code." \
  tavi.exe -nomsgbox -conf no-such.conf
