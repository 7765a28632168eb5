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
shared="${SHARED_DIR:-../shared}"
cli="${CLI:-build/bench/bin/morvane-cli}"
model="${MODEL:-build/bench/morvane-data/en_tagger}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/text"
/usr/bin/python3 - "$shared/realdata/manuscripts" "$work/text" <<'PY'
import glob, os, re, sys
import xml.etree.ElementTree as ET

source, out = sys.argv[1], sys.argv[2]
skip = {"fig", "table-wrap", "supplementary-material", "disp-formula", "ref-list"}

def walk(element, parts):
    if element.tag in skip:
        return
    if element.tag in ("title", "p"):
        text = re.sub(r"\s+", " ", "".join(element.itertext())).strip()
        if text:
            parts.append(text)
        return
    for child in element:
        walk(child, parts)

for path in sorted(glob.glob(os.path.join(source, "*.xml"))):
    body = ET.parse(path).getroot().find(".//body")
    if body is None:
        continue
    parts = []
    walk(body, parts)
    name = os.path.splitext(os.path.basename(path))[0] + ".txt"
    with open(os.path.join(out, name), "w", encoding="utf-8") as f:
        f.write("\n\n".join(parts) + "\n")
PY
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
