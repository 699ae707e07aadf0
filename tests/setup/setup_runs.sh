#!/usr/bin/env bash
# Runs PluginSetup.exe under Wine the way users do, from a copy of the build's dist/ folder, and
# checks what it put where: files, the Mozilla plug-in registry value, the control's registration
# by regsvr32, the update status, and the message boxes it showed (found and answered from
# outside by setup_driver.exe). The silent case then uses the installed product: a page script
# (installed_page.js, run by cscript) through the registered control, and the installed plug-in
# loaded from the registry value by ofcache.exe as a browser, on the one installed store.
#   setup_runs.sh CASE WORK PREFIX RUNNER DRIVER DIST OFCACHE
# CASE: silent | update | chinese | versions | in-use-silent | in-use-interactive |
#       no-control-folder | drive-root | hot-journal | uninstall | log
# Every case starts from a cleaned state: no per-user plug-in folder, no drive-root folder, no
# registry value, no registered control, a fresh copy of dist/ in a folder with a Chinese name on
# drive C:.
set -euo pipefail

case_name=$1
work=$2
prefix=$3
runner=$4
driver=$5
dist=$6
ofcache=$7

# The whole case runs in one session of the prefix, so that its many short Windows programs share
# one wineserver (each lone run would wait for the server's end).
if [ -z "${OFC_SETUP_SESSION:-}" ]; then
  OFC_SETUP_SESSION=1 exec "$runner" "$prefix" --session "$0" "$@"
fi
win() { wine "$@"; }
fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

