#!/bin/sh
# Installs what the project needs on a fresh Debian 12 machine: the i686 and
# x86-64 mingw-w64 cross compilers (posix threads), Wine with its 32-bit and
# 64-bit parts, CMake, GoogleTest's sources, a host compiler, a JDK for its
# JNI header (jni.h), the locales whose ANSI code pages the tests use, Xvfb
# for the screenshots of the user guide, and Python for the icon's drawing and
# the guide's check.
set -eu
packages="g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  wine wine32:i386 wine64 cmake make googletest g++ util-linux openjdk-17-jdk-headless \
  locales xvfb python3"
# Wine takes a program's ANSI code page from the Unix locale it starts in:
# 1253, 1251, 932, 936, 949 and 950 for these.
locales="el_GR.UTF-8 ru_RU.UTF-8 ja_JP.UTF-8 zh_CN.UTF-8 ko_KR.UTF-8 zh_TW.UTF-8"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
fi
as_root() {
  if [ -z "$sudo" ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "setup-debian.sh: installing packages and locales needs root; run it as root or install sudo" >&2
    exit 1
  fi
}

missing=""
for package in $packages; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
if [ -n "$missing" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

absent=""
for locale in $locales; do
  name=$(echo "$locale" | sed 's/UTF-8$/utf8/')
  locale -a 2>/dev/null | grep -qx "$name" || absent="$absent $locale"
done
if [ -n "$absent" ]; then
  for locale in $absent; do
    grep -q "^$locale UTF-8" /etc/locale.gen 2>/dev/null ||
      echo "$locale UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  done
  as_root locale-gen >/dev/null
fi
