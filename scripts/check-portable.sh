#!/bin/sh
# The text and parsing logic includes no Windows header: every source that is
# not a *_win.cpp file compiles with the host's own compiler.
set -eu
compiler=${1:-g++}
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
for source in "$top"/common/*.cpp "$top"/ide/*.cpp; do
  case "$source" in *_win.cpp) continue ;; esac
  if ! "$compiler" -std=c++17 -fsyntax-only -Wall -Wextra -Werror \
      -I"$top/common" -I"$top/ide" -I"$top/resources" "$source"; then
    echo "not portable: $source" >&2
    status=1
  fi
done
exit $status
