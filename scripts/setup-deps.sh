#!/usr/bin/env bash
# Installs the Debian packages of the named groups when they are missing (as
# root), otherwise says which ones to install. Groups:
#   module  building and installing the module (make install, make demo)
#   test    what the tests, the fuzzing harnesses and development add:
#           GoogleTest, clang with its sanitizer and fuzzing runtimes, and
#           clang-format
#   bench   valgrind, whose callgrind counts instructions (make
#           bench-instructions)
set -eu
[ $# -gt 0 ] || { echo "usage: $0 GROUP... (module, test, bench)" >&2; exit 2; }
pkgs=()
for group in "$@"; do
  case "$group" in
    module) pkgs+=(g++ make libicu-dev libyaml-dev) ;;
    test)   pkgs+=(libgtest-dev clang-14 libclang-rt-14-dev clang-format-14) ;;
    bench)  pkgs+=(valgrind) ;;
    *) echo "error: unknown package group: $group (known: module, test, bench)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q "${missing[@]}" >/dev/null; }
else
  echo "error: missing Debian packages: ${missing[*]} (run as root, or: sudo apt-get install ${missing[*]})" >&2
  exit 1
fi
