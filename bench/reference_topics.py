#!/usr/bin/python3
# reference_topics.py SENTENCES_CSV K SEED [DIMS]
#
# The standard scikit-learn text clustering pipeline on exactly the sentences
# of a Morvane report (the text column of its sentences.csv):
# TfidfVectorizer(stop_words='english', sublinear_tf=True, min_df=2),
# TruncatedSVD(DIMS, default 50), Normalizer(), KMeans(K, n_init=10). Prints
# two normalised mutual informations against the source file of each
# sentence: the reference's clusters, then the report's own.
import csv
import sys

from sklearn.cluster import KMeans
from sklearn.decomposition import TruncatedSVD
from sklearn.feature_extraction.text import TfidfVectorizer
from sklearn.metrics import normalized_mutual_info_score
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import Normalizer

path, k, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
dims = int(sys.argv[4]) if len(sys.argv) > 4 else 50
with open(path, encoding="utf-8", newline="") as f:
    rows = list(csv.DictReader(f))
texts = [row["text"] for row in rows]
sources = [row["source_file"] for row in rows]
vectors = make_pipeline(
    TfidfVectorizer(stop_words="english", sublinear_tf=True, min_df=2),
    TruncatedSVD(dims, random_state=seed),
    Normalizer(copy=False),
).fit_transform(texts)
labels = KMeans(k, n_init=10, random_state=seed).fit_predict(vectors)
print(f"{normalized_mutual_info_score(sources, labels):.4f} "
      f"{normalized_mutual_info_score(sources, [row['cluster'] for row in rows]):.4f}")
