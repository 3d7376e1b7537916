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
Prints every offending include as file:line and exits 1 if there is one.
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
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                header = m.group(1) or m.group(2)
                if not may_include(rel, header):
                    bad.append(f"{rel}:{number}: includes {header}, a layer it may not include")
    for line in bad:
        print(line)
    if bad:
        print(f"check_layering: {len(bad)} include(s) cross the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
