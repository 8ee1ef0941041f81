#!/usr/bin/env bash
# Prints the path of a working Python 3.12 interpreter, or fails with a hint.
set -u
if command -v python3.12 >/dev/null 2>&1 && python3.12 -c 'import sys; assert sys.version_info[:2] == (3, 12)' 2>/dev/null; then
  command -v python3.12
  exit 0
fi
root=$(pyenv root 2>/dev/null || echo "$HOME/.pyenv")
for p in $(ls -d "$root"/versions/3.12.*/bin/python3.12 2>/dev/null | sort -V -r); do
  if "$p" -c 'import sys' 2>/dev/null; then echo "$p"; exit 0; fi
done
echo "error: Python 3.12 not found (looked for python3.12 on PATH and under $root/versions)" >&2
exit 1
