#!/bin/sh
# Sets up the machine, builds the launchers and runs them on a demo
# installation: an IDE directory with its launchers and tavi.conf, and a
# stand-in SDK tree (no Java can be installed here, so its java.exe and
# jvm.dll are placeholders; the VM launch itself comes with a later step).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
"$top/scripts/setup-debian.sh"
"$top/scripts/build.sh" "$build" >/dev/null

demo=$build/demo
rm -rf "$demo"
mkdir -p "$demo/ide/bin" "$demo/ide/lib" "$demo/projects" \
  "$demo/jdk/jre/bin/client" "$demo/jdk/jre/bin/server" "$demo/jdk/jre/lib/i386" "$demo/jdk/lib"
cp "$build/bin/taviw.exe" "$build/bin/tavi.exe" "$demo/ide/bin/"
touch "$demo/jdk/jre/bin/java.exe" "$demo/jdk/jre/bin/client/jvm.dll" \
  "$demo/jdk/jre/bin/server/jvm.dll" "$demo/jdk/lib/tools.jar" \
  "$demo/ide/lib/tavi-ide.jar" "$demo/ide/lib/tavi-editor.jar"
printf -- '-client KNOWN\r\n-server KNOWN\r\n-hotspot ALIASED_TO -client\r\n' \
  >"$demo/jdk/jre/lib/i386/jvm.cfg"
printf 'class Hello {}\r\n' >"$demo/projects/Hello.java"
cat >"$demo/ide/bin/tavi.conf" <<'CONF'
# The IDE's launcher configuration.
SetJavaHome ../../jdk
AddJavaLibPath ../lib
AddVMOption -Xmx512m
SetMainClass ferrant.ideimpl.IdeMain
SetUserHomeVariable TAVI_DEMO_HOME
CONF
sed -i 's/$/\r/' "$demo/ide/bin/tavi.conf"

run() {
  printf '\n$ %s\n' "$*"
  (cd "$demo/projects" && TAVI_DEMO_HOME='C:\Users\demo\.tavi' \
    "$build/wine-run" "$demo/ide/bin/tavi.exe" "$@") || printf '(exit code %s)\n' "$?"
}

echo "Demo installation in $demo"
run -help
run -verbose -client Hello.java Missing.java
run -nomsgbox -conf no-such.conf
