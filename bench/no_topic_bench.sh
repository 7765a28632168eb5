#!/usr/bin/env bash
# no_topic_bench.sh SOURCE K [SEEDS] [BOUNDS]
#
# What setting aside the sentences of no topic does on real text (Topics at
# k = K over SEEDS seeds, default 5), for each cosine bound of BOUNDS
# (default "0 0.2 0.3 0.4"; 0 sets none aside): the share of the clustered
# sentences set aside, the normalised mutual information (NMI) of the
# sentences still in clusters against their article, the reference
# scikit-learn pipeline's NMI on exactly those sentences at the same k
# (reference_topics.py), and the largest cluster with its silhouette (the
# catch-all). Prints each run and the medians per bound.
#   bash bench/no_topic_bench.sh /tmp/harvest/auto 15
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${CLI:-build/bench/bin/morvane-cli}"
model="${MODEL:-build/bench/morvane-data/en_tagger}"
source="$1"
k="$2"
seeds="${3:-5}"
bounds="${4:-0 0.2 0.3 0.4}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/figures"
for bound in $bounds; do
    for seed in $(seq 1 "$seeds"); do
        "$cli" cluster "$source" --model "$model" --weighting topics --k "$k" --seed "$seed" \
            --no-topic-below "$bound" --report "$work/r" >/dev/null 2>&1
        /usr/bin/python3 - "$work/r" "$k" "$seed" "$bound" <<'PY' | tee -a "$work/figures"
import csv, os, sys
from sklearn.cluster import KMeans
from sklearn.decomposition import TruncatedSVD
from sklearn.feature_extraction.text import TfidfVectorizer
from sklearn.metrics import normalized_mutual_info_score as nmi
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import Normalizer
folder, k, seed, bound = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rows = list(csv.DictReader(open(os.path.join(folder, "sentences.csv"), encoding="utf-8",
                                newline="")))
clustered = [r for r in rows if r["set_aside"] in ("", "no topic")]
kept = [r for r in clustered if r["cluster"]]
aside = len(clustered) - len(kept)
ours = nmi([r["article_id"] or r["source_file"] for r in kept], [r["cluster"] for r in kept])
vectors = make_pipeline(TfidfVectorizer(stop_words="english", sublinear_tf=True, min_df=2),
                        TruncatedSVD(50, random_state=seed),
                        Normalizer(copy=False)).fit_transform([r["text"] for r in kept])
labels = KMeans(k, n_init=10, random_state=seed).fit_predict(vectors)
reference = nmi([r["article_id"] or r["source_file"] for r in kept], labels)
clusters = list(csv.DictReader(open(os.path.join(folder, "clusters.csv"), encoding="utf-8",
                                    newline="")))
largest = max(clusters, key=lambda c: int(c["size"]))
print(f"{bound} {seed} {aside / len(clustered):.4f} {ours:.4f} {reference:.4f} "
      f"{int(largest['size'])} {float(largest['silhouette'] or 'nan'):.3f} {len(kept)}")
PY
    done
done
/usr/bin/python3 - "$work/figures" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    bound, *rest = line.split()
    runs[bound].append([float(v) for v in rest])
print("bound  set aside  NMI ours  NMI reference  largest cluster (silhouette)  sentences kept")
for bound, rows in runs.items():
    _, share, ours, ref, size, sil, kept = (statistics.median(c) for c in zip(*rows))
    print(f"{bound:>5}  {100 * share:8.1f} %  {ours:8.3f}  {ref:13.3f}  "
          f"{size:8.0f} ({sil:.3f})  {kept:8.0f}")
PY
