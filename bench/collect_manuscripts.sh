#!/usr/bin/env bash
# collect_manuscripts.sh CORPUS FIELDS
#
# Collects the real PLOS manuscripts of the shared data (REALDATA's, by
# default ../shared/realdata) into the empty folder CORPUS, as a user would:
# served on loopback by `morvane-testservice --manuscripts`, collected with
# their sections (auto/SECTION/ID.txt) and the comma-separated FIELDS. BIN
# names the folder of the programs (default build/bench/bin). The collection's
# own lines go to CORPUS.log beside the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${BIN:-build/bench/bin}"
data="${REALDATA:-../shared/realdata}"
corpus="$1"
fields="$2"
address_file=$(mktemp)
service=
cleanup() {
    if [ -n "$service" ]; then kill "$service" 2>/dev/null || true; fi
    rm -f "$address_file"
}
trap cleanup EXIT

"$bin/morvane-testservice" --manuscripts "$data/manuscripts" >"$address_file" &
service=$!
for _ in $(seq 100); do
    [ -s "$address_file" ] && break
    sleep 0.1
done
address=$(head -n 1 "$address_file")
mkdir -p "$corpus"
MORVANE_SEARCH_URL=$address MORVANE_JOURNAL_URL=$address "$bin/morvane-cli" collect \
    --out "$corpus" --sections --fields "$fields" --sleep 0 >"$corpus.log" 2>&1
