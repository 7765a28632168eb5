#!/usr/bin/python3
# reference_scale.py SENTENCES_CSV WEIGHTING K SEED
#
# The scikit-learn pipeline that a Morvane run at scale is measured against,
# on exactly the sentences of its report (the text column of sentences.csv):
#   tfidf:  TfidfVectorizer(), KMeans(K, n_init=10)
#   topics: TfidfVectorizer(stop_words='english', sublinear_tf=True, min_df=2),
#           TruncatedSVD(100), Normalizer(), KMeans(K, n_init=10)
# Prints the seconds of each step (reading the CSV apart) and the inertia.
# Time the whole process from outside (/usr/bin/time -v) for its wall time
# and peak memory, as for morvane-cli.
import csv
import sys
import time

from sklearn.cluster import KMeans
from sklearn.decomposition import TruncatedSVD
from sklearn.feature_extraction.text import TfidfVectorizer
from sklearn.preprocessing import Normalizer

path, weighting, k, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
csv.field_size_limit(sys.maxsize)
start = time.monotonic()
with open(path, encoding="utf-8", newline="") as f:
    texts = [row["text"] for row in csv.DictReader(f)]
steps = [("read", time.monotonic() - start)]


def timed(name, work):
    begun = time.monotonic()
    result = work()
    steps.append((name, time.monotonic() - begun))
    return result


if weighting == "tfidf":
    vectors = timed("tfidf", lambda: TfidfVectorizer().fit_transform(texts))
elif weighting == "topics":
    weighted = timed("tfidf", lambda: TfidfVectorizer(
        stop_words="english", sublinear_tf=True, min_df=2).fit_transform(texts))
    vectors = timed("svd", lambda: Normalizer(copy=False).fit_transform(
        TruncatedSVD(100, random_state=seed).fit_transform(weighted)))
else:
    sys.exit("weighting: tfidf or topics")
model = timed("kmeans", lambda: KMeans(k, n_init=10, random_state=seed).fit(vectors))
print(f"{len(texts)} sentences, {weighting}, k = {k}: " +
      ", ".join(f"{name} {seconds:.1f} s" for name, seconds in steps) +
      f"; inertia {model.inertia_:.6g}")
