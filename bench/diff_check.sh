#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# diff_check.sh [--large] [REF]
#
# Runs the korgen of the working tree against a reference korgen built from
# the git revision REF (default: the one named below) on the same inputs and
# compares what they make byte for byte: the PDF, the console output and the
# exit status. The inputs: bench's workloads W(1000) and W(10000) (with
# --large also W(100000)), every sim of examples/ and docs/, the sims of the
# fuzz corpora and regressions (in a folder holding the files they name),
# each sim line of the simline corpus as a sim with a page, each stream of
# the streamline corpus as the text of a snippet on a page, and
# bench/diffcases/cases.sim, a collection of awkward lines; inputs whose
# streams set text in its box or take a file's lines (wrap, pagenumber,
# include) are left out. The creation date is pinned with SOURCE_DATE_EPOCH.
#
# bench/diffcases/decided.txt lists the inputs whose output changed on
# purpose since REF, each with why; they must differ, every other input
# must not. Prints "identical" and exits 0 when so; otherwise names each
# input that breaks the rule and exits 1.
set -euo pipefail

# The engine's output as it stood before the speed work (fonts 13 and 14
# without /Encoding already).
default_ref=15bde02
large=0
if [[ ${1:-} == --large ]]; then
    large=1
    shift
fi
ref=${1:-$default_ref}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
work=$here/work/diff
mkdir -p "$work"

# ---- the two programs -------------------------------------------------------

build() {  # build SOURCE_DIR BUILD_DIR LOG
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKORDOC_COMPOSER=OFF >"$3" 2>&1 &&
        cmake --build "$2" -j2 --target korgen >>"$3" 2>&1
}
echo "building the reference korgen from $ref (log: $work/ref-build.log)"
rev=$(git -C "$repo" rev-parse --verify "$ref^{commit}")
if [[ ! -d $work/ref-src/.git ]]; then
    rm -rf "$work/ref-src"
    git clone --quiet --no-checkout "$repo" "$work/ref-src"
fi
git -C "$work/ref-src" fetch --quiet "$repo" "$rev" 2>/dev/null || true
git -C "$work/ref-src" checkout --quiet --force "$rev"
build "$work/ref-src" "$work/ref-build" "$work/ref-build.log" || { echo "reference build failed" >&2; exit 2; }
echo "building the working tree's korgen (log: $work/new-build.log)"
build "$repo" "$repo/build-bench" "$work/new-build.log" || { echo "build failed" >&2; exit 2; }
old_korgen=$work/ref-build/bin/korgen
new_korgen=$repo/build-bench/bin/korgen

