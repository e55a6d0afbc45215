#!/usr/bin/env python3
"""Checks that the game's folders point one way.

Every #include in a game folder names a header of its own folder or of a folder in a lower
layer; every CMake library of a folder links only libraries of its own folder or of lower
layers, and compiles only its own folder's sources. The order is the one the README's "Layers"
section describes. Prints each fault with its file and line and exits 1 when there is any.

    check_layers.py [ROOT]
"""

import os
import re
import sys

# Top to bottom. Folders that share a layer never include each other.
LAYERS = [
    ["app", "server"],
    ["scene"],
    ["ui"],
    ["services"],
    ["flow", "pools"],
    ["board"],
    ["audio"],
    ["persistence"],
    ["records"],
    ["core", "assets"],
    ["common"],
    ["engine/web"],
    ["engine/sdl", "engine/prefs", "engine/net"],
    ["engine"],
]

# The engine's backends: the program picks one; nothing else of the game includes them.
BACKENDS = {"engine/sdl", "engine/web"}
BACKEND_USERS = {"app", "engine/web"}

# Folders of the tree that hold no game code.
NOT_GAME = {"tests", "bench", "build", "cmake", "data", "debian", "docs", "po", "scripts"}

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".hpp.in", ".cpp.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
LIBRARY = re.compile(r"\b(?:colorballs_library|add_library)\(\s*([A-Za-z0-9_]+)")
CB_TOKEN = re.compile(r"\bcb_[a-z0-9_]+\b")
FOREIGN_SOURCE = re.compile(r"\$\{(?:PROJECT|CMAKE)_SOURCE_DIR\}/([a-z_]+(?:/[a-z_]+)?)/")

RANK = {unit: rank for rank, layer in enumerate(LAYERS) for unit in layer}


def unit_of(path):
    """The folder a source path (relative to the root, with slashes) belongs to, or None."""
    parts = path.split("/")
    if len(parts) >= 2 and "/".join(parts[:2]) in RANK:
        return "/".join(parts[:2])
    if parts[0] in RANK:
        return parts[0]
    return None


def may_include(user, used):
    """Why `user` may not reach `used`, or None when it may."""
    if user == used:
        return None
    if used in BACKENDS and user not in BACKEND_USERS:
        return "only app picks an engine backend"
    if RANK[used] > RANK[user]:
        return None
    if RANK[used] == RANK[user]:
        return "folders of one layer do not include each other"
    return "it points up"


def game_files(root):
    for top in sorted(os.listdir(root)):
        folder = os.path.join(root, top)
        if top.startswith(".") or top in NOT_GAME or not os.path.isdir(folder):
            continue
        for dirpath, dirnames, filenames in os.walk(folder):
            dirnames.sort()
            for name in sorted(filenames):
                yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def check_includes(root, rel, faults):
    user = unit_of(rel)
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            first = target.split("/")[0]
            if first in ("tests", "bench"):
                faults.append(f"{rel}:{number}: includes {target}: game code never includes tests")
                continue
            used = unit_of(target)
            if used is None:
                continue
            why = may_include(user, used)
            if why:
                faults.append(f"{rel}:{number}: {user} includes {target}: {why}")


def cmake_libraries(root, files):
    """Each library's folder, from the CMake files of the game folders."""
    owner = {}
    for rel in files:
        if rel.endswith("CMakeLists.txt") or rel.endswith(".cmake"):
            with open(os.path.join(root, rel), encoding="utf-8") as f:
                for name in LIBRARY.findall(f.read()):
                    owner[name] = unit_of(rel)
    return owner


def check_cmake(root, rel, owner, faults):
    user = unit_of(rel)
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        code = line.split("#", 1)[0]
        for match in FOREIGN_SOURCE.finditer(code):
            used = unit_of(match.group(1) + "/x")
            # The engine's own libraries may share files; a game folder may not.
            if used is not None and used.split("/")[0] != user.split("/")[0]:
                faults.append(f"{rel}:{number}: builds a source of {used}: a folder is one "
                              "library with its own sources")
        for token in CB_TOKEN.findall(code):
            used = owner.get(token)
            if used is None:
                faults.append(f"{rel}:{number}: {user} links {token}, which no game folder makes")
                continue
            why = may_include(user, used)
            if why:
                faults.append(f"{rel}:{number}: {user} links {token} ({used}): {why}")


def check(root):
    faults = []
    files = list(game_files(root))
    for rel in files:
        if unit_of(rel) is None:
            top = rel.split("/")[0]
            if rel.endswith(SOURCE_SUFFIXES):
                faults.append(f"{rel}: the folder {top} has no place in the layer order")
            continue
        if rel.endswith(SOURCE_SUFFIXES):
            check_includes(root, rel, faults)
    owner = cmake_libraries(root, files)
    for rel in files:
        if unit_of(rel) is not None and (rel.endswith("CMakeLists.txt") or rel.endswith(".cmake")):
            check_cmake(root, rel, owner, faults)
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} place(s) break the layer order (see the README's Layers section)")
        return 1
    print("every include and library link points down the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
