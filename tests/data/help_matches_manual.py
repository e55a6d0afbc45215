#!/usr/bin/env python3
"""help_matches_manual.py GAME MAN_EN MAN_KO: the options `GAME --help` lists in English and in
Korean are exactly those of both manual pages, the exit statuses too; the manual names the
files and variables a user looks for; every line of --help fits 79 terminal columns."""

import os
import re
import subprocess
import sys
import unicodedata

OPTION = re.compile(r"(?<![\w-])--?[a-z][a-z-]*")


def run_help(game, locale):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
    env["LANG"] = locale
    return subprocess.run([game, "--help"], env=env, check=True, capture_output=True,
                          text=True).stdout


def help_sections(text):
    """{heading: [lines]} for the blocks that start with a line ending in ':'."""
    sections, current = {}, None
    for line in text.splitlines():
        if line and not line.startswith(" ") and line.endswith(":"):
            current = line[:-1]
            sections[current] = []
        elif current is not None:
            sections[current].append(line)
    return sections


def help_options(text, stop):
    names = set()
    for heading, lines in help_sections(text).items():
        if heading == stop:
            break
        for line in lines:
            if line.startswith("  -"):
                names.update(OPTION.findall(line[2:].split("  ")[0]))
    return names


def help_entries(text, heading):
    return {line.split()[0] for line in help_sections(text)[heading] if line.startswith("  ") and
            not line.startswith("   ")}


def man_sections(page):
    sections, current = {}, None
    for line in page.splitlines():
        if line.startswith(".SH "):
            current = line[4:].strip('"')
            sections[current] = []
        elif current is not None:
            sections[current].append(line)
    return sections


def man_tagged(lines):
    """The lines that follow each .TP: the tags of the entries."""
    return [lines[i + 1] for i, line in enumerate(lines[:-1]) if line == ".TP"]


def unroff(text):
    return text.replace("\\-", "-").replace("\\e", "\\")


def man_options(lines):
    names = set()
    for tag in man_tagged(lines):
        names.update(OPTION.findall(unroff(tag)))
    return names


def man_exit_statuses(lines):
    return {unroff(tag).split()[1] for tag in man_tagged(lines)}


def width(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def main():
    game, man_en, man_ko = sys.argv[1:4]
    faults = []
    helps = {"English": run_help(game, "C.UTF-8"), "Korean": run_help(game, "ko_KR.UTF-8")}
    stops = {"English": "Keys", "Korean": "키"}
    exits = {"English": "Exit status", "Korean": "종료 상태"}
    pages = {}
    for language, path in (("English", man_en), ("Korean", man_ko)):
        with open(path, encoding="utf-8") as f:
            pages[language] = man_sections(f.read())
    man_headings = {"English": ("OPTIONS", "EXIT STATUS"), "Korean": ("옵션", "종료 상태")}

    reference = help_options(helps["English"], stops["English"])
    if "--help" not in reference or "--ads" not in reference:
        faults.append(f"--help lists too little: {sorted(reference)}")
    reference_exits = help_entries(helps["English"], exits["English"])
    for language in ("English", "Korean"):
        options = {
            f"--help ({language})": help_options(helps[language], stops[language]),
            f"manual ({language})": man_options(pages[language][man_headings[language][0]]),
        }
        statuses = {
            f"--help ({language})": help_entries(helps[language], exits[language]),
            f"manual ({language})": man_exit_statuses(pages[language][man_headings[language][1]]),
        }
        for what, found_at, expected in (("options", options, reference),
                                         ("exit statuses", statuses, reference_exits)):
            for where, found in found_at.items():
                if found != expected:
                    faults.append(f"{what} of {where} differ from --help (English): only there "
                                  f"{sorted(found - expected)}, missing {sorted(expected - found)}")
        for number, line in enumerate(helps[language].splitlines(), 1):
            if width(line) > 79:
                faults.append(f"--help ({language}) line {number} is {width(line)} columns wide")
    if not {"0", "1", "2", "3"} <= reference_exits:
        faults.append(f"exit statuses 0 to 3 expected, --help has {sorted(reference_exits)}")

    english = pages["English"]
    files = "\n".join(english.get("FILES", []))
    for needed in ("prefs.sqlite3", "window.conf", "~/.cache/colorballs"):
        if needed not in files:
            faults.append(f"the manual's FILES does not name {needed}")
    environment = "\n".join(english.get("ENVIRONMENT", []))
    for needed in ("COLORBALLS_LOG", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        if needed not in environment:
            faults.append(f"the manual's ENVIRONMENT does not name {needed}")

    hangul = re.compile("[\uac00-\ud7a3]")
    option_lines = [line for line in helps["Korean"].splitlines() if line.startswith("  --")]
    if not all(hangul.search(line) for line in option_lines if len(line) > 21):
        faults.append("the Korean --help has option lines without Korean")
    if any(hangul.search(line) for line in helps["English"].splitlines()[3:]):
        faults.append("the English --help has Korean beyond its title line")

    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(reference)} options and exit statuses {sorted(reference_exits)} agree in "
              "--help and the manual pages, English and Korean")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
