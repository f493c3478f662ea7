#!/bin/sh
# Makes both ZIP packages, the 32-bit and the 64-bit one:
#   scripts/package.sh [directory for the archives, default dist]
# Each build tree (build/ for 32-bit, build-x64/ for 64-bit) gets the three
# programs and the user guide's HTML pages, then cpack makes its archive,
# tavi-launchers-<version>-win32.zip and -win64.zip. TAVI_JOBS sets the
# number of compilers at once.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

for arch in 32 64; do
  case $arch in
  32) dir=$top/build ;;
  64) dir=$top/build-x64 ;;
  esac
  "$top/scripts/build.sh" "$dir" $arch "" taviw tavi kaln user_guide
  rm -f "$dir"/package/*.zip
  (cd "$dir" && cpack -G ZIP --config CPackConfig.cmake >"$dir/cpack.log" 2>&1) || {
    echo "package.sh: cpack failed in $dir:" >&2
    cat "$dir/cpack.log" >&2
    exit 1
  }
  for archive in "$dir"/package/*.zip; do
    cp "$archive" "$out/"
    echo "$out/$(basename "$archive")"
  done
done
