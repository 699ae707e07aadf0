#!/usr/bin/env bash
# Runs one scenario of JSON lines through the native script host and through ofcache.exe under
# Wine, each on a fresh store of its own with the same options, and fails unless both answer
# every line, and answer it alike.
#   compare_hosts.sh [--plugin DLL | --control OCX] [--expect ANSWERS] SCENARIO WORKDIR
#                    NATIVE_HOST EMULATOR... WINDOWS_HOST -- OPTION...
# The stores lie below a folder with a Chinese name, so that the Windows host's command line,
# database path and INI path all carry text outside ASCII.
# With --plugin, ofcache.exe also runs the scenario a third way, as a browser through the real
# plug-in library (--via npapi), and its answers must be the same too. The plug-in keeps its
# store where it always does, in the prefix user's application-data folder, on the system's
# clock (the driver lets #advance's seconds pass): that store is prepared fresh for the run and
# removed afterwards.
# With --control, the third way is an IE-like container through the real control library
# (--via activex), which keeps its store in the same place.
# A NATIVE_HOST of "-" leaves the native host out, for scenarios that only the real system
# answers (the machine identity, the companion programs): ofcache.exe's answers are then the reference.
set -euo pipefail

# With --expect, the answers must also be those of the file ANSWERS, line for line.
plugin=
control=
expect=
while true; do
  case $1 in
    --plugin) plugin=$2 ;;
    --control) control=$2 ;;
    --expect) expect=$2 ;;
    *) break ;;
  esac
  shift 2
done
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

if [ "$native" != - ] && [ ! -x "$native" ]; then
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

sides=()
if [ "$native" != - ]; then
  sides+=(native)
  "$native" init "$stores/native"
  "$native" run --store "$stores/native" "${options[@]}" <"$scenario" >"$work/native.out"
fi

"${windows[@]}" init "$(windows_path "$stores/windows")"
# A Windows program ends its lines with CR LF.
"${windows[@]}" run --store "$(windows_path "$stores/windows")" "${options[@]}" <"$scenario" |
  tr -d '\r' >"$work/windows.out"

# A name mangled on the way would still be used alike by init and run: look for the real one.
if [ ! -f "$stores/windows/ofcache.db" ]; then
  echo "ofcache.exe did not use the store folder $stores/windows" >&2
  exit 1
fi

sides+=(windows)
if [ -n "$plugin" ] || [ -n "$control" ]; then
  third=$([ -n "$plugin" ] && echo plugin || echo control)
  sides+=("$third")
  # The prefix's own folders, as the plug-in finds them.
  appdata=$("${windows[@]:0:${#windows[@]}-1}" cmd /c 'echo %APPDATA%' | tr -d '\r')
  plugin_store="$appdata\\Quorvane\\Plugin"
  plugin_store_unix=$("${windows[@]:0:${#windows[@]}-1}" winepath -u "$plugin_store" | tr -d '\r')
  rm -rf "$plugin_store_unix"
  trap 'rm -rf "$plugin_store_unix"' EXIT
  "${windows[@]}" init "$plugin_store"
  # The element gets the host's --domain as its DoMain parameter; the rest is the system's.
  if [ -n "$plugin" ]; then
    plugin_options=(--via npapi --plugin "$(windows_path "$plugin")")
  else
    plugin_options=(--via activex --control "$(windows_path "$control")")
  fi
  for ((i = 0; i + 1 < ${#options[@]}; i++)); do
    if [ "${options[i]}" = --domain ]; then plugin_options+=(--domain "${options[i + 1]}"); fi
  done
  "${windows[@]}" run "${plugin_options[@]}" <"$scenario" | tr -d '\r' >"$work/$third.out"
fi

expected=$(grep -c . "$scenario")
for side in "${sides[@]}"; do
  answers=$(wc -l <"$work/$side.out")
  if [ "$answers" -ne "$expected" ]; then
    echo "the $side host answered $answers of $expected lines" >&2
    exit 1
  fi
done
for side in "${sides[@]:1}"; do
  if ! diff -u --label "${sides[0]}" --label "$side" "$work/${sides[0]}.out" "$work/$side.out"; then
    echo "the $side host answers differently" >&2
    exit 1
  fi
done
if [ -n "$expect" ] && ! diff -u --label expected --label "${sides[0]}" "$expect" "$work/${sides[0]}.out"; then
  echo "the answers are not the expected ones" >&2
  exit 1
fi
echo "$expected answers alike (${sides[*]})${expect:+, as expected}"
