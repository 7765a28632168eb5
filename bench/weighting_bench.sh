#!/usr/bin/env bash
# weighting_bench.sh [SEEDS]
#
# How well the clusters follow the documents the sentences came from, with
# word counts and with TF-IDF weighting: the sentences of the 18 GUM academic
# documents (k = 18) and of the 15 PLOS manuscripts (k = 15) of the shared
# real data, all parts of speech, clustered by `morvane-cli cluster --k K
# --seed S --report DIR` for seeds 1 .. SEEDS (default 5). Prints, per corpus
# and weighting, the median normalised mutual information between cluster and
# source document (scikit-learn's), the median spread of the clusters' mean
# sentence lengths, and the ratio of the medians.
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${CLI:-build/bench/bin/morvane-cli}"
model="${MODEL:-build/bench/morvane-data/en_tagger}"
seeds="${1:-5}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for corpus in gum manuscripts; do
    bash bench/realdata_texts.sh "$corpus" "$work/$corpus"
done
for corpus in gum:18 manuscripts:15; do
    name="${corpus%%:*}"
    k="${corpus##*:}"
    for weighting in counts tfidf; do
        for seed in $(seq 1 "$seeds"); do
            "$cli" cluster "$work/$name" --k "$k" --seed "$seed" --weighting "$weighting" \
                --model "$model" --report "$work/report-$name-$weighting-$seed" 2>/dev/null
        done
    done
done
/usr/bin/python3 - "$work" "$seeds" <<'PY'
import csv, os, statistics, sys
from sklearn.metrics import normalized_mutual_info_score

work, seeds = sys.argv[1], int(sys.argv[2])
for name, k in (("gum", 18), ("manuscripts", 15)):
    medians = {}
    for weighting in ("counts", "tfidf"):
        scores, spreads = [], []
        for seed in range(1, seeds + 1):
            path = os.path.join(work, f"report-{name}-{weighting}-{seed}", "sentences.csv")
            with open(path, newline="", encoding="utf-8") as f:
                rows = list(csv.DictReader(f))
            scores.append(normalized_mutual_info_score(
                [r["source_file"] for r in rows], [r["cluster"] for r in rows]))
            lengths = {}
            for r in rows:
                lengths.setdefault(r["cluster"], []).append(len(r["text"].split()))
            means = [statistics.mean(v) for v in lengths.values()]
            spreads.append(max(means) - min(means))
        medians[weighting] = statistics.median(scores)
        print(f"{name:12} k={k:2} {weighting:6} {len(rows)} sentences: NMI median "
              f"{medians[weighting]:.3f} (min {min(scores):.3f}, max {max(scores):.3f}); "
              f"spread of mean words per sentence {statistics.median(spreads):.1f}")
    print(f"{name:12} tfidf / counts: {medians['tfidf'] / medians['counts']:.1f}x")
PY
