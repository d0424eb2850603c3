#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# compare.sh [--rounds R] [--variant footer|wrapped] KORGEN_A KORGEN_B [N]
#
# Runs two korgen binaries on the workload W(N) (default 100000) in
# alternation, A B A B ..., R rounds each (default 5), and prints for each
# the median wall seconds, user and system seconds and peak RSS (from
# /usr/bin/time -v), and the median of the per-round ratios A/B. On a shared
# machine only such side-by-side ratios say which binary is faster. With a
# variant, B makes that variant of W(N) instead (gen_workload.c): give the
# same korgen twice to see what a page-number footer, or text set in its box
# with one, costs.
set -euo pipefail

rounds=5
variant=
while [[ ${1:-} == --rounds || ${1:-} == --variant ]]; do
    if [[ $1 == --rounds ]]; then
        [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "compare.sh: --rounds needs a count" >&2; exit 2; }
        rounds=$2
    else
        [[ ${2:-} =~ ^(footer|wrapped)$ ]] || { echo "compare.sh: --variant is footer or wrapped" >&2; exit 2; }
        variant=$2
    fi
    shift 2
done
if [[ $# -lt 2 || $# -gt 3 || ! -x $1 || ! -x $2 ]]; then
    echo "usage: $0 [--rounds R] [--variant footer|wrapped] KORGEN_A KORGEN_B [N]" >&2
    exit 2
fi
a=$(realpath "$1")
b=$(realpath "$2")
n=${3:-100000}
here=$(cd "$(dirname "$0")" && pwd)
dir=$here/work/n$n
"$here/../scripts/ensure-packages.sh" time >/dev/null
"$here/make_workload.sh" "$n" "$dir"
[[ -n $variant ]] && "$here/make_workload.sh" "$n" "$dir" "$variant"

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A wall user sys rss
ratios=()
for ((r = 1; r <= rounds; r++)); do
    declare -A this=()
    for which in a b; do
        korgen=$a
        input=w$n
        [[ $which == b ]] && korgen=$b && input=w$n${variant:+-$variant}
        rm -f "$dir/compare-$which.pdf"
        sync  # nothing of an earlier run left to write back (run.sh says why)
        t0=$EPOCHREALTIME
        (cd "$dir" && /usr/bin/time -v -o "compare-$which.time" "$korgen" "$input" "compare-$which" >/dev/null)
        t1=$EPOCHREALTIME
        rm -f "$dir/compare-$which.pdf"
        this[$which]=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
        wall[$which]+=" ${this[$which]}"
        user[$which]+=" $(awk -F': ' '/User time/ { print $2 }' "$dir/compare-$which.time")"
        sys[$which]+=" $(awk -F': ' '/System time/ { print $2 }' "$dir/compare-$which.time")"
        rss[$which]+=" $(awk -F': ' '/Maximum resident/ { print $2 }' "$dir/compare-$which.time")"
    done
    ratios+=("$(awk -v x="${this[a]}" -v y="${this[b]}" 'BEGIN { printf "%.4f", x / y }')")
    printf 'round %d: A %.3f s, B %.3f s\n' "$r" "${this[a]}" "${this[b]}"
    unset this
done
for which in a b; do
    # shellcheck disable=SC2086  # space-separated numbers
    printf '%s: median wall %.3f s, user %.3f s, sys %.3f s, peak RSS %.1f MiB\n' \
        "$(tr a-z A-Z <<<"$which")" "$(median ${wall[$which]})" "$(median ${user[$which]})" \
        "$(median ${sys[$which]})" "$(awk -v k="$(median ${rss[$which]})" 'BEGIN { print k / 1024 }')"
done
printf 'A/B wall, median of the rounds: %.3f\n' "$(median "${ratios[@]}")"
