#!/bin/sh
# Configures and builds the programs, the tests and the Wine prefixes of the
# tests.
#   build.sh                      the 32-bit build into build/ and the
#                                 64-bit one into build-x64/, whose tests
#                                 also run the 32-bit programs beside its own
#   build.sh <dir> [32|64] [utf8] [target...]
#                                 one build into dir (default 32-bit); utf8:
#                                 with UTF-8 as the programs' ANSI code page
#                                 (TAVI_UTF8_CODE_PAGE); only the targets
#                                 named, when any are
# TAVI_JOBS sets the number of compilers at once (default: one per core);
# TAVI_COMPANION_BUILD names, for a single build, the 32-bit ANSI tree whose
# programs its tests run beside its own. TAVI_WINE_TEMPLATES names the folder
# of the Wine prefixes' templates, which the build trees then share (default:
# each tree's own; build/'s for the two builds made without arguments).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/jobs.sh"

# build_one <dir> <32|64> <""|utf8> <the 32-bit tree for a 64-bit build, or ""> [target...]
build_one() {
  dir=$1
  case "$2" in
  32) toolchain=i686-w64-mingw32 ;;
  64) toolchain=x86_64-w64-mingw32 ;;
  *)
    echo "build.sh: the architecture is 32 or 64, not '$2'" >&2
    exit 2
    ;;
  esac
  case "$3" in
  utf8) utf8=ON ;;
  "") utf8=OFF ;;
  *)
    echo "build.sh: unknown build option '$3' (utf8)" >&2
    exit 2
    ;;
  esac
  companion=$4
  shift 4
  # configure [cmake option...]
  configure() {
    cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$toolchain.cmake" \
      -DTAVI_UTF8_CODE_PAGE=$utf8 -DTAVI_WARNINGS_AS_ERRORS=ON \
      ${TAVI_WINE_TEMPLATES:+"-DTAVI_WINE_TEMPLATES=$TAVI_WINE_TEMPLATES"} "$@" \
      --no-warn-unused-cli >/dev/null
  }
  if [ -n "$companion" ]; then
    configure -DTAVI_COMPANION_BUILD="$companion"
  else
    configure
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$dir" -j "$jobs" --target "$@"
  else
    cmake --build "$dir" -j "$jobs"
  fi
}

if [ $# -eq 0 ]; then
  TAVI_WINE_TEMPLATES=${TAVI_WINE_TEMPLATES:-$top/build/wineprefix-templates}
  build_one "$top/build" 32 "" ""
  build_one "$top/build-x64" 64 "" "$top/build"
else
  dir=$1
  arch=${2:-32}
  utf8=${3:-}
  if [ $# -gt 3 ]; then shift 3; else set --; fi
  build_one "$dir" "$arch" "$utf8" "${TAVI_COMPANION_BUILD:-}" "$@"
fi
