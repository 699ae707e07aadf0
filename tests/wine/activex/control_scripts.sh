#!/usr/bin/env bash
# The control as Windows' own tools see it, under Wine: regsvr32 registers the built library
# (twice: registering again succeeds), the registry is exported with regedit and compared with
# the keys the control must write, the Windows Script Host runs control.js and control.vbs
# against the registered control on a store prepared in the prefix user's application-data
# folder, ofcache.exe --via activex creates it by class id from the registry, and regsvr32 /u
# removes the keys again.
#   control_scripts.sh WORKDIR CONTROL.ocx EMULATOR... WINDOWS_HOST
set -euo pipefail

work=$1
control=$2
shift 2
emulator=("${@:1:$#-1}")
host=${!#}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"

# shellcheck source=../wine_paths.sh
. "$(dirname "$0")/../wine_paths.sh"
fail() {
  echo "$*" >&2
  exit 1
}

control_path=$(windows_path "$control")
classes=HKEY_CLASSES_ROOT
control_key="$classes\\CLSID\\{D185F10B-07E5-41E0-838F-98F4CFA3B6EE}"
page_key="$classes\\CLSID\\{EB86ECAA-1BD4-45BB-B6E2-FC9F927DBD07}"
progid_key="$classes\\QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1"
typelib_key="$classes\\TypeLib\\{3D593F0F-42EA-447E-8EB2-C44FD15CE959}"
interface_key="$classes\\Interface\\{A0CA6F19-576C-456E-B4BF-19FDF5EFEC3C}"
keys=(control page progid typelib interface)

# Exports each key of `keys` into WORKDIR/STEP-NAME.reg as UTF-8 text; a key that does not
# exist leaves no file. The keys hold no blanks and go to regedit unquoted, as cmd would pass
# quotes on.
export_keys() {
  local step=$1 commands=() name key
  for name in "${keys[@]}"; do
    key=${name}_key
    commands+=("regedit /e $(windows_path "$work/$step-$name.utf16") ${!key}")
  done
  local joined
  joined=$(printf ' & %s' "${commands[@]}")
  "${emulator[@]}" cmd /c "${joined:3}" >/dev/null 2>&1 || true
  for name in "${keys[@]}"; do
    if [ -s "$work/$step-$name.utf16" ]; then
      iconv -f UTF-16 -t UTF-8 "$work/$step-$name.utf16" | tr -d '\r' >"$work/$step-$name.reg"
    fi
    rm -f "$work/$step-$name.utf16"
  done
}

# The store the control finds: the prefix user's own, prepared fresh and removed afterwards.
plugin_store_paths "${emulator[@]}"
rm -rf "$store_unix"
trap 'rm -rf "$store_unix"' EXIT
"${emulator[@]}" "$host" init "$store" >/dev/null

for attempt in first second; do
  "${emulator[@]}" regsvr32 /s "$control_path" || fail "regsvr32 failed ($attempt time)"
done
export_keys registered

# What registration must write, with the library's path in .reg spelling; blank lines apart.
reg_path=${control_path//\\/\\\\}
expected=$(<"$here/registered_control.reg")
printf '%s\n' "${expected//@MODULE@/"$reg_path"}" | grep -v '^$' >"$work/expected-control.reg"
diff -u "$work/expected-control.reg" <(cat "$work/registered-control.reg" \
  "$work/registered-progid.reg" "$work/registered-page.reg" | grep -v -e '^Windows Registry' -e '^$') ||
  fail "the class keys differ from what registration must write"
grep -qF "[$typelib_key\\1.0\\409\\win32]" "$work/registered-typelib.reg" ||
  fail "the type library is not registered for win32, version 1.0, locale 409"
grep -qxF "@=\"$reg_path\"" "$work/registered-typelib.reg" ||
  fail "the registered type library is not the library's own"
grep -qF '@="_DQuorvaneOfflineCache"' "$work/registered-interface.reg" ||
  fail "the dispatch interface is not registered"

# A script that stops on an error of its own may still end with status 0 under Wine: each must
# also reach its last line, which counts the checks that passed.
for script in control.js control.vbs; do
  cp "$here/$script" "$work/$script"
  output=$("${emulator[@]}" cscript //nologo "$(windows_path "$work/$script")" | tr -d '\r') ||
    fail "$script: $output"
  echo "$output"
  grep -qE "^$script: ([0-9]+) of \1 checks passed\$" <<<"$output" ||
    fail "$script did not pass all its checks"
done

# The script host as a container finds the registered control by its class id alone, and its
# Properties verb shows the control's page in the system's property frame (closed with Cancel).
answers=$(printf '%s\n' '["setItem", "registered", "yes", false]' '["getItem", "registered", false]' \
  '["#get", "DoMain"]' '["#answer", 2]' '["#verb", "properties"]' |
  "${emulator[@]}" "$host" run --via activex --domain example.com | tr -d '\r')
echo "$answers"
expected_answers='{"ok":true,"result":1,"lastErr":"","notices":[]}
{"ok":true,"result":"yes","lastErr":"","notices":[]}
{"ok":true,"result":"example.com","lastErr":"","notices":[]}
{"ok":true,"result":null,"lastErr":"","notices":[]}'
[ "$(head -n 4 <<<"$answers")" = "$expected_answers" ] ||
  fail "the registered control answered the container wrongly"
# The frame's caption is the control's name and the system's word for properties, in the
# prefix's language.
page_text='TODO: Place controls to manipulate properties of QuorvaneOfflineCache Control on this dialog.'
case $(tail -n +5 <<<"$answers") in
  '{"ok":true,"result":"0x00000000","lastErr":"","notices":[["'"$page_text"'","QuorvaneOfflineCache Control '*'"]]}') ;;
  *) fail "the Properties verb did not show the control's page in the property frame" ;;
esac

"${emulator[@]}" regsvr32 /u /s "$control_path" || fail "regsvr32 /u failed"
export_keys unregistered
for name in "${keys[@]}"; do
  [ ! -e "$work/unregistered-$name.reg" ] || fail "regsvr32 /u left the $name key"
done
echo "registered, scripted and unregistered"
