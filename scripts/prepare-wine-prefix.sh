#!/bin/sh
# Creates a Wine prefix for the tests: no .NET or HTML engine, the null
# graphics driver (windows, message boxes and DDE work without a display).
#   prepare-wine-prefix.sh <prefix> [win32|win64] [locale]
# A win32 prefix runs the 32-bit programs only; a win64 prefix the 64-bit
# programs (and 32-bit ones through WoW64). With a locale (C.UTF-8,
# ru_RU.UTF-8, ...) the prefix is made in it and wine-run runs its programs in
# it: Wine takes a program's ANSI code page from the locale.
set -eu
prefix=$1
arch=${2:-win32}
locale=${3:-}
if [ -n "$locale" ]; then
  # Without the locale on the machine Wine garbles every name outside ASCII.
  if ! locale -a 2>/dev/null | grep -qix "$(echo "$locale" | sed 's/UTF-8$/utf8/')"; then
    echo "prepare-wine-prefix.sh: the locale $locale is missing on this machine" \
      "(scripts/setup-debian.sh generates it)" >&2
    exit 1
  fi
  LC_ALL=$locale
  export LC_ALL
fi
WINEPREFIX=$prefix
WINEARCH=$arch
WINEDEBUG=-all
WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES

# Bumped whenever the prefix's settings below change.
version="4 $arch${locale:+ $locale}"
if [ "$(cat "$prefix/.tavi-ready" 2>/dev/null)" = "$version" ]; then
  exit 0
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# step "what" command...: runs the command, and on failure says what failed
# with the command's own output.
step() {
  what=$1
  shift
  if ! "$@" </dev/null >"$log" 2>&1; then
    echo "prepare-wine-prefix.sh: $what failed in $prefix (WINEARCH=$arch):" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}

rm -rf "$prefix"
mkdir -p "$prefix"
step "creating the prefix (wineboot -i)" wineboot -i
step "setting the null graphics driver" \
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
# A program that crashes ends at once: its "debugger" is a command that only
# exits (without one Wine starts its own, which waits for ever here).
step "setting the crash debugger" \
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
  /d 'C:\windows\system32\cmd.exe /c exit %ld %ld' /f
# The first program in a new prefix is slow and chatty; get it over with.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
step "waiting for the wineserver" wineserver -w
if [ -n "$locale" ]; then
  echo "$locale" >"$prefix/.tavi-locale"
fi
echo "$version" >"$prefix/.tavi-ready"
