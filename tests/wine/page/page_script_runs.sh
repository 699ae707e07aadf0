#!/usr/bin/env bash
# The page script, ofcache-page.js, run as it is by the Windows Script Host's JScript under Wine:
# regsvr32 registers the built control, page_script_test.js checks every wrapped method against
# it and against a stand-in with the NPAPI plug-in's answers, and create() in stand-in documents;
# then the calls the stand-in answered are made of the real NPAPI plug-in (ofcache.exe run
# --via npapi) on a fresh store, which must answer them alike; those of the refusing stand-in on a
# page of evil.net with a site-lock that allows only example.com's hosts, and those of the example
# page's script (which must show no message box there either). regsvr32 /u removes the control's
# keys again, as the other runs on the prefix expect.
#   page_script_runs.sh WORKDIR PAGE_SCRIPT.js EXAMPLE.html CONTROL.ocx PLUGIN.dll EMULATOR...
#                       WINDOWS_HOST
set -euo pipefail

work=$1
page_script=$2
example=$3
control=$4
plugin=$5
shift 5
emulator=("${@:1:$#-1}")
host=${!#}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"

# Wine shows the Unix root as drive Z:.
windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}
fail() {
  echo "$*" >&2
  exit 1
}

control_path=$(windows_path "$control")

# The store the plug-ins find: the prefix user's own, prepared fresh and removed afterwards.
appdata=$("${emulator[@]}" cmd /c 'echo %APPDATA%' | tr -d '\r')
store="$appdata\\Quorvane\\Plugin"
store_unix=$("${emulator[@]}" winepath -u "$store" | tr -d '\r')
fresh_store() {
  rm -rf "$store_unix"
  "${emulator[@]}" "$host" init "$store" >/dev/null
}
cleanup() {
  "${emulator[@]}" regsvr32 /u /s "$control_path" || true
  rm -rf "$store_unix"
}
trap cleanup EXIT
fresh_store

"${emulator[@]}" regsvr32 /s "$control_path" || fail "regsvr32 failed"

# A script that stops on an error of its own may still end with status 0 under Wine: it must
# also reach its last line, which counts the checks that passed. It writes ASCII only.
output=$("${emulator[@]}" cscript //nologo "$(windows_path "$here/page_script_test.js")" \
  "$(windows_path "$page_script")" "$(windows_path "$here/npapi_stand_in.js")" \
  "$(windows_path "$example")" |
  tr -d '\r') || fail "page_script_test.js: $output"
grep -v '^npapi-' <<<"$output" || true
grep -qE '^page_script_test.js: ([0-9]+) of \1 checks passed$' <<<"$output" ||
  fail "page_script_test.js did not pass all its checks"

# The stand-ins' calls, made of the real plug-in in a store as empty as the stand-ins started.
#   replay NAME [ofcache.exe run ARGUMENTS...]
replay() {
  local name=$1
  shift
  grep "^$name	" <<<"$output" | cut -f2- >"$work/$name.log"
  cut -f1 "$work/$name.log" >"$work/$name.jsonl"
  "${emulator[@]}" "$host" run --via npapi --plugin "$plugin" --domain example.com "$@" \
    <"$work/$name.jsonl" | tr -d '\r' >"$work/$name-answers.jsonl" ||
    fail "ofcache.exe run --via npapi failed"
  python3 "$here/compare_stand_in.py" "$work/$name.log" "$work/$name-answers.jsonl" ||
    fail "the real plug-in answers the calls of $name otherwise than the stand-in"
}
fresh_store
replay npapi-call
fresh_store
printf '[sitelock]\r\nallow=*.example.com\r\n' >"$store_unix/ofcache.ini"
replay npapi-refused-call --page-url https://evil.net/page.html
fresh_store
replay npapi-example-call
