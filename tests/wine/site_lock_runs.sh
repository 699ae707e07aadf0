#!/usr/bin/env bash
# The site-lock under Wine, through the real deliverables: for each case the [sitelock] section
# is written into the ofcache.ini of the prefix user's store folder, and the same calls run
# through the real plug-in (ofcache.exe --via npapi: the page's window.location.href), the real
# control (ofcache.exe --via activex: the client site's document and browser service) and the
# native host's method set on a store of its own with the same section; every side must give the
# expected answers. Then cscript creates the registered control by ProgID, a host with no page,
# under a malformed list: it stays allowed.
#   site_lock_runs.sh WORKDIR PLUGIN.dll CONTROL.ocx NATIVE_HOST EMULATOR... WINDOWS_HOST
set -euo pipefail
shopt -s extglob

work=$1
plugin=$2
control=$3
native=$4
shift 4
emulator=("${@:1:$#-1}")
host=${!#}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# shellcheck source=wine_paths.sh
. "$(dirname "$0")/wine_paths.sh"
[ -x "$native" ] || fail "no native host at $native: build the native preset first"

rm -rf "$work"
mkdir -p "$work"
plugin_store_paths "${emulator[@]}"
control_path=$(windows_path "$control")
cleanup() {
  rm -rf "$store_unix"
  "${emulator[@]}" regsvr32 /u /s "$control_path" || true
}
trap cleanup EXIT

refused='当前网页（evil.net）不在允许使用本插件的站点之列，插件拒绝服务。'
unreadable='无法取得当前网页的地址，插件拒绝服务。'
malformed='ofcache.ini 中 [sitelock] 的 allow 设置有误（portal.*.cn），插件拒绝服务。'

# Writes the section (nothing for "-") into the ini of a store folder given as a Unix path.
write_section() {
  local folder=$1 allow=$2 bind=$3
  rm -f "$folder/ofcache.ini"
  [ "$allow" = - ] && return
  printf '[sitelock]\r\nallow=%s\r\n' "$allow" >"$folder/ofcache.ini"
  [ "$bind" = - ] || printf 'bindDomain=%s\r\n' "$bind" >>"$folder/ofcache.ini"
}

# The domain the item "k" was stored under, or "-" when it was not stored.
stored_domain() {
  python3 -c 'import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute(
    "select domain from offline_cache where key = ?", ("k",)).fetchall()
print(rows[0][0] if rows else "-")' "$1/ofcache.db"
}

# name | allow (- none) | bindDomain (- none) | page (- none, "" unreadable) | DoMain |
# stored (true/false) | last error | stored under
cases='unlocked|-|-|https://evil.net/x|evil.net|true||evil.net
allowed suffix|*.example.com;portal.example.cn|-|https://app.example.com/p?q=1|a.com|true||a.com
allowed exact with scheme|https://portal.example.cn|-|https://portal.example.cn/|a.com|true||a.com
bare parent refused|*.example.com|-|https://example.com/|a.com|false|当前网页（example.com）不在允许使用本插件的站点之列，插件拒绝服务。|-
other site refused|*.example.com|-|https://evil.net/|a.com|false|'"$refused"'|-
scheme refused|https://portal.example.cn|-|http://portal.example.cn/|a.com|false|当前网页（portal.example.cn）不在允许使用本插件的站点之列，插件拒绝服务。|-
host smuggled after a backslash|*.example.com|-|https://evil.net\@app.example.com/|a.com|false|'"$refused"'|-
unreadable page|*.example.com|-||a.com|false|'"$unreadable"'|-
malformed list|*.example.com;portal.*.cn|-|https://app.example.com/|a.com|false|'"$malformed"'|-
bound domain replaced|*.example.com|1|https://app.example.com/|evil.net|true||app.example.com
bound parent kept|*.example.com|1|https://app.example.com/|example.com|true||example.com'

run_side() {  # SIDE FLAVOUR PAGE DOMAIN -> answers on stdout
  local side=$1 flavour=$2 page=$3 domain=$4 lines
  if [ "$flavour" = npapi ]; then
    lines='["setItem", "k", "v"]
["getItem", "k"]'
  else
    lines='["setItem", "k", "v", false]
["getItem", "k", false]'
  fi
  case $side in
  native)
    printf '%s\n' "$lines" | "$native" run --flavour "$flavour" --store "$work/native-store" \
      --domain "$domain" --page-url "$page"
    ;;
  wine)
    local driver=(--via npapi --plugin "$(windows_path "$plugin")")
    [ "$flavour" = activex ] && driver=(--via activex --control "$control_path")
    printf '%s\n' "$lines" | "${emulator[@]}" "$host" run "${driver[@]}" --domain "$domain" \
      --page-url "$page" | tr -d '\r'
    ;;
  esac
}