# Drive C: of the prefix; everything of the tests lives there, so that the setup folder's drive
# root (where the setup creates a Quorvane folder) is the prefix's.
drive_c=$prefix/drive_c
to_windows() {
  local path=${1#"$drive_c"}
  path=${path//\//\\}
  printf 'C:%s' "$path"
}
to_unix() {
  local path=${1#C:}
  printf '%s%s' "$drive_c" "${path//\\//}"
}

appdata_windows=$(win "$driver" appdata | tr -d '\r')
appdata=$(to_unix "$appdata_windows")
plugin_folder=$appdata/Quorvane/Plugin
[ -d "$appdata" ] || fail "no application-data folder at $appdata"

tests_root=$drive_c/setup-tests/$case_name
setup_folder=$tests_root/安装包
control_folder=$setup_folder/ActiveX
setup_exe=$(to_windows "$setup_folder")\\PluginSetup.exe
status_ini=$(to_windows "$control_folder")\\ofcache.ini
installed_control=$(to_windows "$control_folder")\\QuorvaneOfflineCache.ocx

# The control's registration as setup_driver.exe reads it: the class's InprocServer32, the
# ProgID's class id, the type library's path.
registration() { win "$driver" registration | tr -d '\r'; }
control_class='{D185F10B-07E5-41E0-838F-98F4CFA3B6EE}'
registered_fields=$installed_control$'\t'$control_class$'\t'$installed_control
registered=$'registration\t'$registered_fields
unregistered=$'registration\t<missing>\t<missing>\t<missing>'

# Unregisters whatever library the control's class names, as regsvr32 /u does it; the other
# suites that share the prefix expect the control unregistered, and each case starts so.
unregister_control() {
  local server
  server=$(registration | cut -f2)
  if [ "$server" != "<missing>" ]; then win regsvr32 /u /s "$server" || true; fi
  [ "$(registration)" = "$unregistered" ]
}

# Nothing of a case stays for the other suites that share the prefix.
cleanup() {
  local status=$?
  if ! unregister_control; then
    echo "FAIL ($case_name): the control is still registered: $(registration)" >&2
    status=1
  fi
  rm -rf "$drive_c/setup-tests" "$appdata/Quorvane" "$drive_c/Quorvane"
  rm -f "$prefix/dosdevices/q:"
  win "$driver" clean
  exit "$status"
}
trap cleanup EXIT

fresh() {
  unregister_control || fail "the control is registered and stays so: $(registration)"
  rm -rf "$tests_root" "$appdata/Quorvane" "$drive_c/Quorvane" "$work"
  mkdir -p "$tests_root" "$work"
  cp -r "$dist" "$setup_folder"
  win "$driver" clean
}

# Runs the setup through the driver; its report (times left out) goes to $work/$1.out.
run_setup() {
  local name=$1
  shift
  win "$driver" run --status-file "$status_ini" "$@" | tr -d '\r' >"$work/$name.raw" ||
    fail "$name: the driver failed: $(cat "$work/$name.raw")"
  # The window as designed (at 96 dpi), whenever it showed a box.
  local window
  window=$(grep '^window' "$work/$name.raw" || true)
  if grep -q '^box' "$work/$name.raw" &&
    [ "$window" != $'window\t331x202\t点击安装\t88,80,129x56' ]; then
    fail "$name: the setup window is $window"
  fi
  grep -v '^window' "$work/$name.raw" |
    awk -F'\t' -v OFS='\t' '$1 == "box" || $1 == "exit" || $1 == "status" { $2 = "" } { print }' \
      >"$work/$name.out"
}

expect_report() {
  local name=$1 expected=$2
  diff -u --label expected --label "$name" <(printf '%s' "$expected") "$work/$name.out" ||
    fail "$name: the boxes shown differ"
}

# Milliseconds between two boxes of a report. Under Xvfb without a window manager Wine gives a
# closing box up to 2 s to be withdrawn, so a retry 3000 ms later shows its box about 5 s after.
box_gap() {
  awk -F'\t' -v a="$2" -v b="$3" '$1 == "box" { n++; t[n] = $2 } END { print t[b] - t[a] }' \
    "$work/$1.raw"
}

listing() { (cd "$1" && find . -type f | LC_ALL=C sort | tr '\n' ' '); }
status_of() { tr -d '\r' <"$control_folder/ofcache.ini" | sed -n 's/^status=//p'; }
registry() { win "$driver" registry | tr -d '\r'; }
set_version() { printf '[Config]\r\nVersion=%s\r\n' "$2" >"$1"; }
# The page script stand-in (copied into the case's folder) through the registered control; its
# lines come in the console's code page, 936.
page() {
  win cscript //nologo "$(to_windows "$tests_root")\\installed_page.js" "$@" |
    tr -d '\r' | iconv -f GB18030 -t UTF-8
}
# The installed plug-in, loaded from $plugin by ofcache.exe as a browser.
npapi() { win "$ofcache" run --via npapi --plugin "$plugin" | tr -d '\r'; }

# SQLite's own check of a store, run from outside as a helpdesk would.
integrity() { python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("pragma integrity_check").fetchone()[0])' "$1"; }
# Every row of the items table, bytes as stored, in one text for comparing.
rows_of() {
  python3 -c 'import sqlite3,sys
db = sqlite3.connect(sys.argv[1])
db.text_factory = bytes
for row in db.execute("select id, key, value, domain, timeout, issession from offline_cache order by id"):
    print(repr(row))' "$1"
}
entry() { win "$driver" entry | tr -d '\r'; }
done_box=$'box\t\t2\t安装成功\t提示\t安装完成，请重新打开浏览器。'
in_use_text='插件正在使用中，请关闭浏览器后重试！\r\n注：如果取消，本次登录将无法使用"浏览器打开客户端聊天"的相关功能。\r\n'
in_use_box=$'box\t\t3\t正在安装\t提示\t'$in_use_text
exit_line=$'exit\t'

# The files a complete installation leaves, as copies of the shipped ones.
check_installed() {
  local label=$1
  [ "$(listing "$plugin_folder")" = "./Plugin.ini ./PluginSetup.exe ./npQuorvaneOfflineCache.dll ./ofcache.db ./ofcache.ini ./sqlite3.dll " ] ||
    fail "$label: per-user folder holds $(listing "$plugin_folder")"
  for file in Plugin.ini PluginSetup.exe npQuorvaneOfflineCache.dll ofcache.db ofcache.ini sqlite3.dll; do
    cmp -s "$setup_folder/$file" "$plugin_folder/$file" || fail "$label: $file differs"
  done
  cmp -s "$setup_folder/sqlite3.dll" "$control_folder/sqlite3.dll" ||
    fail "$label: ActiveX/sqlite3.dll differs"
  cmp -s "$setup_folder/QuorvaneOfflineCache.ocx" "$control_folder/QuorvaneOfflineCache.ocx" ||
    fail "$label: ActiveX/QuorvaneOfflineCache.ocx differs"
  [ -d "$drive_c/Quorvane" ] || fail "$label: no Quorvane folder in the drive root"
  [ "$(status_of)" = 2 ] || fail "$label: status $(status_of)"
  [ "$(registry)" = "$appdata_windows\\Quorvane\\Plugin\\npQuorvaneOfflineCache.dll" ] ||
    fail "$label: registry value $(registry)"
}

case $case_name in
silent)
  # The status line and the line under the box are read the moment status 2 is first seen and
  # while the completion box shows: the setup waits for regsvr32 before either.
  installed_report=$'status\t\t2\t'$registered_fields$'\n'$done_box$'\n'$registered$'\n'$exit_line$'\n'
  for arguments in "silence" "  silence  "; do
    fresh
    run_setup silent --answers ok --registration-at-status 2 -- "$setup_exe" "$arguments"
    expect_report silent "$installed_report"
    check_installed "'$arguments'"
    [ "$(registration)" = "$registered" ] || fail "'$arguments': registered as $(registration)"
  done
  echo "installed: $(listing "$plugin_folder")| ActiveX: $(listing "$control_folder")| Path=$(registry) | status=$(status_of)"
  echo "registered at status 2 and at the box: $(registration)"

  # Without the control in the setup folder, silent mode carries on like for a file in use: all
  # else is installed, Plugin.ini is not, so the next run installs again; nothing is registered.
  fresh
  rm "$setup_folder/QuorvaneOfflineCache.ocx"
  run_setup no-control --answers ok --registration-at-status 2 -- "$setup_exe" silence
  expect_report no-control "status"$'\t\t2\t'"${unregistered#registration$'\t'}"$'\n'"$done_box"$'\n'"$unregistered"$'\n'"$exit_line"$'\n'
  [ "$(listing "$plugin_folder")" = "./PluginSetup.exe ./npQuorvaneOfflineCache.dll ./ofcache.db ./ofcache.ini ./sqlite3.dll " ] ||
    fail "without the control the per-user folder holds $(listing "$plugin_folder")"
  [ "$(status_of)" = 2 ] || fail "status $(status_of) without the control"
  fresh
  run_setup silent --answers ok --registration-at-status 2 -- "$setup_exe" silence
  expect_report silent "$installed_report"

  # The installed product in use: a page script stores an item through the control that the
  # setup registered, the installed plug-in, found through the registry value, reads it and
  # stores one of its own, and the page reads that: both flavours on the installed store.
  cp "$(dirname "$0")/installed_page.js" "$tests_root/installed_page.js"
  plugin=$(registry)
  page store page-item 页面存的 >"$work/page.out"
  printf '%s\n' '["getLocalItem", "page-item", true]' \
    '["setLocalItem", "installed", "装好了", true, 0]' '["getLocalItem", "installed", true]' |
    npapi >"$work/npapi.out"
  printf '%s\n' '["getLocalItem", "installed", true]' | npapi >>"$work/npapi.out"
  page read installed >>"$work/page.out"
  expected='setLocalItem(page-item) = true
getLocalItem(page-item) = 页面存的
lastErr = 
getLocalItem(installed) = 装好了
lastErr = '
  diff -u --label expected --label page <(echo "$expected") "$work/page.out" ||
    fail "the installed control answered the page otherwise"
  expected='{"ok":true,"result":"页面存的","lastErr":"","notices":[]}
{"ok":true,"result":true,"lastErr":"","notices":[]}
{"ok":true,"result":"装好了","lastErr":"","notices":[]}
{"ok":true,"result":"装好了","lastErr":"","notices":[]}'
  diff -u --label expected --label npapi <(echo "$expected") "$work/npapi.out" ||
    fail "the installed plug-in answered otherwise"
  # The rows themselves, values in the system's code page (936), in the installed store.
  rows=$(python3 -c 'import sqlite3,sys
db = sqlite3.connect(sys.argv[1])
db.text_factory = bytes
for key, value in db.execute("select key, value from offline_cache"
                             " where domain=? and issession=0 order by key", ("",)):
    print(key.decode("gb18030"), value.decode("gb18030"))' "$plugin_folder/ofcache.db")
  [ "$rows" = $'installed 装好了\npage-item 页面存的' ] ||
    fail "the installed ofcache.db holds: $rows"
  cat "$work/page.out" "$work/npapi.out"
  echo "the page (through the registered control) and the plug-in at $plugin shared $plugin_folder/ofcache.db"

  # A new version keeps the healthy store, its items and the registration.
  set_version "$setup_folder/Plugin.ini" 9.9.9
  run_setup update --answers ok -- "$setup_exe" silence
  expect_report update "$done_box"$'\n'"$exit_line"$'\n'
  printf '%s\n' '["getLocalItem", "installed", true]' | npapi >"$work/kept.out"
  grep -q '"result":"装好了"' "$work/kept.out" || fail "the update lost the stored item"
  page read page-item >"$work/kept-page.out"
  grep -qx 'getLocalItem(page-item) = 页面存的' "$work/kept-page.out" ||
    fail "the update lost the page's item: $(cat "$work/kept-page.out")"
  [ "$(registration)" = "$registered" ] || fail "after the update: registered as $(registration)"
  echo "an update kept the stored items and the registration"
  ;;

update)
  # What an update keeps and what it sets aside, each judged by the real PluginSetup.exe with the
  # shipped sqlite3.dll, the log at info telling what became of the store.
  fresh
  run_setup install --answers ok -- "$setup_exe" silence
  plugin=$(registry)
  store=$plugin_folder/ofcache.db
  log=$plugin_folder/ofcache.log
  version=1
  update() {
    version=$((version + 1))
    set_version "$setup_folder/Plugin.ini" "9.9.$version"
    run_setup "$1" --answers ok "${@:2}" -- "$setup_exe" silence
    expect_report "$1" "$done_box"$'\n'"$exit_line"$'\n'
  }
  # The store's figures in the setup's last line (the plug-ins log into the same file).
  last_store_figures() { grep $'\tsetup\t' "$log" | tail -n 1 | cut -f9-; }
  sql() { python3 -c 'import sqlite3,sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.executescript(sys.argv[2])' "$store" "$1"; }
  indexes() { python3 -c 'import sqlite3,sys
print(" ".join(r[0] for r in sqlite3.connect(sys.argv[1]).execute(
    "select name from sqlite_master where type = \"index\" and sql is not null order by name")))' "$1"; }
  # A store an earlier release made with statements spelled its own way (no comments, other
  # spacing and case) and without one of the shipped indexes: kept, every row as it was, the
  # index made.
  rm "$store"
  sql "create table OFFLINE_CACHE(id integer primary key autoincrement,key text,value text,domain text,timeout text,hasext integer default 0,issession integer);
create table offline_cache_ext(parentid integer,value text);
create   table domain_stamp ( domain text , timestamp text );
create index offline_cache_item on offline_cache(key,domain,issession);
create index offline_cache_ext_parent on offline_cache_ext(parentid);"
  printf '%s\n' '["setLocalItem", "earlier", "早先的值", true, 0]' | npapi >/dev/null
  rows_of "$store" >"$work/earlier.rows"
  grep -q "earlier" "$work/earlier.rows" || fail "the earlier item was not stored"
  # Settings a deployment put into the per-user ofcache.ini; the shipped file changes one of
  # its own keys.
  printf '\r\n[sitelock]\r\nallow=*.example.com;portal.example.cn\r\nbindDomain=1\r\n[log]\r\nlevel=info\r\n' \
    >>"$plugin_folder/ofcache.ini"
  printf '\r\n[vendor]\r\nchannel=stable\r\n' >>"$setup_folder/ofcache.ini"

  update other-spelling
  rows_of "$store" >"$work/kept.rows"
  diff -q "$work/earlier.rows" "$work/kept.rows" >/dev/null || fail "the earlier store's rows changed"
  [ "$(indexes "$store")" = "$(indexes "$setup_folder/ofcache.db")" ] ||
    fail "the store's indexes are $(indexes "$store"), not the shipped $(indexes "$setup_folder/ofcache.db")"
  [ ! -e "$store.bak" ] || fail "the earlier store was set aside"
  # A page of an allowed site: the site-lock is still switched on.
  printf '%s\n' '["getLocalItem", "earlier", true]' |
    win "$ofcache" run --via npapi --plugin "$plugin" --page-url https://portal.example.cn/ |
    tr -d '\r' >"$work/earlier.out"
  grep -q '"result":"早先的值"' "$work/earlier.out" || fail "the plug-in reads $(cat "$work/earlier.out")"
  printf '%s\n' '["getLocalItem", "earlier", true]' | npapi | grep -q '插件拒绝服务' ||
    fail "after the update the site-lock no longer refuses a host without a page"
  [ "$(last_store_figures)" = "store=kept" ] || fail "logged $(last_store_figures)"
  echo "a store spelled otherwise and lacking an index: kept, rows unchanged, indexes now $(indexes "$store")"

  # The user's settings survived that update; the shipped keys arrived.
  ini_value() { tr -d '\r' <"$plugin_folder/ofcache.ini" | sed -n "/^\[$1\]/,/^\[/s/^$2=//p"; }
  [ "$(ini_value sitelock allow)" = '*.example.com;portal.example.cn' ] &&
    [ "$(ini_value sitelock bindDomain)" = 1 ] && [ "$(ini_value log level)" = info ] &&
    [ "$(ini_value vendor channel)" = stable ] && [ "$(ini_value webcontrols status)" = 0 ] ||
    fail "the merged ofcache.ini: $(tr -d '\r' <"$plugin_folder/ofcache.ini")"
  echo "[sitelock] and [log] of the per-user ofcache.ini kept, the shipped keys merged in"

  # A browser writing throughout the update: the store is kept as it is and the log says why.
  cp "$store" "$work/locked.db"
  update locked --lock-store "$(to_windows "$store")"
  cmp -s "$work/locked.db" "$store" || fail "the locked store changed"
  [ ! -e "$store.bak" ] || fail "the locked store was set aside"
  [ "$(last_store_figures)" = $'store=kept\tstore-check=busy' ] || fail "logged $(last_store_figures)"
  echo "a store locked all through the update: kept unchanged, logged $(last_store_figures | tr '\t' ' ')"

  # Two damaged stores in a row: each set aside under its own name, neither replacing the other.
  for copy in ofcache.db.bak ofcache.db.bak.2; do
    head -c 8192 /dev/urandom >"$store"
    cp "$store" "$work/$copy"
    update "damaged-$copy"
    cmp -s "$work/$copy" "$plugin_folder/$copy" || fail "the damaged store is not $copy"
    [ "$(last_store_figures)" = $'store=replaced\tset-aside='"$copy" ] ||
      fail "logged $(last_store_figures)"
    cmp -s "$setup_folder/ofcache.db" "$store" || fail "the damaged store was not replaced"
  done
  cmp -s "$work/ofcache.db.bak" "$plugin_folder/ofcache.db.bak" || fail "the first copy was replaced"
  [ "$(integrity "$store")" = ok ] || fail "the new store is not sound"
  echo "two damaged stores in a row: set aside as ofcache.db.bak and ofcache.db.bak.2"
  ;;

chinese)
  fresh
  chinese_appdata=$tests_root/用户/AppData/Roaming
  mkdir -p "$chinese_appdata"
  run_setup chinese --appdata "$(to_windows "$chinese_appdata")" -- "$setup_exe" silence
  expect_report chinese "$done_box"$'\n'"$exit_line"$'\n'
  expected="$(to_windows "$chinese_appdata")\\Quorvane\\Plugin\\npQuorvaneOfflineCache.dll"
  [ "$(registry)" = "$expected" ] || fail "registry value $(registry), not $expected"
  cmp -s "$setup_folder/npQuorvaneOfflineCache.dll" \
    "$chinese_appdata/Quorvane/Plugin/npQuorvaneOfflineCache.dll" || fail "plug-in not installed"
  echo "Path=$(registry)"

  # Without APPDATA there is no per-user folder: a message, and nothing is installed.
  fresh
  run_setup no-appdata --appdata - -- "$setup_exe" silence
  expect_report no-appdata $'box\t\t-\t欢迎使用Quorvane浏览器插件安装工具\t提示\t安装失败，无法找到或创建当前用户的插件文件夹。\n'"$exit_line"$'\n'
  [ "$(registry)" = "<missing>" ] || fail "registry written without a per-user folder"
  [ "$(listing "$control_folder")" = "" ] || fail "files installed without a per-user folder"
  ;;

versions)
  fresh
  mkdir -p "$drive_c/Quorvane"
  # installed version (- for no installed Plugin.ini) | shipped version | installs
  while IFS='|' read -r installed shipped installs; do
    set_version "$setup_folder/Plugin.ini" "$shipped"
    mkdir -p "$plugin_folder"
    if [ "$installed" = - ]; then rm -f "$plugin_folder/Plugin.ini"; else
      set_version "$plugin_folder/Plugin.ini" "$installed"; fi
    win "$driver" clean
    before=$(find "$tests_root" "$appdata/Quorvane" "$drive_c/Quorvane" -printf '%p %s %T@\n' | sort)
    run_setup versions --answers ok -- "$setup_exe" silence
    if [ "$installs" = yes ]; then
      expect_report versions "$done_box"$'\n'"$exit_line"$'\n'
      [ "$(registry)" != "<missing>" ] || fail "'$installed' '$shipped': no registry value"
    else
      expect_report versions "$exit_line"$'\n'
      [ "$(registry)" = "<missing>" ] || fail "'$installed' '$shipped': registry written"
      after=$(find "$tests_root" "$appdata/Quorvane" "$drive_c/Quorvane" -printf '%p %s %T@\n' | sort)
      [ "$before" = "$after" ] || fail "'$installed' '$shipped': files changed"
    fi
    echo "installed '$installed' shipped '$shipped': installs $installs"
  done <<'ROWS'
-|1.0.3|yes
1.0.3|1.0.3|no
abc|ABC|yes
1.0.3|1.0.4|yes
||yes
"   "|"   "|yes
ROWS
  ;;

in-use-silent)
  fresh
  mkdir -p "$plugin_folder"
  echo "the old plug-in" >"$plugin_folder/npQuorvaneOfflineCache.dll"
  set_version "$plugin_folder/Plugin.ini" 0.9
  dll=$(to_windows "$plugin_folder")\\npQuorvaneOfflineCache.dll
  run_setup held --hold "$dll" --release-after 99 -- "$setup_exe" silence
  expect_report held "$done_box"$'\n'"$exit_line"$'\n'
  [ "$(cat "$plugin_folder/npQuorvaneOfflineCache.dll")" = "the old plug-in" ] ||
    fail "the held plug-in was replaced"
  grep -q 'Version=0.9' "$plugin_folder/Plugin.ini" || fail "Plugin.ini was updated"
  for file in ofcache.db ofcache.ini sqlite3.dll; do
    cmp -s "$setup_folder/$file" "$plugin_folder/$file" || fail "$file not copied"
  done
  [ "$(status_of)" = 2 ] || fail "status $(status_of)"
  echo "held: no question, the rest copied, Plugin.ini kept at 0.9, status 2"
  run_setup next -- "$setup_exe" silence
  expect_report next "$done_box"$'\n'"$exit_line"$'\n'
  check_installed "the next run"
  echo "the next run installed everything"
  ;;

