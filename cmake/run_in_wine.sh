#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix:
#   run_in_wine.sh PREFIX PROGRAM.exe [ARG...]   run it; its exit status is this one's
#   run_in_wine.sh PREFIX --shutdown             stop whatever still runs in the prefix
#   run_in_wine.sh PREFIX --session COMMAND [ARG...]
#                                                run a Unix command (a test script) in the
#                                                prefix's environment: its own `wine` calls
#                                                share one wineserver instead of waiting for
#                                                each one's end
# The prefix is created when missing. Its programs see a Chinese (PRC) locale, so the ANSI and
# OEM code pages are 936. Without a display the run gets a virtual one (Xvfb), since headless
# Wine fails message boxes and top-level windows at once. Each run waits until the prefix's
# wineserver has ended, so nothing outlives the display it was started with.
set -euo pipefail

prefix=$1
shift

export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
# No prompts to install Mono or Gecko: nothing here uses .NET or the browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8

if [ "${1:-}" = --shutdown ]; then
  [ -d "$prefix" ] && wineserver -k 2>/dev/null || true
  exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$0" "$prefix" "$@"
fi

# One creator at a time; a prefix without the mark is a creation that did not finish.
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -e "$prefix/.ofc-ready" ]; then
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.ofc-ready"
  fi
) 9>"$prefix.lock"

status=0
if [ "${1:-}" = --session ]; then
  shift
  "$@" || status=$?
else
  wine "$@" || status=$?
fi
wineserver -w
exit "$status"
