#!/usr/bin/python3
# reference_svd.py WEIGHTED.libsvm DIMS [ROUNDS]
#
# scikit-learn's TruncatedSVD (its defaults: randomized, five power
# iterations, ten extra directions) on the matrix svd_bench wrote, timed over
# ROUNDS rounds (default 3), with the same summary line as svd_bench: the
# median, the leading and the last singular values and the energy captured.
import statistics
import sys
import time

from sklearn.datasets import load_svmlight_file
from sklearn.decomposition import TruncatedSVD

path, dims = sys.argv[1], int(sys.argv[2])
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
matrix, _ = load_svmlight_file(path, zero_based=False)
print(f"{matrix.shape[0]} x {matrix.shape[1]}, {matrix.nnz} stored cells, d = {dims}")
times = []
for round in range(rounds):
    start = time.perf_counter()
    svd = TruncatedSVD(dims, random_state=round).fit(matrix)
    times.append(time.perf_counter() - start)
    print(f"round {round + 1}: {times[-1]:.3f} s", flush=True)
values = svd.singular_values_
print(f"median {statistics.median(times):.3f} s; values {values[0]:.6f} {values[1]:.6f} "
      f"{values[2]:.6f} ... {values[-1]:.6f}; energy {(values ** 2).sum():.6f}")