in-use-interactive)
  fresh
  mkdir -p "$plugin_folder"
  echo "the old plug-in" >"$plugin_folder/npQuorvaneOfflineCache.dll"
  dll=$(to_windows "$plugin_folder")\\npQuorvaneOfflineCache.dll
  # "Silence" is not the silent switch. Retry while still held asks again; Cancel ends.
  run_setup cancel --hold "$dll" --release-after 99 --answers retry,cancel -- "$setup_exe" Silence
  expect_report cancel "$in_use_box"$'\n'"$in_use_box"$'\n'"$exit_line"$'\n'
  gap=$(box_gap cancel 1 2)
  [ "$gap" -ge 2900 ] && [ "$gap" -le 8000 ] || fail "the retry came after $gap ms"
  [ "$(status_of)" = 5 ] || fail "status $(status_of) after Cancel"
  [ "$(cat "$plugin_folder/npQuorvaneOfflineCache.dll")" = "the old plug-in" ] ||
    fail "the held plug-in was replaced"
  echo "Retry asked again after $gap ms (status 3 while asking); Cancel wrote status $(status_of)"

  # Retry after the browser has closed: the next attempt installs, the registry value again.
  run_setup retry --hold "$dll" --release-after 1 --clean-registry-after 1 --answers retry,ok \
    -- "$setup_exe"
  expect_report retry "$in_use_box"$'\n'"$done_box"$'\n'"$exit_line"$'\n'
  gap=$(box_gap retry 1 2)
  [ "$gap" -ge 2900 ] && [ "$gap" -le 8000 ] || fail "the retry came after $gap ms"
  check_installed "after Retry"
  echo "Retry after the holder closed installed $gap ms later: status 2, Path=$(registry)"
  ;;

