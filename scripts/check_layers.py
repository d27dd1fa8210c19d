#!/usr/bin/env python3
"""Holds the layers: every #include "..." in the source tree must point into a folder that the
including folder may include, as the layer table (cmake/layers.txt) says. The table is written
lowest first and a line may name only folders declared above it, so the folders depend one way.

Prints one line per violation (file:line: from -> to: rule) and exits 1 when there is any.
--observed prints the folder graph the sources have instead (headers and sources apart), which
helps when the table is tightened.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROOT = "main"  # the files directly in the source folder (main.cpp)
# Which kinds of folder a kind may include at all, whatever a table line says: the portable
# engine stands alone, backends sit on it, the framework above it and the game above that.
MAY_USE = {
    "engine": {"engine"},
    "app": set(),
    "backend": {"engine", "backend", "app"},
    "framework": {"engine", "framework"},
    "game": {"engine", "framework", "game"},
    "main": {"engine", "backend", "app", "framework", "game"},
}


class Table:
    def __init__(self):
        self.kind = {}      # folder -> kind
        self.rank = {}      # folder -> its place in the table, lowest first
        self.public = {}    # folder -> folders its headers (and sources) may include
        self.private = {}   # folder -> folders only its sources may include
        self.files = {}     # file (source-relative) -> folders it alone may include besides


def parse_table(path):
    table = Table()
    errors = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{path}:{number}"
            m = re.fullmatch(r"except\s+(\S+)\s*:\s*(.*)", line)
            if m:
                table.files.setdefault(m.group(1), set()).update(m.group(2).split())
                continue
            m = re.fullmatch(r"(\S+)\s*\+=\s*([^|]*)(?:\|(.*))?", line)
            if m:
                if m.group(1) not in table.kind:
                    errors.append(f"{where}: '{m.group(1)}' is extended before it is declared")
                    continue
                table.public[m.group(1)].update(m.group(2).split())
                table.private[m.group(1)].update((m.group(3) or "").split())
                continue
            m = re.fullmatch(r"(\S+)\s+(\w+)\s*:\s*([^|]*)(?:\|(.*))?", line)
            if not m:
                errors.append(f"{where}: cannot read '{line}'")
                continue
            folder, kind = m.group(1), m.group(2)
            if kind not in MAY_USE:
                errors.append(f"{where}: unknown kind '{kind}' (one of {', '.join(sorted(MAY_USE))})")
            if folder in table.kind:
                errors.append(f"{where}: '{folder}' is declared twice")
            table.kind[folder] = kind
            table.rank.setdefault(folder, len(table.rank))
            table.public[folder] = set(m.group(3).split())
            table.private[folder] = set((m.group(4) or "").split())
    for folder in table.kind:
        for dep in sorted(table.public[folder] | table.private[folder]):
            if dep not in table.kind:
                errors.append(f"{path}: '{folder}' names '{dep}', which the table does not declare")
            elif table.kind[dep] not in MAY_USE.get(table.kind[folder], ()):
                errors.append(f"{path}: '{folder}' ({table.kind[folder]}) may not include '{dep}' ({table.kind[dep]})")
            elif table.rank[dep] >= table.rank[folder]:
                errors.append(f"{path}: '{folder}' names '{dep}', which is declared below it (lowest first, so one way)")
    # An exception is one file's own crossing, named as such; the order holds the folders' lines.
    for file, deps in table.files.items():
        for dep in deps:
            if dep not in table.kind:
                errors.append(f"{path}: the exception for '{file}' names '{dep}', which the table does not declare")
    return table, errors


def folder_of(rel_dir, table):
    """The table's folder that holds a source-relative directory: the longest declared prefix."""
    if rel_dir == "":
        return ROOT if ROOT in table.kind else None
    parts = rel_dir.split("/")
    for n in range(len(parts), 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in table.kind:
            return candidate
    return None


def scan(src):
    """Yields (file, line number, included file), all relative to src; includes that name no file
    of the tree (system or generated headers) are left out."""
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith((".h", ".hpp", ".cpp", ".inl")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if os.path.isfile(os.path.join(src, target)):
                        yield rel, number, os.path.normpath(target).replace(os.sep, "/")
                    elif os.path.isfile(os.path.join(dirpath, target)):
                        yield rel, number, os.path.relpath(os.path.join(dirpath, target), src).replace(os.sep, "/")


def is_header(rel):
    return rel.endswith((".h", ".hpp", ".inl"))


def check(src, table):
    problems = []
    for rel, number, target in scan(src):
        source = folder_of(os.path.dirname(rel), table)
        dest = folder_of(os.path.dirname(target), table)
        if source is None:
            problems.append(f"src/{rel}:{number}: {os.path.dirname(rel)} -> ?: the folder is not in the layer table")
            continue
        if dest is None:
            problems.append(f"src/{rel}:{number}: {source} -> {os.path.dirname(target)}: that folder is not in the layer table")
            continue
        if dest == source or dest in table.files.get(rel, ()):
            continue
        if dest in table.public[source]:
            continue
        if dest in table.private[source]:
            if is_header(rel):
                problems.append(f"src/{rel}:{number}: {source} -> {dest}: only the sources of {source} may include {dest}, not its headers")
            continue
        allowed = " ".join(sorted(table.public[source] | table.private[source])) or "nothing"
        problems.append(f"src/{rel}:{number}: {source} -> {dest}: not allowed ({source} may include: {allowed})")
    return problems


def observed(src, table):
    graph = {}
    for rel, _, target in scan(src):
        source = folder_of(os.path.dirname(rel), table) or os.path.dirname(rel)
        dest = folder_of(os.path.dirname(target), table) or os.path.dirname(target)
        if dest == source:
            continue
        entry = graph.setdefault(source, ({}, {}))
        entry[0 if is_header(rel) else 1].setdefault(dest, rel)
    for source in sorted(graph):
        headers, sources = graph[source]
        only_sources = sorted(set(sources) - set(headers))
        print(f"{source}: {' '.join(sorted(headers))} | {' '.join(only_sources)}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(here, "..", "src"), help="the source tree (src/)")
    parser.add_argument("--table", default=os.path.join(here, "..", "cmake", "layers.txt"), help="the layer table")
    parser.add_argument("--observed", action="store_true", help="print the folder graph of the sources")
    args = parser.parse_args()

    table, errors = parse_table(args.table)
    if errors:
        print("\n".join(errors))
        return 2
    if args.observed:
        observed(args.src, table)
        return 0
    problems = check(args.src, table)
    if problems:
        print("\n".join(problems))
        print(f"check_layers: {len(problems)} include(s) break the layer table {os.path.relpath(args.table)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
