#!/usr/bin/env bash
# The same play makes the same record on every build and at every window shape, and every build
# verifies every other's records:
#   cross_build.sh FIRST_BINARY SECOND_BINARY [NODE_VERIFIER_JS]
# plays each script of tests/records/scripts offscreen with FIRST_BINARY at 540x960, 600x600
# and 1280x720 and with SECOND_BINARY at 540x960, checks that the records are byte for byte
# the same, then verifies them with both binaries' --verify and, when given, the verifier built
# for node (emscripten) with the score service's rule for later boards (their seeds follow from
# the first). Exits 1 on the first difference.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
first=$1
second=$2
node_verifier=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

play() {  # binary script size folder
    local frames
    frames=$(($(tail -n 1 "$2" | cut -d' ' -f1) + 2000))
    mkdir -p "$4"
    # A script's taps may land after its game has ended (no ball left to tap there): that is
    # the script's own matter, not the record's.
    "$1" --data-dir "$work/data/${4//\//_}" --frames "$frames" --seed 7 --window-size "$3" --input "$2" \
        --record-to "$4" >/dev/null 2>&1 || true
    local count
    count=$(find "$4" -name '*.cbrec' | wc -l)
    if [[ $count -ne 1 ]]; then
        echo "cross_build: $1 at $3 left $count records for $(basename "$2")" >&2
        exit 1
    fi
}

for script in "$here"/scripts/*.script; do
    name=$(basename "$script" .script)
    play "$first" "$script" 540x960 "$work/$name/first-540x960"
    play "$first" "$script" 600x600 "$work/$name/first-600x600"
    play "$first" "$script" 1280x720 "$work/$name/first-1280x720"
    play "$second" "$script" 540x960 "$work/$name/second-540x960"
    reference=$(find "$work/$name/first-540x960" -name '*.cbrec')
    for other in "$work/$name"/*/; do
        record=$(find "$other" -name '*.cbrec')
        if ! cmp -s "$reference" "$record"; then
            echo "cross_build: $name: $record differs from $reference" >&2
            exit 1
        fi
    done
    for binary in "$first" "$second"; do
        if ! "$binary" --verify "$reference"; then
            echo "cross_build: $name: $binary does not verify the record" >&2
            exit 1
        fi
    done
    if [[ -n $node_verifier ]]; then
        if ! node "$node_verifier" --ranked "$reference"; then
            echo "cross_build: $name: the node verifier does not verify the record" >&2
            exit 1
        fi
    fi
done
# A damaged record is refused with status 2 by every build.
damaged="$work/damaged.cbrec"
head -c 30 "$reference" > "$damaged"
for binary in "$first" "$second"; do
    status=0
    "$binary" --verify "$damaged" 2>/dev/null || status=$?
    if [[ $status -ne 2 ]]; then
        echo "cross_build: $binary --verify gave $status for a damaged record, not 2" >&2
        exit 1
    fi
done
echo "cross_build: every record the same on both builds and at three window shapes, verified by each"
