#!/usr/bin/env bash
# manuscripts_bench.sh [--max-k K]
#
# The full k search on real research text: the body of the 15 PLOS
# manuscripts of the shared real data (section titles and paragraphs; no
# figures, tables, formulas or supplementary material), one text file per
# article, clustered by `morvane-cli cluster --auto` with the default
# settings. Prints the number of sentences, the chosen k, the elapsed time and
# the peak resident size.
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${CLI:-build/bench/bin/morvane-cli}"
model="${MODEL:-build/bench/morvane-data/en_tagger}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/text"
bash bench/realdata_texts.sh manuscripts "$work/text"
/usr/bin/time -f "%e %M" -o "$work/time" "$cli" cluster "$work/text" --auto --model "$model" \
    --json "$work/result.json" "$@" 2>"$work/log"
/usr/bin/python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
result = json.load(open(os.path.join(work, "result.json")))
seconds, kib = open(os.path.join(work, "time")).read().split()
print(f"{len(result['sentences'])} sentences of {len(os.listdir(os.path.join(work, 'text')))} "
      f"manuscripts: k = {result['k']} (silhouette {result['silhouette']:.4f}), "
      f"{float(seconds):.1f} s, {int(kib) // 1024} MiB")
PY
