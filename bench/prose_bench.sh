#!/usr/bin/env bash
# prose_bench.sh [K] [SEED]
#
# How clean the text of a real harvest is by the time it is clustered: the
# PLOS manuscripts of the shared real data (or REALDATA's), served on
# loopback by `morvane-testservice --manuscripts` and collected with their
# sections and the fields a researcher groups by, then clustered from auto/
# in each weighting at k = K (default 15), and with TF-IDF by Auto Detect.
# Prints, for each run: the sentences clustered and set aside, how many of
# the clustered ones hold an identifier glued to a word or are fragments
# (fewer than four words, or an identifier), the clusters whose
# representatives are fragments, the keywords that look like identifiers,
# and the k Auto Detect proposes.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${BIN:-build/bench/bin}"
model="${MODEL:-build/bench/morvane-data/en_tagger}"
k="${1:-15}"
seed="${2:-1}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash bench/collect_manuscripts.sh "$work/corpus" title,journal,publication_date

runs=()
for weighting in counts tfidf topics; do
    "$bin/morvane-cli" cluster "$work/corpus/auto" --k "$k" --seed "$seed" \
        --weighting "$weighting" --model "$model" --report "$work/$weighting" \
        >/dev/null 2>"$work/$weighting.log"
    runs+=("$weighting")
done
"$bin/morvane-cli" cluster "$work/corpus/auto" --auto --seed "$seed" --weighting tfidf \
    --model "$model" --report "$work/tfidf-auto" >/dev/null 2>"$work/tfidf-auto.log"
runs+=(tfidf-auto)

/usr/bin/python3 - "$work" "${runs[@]}" <<'PY'
import csv, json, os, re, sys
work, runs = sys.argv[1], sys.argv[2:]
glued = re.compile(r"10\.\d{4,}/\S*?\.[gtse]\d{3}[A-Za-z]")
address = re.compile(r"(^|\s)(doi:)?10\.\d{4,}/\S+|https?://|www\.")
numbered = re.compile(r"^[gste]\d{1,4}[a-z]?$")
names = {"doi", "tif", "tiff", "pdf", "doc", "docx", "xls", "xlsx", "csv", "zip", "png", "jpg",
         "eps", "gif", "fig", "figs"}
def words(text):
    return [t for t in text.split() if re.search(r"[^\W\d_]", t)]
def fragment(text):
    return len(words(text)) < 4 or bool(address.search(text))
print("run          sentences  set aside  glued  fragments  fragment clusters  id keywords  k")
for run in runs:
    folder = os.path.join(work, run)
    record = json.load(open(os.path.join(folder, "run.json")))
    rows = list(csv.DictReader(open(os.path.join(folder, "sentences.csv"), encoding="utf-8")))
    clustered = [r for r in rows if r["cluster"]]
    aside = len(rows) - len(clustered)
    stuck = sum(1 for r in clustered if glued.search(r["text"]))
    frag = sum(1 for r in clustered if fragment(r["text"]))
    clusters = list(csv.DictReader(open(os.path.join(folder, "clusters.csv"), encoding="utf-8")))
    bad = 0
    idwords = []
    for c in clusters:
        reps = [c[f"representative_{i}"] for i in (1, 2, 3) if c.get(f"representative_{i}")]
        if reps and all(fragment(t) for t in reps):
            bad += 1
        idwords += [w for w in c["keywords"].split() if numbered.match(w) or w in names]
    print(f"{run:12} {len(clustered):9}  {aside:9}  {stuck:5}  {frag:5} ({100 * frag / max(1, len(clustered)):.1f} %)"
          f"  {bad:17}  {len(idwords):11}  {record['k']}")
PY
