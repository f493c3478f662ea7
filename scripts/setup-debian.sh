#!/bin/sh
# Installs what the project needs on a fresh Debian 12 machine: the i686
# mingw-w64 cross compilers (posix threads), Wine with its 32-bit part, CMake,
# GoogleTest's sources, a host compiler and a JDK for its JNI header (jni.h).
set -eu
packages="g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 \
  wine wine32:i386 cmake make googletest g++ util-linux openjdk-17-jdk-headless"

missing=""
for package in $packages; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
