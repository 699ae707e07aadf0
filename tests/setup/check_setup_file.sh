#!/usr/bin/env bash
# Reads PluginSetup.exe as the loader will: a Windows GUI program that imports only system DLLs,
# so that it runs from any folder, before sqlite3.dll or any plug-in library is in place.
#   check_setup_file.sh OBJDUMP PluginSetup.exe
set -euo pipefail

headers=$("$1" -p "$2")
grep -qE '^Subsystem[[:space:]]+00000002' <<<"$headers" || {
  echo "not a Windows GUI program" >&2
  exit 1
}
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'a-z' 'A-Z' | sort -u)
unexpected=$(grep -vxE 'ADVAPI32.DLL|GDI32.DLL|KERNEL32.DLL|MSVCRT.DLL|OLE32.DLL|OLEAUT32.DLL|USER32.DLL' <<<"$imports" || true)
if [ -n "$unexpected" ]; then
  echo "imports beyond the system's DLLs: $unexpected" >&2
  exit 1
fi
echo "Windows GUI program importing $(echo $imports)"
