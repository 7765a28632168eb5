#!/usr/bin/env bash
# cluster_bench.sh N [--max-k K] [--no-reference] [--busy]
#
# Clusters the same N generated sentence files with the same vocabulary twice:
# with `morvane-cli cluster` and with the scikit-learn reference of the shared
# bench folder, and prints both runs' time (ours: the median of three runs),
# chosen k and best silhouette.
# --busy adds the busy desktop: with one core kept busy by a spinning process
# (started and stopped here), ours with the default threads against ours on
# one thread, three pairs side by side, and the same pair on the idle machine.
# Needs Debian's python3 with python3-sklearn (./morvane.sh bench installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
shared="${SHARED_DIR:-../shared}"
cli="${CLI:-build/bench/bin/morvane-cli}"
n="$1"
shift
max_k=()
reference=1
busy=0
while [ $# -gt 0 ]; do
    case "$1" in
    --max-k) max_k=(--max-k "$2"); shift 2 ;;
    --no-reference) reference=0; shift ;;
    --busy) busy=1; shift ;;
    *) echo "usage: cluster_bench.sh N [--max-k K] [--no-reference] [--busy]" >&2; exit 2 ;;
    esac
done

work=$(mktemp -d)
spinner=
trap '[ -n "$spinner" ] && kill "$spinner" 2>/dev/null; rm -rf "$work"' EXIT
/usr/bin/python3 "$shared/bench/make_corpus.py" --n "$n" --out "$work/c" >&2

# The reference fixes the vocabulary (no part-of-speech filter) and the file
# order; a quick pass of it (k = 2) gives them before anything is timed.
/usr/bin/python3 "$shared/bench/sklearn_reference.py" "$work/c" --k 2 --quiet --out "$work/order.json" >/dev/null
/usr/bin/python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
ref = json.load(open(os.path.join(work, "order.json")))
with open(os.path.join(work, "order.txt"), "w") as f:
    for name in ref["files"]:
        f.write(os.path.join(work, "c", name) + "\n")
words = ref["vocabulary"]
with open(os.path.join(work, "vocab.tsv"), "w") as f:
    for i, w in enumerate(words):
        f.write(f"{w}\t{len(words) - i + 1}\n")  # descending: the order is kept
PY
# Ours three times (the median counts), each run on a machine at rest, then
# the reference once.
for run in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/ours.$run.time" \
        "$cli" cluster "$work/none" --sentences "$work/order.txt" --vocabulary "$work/vocab.tsv" --min-freq 0 \
        --auto "${max_k[@]}" --json "$work/ours.json" 2>/dev/null
done
sort -n "$work"/ours.?.time | sed -n 2p > "$work/ours.time"
ours() { # ours NAME [ENV...]: one timed run into $work/NAME.times
    local name="$1"
    shift
    env "$@" /usr/bin/time -f "%e" -a -o "$work/$name.times" \
        "$cli" cluster "$work/none" --sentences "$work/order.txt" --vocabulary "$work/vocab.tsv" \
        --min-freq 0 --auto "${max_k[@]}" 2>/dev/null
}
if [ "$busy" = 1 ]; then
    for run in 1 2 3; do
        ours idle.default
        ours idle.one OMP_NUM_THREADS=1
    done
    # One core kept busy for the whole of the busy runs.
    /bin/sh -c 'while :; do :; done' &
    spinner=$!
    for run in 1 2 3; do
        ours busy.default
        ours busy.one OMP_NUM_THREADS=1
    done
    kill "$spinner"
    spinner=
fi
if [ "$reference" = 1 ]; then
    /usr/bin/time -f "%e %M" -o "$work/ref.time" \
        /usr/bin/python3 "$shared/bench/sklearn_reference.py" "$work/c" "${max_k[@]}" --quiet --out "$work/ref.json" >/dev/null
fi
/usr/bin/python3 - "$work" "$n" "$reference" "$busy" <<'PY'
import json, os, statistics, sys
work, n, reference, busy = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4] == "1"
ours = json.load(open(os.path.join(work, "ours.json")))
t_ours, m_ours = open(os.path.join(work, "ours.time")).read().split()
print(f"N = {n}: morvane  {float(t_ours):8.2f} s (median of 3)  {int(m_ours) // 1024:6d} MiB  k = {ours['k']}  silhouette = {ours['silhouette']:.4f}")
if reference:
    ref = json.load(open(os.path.join(work, "ref.json")))
    t_ref, m_ref = open(os.path.join(work, "ref.time")).read().split()
    print(f"N = {n}: sklearn  {float(t_ref):8.2f} s  {int(m_ref) // 1024:6d} MiB  k = {ref['k']}  silhouette = {ref['best_silhouette']:.4f}")
    print(f"speed-up {float(t_ref) / float(t_ours):.1f}x, silhouette difference {ours['silhouette'] - ref['best_silhouette']:+.4f}")
if busy:
    def times(name):
        return [float(t) for t in open(os.path.join(work, name + ".times")).read().split()]
    for state in ("idle", "busy"):
        default, one = times(state + ".default"), times(state + ".one")
        ratios = [d / o for d, o in zip(default, one)]
        print(f"N = {n}, {state}: default threads {statistics.median(default):.2f} s, one thread "
              f"{statistics.median(one):.2f} s (medians of 3); default / one, pair by pair: "
              + " ".join(f"{r:.2f}" for r in ratios))
PY