no-control-folder)
  fresh
  # A dangling link: the folder neither exists nor can be created.
  ln -s /nonexistent/quorvane-activex "$control_folder"
  run_setup denied -- "$setup_exe"
  expect_report denied $'box\t\t-\t欢迎使用Quorvane浏览器插件安装工具\t权限不足\t安装失败，请确保您的电脑账号拥有管理员权限。\n'"$exit_line"$'\n'
  [ "$(registry)" = "<missing>" ] || fail "registry written"
  [ ! -e "$appdata/Quorvane" ] || fail "per-user folder made"
  echo "permission box shown, nothing installed"
  ;;

drive-root)
  # A package at the root of a drive (a USB stick): drive Q: of the prefix is a folder of drive C:.
  usb=$tests_root/usb
  drive=$prefix/dosdevices/q:
  fresh
  rm -rf "$setup_folder"
  mkdir -p "$usb"
  cp -r "$dist"/. "$usb"
  ln -sfn "$usb" "$drive"
  usb_control='Q:\ActiveX\QuorvaneOfflineCache.ocx'
  status_ini='Q:\ActiveX\ofcache.ini'
  usb_registered=$'registration\t'$usb_control$'\t'$control_class$'\t'$usb_control
  for arguments in silence ""; do
    rm -rf "$appdata/Quorvane" "$usb/ActiveX" "$usb/Quorvane"
    win "$driver" clean
    run_setup drive-root --answers ok -- 'Q:\PluginSetup.exe' "$arguments"
    expect_report drive-root "$done_box"$'\n'"$exit_line"$'\n'
    [ "$(registration)" = "$usb_registered" ] || fail "'$arguments': registered as $(registration)"
    cmp -s "$usb/npQuorvaneOfflineCache.dll" "$plugin_folder/npQuorvaneOfflineCache.dll" ||
      fail "'$arguments': the plug-in was not installed"
    [ -d "$usb/Quorvane" ] || fail "'$arguments': no Quorvane folder at the drive root"
    echo "Q:\\PluginSetup.exe '$arguments': $(registration | cut -f2), Path=$(registry)"
    unregister_control || fail "the control stays registered"
  done
  # Read-only media: the drive root's folder cannot be made, and the installation goes on.
  rm -rf "$appdata/Quorvane" "$usb/ActiveX" "$usb/Quorvane"
  ln -s /nonexistent/quorvane-root "$usb/Quorvane"
  win "$driver" clean
  run_setup drive-root-read-only --answers ok -- 'Q:\PluginSetup.exe' silence
  expect_report drive-root-read-only "$done_box"$'\n'"$exit_line"$'\n'
  [ "$(registration)" = "$usb_registered" ] || fail "read-only root: registered as $(registration)"
  cmp -s "$usb/ofcache.db" "$plugin_folder/ofcache.db" || fail "read-only root: nothing installed"
  echo "without a Quorvane folder at the drive root: installed, $(registration | cut -f2)"
  ;;

