#!/usr/bin/env bash
# crosstab_bench.sh [K] [SEED]
#
# Where the clusters of real research text come from, and how far they hold:
# the 15 PLOS manuscripts of the shared real data, served on loopback by
# `morvane-testservice --manuscripts` and collected with their sections
# (auto/SECTION/ID.txt, as the collection tool files them), then clustered at
# k = K (default 15) in each weighting with `--crosstab section` and the
# default five stability runs. Prints, for each weighting: the sentences, the
# Methods concentration (the largest share of one cluster's sentences that
# come from Methods sections, among the clusters of at least 1 % of the
# sentences so that a cluster of one sentence does not count as 100 %, with
# that cluster's size, beside the share of Methods among all sentences), the range of the clusters' stability, the
# runs' mean adjusted Rand index and the seconds of the final k-means and of
# the stability runs; then each run's section cross-table (counts, and the
# residual of the Methods column).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${BIN:-build/bench/bin}"
model="${MODEL:-build/bench/morvane-data/en_tagger}"
k="${1:-15}"
seed="${2:-1}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash bench/collect_manuscripts.sh "$work/corpus" title,journal,publication_date

for weighting in counts tfidf topics; do
    "$bin/morvane-cli" cluster "$work/corpus/auto" --k "$k" --seed "$seed" \
        --weighting "$weighting" --model "$model" --crosstab section \
        --report "$work/$weighting" >/dev/null 2>"$work/$weighting.log"
done

/usr/bin/python3 - "$work" <<'PY'
import csv, json, os, sys
work = sys.argv[1]
tables = {}
for weighting in ("counts", "tfidf", "topics"):
    folder = os.path.join(work, weighting)
    run = json.load(open(os.path.join(folder, "run.json")))
    clusters = list(csv.DictReader(open(os.path.join(folder, "clusters.csv"), encoding="utf-8")))
    cells = [row for row in csv.DictReader(open(os.path.join(folder, "crosstab.csv"), encoding="utf-8"))
             if row["by"] == "section"]
    tables[weighting] = cells
    methods = [row for row in cells if row["category"] == "Methods"]
    sizes = {row["cluster"]: int(row["size"]) for row in clusters}
    large = [row for row in methods if sizes[row["cluster"]] >= 0.01 * run["sentences"]]
    best = max(large or methods, key=lambda row: float(row["share_of_cluster"]))
    all_methods = sum(int(row["count"]) for row in methods) / run["sentences"]
    stability = [float(row["stability"]) for row in clusters]
    seconds = run["seconds"]
    print(f"{weighting}: {run['sentences']} sentences, k = {run['k']}; Methods: "
          f"{float(best['share_of_cluster']):.0%} of cluster {best['cluster']} "
          f"({sizes[best['cluster']]} sentences) against {all_methods:.0%} of all; "
          f"stability {min(stability):.2f} .. {max(stability):.2f}, mean ARI "
          f"{run['stability']['mean_adjusted_rand']:.3f}; k-means {seconds['kmeans']:.2f} s, "
          f"stability runs {seconds['stability']:.2f} s")
for weighting, cells in tables.items():
    categories = sorted({row["category"] for row in cells})
    print(f"\n{weighting}: cluster  " + "  ".join(f"{c:>12}" for c in categories) +
          "  Methods residual")
    for cluster in sorted({int(row["cluster"]) for row in cells}):
        row_cells = {row["category"]: row for row in cells if int(row["cluster"]) == cluster}
        counts = "  ".join(f"{row_cells[c]['count'] if c in row_cells else '0':>12}"
                           for c in categories)
        residual = row_cells.get("Methods", {}).get("residual", "")
        print(f"{weighting}: {cluster:>7}  {counts}  {float(residual) if residual else 0:+.1f}")
PY
