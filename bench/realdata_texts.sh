#!/usr/bin/env bash
# realdata_texts.sh manuscripts|gum OUT
#
# Writes one text file per document of the shared real data into OUT:
# - manuscripts: the body of each of the 15 PLOS manuscripts (section titles
#   and paragraphs; no figures, tables, formulas or supplementary material);
# - gum: the sentences of each of the 18 GUM academic documents, one a line
#   (the treebank's own text of each sentence).
set -euo pipefail
cd "$(dirname "$0")/.."
shared="${SHARED_DIR:-../shared}"
kind="$1"
out="$2"
mkdir -p "$out"
case "$kind" in
manuscripts)
/usr/bin/python3 - "$shared/realdata/manuscripts" "$out" <<'PY'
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

    ;;
gum)
    for conllu in "$shared"/realdata/ud-gum-academic/*.conllu; do
        sed -n 's/^# text = //p' "$conllu" >"$out/$(basename "$conllu" .conllu).txt"
    done
    ;;
*)
    echo "realdata_texts.sh: say manuscripts or gum" >&2
    exit 2
    ;;
esac
