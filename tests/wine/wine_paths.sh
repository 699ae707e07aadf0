# Paths the Wine test scripts share; sourced, not run.

# The Unix path as Wine shows it: the Unix root is drive Z:.
windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

# plugin_store_paths EMULATOR...: sets `store`, the prefix user's plug-in folder as the plug-ins
# find it (%APPDATA%\Quorvane\Plugin), and `store_unix`, the same folder on the Unix side.
plugin_store_paths() {
  local appdata
  appdata=$("$@" cmd /c 'echo %APPDATA%' | tr -d '\r')
  store="$appdata\\Quorvane\\Plugin"
  store_unix=$("$@" winepath -u "$store" | tr -d '\r')
}
