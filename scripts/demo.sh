#!/bin/sh
# Sets up the machine, builds the launchers and runs them on a demo
# installation: an IDE directory with its launchers, configuration files and
# archives, beside a stand-in SDK. No Java can be installed here: the SDK's
# jvm.dll is the test bench's stand-in VM, which runs no Java but shows what
# a launcher hands to a VM. It runs in a Wine prefix of its own.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
"$top/scripts/setup-debian.sh"
"$top/scripts/build.sh" "$build" >/dev/null
prefix=$build/wineprefix-demo
"$top/scripts/prepare-wine-prefix.sh" "$prefix"

demo=$build/demo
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

echo "Demo installation in $demo (its SDK is a stand-in, see $sdk/README.txt)"
run "The IDE launcher (-multi: no running IDE is looked for). A file that exists reaches main as a full path, one that does not as typed." \
  tavi.exe -verbose -multi Hello.java Missing.java
run "The compiler launcher: class path and VM made absolute against its directory, main run in the user's directory." \
  kaln.exe -verbose -d out Hello.java
run "A configuration file that cannot be opened: the message, and its number as exit code." \
  tavi.exe -nomsgbox -conf no-such.conf
