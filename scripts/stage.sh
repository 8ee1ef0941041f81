#!/usr/bin/env bash
# Runs one stage of the build or the tests with its output kept in
# build-logs/NAME.log, and says in one line how it went:
#   stage.sh NAME KIND COMMAND [ARGUMENT...]
# KIND picks what the line reports: build (CMake with Ninja), ctest, pytest,
# fuzz (fuzz/run.py) or plain. When the stage fails, its whole output comes
# first. VERBOSE=1 shows the output as it comes, as well.
set -u
[ $# -ge 3 ] || { echo "usage: $0 NAME KIND COMMAND [ARGUMENT...]" >&2; exit 2; }
name=$1 kind=$2
shift 2
mkdir -p build-logs
log=build-logs/$name.log
printf '+ %s\n' "$*" >"$log"
SECONDS=0
if [ "${VERBOSE:-0}" != 0 ]; then
  "$@" 2>&1 | tee -a "$log"
  rc=${PIPESTATUS[0]}
else
  "$@" >>"$log" 2>&1
  rc=$?
fi
elapsed=$((SECONDS / 60))m$(printf '%02d' $((SECONDS % 60)))s

# What the stage did, from its output.
summary() {
  case "$kind" in
    build)
      if grep -q '^ninja: no work to do' "$log"; then
        echo "up to date"
      else
        local steps
        steps=$(grep -oE '^\[[0-9]+/[0-9]+\]' "$log" | tail -n 1 | sed -E 's/^\[[0-9]+\/([0-9]+)\]/\1/')
        echo "${steps:-0} steps"
      fi ;;
    ctest)
      local line skipped
      line=$(grep -E '[0-9]+% tests passed' "$log" | tail -n 1)
      skipped=$(grep -cE '\((Skipped|Disabled)\)$' "$log")
      echo "${line:-no test summary}, $skipped skipped or disabled" ;;
    pytest)
      grep -v '^[[:space:]]*$' "$log" | tail -n 1 | sed -E 's/^=+ //; s/ =+$//' ;;
    fuzz)
      local head ok
      head=$(grep -E '^fuzzing ' "$log" | tail -n 1)
      ok=$(grep -cE '^fuzz_[a-z0-9_]+: ok,' "$log")
      echo "${head:-no harness run}: $ok ok" ;;
    *)
      echo "done" ;;
  esac
}

if [ "$rc" -eq 0 ]; then
  printf '%-12s ok      %s  [%s]\n' "$name" "$(summary)" "$elapsed"
else
  [ "${VERBOSE:-0}" != 0 ] || cat "$log"
  printf '%-12s FAILED  exit status %d  [%s]; the output above is in %s\n' "$name" "$rc" "$elapsed" "$log"
fi
exit "$rc"