export SOURCE_DATE_EPOCH=1797033600
runs=0 failures=0
declare -A decided=() seen=()
while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    decided[${line%%: *}]=${line#*: }
done <"$here/diffcases/decided.txt"
changed=()

# Runs both on INFILE in FOLDER (writing outside it) and compares.
compare() {  # compare FOLDER INFILE LABEL
    local folder=$1 in=$2 label=$3 out=$work/out
    rm -rf "$out"
    mkdir -p "$out"
    local status_old=0 status_new=0 differs=""
    (cd "$folder" && "$old_korgen" "$in" "$out/old" >"$out/old.txt" 2>&1) || status_old=$?
    (cd "$folder" && "$new_korgen" "$in" "$out/new" >"$out/new.txt" 2>&1) || status_new=$?
    # The console names the output file; the rest must be the same.
    sed -i "s|$out/old|OUT|g" "$out/old.txt"
    sed -i "s|$out/new|OUT|g" "$out/new.txt"
    runs=$((runs + 1))
    seen[$label]=1
    [[ $status_old == "$status_new" ]] || differs="exit status $status_old, now $status_new"
    cmp -s "$out/old.txt" "$out/new.txt" || differs="${differs:+$differs; }console output"
    if [[ -e $out/old.pdf || -e $out/new.pdf ]] && ! cmp -s "$out/old.pdf" "$out/new.pdf"; then
        differs="${differs:+$differs; }PDF"
    fi
    if [[ -n ${decided[$label]+set} ]]; then
        if [[ -z $differs ]]; then
            echo "SAME on $label, listed in decided.txt as changed: ${decided[$label]}" >&2
            failures=$((failures + 1))
        else
            changed+=("$label ($differs): ${decided[$label]}")
        fi
    elif [[ -n $differs ]]; then
        echo "DIFFERENT $differs on $label:" >&2
        diff "$out/old.txt" "$out/new.txt" | head -10 >&2 || true
        failures=$((failures + 1))
    fi
}

# ---- the inputs -------------------------------------------------------------

# Inputs that set text in its box or take a file's lines (a stream line
# starting with wrap(, pagenumber( or include() make new PDFs by design;
# only the others must not change.
skipped=0
sets_text() {  # sets_text FILE
    grep -qE '(^|\\n|")[ ]*(wrap|pagenumber|include)\(' "$1"
}

sizes=(1000 10000)
[[ $large == 1 ]] && sizes+=(100000)
for n in "${sizes[@]}"; do
    "$here/make_workload.sh" "$n" "$here/work/n$n"
    compare "$here/work/n$n" "w$n" "W($n)"
done

for sim in "$repo"/examples/*.sim "$repo"/docs/*/*.sim "$here"/diffcases/*.sim; do
    sets_text "$sim" && { skipped=$((skipped + 1)); continue; }
    compare "$(dirname "$sim")" "$(basename "$sim" .sim)" "${sim#"$repo"/}"
done

# The fuzz inputs name t.txt, p.jpg, m.z, m.mov, s.au and the like; a
# folder holds the example's files and those.
fixtures=$work/fixtures
rm -rf "$fixtures"
mkdir -p "$fixtures"
cp "$repo"/examples/* "$fixtures"/ 2>/dev/null || true
cp "$here"/diffcases/* "$fixtures"/
printf 'From a file\r\nusefont(2,11)\nlink([0,0,1,1],"",go(1,""))\n<page>\nPiece $p\n' >"$fixtures/t.txt"
cp "$repo/tests/fixtures/rgb16x8.jpg" "$fixtures/p.jpg"
printf 'passed through' >"$fixtures/m.z"
printf 'a movie' >"$fixtures/m.mov"
printf '\200\200\200\200' >"$fixtures/s.au"
for sim in "$repo"/fuzz/corpus/simfile/* "$repo"/fuzz/corpus/produce/* "$repo"/fuzz/regressions/simfile/* \
    "$repo"/fuzz/regressions/produce/*; do
    [[ -f $sim && $(basename "$sim") != .keep ]] || continue
    sets_text "$sim" && { skipped=$((skipped + 1)); continue; }
    cp "$sim" "$fixtures/input.sim"
    compare "$fixtures" input "${sim#"$repo"/}"
done
# A sim line with a page after it; a stream as the text of a snippet on a
# page (its bytes escaped as a sim string holds them).
page='apage([paper(0,0,8.5,11)],[1])'
for line in "$repo"/fuzz/corpus/simline/* "$repo"/fuzz/regressions/simline/*; do
    [[ -f $line && $(basename "$line") != .keep ]] || continue
    sets_text "$line" && { skipped=$((skipped + 1)); continue; }
    { cat "$line"; printf '\n%s\n' "$page"; } >"$fixtures/input.sim"
    compare "$fixtures" input "${line#"$repo"/}"
done
for stream in "$repo"/fuzz/corpus/streamline/* "$repo"/fuzz/regressions/streamline/*; do
    [[ -f $stream && $(basename "$stream") != .keep ]] || continue
    sets_text "$stream" && { skipped=$((skipped + 1)); continue; }
    text=$(perl -0777 -pe 's/\\/\\\\/g; s/"/\\"/g; s/\r/\\r/g; s/\n/\\n/g' "$stream")
    printf 'snippet(1,0,[0,0,6,9],[1,0,0,1,1,1],"%s")\n%s\n' "$text" "$page" >"$fixtures/input.sim"
    compare "$fixtures" input "${stream#"$repo"/}"
done

for label in "${!decided[@]}"; do
    if [[ -z ${seen[$label]+set} ]]; then
        echo "NOT RUN: $label, listed in decided.txt" >&2
        failures=$((failures + 1))
    fi
done
if ((failures > 0)); then
    echo "$failures of $runs runs broke the rule (see above)" >&2
    exit 1
fi
echo "identical: $runs runs of korgen at $ref and of the working tree gave the same PDFs, output and status," \
    "but for ${#changed[@]} changed as decided:"
printf '  %s\n' "${changed[@]}"
echo "($skipped inputs that set text in its box left out)"
