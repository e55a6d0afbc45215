#!/bin/sh
# man_check.sh PAGE: formats a manual page and fails on any warning groff gives; skips (exit 77)
# where man is not installed.
command -v man >/dev/null 2>&1 || { echo "man is not installed; skipped"; exit 77; }
warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
