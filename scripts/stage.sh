#!/usr/bin/env bash
# Runs one stage of the build or the tests with its output kept in
# build-logs/NAME.log, and says in one line how it went:
#   stage.sh NAME KIND COMMAND [ARGUMENT...]
# KIND picks what the line reports: build (CMake with Ninja), ctest, pytest,
# fuzz (fuzz/run.py) or plain. When the stage fails, its whole output comes
# first; for ctest, only the failing tests' output and the summary, when ctest
# names the tests that failed. VERBOSE=1 shows the output as it comes, as well.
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

# From a failed ctest's output: the command, the lines of the tests that ctest
# lists as failed (their result line, and the output that --output-on-failure
# prints after it, or after their start line when the test could not run),
# then ctest's summary. With -j the start and result lines of other tests come
# in between, but each test's output is printed in one piece after one of its
# own lines. Prints nothing when ctest names no failed test.
failed_tests() {
  awk '
    function id(line,   s) {
      s = line
      sub(/^[ \t]*(Start +|[0-9]+\/[0-9]+ Test +#)?/, "", s)
      return s + 0
    }
    NR == FNR {
      if ($0 == "The following tests FAILED:") { listing = 1; next }
      if (listing && /^[ \t]+[0-9]+ - /) { failed[id($0)] = 1; found = 1 } else listing = 0
      next
    }
    !found { exit }
    FNR == 1 { print; next }
    /^[0-9]+% tests passed/ { summary = 1 }
    summary { print; next }
    /^ *Start +[0-9]+: / { show = (id($0) in failed); header = $0; next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { show = (id($0) in failed); header = ""; if (show) print; next }
    show { if (header != "") { print header; header = "" } print }
  ' "$log" "$log"
}

if [ "$rc" -eq 0 ]; then
  printf '%-12s ok      %s  [%s]\n' "$name" "$(summary)" "$elapsed"
else
  failures=
  [ "$kind" != ctest ] || failures=$(failed_tests)
  if [ "${VERBOSE:-0}" = 0 ]; then
    if [ -n "$failures" ]; then printf '%s\n' "$failures"; else cat "$log"; fi
  fi
  if [ -n "$failures" ]; then
    where="above are the failing tests; every test's output is in $log"
  else
    where="the output above is in $log"
  fi
  printf '%-12s FAILED  exit status %d  [%s]; %s\n' "$name" "$rc" "$elapsed" "$where"
fi
exit "$rc"
