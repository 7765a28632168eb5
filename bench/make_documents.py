"""Writes the source documents of the generated corpus of N sentences, and
nothing else: the same text as make_corpus.py --documents (the same
generator, the same order), streamed a document at a time, so that ten
million sentences need neither ten million sentence files nor the memory
to hold them all.

Usage: python3 bench/make_documents.py MAKE_CORPUS_PY N OUT [SEED]
  MAKE_CORPUS_PY  the path of make_corpus.py (../shared/bench/make_corpus.py)
  OUT             the folder for doc_{d}.txt (created; must be empty)
"""
import importlib.util
import os
import random
import sys


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    found = importlib.util.spec_from_file_location("make_corpus", sys.argv[1])
    corpus = importlib.util.module_from_spec(found)
    found.loader.exec_module(corpus)
    n, out = int(sys.argv[2]), sys.argv[3]
    seed = int(sys.argv[4]) if len(sys.argv) == 5 else 1
    os.makedirs(out, exist_ok=True)
    if os.listdir(out):
        sys.exit(f"refusing to write into {out}: it is not empty")
    # As corpus.generate() walks its documents.
    g = corpus.Generator(seed)
    drng = random.Random(f"docs-{seed}")
    made, d = 0, 0
    while made < n:
        topic = drng.choice(g.topics)
        length = drng.randint(5, 40)
        texts = []
        for _ in range(length):
            if made >= n:
                break
            texts.append(g.sentence(topic))
            made += 1
        with open(os.path.join(out, f"doc_{d}.txt"), "w", encoding="utf-8") as f:
            f.write(" ".join(texts) + "\n")
        d += 1
    print(f"wrote {made} sentences in {d} documents to {out}", file=sys.stderr)


if __name__ == "__main__":
    main()
