#!/bin/sh
# Makes a Wine prefix for the tests: no .NET or HTML engine, the null
# graphics driver (windows, message boxes and DDE work without a display).
#   prepare-wine-prefix.sh [--fresh] <prefix> [win32|win64] [locale]
# A win32 prefix runs the 32-bit programs only; a win64 prefix the 64-bit
# programs (and 32-bit ones through WoW64). With a locale (C.UTF-8,
# ru_RU.UTF-8, ...) the prefix is made in it and wine-run runs its programs in
# it: Wine takes a program's ANSI code page from the locale. --fresh makes the
# prefix again even when it is ready.
#
# A prefix is a copy of a template, one per architecture and locale, kept in
# TAVI_WINE_TEMPLATES (default: wineprefix-templates beside the prefix). Its
# files of 64 KiB and more (libraries, fonts, code page tables; Wine writes
# them only when it updates a prefix, which the copies never do) are hard
# links into the template, and the templates' identical files are hard links
# to each other (a win64 prefix holds the 32-bit libraries too; the locales
# differ in the registry only). Everything else, the registry and the small
# files Wine writes (.ini, .inf), is copied plainly. Where no hard link can
# be made (another file system) the copy is the file system's copy-on-write
# one when it has it, else a plain one.
#
# A folder is only ever deleted when this script made it: a prefix or
# template carries .tavi-made from its making, and .tavi-ready once it is
# complete (the build's mark, which CMake deletes when the command that makes
# it changes). An existing folder without .tavi-made is refused, unless it is
# empty.
set -eu
fresh=no
if [ "${1:-}" = --fresh ]; then
  fresh=yes
  shift
