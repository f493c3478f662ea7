#!/bin/sh
# Creates a Wine prefix for the tests: no .NET or HTML engine, the null
# graphics driver (windows, message boxes and DDE work without a display).
set -eu
prefix=$1
WINEPREFIX=$prefix
WINEDEBUG=-all
WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# Bumped whenever the prefix's settings below change.
version=3
if [ "$(cat "$prefix/.tavi-ready" 2>/dev/null)" = "$version" ]; then
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix"
wineboot -i </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
# A program that crashes ends at once: its "debugger" is a command that only
# exits (without one Wine starts its own, which waits for ever here).
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
  /d 'C:\windows\system32\cmd.exe /c exit %ld %ld' /f </dev/null >/dev/null 2>&1
# The first program in a new prefix is slow and chatty; get it over with.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wineserver -w
echo "$version" >"$prefix/.tavi-ready"
