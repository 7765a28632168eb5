#!/usr/bin/env bash
# libsvm_round_trip.sh CLI MODEL
#
# The round trip of clustering elsewhere, with scikit-learn: the matrix
# morvane-cli exports reads into scikit-learn as the same rows (its
# silhouettes of our clusters equal ours), scikit-learn's k search and
# labels go back through --labels, and the report and cluster folders
# follow those labels.
set -euo pipefail
cli="$1"
model="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cat >"$work/src/sky.txt" <<'TEXT'
Telescopes observe distant galaxies. Astronomers point telescopes at distant galaxies and stars,
and the telescopes record the light of every galaxy, every star and every planet that the
astronomers observe across the night sky. Stars and planets fill galaxies. The astronomers saw
that the telescope recorded the light of the stars and the planets. Distant stars, "bright, old"
stars, light the night sky.
TEXT
cat >"$work/src/bread.txt" <<'TEXT'
Bakers knead bread dough. The bakers knead the dough, shape the bread and bake the loaves in the
oven. The baker said "fresh bread, warm butter" and smiled. The oven baked the bread and the
loaves of dough while the bakers mixed the flour with the butter. Flour, butter and dough make
bread.
TEXT
"$cli" cluster "$work/src" --model "$model" --weighting tfidf --k 2 --seed 1 \
    --export-matrix "$work/m.libsvm" --report "$work/first" 2>/dev/null
/usr/bin/python3 - "$work" <<'PY'
import csv, sys
import numpy as np
from sklearn.cluster import KMeans
from sklearn.datasets import load_svmlight_file
from sklearn.metrics import silhouette_samples, silhouette_score

work = sys.argv[1]
words = [w.rstrip("\n") for w in open(f"{work}/m.libsvm.vocabulary", encoding="utf-8")]
X, _ = load_svmlight_file(f"{work}/m.libsvm", n_features=len(words))
rows = list(csv.DictReader(open(f"{work}/first/sentences.csv", newline="", encoding="utf-8")))
assert X.shape[0] == len(rows) == 10, (X.shape, len(rows))
lengths = np.sqrt(np.asarray(X.multiply(X).sum(axis=1)).ravel())
assert np.allclose(lengths[lengths > 0], 1.0), lengths
ours = np.array([int(r["cluster"]) for r in rows])
theirs = silhouette_samples(X, ours)
assert np.allclose(theirs, [float(r["silhouette"]) for r in rows], atol=1e-9), theirs

scores = {k: silhouette_score(X, KMeans(k, n_init=10, random_state=1).fit_predict(X))
          for k in range(2, 5)}
labels = KMeans(max(scores, key=scores.get), n_init=10, random_state=1).fit_predict(X)
with open(f"{work}/labels.txt", "w") as f:
    f.writelines(f"{label}\n" for label in labels)
np.save(f"{work}/labels.npy", labels)
PY
"$cli" cluster "$work/src" --model "$model" --weighting tfidf --labels "$work/labels.txt" \
    --target "$work/out" --output 2>/dev/null
/usr/bin/python3 - "$work" <<'PY'
import csv, json, os, sys
import numpy as np
from sklearn.datasets import load_svmlight_file
from sklearn.metrics import silhouette_samples

work = sys.argv[1]
labels = np.load(f"{work}/labels.npy")
rows = list(csv.DictReader(open(f"{work}/out/sentences.csv", newline="", encoding="utf-8")))
assert [int(r["cluster"]) for r in rows] == [int(l) + 1 for l in labels]
words = sum(1 for _ in open(f"{work}/m.libsvm.vocabulary", encoding="utf-8"))
X, _ = load_svmlight_file(f"{work}/m.libsvm", n_features=words)
assert np.allclose(silhouette_samples(X, labels), [float(r["silhouette"]) for r in rows],
                   atol=1e-9)
for r in rows:
    assert os.path.isfile(os.path.join(work, "out", r["sentence_file"])), r["sentence_file"]
record = json.load(open(f"{work}/out/run.json"))
assert record["settings"]["labels_given"] is True and record["seed"] is None, record
print(f"round trip of {len(rows)} sentences in {len(set(labels))} clusters")
PY