hot-journal)
  # A browser killed inside a write that had already spilled pages into the store: the update
  # must let SQLite roll the write back, keep every committed item and leave no journal.
  fresh
  run_setup install --answers ok -- "$setup_exe" silence
  plugin=$(registry)
  for i in $(seq 400); do printf '["setLocalItem", "item-%d", "保存的值 %d", true, 0]\n' "$i" "$i"; done |
    npapi >"$work/stored.out"
  [ "$(grep -c '"result":true' "$work/stored.out")" = 400 ] || fail "the items were not stored"
  rows_of "$plugin_folder/ofcache.db" >"$work/committed.rows"
  cp "$plugin_folder/ofcache.db" "$work/committed.db"
  python3 -c 'import os,signal,sqlite3,sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("pragma cache_size=2")
db.execute("begin")
db.execute("update offline_cache set value = ?", ("x" * 3000,))
os.kill(os.getpid(), signal.SIGKILL)' "$plugin_folder/ofcache.db" || true
  [ -s "$plugin_folder/ofcache.db-journal" ] || fail "the killed writer left no journal"
  ! cmp -s "$work/committed.db" "$plugin_folder/ofcache.db" || fail "the writer spilled no page"
  set_version "$setup_folder/Plugin.ini" 9.9.9
  run_setup update --answers ok -- "$setup_exe" silence
  expect_report update "$done_box"$'\n'"$exit_line"$'\n'
  [ ! -e "$plugin_folder/ofcache.db-journal" ] || fail "the journal stayed beside the store"
  [ ! -e "$plugin_folder/ofcache.db.bak" ] || fail "the recovered store was replaced"
  [ "$(integrity "$plugin_folder/ofcache.db")" = ok ] || fail "the store is not sound"
  rows_of "$plugin_folder/ofcache.db" >"$work/kept.rows"
  diff -q "$work/committed.rows" "$work/kept.rows" >/dev/null || fail "committed items changed"
  printf '%s\n' '["getLocalItem", "item-400", true]' | npapi >"$work/read.out"
  grep -q '"result":"保存的值 400"' "$work/read.out" || fail "the plug-in reads $(cat "$work/read.out")"
  echo "hot journal rolled back by the update: $(wc -l <"$work/kept.rows") of 400 items kept, integrity $(integrity "$plugin_folder/ofcache.db"), no journal, no replacement"
  ;;

