#!/usr/bin/env bash
# import_bench.sh COPIES [ROUNDS]
#
# Import speed on copies of real article files: each of the shared real
# manuscripts (REALDATA's, by default ../shared/realdata) is copied COPIES
# times into a scratch folder, each copy with a DOI of its own, and
# `morvane-cli import` turns the folder into a fresh corpus ROUNDS times
# (default 3). Prints each round's time and articles a second, then the
# median. The import runs on CORES cores (default 2, the desktop the
# targets speak of). BIN names the folder of the programs (default
# build/bench/bin); SCRATCH the scratch folder (default a new one under
# /tmp, removed after).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${BIN:-build/bench/bin}"
data="${REALDATA:-../shared/realdata}"
copies="$1"
rounds="${2:-3}"
cores="${CORES:-2}"
scratch="${SCRATCH:-$(mktemp -d)}"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/xml"
python3 - "$data/manuscripts" "$scratch/xml" "$copies" <<'PY'
import pathlib, re, sys
src, out, copies = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
for path in sorted(src.glob("*.xml")):
    text = path.read_text(encoding="utf-8")
    doi = re.search(r'pub-id-type="doi">([^<]+)<', text).group(1)
    for i in range(copies):
        (out / f"{path.stem}.c{i}.xml").write_text(text.replace(doi, f"{doi}.c{i}"), encoding="utf-8")
PY
files=$(find "$scratch/xml" -name '*.xml' | wc -l)
bytes=$(du -sb "$scratch/xml" | cut -f1)
echo "files $files, $((bytes / files)) bytes each on average, on $cores cores"
rates=()
for round in $(seq "$rounds"); do
    rm -rf "$scratch/corpus"
    sync
    start=$(date +%s.%N)
    OMP_NUM_THREADS=$cores taskset -c "0-$((cores - 1))" "$bin/morvane-cli" import "$scratch/xml" --out "$scratch/corpus" 2>/dev/null
    end=$(date +%s.%N)
    rate=$(python3 -c "print(round($files / ($end - $start)))")
    echo "round $round: $(python3 -c "print(round($end - $start, 2))") s, $rate articles a second"
    rates+=("$rate")
done
printf '%s\n' "${rates[@]}" | sort -n | awk '{a[NR]=$1} END {print "median:", a[int((NR+1)/2)], "articles a second"}'
