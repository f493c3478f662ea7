#!/bin/sh
# What the programs import: nothing that a supported Windows may lack
# (AddDllDirectory and RemoveDllDirectory are looked up at run time), and not
# shell32's argument splitter, which only a refused argument needs and which
# would cost every start the loading of shell32.
# Usage: check-imports.sh OBJDUMP PROGRAM...
set -eu
objdump=$1
shift
status=0
for program in "$@"; do
  imports=$("$objdump" -p "$program")
  for name in AddDllDirectory RemoveDllDirectory CommandLineToArgvW; do
    if printf '%s\n' "$imports" | grep -qw "$name"; then
      echo "$program imports $name" >&2
      status=1
    fi
  done
done
exit $status
