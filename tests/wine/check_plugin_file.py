#!/usr/bin/env python3
"""Reads the built plug-in library as a PE reader does and checks what browsers and the setup
program see of it: a 32-bit i386 DLL; its exports by their undecorated names; the DLLs it
imports (sqlite3.dll and system DLLs only); the version resource in language 2052 with its
fixed part and its string table 040904e4; the manifest. Prints what it read.
   check_plugin_file.py PLUGIN.dll"""
import struct
import sys

EXPECTED_EXPORTS = ["NP_GetEntryPoints", "NP_GetMIMEDescription", "NP_Initialize", "NP_Shutdown"]
SYSTEM_DLLS = {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "netapi32.dll", "shell32.dll",
               "user32.dll"}
EXPECTED_STRINGS = {
    "MIMEType": "application/quorvaneOfflineCache-plugin",
    "FileExtents": "*",
    "FileDescription": "Dremlock浏览器插件",
    "ProductName": "Dremlock浏览器插件",
    "FileVersion": "1, 0, 3, 0",
    "ProductVersion": "1, 0, 3, 0",
    "InternalName": "npQuorvaneOfflineCache",
    "OriginalFilename": "npQuorvaneOfflineCache.dll",
}
RT_VERSION, RT_MANIFEST = 16, 24
LANGUAGE_PRC = 2052


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, symbols, symbol_count, optional_size, self.characteristics = \
            struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        if self.magic != 0x10B:
            raise ValueError("not PE32")
        directories = optional + 96
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(struct.unpack_from("<I", data, optional + 92)[0])]
        self.sections = []
        self.section_names = []
        table = optional + optional_size
        # Names longer than eight bytes stand in the symbol table's strings as "/offset".
        strings = symbols + 18 * symbol_count
        for i in range(sections):
            name, vsize, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            name = name.rstrip(b"\0").decode("ascii", "replace")
            if name.startswith("/") and symbols:
                start = strings + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("ascii", "replace")
            self.section_names.append(name)
            self.sections.append((rva, max(vsize, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA %#x outside every section" % rva)

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def exports(self):
        rva, _ = self.directories[0]
        names, name_table = struct.unpack_from("<II", self.data, self.offset(rva) + 24)[0], \
            struct.unpack_from("<I", self.data, self.offset(rva) + 32)[0]
        return [self.c_string(struct.unpack_from("<I", self.data, self.offset(name_table) + 4 * i)[0])
                for i in range(names)]

    def imports(self):
        rva, _ = self.directories[1]
        found = []
        entry = self.offset(rva)
        while True:
            fields = struct.unpack_from("<IIIII", self.data, entry)
            if not any(fields):
                return found
            found.append(self.c_string(fields[3]))
            entry += 20

    def resources(self):
        """{(type, id, language): bytes} for resources named by numbers."""
        base_rva, _ = self.directories[2]
        if not base_rva:
            return {}
        base = self.offset(base_rva)
        found = {}

        def walk(directory, path):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                key = path + (None if name & 0x80000000 else name,)
                if target & 0x80000000:
                    walk(base + (target & 0x7FFFFFFF), key)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    found[key] = self.data[self.offset(rva):self.offset(rva) + size]

        walk(base, ())
        return found


def version_nodes(block, start, end):
    """The nodes of a version resource between start and end: (key, value bytes, type, children)."""
    nodes = []
    while start + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", block, start)
        if length == 0:
            break
        key_end = start + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[start + 6:key_end].decode("utf-16-le")
        value = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        children = (value + value_bytes + 3) & ~3
        nodes.append((key, block[value:value + value_bytes], kind,
                      (children, start + length)))
        start = (start + length + 3) & ~3
    return nodes


def check_library(pe, expected_exports, system_dlls, check):
    """A 32-bit DLL with exactly these exports, importing sqlite3.dll and system DLLs only."""
    print("machine %#x, PE32, characteristics %#x" % (pe.machine, pe.characteristics))
    check(pe.machine == 0x14C, "not i386")
    check(pe.characteristics & 0x2000, "not a DLL")
    exports = pe.exports()
    print("exports:", ", ".join(exports))
    check(sorted(exports) == expected_exports, "exports differ")
    imports = pe.imports()
    print("imports:", ", ".join(imports))
    check("sqlite3.dll" in [name.lower() for name in imports], "sqlite3.dll not imported")
    others = {name.lower() for name in imports} - system_dlls - {"sqlite3.dll"}
    check(not others, "imports beyond the system and sqlite3.dll: %s" % sorted(others))


def text(value):
    return value.decode("utf-16-le").split("\0")[0]


def read_version(block, check):
    """The fixed part and the strings of a version resource, printed as read; the root and the
    fixed part's signature checked."""
    (root_key, fixed, _, (children, end)), = version_nodes(block, 0, len(block))
    check(root_key == "VS_VERSION_INFO", "root is " + root_key)
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, _, file_os, file_type,
     _, _, _) = struct.unpack_from("<13I", fixed)
    version = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    info = {"file": version(file_ms, file_ls), "product": version(product_ms, product_ls),
            "os": file_os, "type": file_type, "tables": [], "strings": {}, "translation": None}
    print("fixed: file %s, product %s, os %#x, type %d" % (
        info["file"], info["product"], file_os, file_type))
    check(signature == 0xFEEF04BD, "bad fixed signature")
    for key, _, _, (start, stop) in version_nodes(block, children, end):
        for sub_key, value, _, (sub_start, sub_stop) in version_nodes(block, start, stop):
            if key == "StringFileInfo":
                print("string table", sub_key)
                info["tables"].append(sub_key)
                for name, string, _, _ in version_nodes(block, sub_start, sub_stop):
                    info["strings"][name] = text(string)
            elif key == "VarFileInfo" and sub_key == "Translation":
                info["translation"] = struct.unpack_from("<HH", value)
    for name, value in sorted(info["strings"].items()):
        print("  %s = %s" % (name, value))
    translation = info["translation"]
    print("translation:", translation and "%#06x %#06x" % translation)
    return info


def check_file(path, exports, system_dlls, language, check_rest):
    """Reads the library at path, checks its exports and imports and that its version resource is
    resource 1 in `language`, then hands the resources, the version's contents (None without
    one) and `check` to check_rest. Prints every problem; returns the exit status."""
    pe = Pe(open(path, "rb").read())
    problems = []

    def check(condition, what):
        if not condition:
            problems.append(what)

    check_library(pe, exports, system_dlls, check)
    resources = pe.resources()
    versions = [key for key in resources if key[0] == RT_VERSION]
    print("version resources (type, id, language):", versions)
    check(versions == [(RT_VERSION, 1, language)],
          "version resource not 1 in language %d" % language)
    info = read_version(resources[versions[0]], check) if versions else None
    check_rest(resources, info, check)
    for problem in problems:
        print("FAILED:", problem, file=sys.stderr)
    return 1 if problems else 0


def main():
    def check_rest(resources, info, check):
        manifests = [key for key in resources if key[0] == RT_MANIFEST]
        print("manifests:", manifests)
        check(len(manifests) == 1 and b"<assembly" in resources[manifests[0]], "no manifest")
        if info is not None:
            check(info["file"] == "1.0.3.0" and info["product"] == "1.0.3.0",
                  "fixed versions are not 1.0.3.0")
            check(info["os"] == 0x4, "operating system is not 32-bit Windows")
            check(info["type"] == 2, "file type is not DLL")
            check(info["tables"] == ["040904e4"], "string tables are %s" % info["tables"])
            check(info["strings"] == EXPECTED_STRINGS, "string table differs")
            check(info["translation"] == (0x0409, 0x04E4), "translation differs")

    return check_file(sys.argv[1], EXPECTED_EXPORTS, SYSTEM_DLLS, LANGUAGE_PRC, check_rest)


if __name__ == "__main__":
    sys.exit(main())
