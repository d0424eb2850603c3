#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# copy_memory.sh [SIZE_MB]
#
# Peak memory of korgen copying a big picture and a big sound into a PDF,
# against the same document with small ones: pictures and sounds are copied
# a piece at a time, so the peak must not grow with their size. Each run goes
# under /usr/bin/time -v; the script prints the peaks and fails when the big
# run's peak exceeds the small run's by more than 16 MiB.
#
# SIZE_MB is the size of the big files (default 1024). The files are sparse,
# so making them costs no disk, but the PDF of the big run is written for
# real (about twice SIZE_MB); everything lives in bench/work/copy and is
# removed afterwards.
set -euo pipefail

size_mb=${1:-1024}
[[ $size_mb =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [SIZE_MB]" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
work=$here/work/copy
"$repo/scripts/ensure-packages.sh" time g++ cmake make >/dev/null

korgen=${KORGEN:-$repo/build-bench/bin/korgen}
if [[ -z ${KORGEN:-} ]]; then
    mkdir -p "$here/work"
    cmake -S "$repo" -B "$repo/build-bench" -DCMAKE_BUILD_TYPE=Release >"$here/work/korgen-build.log" 2>&1
    cmake --build "$repo/build-bench" -j2 --target korgen >>"$here/work/korgen-build.log" 2>&1
fi

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# A baseline JPEG's start (start of image and a frame header of 640 x 480
# pixels in three components), then zeros up to the size: all korgen reads
# of a picture is its header, and then it copies the bytes.
picture() {
    local file=$1 bytes=$2
    printf '\xFF\xD8\xFF\xC0\x00\x11\x08\x01\xE0\x02\x80\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01' >"$file"
    truncate -s "$bytes" "$file"
}

# Peak resident set size, in KiB, of korgen making $2.pdf from $1.sim.
peak() {
    local sim=$1 out=$2
    (cd "$work" && /usr/bin/time -v -o "$out.time" "$korgen" "$sim" "$out" >"$out.log") || {
        echo "korgen failed on $sim:" >&2
        tail -n 5 "$work/$out.log" >&2
        exit 1
    }
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/$out.time"
}

for kind in small big; do
    if [[ $kind == small ]]; then bytes=$((1 << 20)); else bytes=$((size_mb << 20)); fi
    picture "$work/$kind.jpg" "$bytes"
    truncate -s "$bytes" "$work/$kind.raw"
    cat >"$work/$kind.sim" <<EOF
snippet(1,0,[0,0,640,480],[0.5,0,0,0.5,1,5],"$kind.jpg")
snippet(2,0,[0,0,4,1],[1,0,0,1,1,9],"link([0,0,1,1],\"\",go(-2,\"8000 Raw $kind.raw\"))\nA sound of $kind size")
apage([paper(0,0,8.5,11)],[1,2])
EOF
done

small=$(peak small small-out)
big=$(peak big big-out)
big_pdf=$(stat -c %s "$work/big-out.pdf")
rm -f "$work"/*-out.pdf

printf 'picture and sound of 1 MiB each:      peak RSS %6d KiB\n' "$small"
printf 'picture and sound of %d MiB each: peak RSS %6d KiB (PDF of %d MiB)\n' "$size_mb" "$big" $((big_pdf >> 20))
growth=$((big - small))
printf 'growth: %d KiB\n' "$growth"
if ((growth > 16384)); then
    echo "FAILED: peak memory grows with the size of the files copied" >&2
    exit 1
fi
echo "ok: peak memory does not grow with the size of the files copied"
