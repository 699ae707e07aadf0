#!/usr/bin/env python3
"""Reads every program and library of the shipped folder as a PE reader does: none may carry
debug information (its sections named .debug_*, or stabs), and each must have a version
resource, so that Windows shows what the file is. Prints each file with its size, sections and
version strings.
   check_shipped_files.py DIST"""
import os
import sys

from check_plugin_file import Pe, RT_VERSION, read_version

PE_ENDINGS = (".exe", ".dll", ".ocx")


def main():
    dist = sys.argv[1]
    problems = []
    names = sorted(name for name in os.listdir(dist) if name.lower().endswith(PE_ENDINGS))
    if not names:
        problems.append("no program or library in " + dist)
    for name in names:
        path = os.path.join(dist, name)
        pe = Pe(open(path, "rb").read())
        print("%s: %d bytes; sections %s" % (name, os.path.getsize(path), " ".join(pe.section_names)))

        def check(condition, what, name=name):
            if not condition:
                problems.append("%s: %s" % (name, what))

        debug = [section for section in pe.section_names
                 if section.startswith(".debug") or section.startswith(".stab")]
        check(not debug, "debug information shipped: " + " ".join(debug))
        resources = pe.resources()
        versions = [key for key in resources if key[0] == RT_VERSION]
        check(versions, "no version resource")
        if versions:
            info = read_version(resources[versions[0]], check)
            check(info["strings"].get("ProductName"), "no product name")
            check(info["strings"].get("FileVersion"), "no file version")
    for problem in problems:
        print("FAILED:", problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
