#!/usr/bin/env python3
"""Fails when a source includes a header from a layer above its own.

Components, lowest first: base < geom < doc < paint, text < store < editor <
tools < export < kernel < driver. Text may include paint, not the reverse.
The router sits beside the store, above geom, and reads only base and geom.
Export sits beside the tools: it draws through the editor and never reads a
tool.
Inside the editor, the tiers: model < render, edit < present < drawing <
widget (render and edit may include each other); any tier's .cpp files may
include the drawing's services header, through which lower tiers call up.
Both include forms are read: "component/…" and <component/…>.

It also checks that namespaces follow folders: every namespace a library
source opens at file level is tavrendol:: and its folder path (export is
export_, a keyword), so that a name's namespace says where its file is.
Nested namespaces inside that one are the file's own business. The few
file-level blocks that must name another folder's namespace (a forward
declaration, a template specialisation, members of a class defined beside
its users) are listed in ELSEWHERE with the reason.
Prints every offending include or namespace as file:line and exits 1 if there
is one.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Component -> rank; a component may include any component of a lower or equal
# rank, except where ALLOWED narrows it.
RANK = {
    "base": 0, "geom": 1, "doc": 2, "paint": 3, "text": 3, "store": 4, "router": 4,
    "editor": 5, "tools": 6, "export": 7, "kernel": 8, "driver": 9,
}
ALLOWED = {
    "paint": {"base", "geom", "doc", "paint"},
    "store": {"base", "geom", "doc", "paint", "text", "store"},
    "router": {"base", "geom", "router"},
    "export": {"base", "geom", "doc", "paint", "text", "store", "router", "editor", "export"},
}

# Editor tier folders -> rank, with the same rule inside the editor.
TIER = {"model": 1, "render": 2, "edit": 2, "present": 3, "drawing": 4, "widget": 5}
SERVICES = "editor/drawing/services.hpp"

# (file, namespace) -> why that file opens a namespace other than its folder's.
ELSEWHERE = {
    ("store/storage/name.hpp", "tavrendol::store::memory"):
        "forward-declares the in-memory backend, which may build any name",
    ("store/lock/lock_file.cpp", "tavrendol::doc::json"):
        "specialises the document codec for the lock file's holder record",
    ("tools/select/select_tool.hpp", "tavrendol::tools"):
        "forward-declares the tool variant that the select tool's header cannot include",
    ("editor/drawing/services.hpp", "tavrendol::editor::present"):
        "declares the upward calls, each in the namespace of the tier that defines it",
    ("editor/drawing/services.hpp", "tavrendol::editor::widget"):
        "declares the upward calls, each in the namespace of the tier that defines it",
    ("editor/present/presentation.hpp", "tavrendol::editor::widget"):
        "forward-declares the widget caches that the presentation keeps",
}

# Text with comments, string and character literals blanked out, so that
# braces and keywords inside them are not read; line breaks are kept.
LITERALS = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])+\'', re.S)
NAMESPACE = re.compile(r"\bnamespace\s+((?:\w+\s*::\s*)*\w+)?\s*\{|[{}]")


def blank(match: re.Match) -> str:
    return re.sub(r"[^\n]", " ", match.group(0))


def file_level_namespaces(text: str):
    """Yields (line, name) for each namespace block opened outside any other block."""
    code = LITERALS.sub(blank, text)
    code = "\n".join("" if line.lstrip().startswith("#") else line for line in code.split("\n"))
    depth = 0
    for m in NAMESPACE.finditer(code):
        token = m.group(0)
        if token == "}":
            depth -= 1
            continue
        if token.startswith("namespace") and depth == 0 and m.group(1):
            yield code.count("\n", 0, m.start()) + 1, re.sub(r"\s+", "", m.group(1))
        depth += 1


def folder_namespace(src: pathlib.PurePosixPath) -> str:
    return "::".join(["tavrendol"] + ["export_" if p == "export" else p for p in src.parent.parts])


INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def may_include(src: pathlib.PurePosixPath, header: str) -> bool:
    parts = src.parts
    target = pathlib.PurePosixPath(header).parts
    if len(target) < 2 or target[0] not in RANK:
        return True  # a sibling file or something outside the components
    mine, theirs = parts[0], target[0]
    allowed = ALLOWED.get(mine)
    if allowed is not None and theirs not in allowed:
        return False
    if RANK[theirs] > RANK[mine]:
        return False
    if mine == "editor" and theirs == "editor":
        if header == SERVICES and src.suffix == ".cpp":
            return True
        my_tier = TIER.get(parts[1]) if len(parts) > 2 else None
        their_tier = TIER.get(target[1]) if len(target) > 2 else None
        if my_tier is not None and their_tier is not None and their_tier > my_tier:
            return False
    return True


def main() -> int:
    bad = []
    for component in RANK:
        folder = ROOT / component
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".hpp", ".cpp", ".h") or not path.is_file():
                continue
            rel = pathlib.PurePosixPath(path.relative_to(ROOT).as_posix())
            text = path.read_text(encoding="utf-8", errors="replace")
            if "tests" not in rel.parts:
                for number, name in file_level_namespaces(text):
                    if name != folder_namespace(rel) and (rel.as_posix(), name) not in ELSEWHERE:
                        bad.append(f"{rel}:{number}: opens namespace {name}, not its folder's {folder_namespace(rel)}")
            for number, line in enumerate(text.splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                header = m.group(1) or m.group(2)
                if not may_include(rel, header):
                    bad.append(f"{rel}:{number}: includes {header}, a layer it may not include")
    for line in bad:
        print(line)
    if bad:
        print(f"check_layering: {len(bad)} include(s) or namespace(s) break the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
