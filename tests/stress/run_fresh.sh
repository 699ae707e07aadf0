#!/usr/bin/env bash
# Runs a stress or crash command on a fresh store folder: removes FOLDER, then runs the command
# with every @STORE@ replaced by the folder (as Wine's Z: path with --windows).
#   run_fresh.sh [--windows] FOLDER COMMAND...
set -euo pipefail
windows=false
if [ "$1" = --windows ]; then
  windows=true
  shift
fi
folder=$1
shift
rm -rf "$folder"
store=$folder
if $windows; then
  store="Z:${folder//\//\\}"
fi
args=()
for arg in "$@"; do
  args+=("${arg//@STORE@/$store}")
done
exec "${args[@]}"
