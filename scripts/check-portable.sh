#!/bin/sh
# The text and parsing logic includes no Windows header: every source that is
# not a *_win.cpp file compiles with the host's own compiler.
set -eu
compiler=${1:-g++}
# The directory of a JDK's jni.h; its jni_md.h is the project's own.
jni=${2:-/usr/lib/jvm/java-17-openjdk-amd64/include}
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
for source in "$top"/common/*.cpp "$top"/ide/*.cpp "$top"/compiler/*.cpp; do
  case "$source" in *_win.cpp) continue ;; esac
  if ! "$compiler" -std=c++17 -fsyntax-only -Wall -Wextra -Werror \
      -I"$top/common" -I"$top/ide" -I"$top/compiler" -I"$top/resources" \
      -isystem "$jni" "$source"; then
    echo "not portable: $source" >&2
    status=1
  fi
done
exit $status
