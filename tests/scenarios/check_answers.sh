#!/usr/bin/env bash
# Runs one scenario through the native script host on a fresh store and compares every answer
# with the scenario's reviewed expected answers, line for line.
#   check_answers.sh HOST SCENARIO EXPECTED WORKDIR -- OPTION...
set -euo pipefail

host=$1
scenario=$2
expected=$3
work=$4
shift 4
[ "$1" = -- ] && shift

rm -rf "$work"
mkdir -p "$work"
"$host" init "$work/store"
"$host" run --store "$work/store" "$@" <"$scenario" >"$work/answers.out"
diff -u --label expected --label answers "$expected" "$work/answers.out" || {
  echo "the answers differ from $expected" >&2
  exit 1
}
echo "$(wc -l <"$expected") answers as expected"
