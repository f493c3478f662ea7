#!/bin/sh
# Installs what the host fuzzing build needs on Debian 12: clang with its
# libFuzzer and sanitizer run times, the symbolizer for readable reports,
# CMake and Ninja. Installs only what is missing; needs root or sudo then.
set -eu

packages="clang-14 libclang-rt-14-dev llvm-14 cmake ninja-build clang-format-14"

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
if [ -z "$missing" ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "setup-fuzz: missing packages:$missing; run as root or install sudo" >&2
  exit 1
fi

echo "setup-fuzz: installing$missing"
$as_root apt-get update -q
# shellcheck disable=SC2086 # one word per package
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
