#!/usr/bin/env bash
# Configures and builds one CMake build directory with a given C++ compiler:
#   cmake-build.sh DIR COMPILER JOBS [CMAKE ARGUMENT...]
# With CMAKE_TARGETS set (names separated by blanks), it builds only those.
# CMake cannot change the compiler of a configured directory, so a directory
# that another compiler configured is started afresh.
set -eu
[ $# -ge 3 ] || { echo "usage: $0 DIR COMPILER JOBS [CMAKE ARGUMENT...]" >&2; exit 2; }
dir=$1 cxx=$2 jobs=$3
shift 3
cmake=${CMAKE:-.venv/bin/cmake}
path=$(command -v "$cxx") || { echo "error: no C++ compiler $cxx on PATH" >&2; exit 1; }
if [ -f "$dir/CMakeCache.txt" ] && [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")" != "$path" ]; then
  echo "$dir was configured with another compiler: starting it afresh with $path"
  rm -rf "$dir"
fi
"$cmake" -S . -B "$dir" -DCMAKE_CXX_COMPILER="$path" "$@"
targets=()
for t in ${CMAKE_TARGETS:-}; do targets+=(--target "$t"); done
"$cmake" --build "$dir" -j "$jobs" "${targets[@]}"
