"""Checks the example page as a browser would read it, and its script against the page script.

    check_example_page.py PAGE.html PAGE_SCRIPT.js CONTROL_MEMBERS.cpp NPAPI_MEMBERS.cpp

The page must be HTML that parses with every element closed in order, include the page script
by a relative address that leads to PAGE_SCRIPT.js, embed no plug-in element of its own, and have
the note element its script writes to. Its inline script may call the plug-in only through the
page script: every name of the plug-in's member tables that it uses must be a name the page
script offers, and everything it calls on QuorvaneCache must exist there.
"""

import html.parser
import os
import re
import sys

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr"}


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.open = []
        self.problems = []
        self.sources = []
        self.inline = []
        self.ids = set()
        self.plugin_elements = []
        self._in_script = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag in ("object", "embed", "applet"):
            self.plugin_elements.append(tag)
        if tag == "script":
            if attrs.get("src"):
                self.sources.append(attrs["src"])
            else:
                self._in_script = True
                self.inline.append("")
        if tag not in VOID:
            self.open.append((tag, self.getpos()))

    def handle_endtag(self, tag):
        if tag == "script":
            self._in_script = False
        if not self.open or self.open[-1][0] != tag:
            self.problems.append(f"line {self.getpos()[0]}: </{tag}> closes "
                                 f"{self.open[-1][0] if self.open else 'nothing'}")
            return
        self.open.pop()

    def handle_data(self, data):
        if self._in_script:
            self.inline[-1] += data


def names_in_members(path):
    """The member names of a member table: the name each row starts with."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    return set(re.findall(r'CONTROL_METHOD\((\w+), (?:Refuse|Serve)\)', text)) | set(
        re.findall(r'(?:method|property)(?:<[^>]*>)?\(\s*"(\w+)"', text))


def main():
    page_path, script_path, control_members, npapi_members = sys.argv[1:5]
    problems = []
    page = Page()
    with open(page_path, encoding="utf-8") as source:
        page.feed(source.read())
    page.close()
    problems += page.problems
    problems += [f"<{tag}> at line {pos[0]} is never closed" for tag, pos in page.open]

    here = os.path.dirname(os.path.abspath(page_path))
    included = [src for src in page.sources
                if os.path.exists(os.path.join(here, src)) and
                os.path.samefile(os.path.join(here, src), script_path)]
    if len(included) != 1:
        problems.append(f"the page includes {page.sources}, not the page script once")
    if page.plugin_elements:
        problems.append(f"the page embeds {page.plugin_elements} itself")

    with open(script_path, encoding="ascii") as source:
        wrapper = source.read()
    cache_names = set(re.findall(r"Cache\.prototype\.(\w+) =", wrapper))
    api_names = set(re.findall(r"\bapi\.(\w+) =", wrapper)) | set(
        re.findall(r"^    (\w+): ", wrapper, re.M))
    plugin_names = names_in_members(control_members) | names_in_members(npapi_members)
    if len(plugin_names) < 20 or not {"getPluginLastErr", "setLocalItem"} <= plugin_names:
        problems.append(f"the member tables read as {sorted(plugin_names)}")

    script = "\n".join(page.inline)
    used = set(re.findall(r"\b\w+\b", script))
    for name in sorted((used & plugin_names) - cache_names - api_names):
        problems.append(f"the script uses the plug-in's {name}, "
                        "which the page script does not offer")
    for name in sorted(set(re.findall(r"\bQuorvaneCache\.(\w+)", script)) - api_names):
        problems.append(f"the script uses QuorvaneCache.{name}, which does not exist")
    for name in sorted(set(re.findall(r"\bcache\.(\w+)", script)) - cache_names):
        problems.append(f"the script calls cache.{name}, which the wrapped object does not have")
    for element_id in sorted(set(re.findall(r'getElementById\("([^"]+)"\)', script)) - page.ids):
        problems.append(f"the script looks for #{element_id}, which the page lacks")
    if not re.search(r"QuorvaneCache\.create\(", script):
        problems.append("the script never creates the plug-in through QuorvaneCache.create")

    for problem in problems:
        print(f"{page_path}: {problem}")
    if not problems:
        print(f"{page_path}: parses, includes the page script, uses only its names "
              f"({', '.join(sorted(used & (cache_names | api_names)))})")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
