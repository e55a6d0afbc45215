#!/usr/bin/env bash
# Builds the record verifier for node with emscripten, the browser build's compiler:
#   node_verifier.sh OUTDIR GENERATED
# writes OUTDIR/verify_record.js, one file with its wasm inside; GENERATED is a build's folder of
# generated common headers (build/debug/common/generated: the text keys the mode table names).
# The link step stays unoptimised: Debian's emscripten lacks the node module its optimiser needs;
# the code itself is compiled with -O2 as the page's is.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
generated=$2
mkdir -p "$out"
objects=()
for source in records/record.cpp records/verifier.cpp core/play.cpp core/rules.cpp \
              common/modes.cpp tests/records/verify_tool.cpp; do
    object="$out/$(basename "$source" .cpp).o"
    em++ -std=c++20 -O2 -Wall -Wextra -Werror -I"$root" -I"$generated" -c "$root/$source" -o "$object"
    objects+=("$object")
done
em++ -O0 "${objects[@]}" -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node -sSINGLE_FILE=1 \
    -o "$out/verify_record.js"
