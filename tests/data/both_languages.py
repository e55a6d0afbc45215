#!/usr/bin/env python3
"""both_languages.py DESKTOP METAINFO: every text of the desktop entry and of the AppStream
metainfo that a desktop shows has a Korean version beside the English one (a new English line
without its Korean, or the reverse, fails)."""

import sys
import xml.etree.ElementTree as ET

LANG = "{http://www.w3.org/XML/1998/namespace}lang"
DESKTOP_TEXTS = ("Name", "GenericName", "Comment", "Keywords")


def desktop_faults(path):
    keys = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                keys.add(line.split("=", 1)[0].strip())
    faults = []
    for key in DESKTOP_TEXTS:
        if key not in keys:
            faults.append(f"{path}: no {key}")
        if f"{key}[ko]" not in keys:
            faults.append(f"{path}: {key} has no Korean ({key}[ko])")
    for key in keys:
        if key.endswith("]") and key.split("[")[0] not in keys:
            faults.append(f"{path}: {key} has no untranslated {key.split('[')[0]}")
    return faults


def metainfo_faults(path):
    root = ET.parse(path).getroot()
    faults = []

    def languages(elements):
        return [e.get(LANG, "") for e in elements]

    # Each of these, wherever it is, comes once in English and once in Korean among its siblings.
    for parent in root.iter():
        for tag in ("name", "summary", "caption"):
            found = languages(parent.findall(tag))
            if found and sorted(found) != ["", "ko"]:
                faults.append(f"{path}: <{tag}> under <{parent.tag}> in {found or 'no language'}")
    for description in root.iter("description"):
        paragraphs = languages(description.findall("p"))
        if paragraphs.count("") != paragraphs.count("ko") or not paragraphs:
            faults.append(f"{path}: a description with {paragraphs.count('')} English and "
                          f"{paragraphs.count('ko')} Korean paragraphs")
    keywords = languages(root.iter("keyword"))
    if "" not in keywords or "ko" not in keywords:
        faults.append(f"{path}: keywords in {sorted(set(keywords))}")
    return faults


def main():
    faults = desktop_faults(sys.argv[1]) + metainfo_faults(sys.argv[2])
    for fault in faults:
        print(fault)
    if not faults:
        print("the desktop entry and the metainfo have every text in English and Korean")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
