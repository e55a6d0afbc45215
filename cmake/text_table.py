#!/usr/bin/env python3
"""Writes the game's text table from its compiled message catalogues.

    text_table.py TEMPLATE.pot OUT.hpp OUT.cpp LANG=CATALOGUE.mo [LANG=CATALOGUE.mo ...]

The template lists every text's stable key (msgctxt) in order; each catalogue is a GNU gettext
.mo file made by msgfmt. The header declares `enum class TextKey` with one value per key, the
source file holds one row of texts per language, in the order the languages are given. A
catalogue that lacks a key, or translates an older Korean text of it, stops the build with the
keys at fault, so that no language ever shows a missing text.
"""

import re
import struct
import sys

CONTEXT = re.compile(r'^msgctxt\s+"([A-Za-z][A-Za-z0-9]*)"\s*$')


def template_keys(path):
    keys = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("msgctxt"):
                match = CONTEXT.match(line)
                if not match:
                    sys.exit(f"{path}:{number}: a key is letters and digits, starting with a letter")
                keys.append(match.group(1))
    seen = set()
    for key in keys:
        if key in seen:
            sys.exit(f"{path}: the key {key} is listed twice")
        seen.add(key)
    return keys


def template_msgids(path):
    """The Korean text of every key, read from the template's msgid lines."""
    texts = {}
    key = None
    parts = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("msgctxt"):
                key = CONTEXT.match(line).group(1)
            elif line.startswith("msgid") and key is not None:
                parts = [line[len("msgid"):].strip()]
            elif line.startswith('"') and parts is not None:
                parts.append(line.strip())
            elif parts is not None:
                texts[key] = "".join(unquote(p) for p in parts)
                key, parts = None, None
    if parts is not None:
        texts[key] = "".join(unquote(p) for p in parts)
    return texts


def unquote(literal):
    body = literal[1:-1]
    out = []
    i = 0
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body) and body[i + 1] in escapes:
            out.append(escapes[body[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_mo(path):
    """The catalogue's messages: {(context, msgid): msgstr}."""
    with open(path, "rb") as f:
        data = f.read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, originals, translations = struct.unpack(order + "4I", data[4:20])
    messages = {}
    for i in range(count):
        olen, ooff = struct.unpack(order + "2I", data[originals + 8 * i : originals + 8 * i + 8])
        tlen, toff = struct.unpack(order + "2I", data[translations + 8 * i : translations + 8 * i + 8])
        original = data[ooff : ooff + olen].decode("utf-8")
        translated = data[toff : toff + tlen].decode("utf-8")
        if "\x04" in original:
            context, msgid = original.split("\x04", 1)
            messages[(context, msgid)] = translated
    return messages


def cxx_literal(text):
    out = ['"']
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def write_if_changed(path, text):
    """Writes `text` to `path` unless it holds it already, so that what includes the file is not
    built again for a change elsewhere (a translation's edit leaves the keys as they were)."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    pot, out_hpp, out_cpp = argv[1:4]
    keys = template_keys(pot)
    korean = template_msgids(pot)
    rows = []
    faults = []
    for entry in argv[4:]:
        language, mo = entry.split("=", 1)
        messages = read_mo(mo)
        row = []
        for key in keys:
            text = messages.get((key, korean[key]))
            if text is None or text == "":
                stale = [m for (k, m) in messages if k == key]
                faults.append(
                    f"{language}: {key} " + ("translates an older text" if stale else "is missing"))
                text = ""
            row.append(text)
        rows.append((language, row))
    if faults:
        sys.exit("text catalogues incomplete:\n  " + "\n  ".join(faults))

    parts = []
    parts.append("// Made by cmake/text_table.py from po/colorballs.pot; do not edit.\n")
    parts.append("#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n")
    parts.append("// The stable key of every text the player sees (po/colorballs.pot lists them).\n")
    parts.append("enum class TextKey : std::uint16_t {\n")
    for key in keys:
        parts.append(f"    {key},\n")
    parts.append("};\n\n")
    parts.append(f"inline constexpr std::size_t kTextKeyCount = {len(keys)};\n")
    parts.append(f"inline constexpr std::size_t kTextLanguageCount = {len(rows)};\n")
    write_if_changed(out_hpp, "".join(parts))
    parts = []
    parts.append("// Made by cmake/text_table.py from the compiled catalogues; do not edit.\n")
    parts.append('#include "common/texts.hpp"\n\n')
    parts.append("namespace texts::detail {\n\n")
    parts.append("const std::array<std::array<const char*, kTextKeyCount>, kTextLanguageCount>\n")
    parts.append("    kTable = {{\n")
    for language, row in rows:
        parts.append(f"        // {language}\n        {{{{\n")
        for text in row:
            parts.append(f"            {cxx_literal(text)},\n")
        parts.append("        }},\n")
    parts.append("    }};\n\n}  // namespace texts::detail\n")
    write_if_changed(out_cpp, "".join(parts))


if __name__ == "__main__":
    main(sys.argv)