fi
prefix=$1
arch=${2:-win32}
locale=${3:-}
me=prepare-wine-prefix.sh
case "$prefix" in
/*) ;;
*) prefix=$(pwd)/$prefix ;;
esac
templates=${TAVI_WINE_TEMPLATES:-$(dirname "$prefix")/wineprefix-templates}

if [ -n "$locale" ]; then
  # Without the locale on the machine Wine garbles every name outside ASCII.
  if ! locale -a 2>/dev/null | grep -qix "$(echo "$locale" | sed 's/UTF-8$/utf8/')"; then
    echo "$me: the locale $locale is missing on this machine" \
      "(scripts/setup-debian.sh generates it)" >&2
    exit 1
  fi
  LC_ALL=$locale
  export LC_ALL
fi
WINEARCH=$arch
WINEDEBUG=-all
WINEDLLOVERRIDES='mscoree,mshtml='
export WINEARCH WINEDEBUG WINEDLLOVERRIDES

# Bumped whenever the prefix's settings below change; a new Wine makes new
# prefixes (the copies never update themselves).
version="5 $arch${locale:+ $locale} $(wine --version 2>/dev/null)"

# Every wait has a limit; a step still running at it is ended.
limit=300
log=$(mktemp)
scratch=""
trap 'rm -f "$log"; [ -z "$scratch" ] || rm -rf "$scratch"' EXIT
trap 'exit 143' HUP INT TERM

# Progress: a line at least every 5 s while something takes its time.
said=$(date +%s)
say() {
  echo "$me: $*"
  said=$(date +%s)
}
# watch <pid> <what>: waits for the process with a line of progress while it
# runs; its exit code.
watch() {
  while kill -0 "$1" 2>/dev/null; do
    sleep 1
    if [ $(($(date +%s) - said)) -ge 5 ] && kill -0 "$1" 2>/dev/null; then
      say "still $2"
    fi
  done
  wait "$1"
}

# step "what" command...: runs the command within the limit; on failure says
# what failed, with the command's own output.
step() {
  what=$1
  shift
  timeout -k 5 "$limit" "$@" </dev/null >"$log" 2>&1 &
  if ! watch $! "$what"; then
    echo "$me: $what failed (WINEARCH=$arch, WINEPREFIX=$WINEPREFIX):" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}

ready() {
  [ "$(cat "$1/.tavi-ready" 2>/dev/null)" = "$version" ]
}

# clear <folder>: makes way for a new prefix at folder. Deletes it only when
# this script made it; leaves an empty one for the new prefix to fill.
clear() {
  if [ -f "$1/.tavi-made" ]; then
    WINEPREFIX=$1 timeout -k 5 30 wineserver -k 2>/dev/null || true
    rm -rf "$1"
  elif [ -e "$1" ] && [ -n "$(ls -A "$1" 2>/dev/null || echo not-a-folder)" ]; then
    echo "$me: $1 exists and is not a prefix that this script made;" \
      "it is left as it is (name another folder, or empty this one; a prefix of" \
      "an earlier version of the script, which had no .tavi-made, you delete)" >&2
    exit 1
  fi
}

# settle <scratch> <folder>: puts the finished scratch folder in place.
settle() {
  if [ -d "$2" ]; then
    (cd "$1" && find . -mindepth 1 -maxdepth 1 -exec mv {} "$2/" \;)
    rmdir "$1"
  else
    mv "$1" "$2"
  fi
  scratch=""
}

# share <scratch>: each large file of the new template that a finished
# template holds too becomes a link to that file; the finished templates,
# whose files prefixes may share already, stay as they are. A win64 template
# holds a win32 one's system32 in its syswow64.
share() {
  # The templates of the same architecture first: they hold most files at
  # the same place.
  finished=$(find "$templates" -mindepth 2 -maxdepth 2 -name .tavi-ready \
    ! -path "$templates/.*" -printf '%h\n' | awk -v own="$templates/$arch" '
      { print ($0 == own || index($0, own "-") == 1 ? 0 : 1), $0 }' | sort -n | cut -d' ' -f2-)
  [ -n "$finished" ] || return 0
  # One name a line: folders may hold blanks.
  IFS='
'
  (cd "$1" && find . -type f -size +63k) | while IFS= read -r file; do
    file=${file#./}
    other_place=$file
    case $file in
    drive_c/windows/syswow64/*) other_place=drive_c/windows/system32/${file#drive_c/windows/syswow64/} ;;
    drive_c/windows/system32/*) other_place=drive_c/windows/syswow64/${file#drive_c/windows/system32/} ;;
    esac
    for done in $finished; do
      for other in "$done/$file" "$done/$other_place"; do
        if [ -f "$other" ] && cmp -s "$other" "$1/$file"; then
          ln -f "$other" "$1/$file"
          continue 3
        fi
      done
    done
  done
}

# make_template <folder>: a new prefix made by Wine in the locale.
make_template() {
  scratch=$(mktemp -d "$templates/.making.XXXXXX")
  chmod 755 "$scratch"
  : >"$scratch/.tavi-made"
  WINEPREFIX=$scratch
  export WINEPREFIX
  say "making the template $1 (wineboot; about ten seconds)"
  step "making the template (wineboot -i)" wineboot -i
  step "setting the null graphics driver" \
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
  # A program that crashes ends at once: its "debugger" is a command that
  # only exits (without one Wine starts its own, which waits for ever here).
  step "setting the crash debugger" \
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /d 'C:\windows\system32\cmd.exe /c exit %ld %ld' /f
  # The first program in a new prefix is slow and chatty; get it over with.
  timeout -k 5 "$limit" wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  step "waiting for the template's wineserver" wineserver -w
  # One template at a time links to the finished ones and takes its place.
  (
    flock -w "$limit" 9 || exit 1
    share "$scratch" &
    watch $! "linking the template's files to the other templates'"
    echo "$version" >"$scratch/.tavi-ready"
    clear "$1"
    settle "$scratch" "$1"
  ) 9>"$templates/.linking.lock"
  scratch=""
}

# copy_prefix <template> <folder>
copy_prefix() {
  scratch=$(mktemp -d "$(dirname "$2")/.$(basename "$2").making.XXXXXX")
  chmod 755 "$scratch"
  if ! cp -al "$1/." "$scratch/" 2>/dev/null; then
    say "no hard links from $1 to $2 (another file system?); copying"
    rm -rf "$scratch"
    mkdir "$scratch"
    cp -a --reflink=auto "$1/." "$scratch/"
  fi
  # The registry, the prefix's own files at its top and the small files that
  # Wine writes, plainly copied.
  find "$scratch" -type f -links +1 \( -size -64k -o ! -path "$scratch/*/*" \) |
    while IFS= read -r file; do
      cp -p "$file" "$file.plain"
      mv -f "$file.plain" "$file"
    done
  rm -f "$scratch/.tavi-ready" "$scratch/.tavi-locale"
  : >"$scratch/.tavi-made"
  # A copy never updates itself: that would write through its hard links.
  echo disable >"$scratch/.update-timestamp"
  if [ -n "$locale" ]; then
    echo "$locale" >"$scratch/.tavi-locale"
  fi
  echo "$version" >"$scratch/.tavi-ready"
  clear "$2"
  settle "$scratch" "$2"
}

if [ "$fresh" = no ] && ready "$prefix"; then
  exit 0
fi
clear "$prefix"
mkdir -p "$templates" "$(dirname "$prefix")"
template=$templates/$arch${locale:+-$locale}
# One maker per template; the others wait for it (with a line of progress).
(
  trap 'rm -f "$log"; [ -z "$scratch" ] || rm -rf "$scratch"' EXIT
  waited=0
  until flock -n 8; do
    if [ $(($(date +%s) - said)) -ge 5 ]; then
      say "waiting for the template $template ($waited s)"
    fi
    [ $waited -lt "$limit" ] || {
      echo "$me: the template $template was still being made after $limit s" >&2
      exit 1
    }
    sleep 1
    waited=$((waited + 1))
  done
  ready "$template" || make_template "$template"
) 8>"$templates/.$arch${locale:+-$locale}.lock"
copy_prefix "$template" "$prefix"
