#!/usr/bin/env bash
# Runs one scenario of JSON lines through the native script host and through ofcache.exe under
# Wine, each on a fresh store of its own with the same options, and fails unless both answer
# every line, and answer it alike.
#   compare_hosts.sh SCENARIO WORKDIR NATIVE_HOST EMULATOR... WINDOWS_HOST -- OPTION...
# The stores lie below a folder with a Chinese name, so that the Windows host's command line,
# database path and INI path all carry text outside ASCII.
set -euo pipefail

scenario=$1
work=$2
native=$3
shift 3
windows=()
while [ "$1" != -- ]; do
  windows+=("$1")
  shift
done
shift
options=("$@")

if [ ! -x "$native" ]; then
  echo "no native host at $native: build the native preset first" >&2
  exit 1
fi

rm -rf "$work"
stores="$work/用户"
mkdir -p "$stores"

# Wine shows the Unix root as drive Z:.
windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

"$native" init "$stores/native"
"$native" run --store "$stores/native" "${options[@]}" <"$scenario" >"$work/native.out"

"${windows[@]}" init "$(windows_path "$stores/windows")"
# A Windows program ends its lines with CR LF.
"${windows[@]}" run --store "$(windows_path "$stores/windows")" "${options[@]}" <"$scenario" |
  tr -d '\r' >"$work/windows.out"

# A name mangled on the way would still be used alike by init and run: look for the real one.
if [ ! -f "$stores/windows/ofcache.db" ]; then
  echo "ofcache.exe did not use the store folder $stores/windows" >&2
  exit 1
fi

expected=$(grep -c . "$scenario")
for side in native windows; do
  answers=$(wc -l <"$work/$side.out")
  if [ "$answers" -ne "$expected" ]; then
    echo "the $side host answered $answers of $expected lines" >&2
    exit 1
  fi
done
if ! diff -u --label native --label windows "$work/native.out" "$work/windows.out"; then
  echo "the hosts answer differently" >&2
  exit 1
fi
echo "$expected answers alike"