# Every side of every case starts from a copy of one prepared store.
"${emulator[@]}" "$host" init "$(windows_path "$work/prepared")" >/dev/null
while IFS='|' read -r name allow bind page domain stored error under; do
  for flavour in npapi activex; do
    for side in native wine; do
      folder=$work/native-store
      [ "$side" = native ] || folder=$store_unix
      rm -rf "$folder"
      mkdir -p "$folder"
      cp "$work/prepared/ofcache.db" "$folder/"
      write_section "$folder" "$allow" "$bind"
      out=$work/$side-$flavour.out
      run_side "$side" "$flavour" "$page" "$domain" >"$out" ||
        fail "$name: the $side $flavour side failed: $(cat "$out")"
      label="$name ($side $flavour, page '$page')"
      set_line=$(sed -n 1p "$out")
      get_line=$(sed -n 2p "$out")
      if [ "$stored" = true ]; then
        [[ $set_line == *'"result":'@(true|1)* ]] || fail "$label: setItem answered $set_line"
        [[ $get_line == *'"result":"v"'* ]] || fail "$label: getItem answered $get_line"
      else
        [[ $set_line == *'"result":'@(false|0)* ]] || fail "$label: setItem answered $set_line"
        [[ $get_line == *'"result":""'* ]] || fail "$label: getItem answered $get_line"
      fi
      [[ $set_line == *"\"lastErr\":\"$error\""* ]] || fail "$label: lastErr in $set_line"
      [[ $set_line == *'"notices":[]'* ]] || fail "$label: boxes shown: $set_line"
      [ "$(stored_domain "$folder")" = "$under" ] ||
        fail "$label: stored under $(stored_domain "$folder"), not $under"
    done
    cmp -s "$work/native-$flavour.out" "$work/wine-$flavour.out" ||
      fail "$name ($flavour): the real deliverable answered otherwise than the method set"
  done
  echo "$name: page '$page' DoMain $domain -> stored $stored under $under ${error:+($error)}"
done <<<"$cases"

# The real plug-in asks the browser for the document's origin first (--page-origin: what the
# browser gives; none: an older browser that gives none) and reads the location only without it.
# The lock binds DoMain other.org to the host that decided.
# name | page | origin | stored (true/false) | last error | stored under
origin_cases='location allowed, origin refused|https://app.example.com/|https://evil.net|false|'"$refused"'|-
location refused, origin allowed|https://evil.net/|https://shop.example.com:8443|true||shop.example.com
no origin, location allowed|https://app.example.com/|none|true||app.example.com
no origin, location refused|https://evil.net/|none|false|'"$refused"'|-
opaque origin|https://app.example.com/|null|false|'"$unreadable"'|-'
while IFS='|' read -r name page origin stored error under; do
  rm -rf "$store_unix"
  mkdir -p "$store_unix"
  cp "$work/prepared/ofcache.db" "$store_unix/"
  write_section "$store_unix" "*.example.com" 1
  out=$work/origin.out
  printf '%s\n' '["setItem", "k", "v"]' '["getItem", "k"]' |
    "${emulator[@]}" "$host" run --via npapi --plugin "$(windows_path "$plugin")" \
      --domain other.org --page-url "$page" --page-origin "$origin" | tr -d '\r' >"$out" ||
    fail "$name: the plug-in driver failed: $(cat "$out")"
  set_line=$(sed -n 1p "$out")
  get_line=$(sed -n 2p "$out")
  if [ "$stored" = true ]; then
    [[ $set_line == *'"result":true'* && $get_line == *'"result":"v"'* ]] ||
      fail "$name: answered $set_line / $get_line"
  else
    [[ $set_line == *'"result":false'* && $get_line == *'"result":""'* ]] ||
      fail "$name: answered $set_line / $get_line"
  fi
  [[ $set_line == *"\"lastErr\":\"$error\""* ]] || fail "$name: lastErr in $set_line"
  [ "$(stored_domain "$store_unix")" = "$under" ] ||
    fail "$name: stored under $(stored_domain "$store_unix"), not $under"
  echo "origin: $name (location $page, origin $origin) -> stored $stored under $under ${error:+($error)}"
done <<<"$origin_cases"

# A local script host offers no page: cscript's control works under a malformed list.
rm -rf "$store_unix"
"${emulator[@]}" "$host" init "$store" >/dev/null
write_section "$store_unix" "*.example.com;portal.*.cn" -
"${emulator[@]}" regsvr32 /s "$control_path" || fail "regsvr32 failed"
cat >"$work/no_page.js" <<'SCRIPT'
var control = new ActiveXObject("QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1");
control.RunPlugin("example.com");
WScript.Echo(control.setItem("k", "v", false) + "|" + control.getItem("k", false) + "|" +
             control.getPluginLastErr(true));
SCRIPT
answer=$("${emulator[@]}" cscript //nologo "$(windows_path "$work/no_page.js")" | tr -d '\r')
[ "$answer" = "true|v|" ] || fail "cscript (no page) answered '$answer'"
[ "$(stored_domain "$store_unix")" = example.com ] || fail "cscript's item is not stored"
echo "cscript, no page, malformed list: allowed ($answer)"
