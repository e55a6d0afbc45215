#!/usr/bin/env python3
"""Puts the browser build's page together in OUT, ready to be served as static files.

    assemble_page.py --parts DIR --source DIR --icons DIR --licence FILE --out DIR
                     [--minify CLOSURE_COMPILER]

- The game's files (colorballs.js, .wasm, .data from --parts) and page.js get their content's
  hash in their names, so a server may let browsers keep them for a year and a page of one build
  never loads another build's files; index.html names them through the page script's data
  attributes (page.js loads the game's files, and colorballs.js asks for them by their plain
  names).
- The icons drawn by colorballs-page-icons (raw RGBA squares) become PNG files (made smaller
  by zopflipng where it is installed).
- sw.js gets the build's version (a hash of every file) and the lists of files it keeps.
- With --minify, page.js and sw.js are shortened by the closure compiler (local names and
  white space only: the names they share with the browser and the game stay).
- Every file that compresses gets .gz and, where Python's brotli is installed, .br siblings.
Files of earlier builds are removed from OUT.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

try:
    import brotli
except ImportError:  # the page's own server then sends gzip only
    brotli = None

HASHED = ["colorballs.js", "colorballs.wasm", "colorballs.data"]
COPIED = ["icon.svg", "manifest.webmanifest"]
COMPRESSED = (".html", ".js", ".wasm", ".data", ".svg", ".webmanifest", ".txt", ".json")


def png(rgba, side):
    """An 8-bit RGBA PNG of a square of `side` pixels."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    rows = b"".join(filtered_rows(rgba, side))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def filtered_rows(rgba, side):
    """Each row with the PNG filter (none, sub, up, average, Paeth) that leaves the smallest
    differences, as image tools choose them: gradients then compress to a fraction."""
    stride = side * 4
    previous = bytes(stride)
    for y in range(side):
        row = rgba[y * stride:(y + 1) * stride]
        left = bytes(4) + row[:-4]
        corner = bytes(4) + previous[:-4]
        candidates = [
            (0, row),
            (1, bytes((a - b) & 0xFF for a, b in zip(row, left))),
            (2, bytes((a - b) & 0xFF for a, b in zip(row, previous))),
            (3, bytes((a - (b + c) // 2) & 0xFF for a, b, c in zip(row, left, previous))),
            (4, bytes((a - paeth(b, c, d)) & 0xFF
                      for a, b, c, d in zip(row, left, previous, corner))),
        ]
        kind, data = min(candidates, key=lambda c: sum(v if v < 128 else 256 - v for v in c[1]))
        yield bytes([kind]) + data
        previous = row


def small_png(rgba, side, folder):
    """png(), recompressed by zopflipng where it is installed (about a tenth smaller, the same
    pixels). The result is kept beside the icons by the pixels' hash, so only new art pays for
    the seconds zopflipng takes."""
    kept = os.path.join(folder, f"zopfli-{hashlib.sha256(rgba).hexdigest()[:16]}.png")
    if os.path.isfile(kept):
        with open(kept, "rb") as f:
            return f.read()
    data = png(rgba, side)
    tool = shutil.which("zopflipng")
    if tool is None:
        return data
    with tempfile.TemporaryDirectory() as work:
        plain, small = os.path.join(work, "plain.png"), os.path.join(work, "small.png")
        with open(plain, "wb") as f:
            f.write(data)
        if subprocess.run([tool, "-y", plain, small], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0 or not os.path.isfile(small):
            return data
        with open(small, "rb") as f:
            data = min(data, f.read(), key=len)
    write(kept, data)
    return data


def paeth(left, up, corner):
    p = left + up - corner
    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
    return left if pa <= pb and pa <= pc else up if pb <= pc else corner


def minified(tool, name, data):
    """`data` (the JavaScript file `name`) through the closure compiler's simple optimisations,
    or as it is without a tool."""
    if not tool:
        return data
    with tempfile.TemporaryDirectory() as work:
        source, output = os.path.join(work, name), os.path.join(work, "out.js")
        with open(source, "wb") as f:
            f.write(data)
        done = subprocess.run([tool, "--compilation_level", "SIMPLE", "--warning_level", "QUIET",
                               "--emit_use_strict",
                               "--language_in", "ECMASCRIPT_2020",
                               "--language_out", "ECMASCRIPT_2020",
                               "--js", source, "--js_output_file", output],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            raise SystemExit(f"assemble_page.py: the closure compiler failed on {name}:\n"
                             + done.stdout.decode(errors="replace"))
        with open(output, "rb") as f:
            return f.read()


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:12]}{ext}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--parts", "--source", "--icons", "--licence", "--out"):
        parser.add_argument(option, required=True)
    parser.add_argument("--minify", default="")
    args = parser.parse_args()

    files = {}  # name in the page -> content
    names = {}  # plain name -> name in the page
    for name in HASHED:
        with open(os.path.join(args.parts, name), "rb") as f:
            data = f.read()
        names[name] = hashed_name(name, data)
        files[names[name]] = data
    with open(os.path.join(args.source, "page.js"), "rb") as f:
        data = minified(args.minify, "page.js", f.read())
    names["page.js"] = hashed_name("page.js", data)
    files[names["page.js"]] = data
    for name in COPIED:
        with open(os.path.join(args.source, name), "rb") as f:
            files[name] = f.read()
    with open(args.licence, "rb") as f:
        files["NanumGothic-LICENSE.txt"] = f.read()
    for entry in sorted(os.listdir(args.icons)):
        if entry.endswith(".rgba"):
            with open(os.path.join(args.icons, entry), "rb") as f:
                rgba = f.read()
            side = int(round((len(rgba) // 4) ** 0.5))
            if side * side * 4 != len(rgba):
                raise SystemExit(f"assemble_page.py: {entry} is not a square of RGBA pixels")
            files[entry[:-5] + ".png"] = small_png(rgba, side, args.icons)

    with open(os.path.join(args.source, "index.html"), encoding="utf-8") as f:
        index = f.read()
    for plain, named in names.items():
        index = index.replace(f'"{plain}"', f'"{named}"')
    files["index.html"] = index.encode()

    # The version covers every file, so any change makes a new cache.
    version = hashlib.sha256()
    for name in sorted(files):
        version.update(name.encode() + b"\0" + hashlib.sha256(files[name]).digest())
    # The worker keeps what the game needs to start when it is installed, and the rest (the
    # PNG icons, which the browser fetches only to install the app, and the licence) when the
    # browser first asks for it.
    later = sorted(n for n in files if n.endswith(".png") or n.endswith(".txt"))
    kept = ["./"] + sorted(n for n in files if n != "index.html" and n not in later)
    with open(os.path.join(args.source, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", version.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(kept))
    worker = worker.replace("@LATER@", json.dumps(later))
    files["sw.js"] = minified(args.minify, "sw.js", worker.encode())

    os.makedirs(args.out, exist_ok=True)
    wanted = set(files)
    for name, data in files.items():
        if name.endswith(COMPRESSED):
            wanted.add(name + ".gz")
            if brotli:
                wanted.add(name + ".br")
    for entry in os.listdir(args.out):
        if entry not in wanted:
            path = os.path.join(args.out, entry)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    for name, data in files.items():
        write(os.path.join(args.out, name), data)
        if name.endswith(COMPRESSED):
            write(os.path.join(args.out, name + ".gz"), gzip.compress(data, 9, mtime=0))
            if brotli:
                write(os.path.join(args.out, name + ".br"), brotli.compress(data, quality=11))


def write(path, data):
    """Writes only what changed, so unchanged files keep their times (and caches stay warm)."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
