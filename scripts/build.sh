#!/bin/sh
# Configures and builds the programs, the tests and the Wine prefixes of the
# tests.
#   build.sh                         the 32-bit build into build/ and the
#                                    64-bit one into build-x64/, whose tests
#                                    also run the 32-bit programs beside its
#                                    own
#   build.sh <dir> [32|64] [utf8]    one build into dir (default 32-bit);
#                                    utf8: with UTF-8 as the programs' ANSI
#                                    code page (TAVI_UTF8_CODE_PAGE)
# TAVI_JOBS sets the number of compile jobs (default: all cores).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TAVI_JOBS:-$(nproc)}

# build_one <dir> <32|64> <""|utf8> [cmake options...]
build_one() {
  case "$2" in
  32) toolchain=i686-w64-mingw32 ;;
  64) toolchain=x86_64-w64-mingw32 ;;
  *)
    echo "build.sh: the architecture is 32 or 64, not '$2'" >&2
    exit 2
    ;;
  esac
  dir=$1
  utf8=OFF
  if [ "${3:-}" = utf8 ]; then
    utf8=ON
  elif [ -n "${3:-}" ]; then
    echo "build.sh: unknown build option '$3' (utf8)" >&2
    exit 2
  fi
  shift 3
  cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$toolchain.cmake" \
    -DTAVI_UTF8_CODE_PAGE=$utf8 -DTAVI_WARNINGS_AS_ERRORS=ON "$@" --no-warn-unused-cli >/dev/null
  cmake --build "$dir" -j "$jobs"
}

if [ $# -eq 0 ]; then
  build_one "$top/build" 32 ""
  build_one "$top/build-x64" 64 "" -DTAVI_COMPANION_BUILD="$top/build"
else
  build_one "$1" "${2:-32}" "${3:-}"
fi
