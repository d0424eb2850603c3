#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# snippet_memory.sh [N ...]
#
# Peak memory of korgen on sims of N short snippets (default 200000 and
# 1000000), where what each snippet costs, not the size of the sim, decides
# the peak. Three shapes for each N:
#   ten   inline texts of two to four characters, ten snippets a page;
#   one   inline texts of two to eight characters, one snippet a page;
#   mid   inline texts of 240 characters (held in memory: shorter than a
#         file name may be), ten snippets a page.
# Each run goes under /usr/bin/time -v. The script prints the sim's size,
# the peak RSS, the budget W(N) is held to (1.1 x sim size + 32 MiB) and the
# budget that holds for any sim (that, plus 200 bytes a snippet and 100
# bytes a page), and fails when a peak exceeds the second.
#
# The sims are kept in bench/work/snippets for the next run (about 400 MB
# with the default sizes); the PDFs are removed. KORGEN=/some/korgen
# measures that binary instead of building one.
set -euo pipefail

sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(200000 1000000)
for n in "${sizes[@]}"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [N ...]" >&2; exit 2; }
done

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
work=$here/work/snippets
mkdir -p "$work"
"$repo/scripts/ensure-packages.sh" time g++ cmake make >/dev/null

korgen=${KORGEN:-$repo/build-bench/bin/korgen}
if [[ -z ${KORGEN:-} ]]; then
    echo "building korgen (log: $here/work/korgen-build.log)"
    cmake -S "$repo" -B "$repo/build-bench" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        >"$here/work/korgen-build.log" 2>&1
    cmake --build "$repo/build-bench" -j2 --target korgen >>"$here/work/korgen-build.log" 2>&1
fi

# Writes $work/$1$2.sim: N=$2 snippets of shape $1, then their pages.
make_sim() {
    local shape=$1 n=$2 sim=$work/$1$2.sim
    [[ -s $sim ]] && return
    awk -v n="$n" -v shape="$shape" 'BEGIN {
        print "defaults([paper(0,0,8.5,11)])"
        filler = ""
        while (length(filler) < 240) filler = filler "the quick brown fox jumps over the lazy dog "
        for (i = 1; i <= n; i++) {
            if (shape == "one") text = "s" i
            else if (shape == "mid") text = substr(i " " filler, 1, 240)
            else text = "x" (i % 1000)
            printf "snippet(%d,0,[0,0,1,1],[1,0,0,1,%d,%d],\"%s\")\n", i, i % 8, i % 10, text
        }
        per = shape == "one" ? 1 : 10
        for (first = 1; first <= n; first += per) {
            line = "apage([],["
            for (i = first; i < first + per && i <= n; i++) line = line (i > first ? "," : "") i
            print line "])"
        }
    }' >"$sim.tmp"
    mv "$sim.tmp" "$sim"
}

failures=0
printf '| shape | snippets | pages | sim MiB | peak RSS MiB | 1.1 x sim + 32 MiB | budget MiB | status |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---|\n'
for n in "${sizes[@]}"; do
    for shape in ten one mid; do
        make_sim "$shape" "$n"
        pages=$(((n + 9) / 10))
        [[ $shape == one ]] && pages=$n
        sim_bytes=$(stat -c %s "$work/$shape$n.sim")
        rm -f "$work/out.pdf"
        status=ok
        if ! (cd "$work" && /usr/bin/time -v -o time.txt "$korgen" "$shape$n" out >/dev/null); then
            status="failed"
        fi
        rm -f "$work/out.pdf"
        rss_kib=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
        read -r sim_mib rss_mib plain budget < <(awk -v s="$sim_bytes" -v r="$rss_kib" -v n="$n" -v p="$pages" 'BEGIN {
            m = 1048576
            plain = 1.1 * s / m + 32
            printf "%.1f %.1f %.1f %.1f\n", s / m, r / 1024, plain, plain + (200 * n + 100 * p) / m }')
        if [[ $status == ok ]] && awk -v r="$rss_mib" -v b="$budget" 'BEGIN { exit !(r > b) }'; then
            status="OVER BUDGET"
        fi
        [[ $status == ok ]] || failures=$((failures + 1))
        printf '| %s | %d | %d | %s | %s | %s | %s | %s |\n' "$shape" "$n" "$pages" "$sim_mib" "$rss_mib" "$plain" \
            "$budget" "$status"
    done
done
rm -f "$work/time.txt"
exit $((failures > 0))
