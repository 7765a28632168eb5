#!/usr/bin/env bash
# topics_bench.sh manuscripts|gum K [SEEDS] [-- more cluster options]
#
# How well the clusters follow the source document on real text: the
# normalised mutual information (NMI) between each sentence's cluster and its
# source file, for TF-IDF, for Topics and for the scikit-learn reference
# pipeline (reference_topics.py) on exactly the same sentences, at k = K, over
# SEEDS seeds (default 5); prints each seed's figures and the medians. With K
# = auto, Topics proposes k itself (the reference and TF-IDF are then run at
# the k it proposed) and the proposed k is printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${CLI:-build/bench/bin/morvane-cli}"
model="${MODEL:-build/bench/morvane-data/en_tagger}"
kind="$1"
k="$2"
seeds="${3:-5}"
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash bench/realdata_texts.sh "$kind" "$work/text"
nmi() {
    /usr/bin/python3 -c '
import csv, sys
from sklearn.metrics import normalized_mutual_info_score as nmi
rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8", newline="")))
score = nmi([r["source_file"] for r in rows], [r["cluster"] for r in rows])
print(f"{score:.4f}")' "$1"
}
: >"$work/figures"
for seed in $(seq 1 "$seeds"); do
    if [ "$k" = auto ]; then
        "$cli" cluster "$work/text" --model "$model" --weighting topics --auto --seed "$seed" \
            --report "$work/topics" "$@" >/dev/null 2>&1
        used=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["k"])' \
            "$work/topics/run.json")
    else
        used="$k"
        "$cli" cluster "$work/text" --model "$model" --weighting topics --k "$k" --seed "$seed" \
            --report "$work/topics" "$@" >/dev/null 2>&1
    fi
    "$cli" cluster "$work/text" --model "$model" --weighting tfidf --k "$used" --seed "$seed" \
        --report "$work/tfidf" >/dev/null 2>&1
    read -r reference topics < <(/usr/bin/python3 bench/reference_topics.py \
        "$work/topics/sentences.csv" "$used" "$seed")
    tfidf=$(nmi "$work/tfidf/sentences.csv")
    echo "seed $seed: k = $used, NMI TF-IDF $tfidf, Topics $topics, reference $reference"
    echo "$used $tfidf $topics $reference" >>"$work/figures"
done
sentences=$(/usr/bin/python3 -c 'import csv, sys
print(len(list(csv.DictReader(open(sys.argv[1], encoding="utf-8", newline="")))))' \
    "$work/topics/sentences.csv")
/usr/bin/python3 - "$work/figures" "$sentences" "$kind" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
k, tfidf, topics, reference = (statistics.median(c) for c in zip(*rows))
print(f"{sys.argv[3]}, {sys.argv[2]} sentences, medians of {len(rows)} seeds: k = {k:g}, "
      f"NMI TF-IDF {tfidf:.3f}, Topics {topics:.3f}, reference {reference:.3f}; "
      f"Topics / TF-IDF {topics / tfidf:.2f}, Topics / reference {topics / reference:.2f}")
PY