uninstall)
  fresh
  run_setup install --answers ok -- "$setup_exe" silence
  plugin=$(registry)
  # The entry as Programs and Features reads it; its size counts the installed files. It runs the
  # setup program's copy in the per-user folder.
  uninstaller=$appdata_windows\\Quorvane\\Plugin\\PluginSetup.exe
  bytes=$(cat "$plugin_folder"/* "$control_folder"/* | wc -c)
  expected_entry="DisplayName	Dremlock浏览器插件
DisplayVersion	$(tr -d '\r' <"$setup_folder/Plugin.ini" | sed -n 's/^Version=//p')
Publisher	Quorvane
InstallLocation	$(to_windows "$setup_folder")
DisplayIcon	$uninstaller
UninstallString	\"$uninstaller\" uninstall
QuietUninstallString	\"$uninstaller\" uninstall silence
NoModify	1
NoRepair	1
EstimatedSize	$(((bytes + 1023) / 1024))"
  diff -u --label expected --label entry <(echo "$expected_entry") <(entry) ||
    fail "the Programs and Features entry differs"
  entry
  printf '%s\n' '["setLocalItem", "kept", "用户的数据", true, 0]' | npapi >/dev/null
  set_version "$setup_folder/Plugin.ini" 9.9.9
  run_setup update --answers ok -- "$setup_exe" silence
  [ "$(entry | sed -n 's/^DisplayVersion\t//p')" = 9.9.9 ] || fail "the update kept the old version"

  installed_state() {
    echo "per-user: $(listing "$plugin_folder")"
    echo "ActiveX: $(listing "$control_folder")"
    echo "Path=$(registry)"
    registration
    entry
  }
  installed_state >"$work/installed.state"
  unchanged() {
    installed_state >"$work/now.state"
    diff -u --label installed --label "$1" "$work/installed.state" "$work/now.state" ||
      fail "$1 changed the installed product"
  }
  # The status in the control folder's ofcache.ini stays 2 until the folder goes.
  confirm_box=$'box\t\t2\t正在卸载\t提示\t确定要卸载Quorvane浏览器插件吗？\\r\\n您保存的离线数据将保留在本机。'
  removed_box=$'box\t\t-\t卸载成功\t提示\t卸载完成，您保存的离线数据仍保留在本机。'
  # The uninstall's own words: nothing of the installation's note about a lost sign-in.
  in_use_uninstall_box=$'box\t\t2\t正在卸载\t提示\t插件正在使用中，无法卸载，请关闭浏览器后重试！\\r\\n注：如果取消，插件将保持原样，不会被卸载。\\r\\n'
  dll=$(to_windows "$plugin_folder")\\npQuorvaneOfflineCache.dll

  # Declined, held silently, held and cancelled, and held past the control's unregistration
  # (its folder's ofcache.ini open): each leaves the product installed and registered.
  run_setup declined --answers no -- "$setup_exe" uninstall
  expect_report declined "$confirm_box"$'\n'"$exit_line"$'\n'
  unchanged "declining"
  run_setup held-silent --hold "$dll" --release-after 99 -- "$setup_exe" "uninstall silence"
  expect_report held-silent "$exit_line"$'\n'
  unchanged "a silent uninstall while the plug-in is held"
  run_setup held-cancel --hold "$dll" --release-after 99 --answers yes,cancel -- "$setup_exe" uninstall
  expect_report held-cancel "$confirm_box"$'\n'"$in_use_uninstall_box"$'\n'"$exit_line"$'\n'
  unchanged "cancelling while the plug-in is held"
  # A control that regsvr32 cannot unregister: the removal puts everything back.
  cp "$control_folder/QuorvaneOfflineCache.ocx" "$work/control.ocx"
  echo "not a library" >"$control_folder/QuorvaneOfflineCache.ocx"
  run_setup rolled-back -- "$setup_exe" "uninstall silence"
  expect_report rolled-back "$exit_line"$'\n'
  cp "$work/control.ocx" "$control_folder/QuorvaneOfflineCache.ocx"
  unchanged "an uninstall that failed after unregistering the control"
  echo "declined, held (silent, cancelled) and failing late: the product stayed installed and registered"

  # Retry once the browser has closed: removed, the user's store kept.
  run_setup held-retry --hold "$dll" --release-after 2 --answers yes,retry,ok -- "$setup_exe" uninstall
  expect_report held-retry "$confirm_box"$'\n'"$in_use_uninstall_box"$'\n'"$removed_box"$'\n'"$exit_line"$'\n'
  removed_state() {
    [ "$(listing "$plugin_folder")" = "./ofcache.db " ] || fail "$1: per-user folder holds $(listing "$plugin_folder")"
    [ ! -e "$control_folder" ] || fail "$1: the control folder holds $(listing "$control_folder")"
    [ ! -e "$drive_c/Quorvane" ] || fail "$1: the drive root's folder stayed"
    [ "$(registry)" = "<missing>" ] || fail "$1: Path=$(registry)"
    [ "$(registration)" = "$unregistered" ] || fail "$1: still registered: $(registration)"
    [ "$(entry)" = $'entry\t<missing>' ] || fail "$1: the entry stayed"
  }
  removed_state "uninstall"
  echo "uninstall left: per-user $(listing "$plugin_folder")| setup folder $(listing "$setup_folder" | tr ' ' '\n' | grep -c .) shipped files | $(registration) | Path=$(registry) | $(entry)"

  # A new installation finds the user's items.
  run_setup reinstall --answers ok -- "$setup_exe" silence
  printf '%s\n' '["getLocalItem", "kept", true]' | npapi >"$work/reinstalled.out"
  grep -q '"result":"用户的数据"' "$work/reinstalled.out" ||
    fail "after reinstalling the plug-in reads $(cat "$work/reinstalled.out")"
  echo "reinstalled: the item stored before the uninstall reads back"

  # The package folder cleaned away (the control's file with it), then silently through the
  # entry's own command: the copy in the per-user folder removes what is left, the control's
  # registration too, and itself.
  rm -rf "$setup_folder"
  [ "$(registration)" = "$registered" ] || fail "not registered before the removal: $(registration)"
  run_setup quiet --entry-command QuietUninstallString
  expect_report quiet "$exit_line"$'\n'
  removed_state "the entry's QuietUninstallString without the package folder"
  echo "without the package folder the entry's QuietUninstallString removed the product: per-user $(listing "$plugin_folder")| $(registration)"
  cp -r "$dist" "$setup_folder"
  run_setup purge -- "$setup_exe" "uninstall silence purge"
  expect_report purge "$exit_line"$'\n'
  [ ! -e "$appdata/Quorvane" ] || fail "purge left $(find "$appdata/Quorvane")"
  echo "purge removed the store and its folders"
  ;;

log)
  # Each run's outcome in the diagnostic log beside the user's store, at the level the per-user
  # ofcache.ini has when the run starts (the shipped one for a first installation): nothing while
  # it is off, failures and cancellations at error, everything at info. A log that cannot be
  # written changes nothing.
  fresh
  shipped=$(tr -d '\r' <"$setup_folder/Plugin.ini" | sed -n 's/^Version=//p')
  log=$plugin_folder/ofcache.log
  # Replaces the [log] section that an earlier call left at the file's end.
  set_level() {
    sed -i '/^\[log\]/,$d' "$plugin_folder/ofcache.ini"
    printf '[log]\r\nlevel=%s\r\n' "$1" >>"$plugin_folder/ofcache.ini"
  }
  run_setup install --answers ok -- "$setup_exe" silence
  expect_report install "$done_box"$'\n'"$exit_line"$'\n'
  [ ! -e "$log" ] || fail "the log is off, yet the setup wrote $(cat "$log")"

  set_level info
  mkdir "$log"
  run_setup unwritable --answers ok -- "$setup_exe" silence
  expect_report unwritable "$exit_line"$'\n'
  rmdir "$log"
  run_setup current --answers ok -- "$setup_exe" silence
  set_version "$setup_folder/Plugin.ini" 9.9.9
  run_setup update --answers ok -- "$setup_exe" silence
  expect_report update "$done_box"$'\n'"$exit_line"$'\n'

  # The update kept the user's [log]; the runs that follow log at error.
  [ "$(tr -d '\r' <"$plugin_folder/ofcache.ini" | sed -n 's/^level=//p')" = info ] ||
    fail "the update dropped the user's [log] level"
  set_level error
  dll=$(to_windows "$plugin_folder")\\npQuorvaneOfflineCache.dll
  set_version "$setup_folder/Plugin.ini" 9.9.10
  run_setup cancel --hold "$dll" --release-after 99 --answers cancel -- "$setup_exe"
  expect_report cancel "$in_use_box"$'\n'"$exit_line"$'\n'
  set_version "$setup_folder/Plugin.ini" 9.9.9
  run_setup current-at-error --answers ok -- "$setup_exe" silence
  run_setup declined --answers no -- "$setup_exe" uninstall
  run_setup held-silent --hold "$dll" --release-after 99 -- "$setup_exe" "uninstall silence"
  # A control that regsvr32 cannot unregister: the removal puts everything back.
  cp "$control_folder/QuorvaneOfflineCache.ocx" "$work/control.ocx"
  echo "not a library" >"$control_folder/QuorvaneOfflineCache.ocx"
  run_setup rolled-back -- "$setup_exe" "uninstall silence"
  expect_report rolled-back "$exit_line"$'\n'
  cp "$work/control.ocx" "$control_folder/QuorvaneOfflineCache.ocx"
  set_level info
  run_setup uninstall -- "$setup_exe" "uninstall silence"
  [ "$(listing "$plugin_folder")" = "./ofcache.db ./ofcache.log " ] ||
    fail "the uninstall left $(listing "$plugin_folder")"
  # No per-user ofcache.ini now: the shipped one's level applies.
  printf '\r\n[log]\r\nlevel=Info\r\n' >>"$setup_folder/ofcache.ini"
  run_setup reinstall --answers ok -- "$setup_exe" silence

  time_pattern='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}'
  malformed=$(grep -vE "^$time_pattern"$'\t[0-9]+\tsetup\t\\(no domain\\)\t' "$log" || true)
  [ -z "$malformed" ] || fail "lines not in the log's format: $malformed"
  expected="update	already-current	version=$shipped
update	updated	from=$shipped	to=9.9.9	store=kept
update	cancelled	in-use=npQuorvaneOfflineCache.dll
uninstall	cancelled	declined
uninstall	failed	in-use
uninstall	failed	rolled-back
uninstall	uninstalled	store=kept
install	installed	to=9.9.9	store=kept"
  diff -u --label expected --label ofcache.log <(echo "$expected") <(cut -f5- "$log") ||
    fail "the setup's log lines differ"
  cat "$log"

  # A purge takes the log along with the store.
  run_setup purge -- "$setup_exe" "uninstall silence purge"
  [ ! -e "$appdata/Quorvane" ] || fail "purge left $(find "$appdata/Quorvane")"
  echo "off: no log; info and error as the per-user ofcache.ini said at each start; an unwritable log changed nothing; a purge took the log along"
  ;;

*)
  fail "unknown case"
  ;;
esac
