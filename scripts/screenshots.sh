#!/bin/sh
# Takes the user guide's pictures from the real programs and writes them into
# docs/:
#   scripts/screenshots.sh [build directory, default build]
#
# The programs run in a Wine prefix of the script's own (build/
# wineprefix-screenshots) with Wine's X11 display driver, on a Wine desktop
# of a fixed size shown by Xvfb; the tests keep the null driver in theirs.
# The pictures are the same on every machine: Wine's own fonts (Debian's
# fonts-wine, the installed files or the package's) are put into that prefix,
# so that the window buttons are drawn as on Windows; Wine sees no other font
# of the machine nor its font settings (an empty fontconfig configuration);
# the locale and the font smoothing are fixed. Every wait has a limit.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
docs=$top/docs
width=800
height=500
work=$build/screenshots
prefix=$build/wineprefix-screenshots

for program in Xvfb python3 wine wineserver; do
  command -v "$program" >/dev/null 2>&1 || {
    echo "screenshots.sh: $program is missing (scripts/setup-debian.sh installs it)" >&2
    exit 1
  }
done
# A 64-bit library that a 32-bit launcher refuses with message 3.
wide_dll=""
for candidate in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/version.dll \
  /usr/lib/wine/x86_64-windows/version.dll; do
  [ -f "$candidate" ] && wide_dll=$candidate && break
done
[ -n "$wide_dll" ] || {
  echo "screenshots.sh: no 64-bit Wine DLL found for message 3 (the package wine64)" >&2
  exit 1
}
for program in taviw.exe standin/jvm.dll; do
  [ -f "$build/bin/$program" ] || {
    echo "screenshots.sh: $build/bin/$program is missing; build first (scripts/build.sh)" >&2
    exit 1
  }
done

LC_ALL=C.UTF-8
export LC_ALL
# Only the Java homes of the pictures' own fixtures are offered.
unset JAVA_HOME
"$top/scripts/prepare-wine-prefix.sh" "$prefix"
WINEPREFIX=$prefix
WINEDEBUG=-all
WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

rm -rf "$work"
mkdir -p "$work"
# No font directory and no rendering rule of the machine's fontconfig: the
# installed font packages (and their settings) change no picture.
mkdir -p "$work/fontconfig-cache"
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' \
  "$work/fontconfig-cache" >"$work/fonts.conf"
FONTCONFIG_FILE=$work/fonts.conf
export FONTCONFIG_FILE
xvfb_pid=""
finish() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap finish EXIT
trap 'exit 130' INT TERM

