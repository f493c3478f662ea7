#!/bin/sh
# prepare-wine-prefix.sh as a build meets it: a folder it did not make stays
# as it was, whatever its name or content; an empty folder and a prefix of
# its own become a new prefix, which shares the template's large files and
# holds its own registry.
#   prepare_prefix_test.sh <prepare-wine-prefix.sh> <templates folder> <win32|win64>
set -u
script=$1
templates=$2
arch=$3
failures=0
work=$(mktemp -d "${TMPDIR:-/tmp}/prepare-prefix-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
TAVI_WINE_TEMPLATES=$templates
export TAVI_WINE_TEMPLATES

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# state <folder>: every name below it with its type, size and content sum.
state() {
  (cd "$1" && find . -printf '%y %s %p\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# prepare <folder> [option]: the script with a limit; its output in $work/log.
prepare() {
  timeout -k 5 600 "$script" ${2:+"$2"} "$1" "$arch" >"$work/log" 2>&1
}

# Folders the script did not make, each with what might be mistaken for a
# prefix: a user's folder, an existing Wine prefix without the script's mark,
# a folder with the build's mark of a ready prefix but not the script's own.
make_foreign() {
  case $1 in
  user_folder)
    mkdir -p "$2/sub"
    echo keep >"$2/notes.txt"
    echo keep >"$2/sub/data"
    ;;
  wine_prefix)
    mkdir -p "$2/drive_c/windows" "$2/dosdevices"
    echo 'WINE REGISTRY Version 2' >"$2/system.reg"
    echo 1 >"$2/.update-timestamp"
    ;;
  marker_elsewhere)
    mkdir -p "$2/inner"
    echo "5 $arch" >"$2/inner/.tavi-ready"
    : >"$2/inner/.tavi-made"
    echo "5 $arch" >"$2/.tavi-ready"
    ;;
  esac
}

for kind in user_folder wine_prefix marker_elsewhere; do
  for option in "" --fresh; do
    case_name="$kind${option:+ $option}"
    folder=$work/$kind$option
    make_foreign "$kind" "$folder"
    before=$(state "$folder")
    if prepare "$folder" "$option"; then
      fail "$case_name: the script accepted a folder it did not make: $(cat "$work/log")"
    fi
    grep -q "$folder exists and is not a prefix that this script made" "$work/log" ||
      fail "$case_name: no message naming the folder: $(cat "$work/log")"
    [ "$(state "$folder")" = "$before" ] || fail "$case_name: the folder changed"
  done
done

# A file at the prefix's name stays too.
echo keep >"$work/a_file"
prepare "$work/a_file" && fail "a file: the script accepted it"
[ "$(cat "$work/a_file")" = keep ] || fail "a file: it changed"

# An empty folder becomes the prefix.
prefix=$work/empty
mkdir "$prefix"
prepare "$prefix" || fail "an empty folder: $(cat "$work/log")"
[ -f "$prefix/system.reg" ] && [ -f "$prefix/.tavi-ready" ] ||
  fail "an empty folder: no prefix was made in it"

# The copy: large files linked to the template, the registry and the small
# files its own.
template=$templates/$arch
big=$(cd "$prefix" && find drive_c -type f -size +63k -links 1 | head -n 3)
[ -z "$big" ] || fail "large files not shared with the template: $big"
for reg in system.reg user.reg userdef.reg drive_c/windows/win.ini; do
  [ "$(stat -c %h "$prefix/$reg")" = 1 ] || fail "$reg is shared with another prefix"
  cmp -s "$prefix/$reg" "$template/$reg" || fail "$reg differs from the template's"
done
[ "$(cat "$prefix/.update-timestamp")" = disable ] ||
  fail "the copy would update itself through its links"

# A prefix of its own: ready stays as it is, --fresh makes it again.
echo planted >"$prefix/drive_c/planted"
prepare "$prefix" || fail "a ready prefix: $(cat "$work/log")"
[ -f "$prefix/drive_c/planted" ] || fail "a ready prefix was made again"
# The build's mark gone (CMake deletes it when the command changes): made again.
rm "$prefix/.tavi-ready"
prepare "$prefix" || fail "a prefix without its build mark: $(cat "$work/log")"
[ ! -e "$prefix/drive_c/planted" ] || fail "a prefix without its build mark was kept"
echo planted >"$prefix/drive_c/planted"
prepare "$prefix" --fresh || fail "--fresh: $(cat "$work/log")"
[ ! -e "$prefix/drive_c/planted" ] || fail "--fresh left the old prefix"
[ -f "$prefix/system.reg" ] || fail "--fresh made no prefix"
# Nothing of the scratch folders is left beside it.
leftovers=$(find "$work" -maxdepth 1 -name '.*making*')
[ -z "$leftovers" ] || fail "scratch folders left: $leftovers"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "prepare-wine-prefix.sh: all cases passed"
