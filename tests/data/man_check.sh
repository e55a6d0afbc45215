#!/bin/sh
# man_check.sh PAGE...: formats manual pages and fails on any warning groff gives; skips (exit 77)
# where man is not installed.
command -v man >/dev/null 2>&1 || { echo "man is not installed; skipped"; exit 77; }
status=0
for page in "$@"; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: $warnings"; status=1; }
done
exit $status