# Wine's fonts in this prefix in either case: the installed ones, or the
# package's files, fetched once into the build directory.
fonts=$prefix/drive_c/windows/Fonts
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/* "$fonts/"
elif [ ! -f "$fonts/marlett.ttf" ]; then
  (cd "$work" && apt-get download fonts-wine >/dev/null 2>&1) || {
    echo "screenshots.sh: could not fetch Debian's fonts-wine (apt-get download fonts-wine)" >&2
    exit 1
  }
  dpkg-deb -x "$work"/fonts-wine_*.deb "$work/fonts-wine"
  cp --remove-destination "$work"/fonts-wine/usr/share/wine/fonts/* "$fonts/"
fi

# The screen is larger than the Wine desktop, so that the pointer, which
# starts in the screen's centre, lies outside every picture.
mkdir -p "$work/screen"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -fbdir "$work/screen" -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.2
done
[ -s "$work/display" ] || {
  echo "screenshots.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
}
DISPLAY=:$(cat "$work/display")
export DISPLAY

wineserver -k 2>/dev/null || true
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${width}x$height" /f \
  >/dev/null 2>&1
# Grey-scale smoothing whatever the machine's settings would give.
wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothing /d 2 /f >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 1 /f \
  >/dev/null 2>&1
# A caret that never blinks: a picture never depends on the moment it is taken.
wine reg add 'HKCU\Control Panel\Desktop' /v CursorBlinkRate /d -1 /f >/dev/null 2>&1
# Neither a Java home remembered by an earlier run nor the file types.
wine reg delete 'HKCU\Software\Ferrant' /f >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true

# An installation and two SDKs: one whole (the stand-in VM, silent, so that
# the console shows the launcher's own lines), one without a VM.
drive=$prefix/drive_c
offered='Program Files/Java/jdk1.8.0_202'
rm -rf "$drive/Tavrin" "$drive/stand-in-jdk" "$drive/jdk-without-vm" "$drive/jdk-64-bit" \
  "$drive/work" "$drive/$offered"
mkdir -p "$drive/Tavrin/bin" "$drive/Tavrin/lib" "$drive/stand-in-jdk/jre/bin/client" \
  "$drive/stand-in-jdk/jre/lib/i386" "$drive/stand-in-jdk/lib" "$drive/jdk-without-vm/jre/bin" \
  "$drive/work/hello"
cp "$build/bin/taviw.exe" "$drive/Tavrin/bin/"
cp "$build/bin/standin/jvm.dll" "$drive/stand-in-jdk/jre/bin/client/"
printf -- '-client KNOWN\r\n' >"$drive/stand-in-jdk/jre/lib/i386/jvm.cfg"
# A 64-bit SDK's layout, whose jvm.dll the 32-bit taviw refuses.
mkdir -p "$drive/jdk-64-bit/jre/bin/server" "$drive/jdk-64-bit/jre/lib/i386" "$drive/jdk-64-bit/lib"
cp "$wide_dll" "$drive/jdk-64-bit/jre/bin/server/jvm.dll"
printf -- '-server KNOWN\r\n' >"$drive/jdk-64-bit/jre/lib/i386/jvm.cfg"
touch "$drive/jdk-64-bit/jre/bin/java.exe" \
  "$drive/stand-in-jdk/jre/bin/java.exe" "$drive/jdk-without-vm/jre/bin/java.exe" \
  "$drive/Tavrin/lib/tavi-loader.jar" "$drive/work/hello/Hello.java"
# The Java the machine has, named by JAVA_HOME: a copy of the whole SDK.
mkdir -p "$drive/$(dirname "$offered")"
cp -a "$drive/stand-in-jdk" "$drive/$offered"

# shoot NAME CONFIGURATION ARGUMENTS...: runs taviw with that tavi.conf and
# writes docs/NAME.png of what it shows, then ends it.
shoot() {
  name=$1
  printf '%s\r\n' "$2" >"$drive/Tavrin/bin/tavi.conf"
  shift 2
  (cd "$drive/work/hello" && exec wine 'C:\Tavrin\bin\taviw.exe' "$@" \
    </dev/null >"$work/$name.out" 2>&1) &
  launcher=$!
  if ! python3 "$top/scripts/framebuffer_png.py" "$work/screen/Xvfb_screen0" "$width" "$height" \
    "$docs/$name.png" --wait 60; then
    echo "screenshots.sh: taviw $* showed nothing within 60 s; its output:" >&2
    cat "$work/$name.out" >&2
    exit 1
  fi
  wineserver -k 2>/dev/null || true
  wait "$launcher" || true
  echo "docs/$name.png"
}

shoot java-home-prompt 'SetJavaHome C:\no-java-here'
JAVA_HOME='C:\Program Files\Java\jdk1.8.0_202'
export JAVA_HOME
shoot java-home-offered 'SetJavaHome C:\no-java-here'
unset JAVA_HOME
shoot message-box 'SetJavaHome C:\jdk-without-vm'
shoot message-3 "$(printf 'SetJavaHome C:\\jdk-64-bit\r\nSetJavaVM server')"
shoot console-window "$(printf 'SetJavaHome C:\\stand-in-jdk\r\nSetJavaVM client')" -console -verbose -multi Hello.java
