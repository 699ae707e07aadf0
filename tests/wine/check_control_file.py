#!/usr/bin/env python3
"""Reads the built control library as a PE reader does and checks what regsvr32, containers and
the setup program see of it: a 32-bit i386 DLL; its four exports by their undecorated names;
the DLLs it imports (sqlite3.dll and system DLLs only); the version resource in language 1033
with its fixed part 1.0.1.0 and its string table 040904e4; string resources 1, 2 and 200; the
16 x 15, 16-colour toolbox bitmap 1; dialog 200; the type library as resource TYPELIB 1.
Prints what it read.
   check_control_file.py CONTROL.ocx"""
import struct
import sys

from check_plugin_file import check_file

EXPECTED_EXPORTS = ["DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                    "DllUnregisterServer"]
SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "netapi32.dll", "ole32.dll",
               "oleaut32.dll", "shell32.dll", "user32.dll"}
EXPECTED_STRINGS = {
    "Comments": "Dremlock浏览器插件",
    "CompanyName": "Quorvane",
    "FileDescription": "Dremlock浏览器插件",
    "FileVersion": "1.0.2.0",
    "InternalName": "QuorvaneOfflineCache.ocx",
    "OriginalFilename": "QuorvaneOfflineCache.ocx",
    "ProductName": "Dremlock浏览器插件",
    "ProductVersion": "1.0.2.0",
}
EXPECTED_TABLE_STRINGS = {1: "QuorvaneOfflineCache Control",
                          2: "QuorvaneOfflineCache Property Page", 200: "General"}
RT_BITMAP, RT_DIALOG, RT_STRING = 2, 5, 6
LANGUAGE_US = 1033


def table_strings(resources):
    """{id: text} of the string table blocks (block n holds ids 16 * (n - 1) to 16 * n - 1)."""
    found = {}
    for (kind, block, _), data in resources.items():
        if kind != RT_STRING:
            continue
        at = 0
        for i in range(16):
            length = struct.unpack_from("<H", data, at)[0]
            if length:
                found[16 * (block - 1) + i] = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            at += 2 + 2 * length
    return found


def main():
    def check_rest(resources, info, check):
        if info is not None:
            check(info["file"] == "1.0.1.0" and info["product"] == "1.0.1.0",
                  "fixed versions are not 1.0.1.0")
            check(info["type"] == 2, "file type is not DLL")
            check(info["tables"] == ["040904e4"], "string tables are %s" % info["tables"])
            strings, translation = info["strings"], info["translation"]
            check(strings == EXPECTED_STRINGS, "version strings differ")
            check(translation == (0x0409, 1252), "translation differs")

        found_strings = table_strings(resources)
        print("string resources:", found_strings)
        check(found_strings == EXPECTED_TABLE_STRINGS, "string resources differ")

        bitmaps = [key for key in resources if key[0] == RT_BITMAP]
        check([key[1] for key in bitmaps] == [1], "bitmap resources are not just 1")
        if bitmaps:
            _, width, height, _, bits = struct.unpack_from("<IiiHH", resources[bitmaps[0]])
            print("bitmap 1: %d x %d, %d bits per pixel" % (width, height, bits))
            check((width, height, bits) == (16, 15, 4), "bitmap 1 is not 16 x 15 in 16 colours")

        dialogs = [key for key in resources if key[0] == RT_DIALOG]
        check([key[1] for key in dialogs] == [200], "dialog resources are not just 200")
        if dialogs:
            style, _, items, x, y, cx, cy = struct.unpack_from("<IIHhhhh", resources[dialogs[0]])
            print("dialog 200: %d x %d units, %d item(s), style %#x" % (cx, cy, items, style))
            check((cx, cy, items) == (250, 62, 1), "dialog 200 is not 250 x 62 with one item")
            check(style & 0x40000000, "dialog 200 is not a child dialog")
            check("MS Sans Serif".encode("utf-16-le") in resources[dialogs[0]],
                  "dialog 200 does not use MS Sans Serif")

        # Resources of named types (TYPELIB) come back with None as their type.
        libraries = [key for key in resources if key[0] is None and key[1] == 1]
        print("named-type resources with id 1:", len(libraries))
        check(len(libraries) == 1 and resources[libraries[0]][:4] == b"MSFT",
              "no type library as TYPELIB 1")

    return check_file(sys.argv[1], EXPECTED_EXPORTS, SYSTEM_DLLS, LANGUAGE_US, check_rest)


if __name__ == "__main__":
    sys.exit(main())
