#!/usr/bin/env python3
"""Fails when a file of the product includes, directly or through the
headers it includes, something that its layer may not use, and says which
file, which include and through which header. The layers and what each may
use are the table LAYERS below, the only place they are written.

Every include written with a path that names a file of the tree counts, in
quotes or angle brackets, inside #if or not; a quoted include must name a
file from the top of the tree (as every include here does) or a header that
the build generates, so that no include slips past the table by a path of
its own.

Usage: check-layers.py [ROOT]   (the top of the tree; default: this script's)"""

import os
import re
import sys

# The version header, generated into the build tree: where it may be
# included is said like any other file's.
GENERATED = {"PevrosaVersion.h"}

# What our own host takes of the plug-in's code: the records it hands over
# and their callback types, everything that names files, the writer's
# platform-free pieces that the host must agree with (among them the error
# codes the writer leaves for its own refusals), and the rule that
# places the workers on processor groups, which the host's bench follows.
HOST_TAKES = [
    "plugin/OutputJob.h",
    "plugin/OutputPluginTable.h",
    "naming/",
    "encode/RenamePauses.h",
    "encode/FrameSaveResult.h",
    "encode/FindPngEncoder.h",
    "encode/FrameWriterPlatform.h",
    "encode/TemporaryFramePath.h",
    # bench's GDI+ phase converts its frame as the plug-in does.
    "encode/ConvertFrameToArgb.h",
    "export/WorkerPlacement.h",
    "PevrosaVersion.h",
]

# The Windows program writes its own files whole as the writer writes a
# frame, by the writer's own rename.
# bench's GDI+ phase looks up the PNG encoder through the plug-in's own
# binding to GDI+.
HOST_WINDOWS_TAKES = ["encode/FileRenameRecord.h", "encode/GdiplusFrameWriter.h"]

# Each layer, by the folder that holds it, and what its files may include
# besides the files of their own layer: a folder ("naming/", every file
# under it) or one file. A file's layer is the longest folder here that
# holds it.
LAYERS = {
    "plugin/": ["export/", "settings/", "encode/", "naming/", "PevrosaVersion.h"],
    "export/": ["encode/", "naming/", "settings/"],
    "encode/": ["naming/"],
    "settings/": ["naming/"],
    "naming/": [],
    "host/core/": HOST_TAKES,
    "host/windows/": ["host/core/"] + HOST_TAKES + HOST_WINDOWS_TAKES,
    "bench/": ["encode/", "export/", "naming/", "settings/", "tests/support/"],
}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".rc")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def layer_of(path):
    """The folder of the layer that holds `path`, or None."""
    holding = [folder for folder in LAYERS if path.startswith(folder)]
    return max(holding, key=len) if holding else None


def may_use(layer, path):
    if path.startswith(layer):
        return True
    return any(path == allowed or (allowed.endswith("/") and path.startswith(allowed))
               for allowed in LAYERS[layer])


def includes_of(root, path):
    """The files of the tree (or generated headers) that `path` includes,
    and the quoted includes that name neither."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        text = source.read()
    found, unknown = [], []
    for bracket, name in INCLUDE.findall(text):
        if os.path.isfile(os.path.join(root, name)) or name in GENERATED:
            found.append(name)
        elif bracket == '"':
            unknown.append(name)
    return found, unknown


def product_files(root):
    for folder in LAYERS:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def violations(root):
    """Each include that runs against the layers, as a line of text."""
    cache = {}

    def includes(path):
        if path not in cache:
            cache[path] = ([], []) if path in GENERATED else includes_of(root, path)
        return cache[path]

    lines = []
    for path in sorted(set(product_files(root))):
        layer = layer_of(path)
        for name in includes(path)[1]:
            lines.append(f'{path}: #include "{name}" names no file from the top of the tree')
        # Every file reached through the includes, with the headers it was
        # first reached through, nearest first.
        chains = {}
        pending = [(name, []) for name in includes(path)[0]]
        while pending:
            name, through = pending.pop(0)
            if name in chains:
                continue
            chains[name] = through
            pending.extend((next_name, through + [name]) for next_name in includes(name)[0])
        for name, through in chains.items():
            if may_use(layer, name):
                continue
            how = f" (through {' > '.join(through)})" if through else ""
            lines.append(f"{path}: includes {name}{how}, which {layer} may not use")
    return lines


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"layers: {len(found)} includes against the layers (the table is LAYERS in "
              f"scripts/check-layers.py)", file=sys.stderr)
        return 1
    print("layers: every include of the product within its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
