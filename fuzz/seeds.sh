#!/usr/bin/env bash
# Lays out the seed inputs of the fuzz targets under OUT: real files from the
# shared data (read at run time, never copied into the project) and the inputs
# that once broke the pipeline (deep nesting, many sibling sections, long runs
# of line breaks and blanks), made here.
set -euo pipefail
shared="$1"
out="$2"
real="$shared/realdata"
mkdir -p "$out"/{fuzz_sections,fuzz_search_reply,fuzz_tagger_model,fuzz_text_pipeline}

if [ -d "$real" ]; then
    cp -f "$real"/manuscripts/*.xml "$out/fuzz_sections/"
    cp -f "$real"/search/*.json "$out/fuzz_search_reply/"
    # The academic texts of the treebank, one file per document.
    for f in "$real"/ud-gum-academic/*.conllu; do
        sed -n 's/^# text = //p' "$f" >"$out/fuzz_text_pipeline/$(basename "$f" .conllu).txt"
    done
    # Body text of the manuscripts, tags stripped.
    for f in "$real"/manuscripts/*.xml; do
        sed -e 's/<[^>]*>//g' "$f" | head -c 200000 >"$out/fuzz_text_pipeline/$(basename "$f" .xml).txt"
    done
else
    echo "seeds.sh: no real data at $shared; only the made seeds are used" >&2
fi
model=build/fuzz/morvane-data/en_tagger
for name in words unknown tags; do
    if [ -f "$model/$name.yml" ]; then
        head -c 200000 "$model/$name.yml" >"$out/fuzz_tagger_model/$name.yml"
    fi
done
printf 'ok: { nn: 1 }\nnan: { nn: nan }\nneg: { nn: -3 }\n' >"$out/fuzz_tagger_model/bad-counts.yml"

python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
depth = 100000
with open(f"{out}/fuzz_sections/deep-nesting.xml", "w") as f:
    f.write("<article><body><sec><title>Top</title>" + "<sec>" * depth + "x" + "</sec>" * depth
            + "</sec></body></article>")
with open(f"{out}/fuzz_sections/many-siblings.xml", "w") as f:
    f.write("<article><body><sec>" + "".join(f"<sec><title>S{i}</title>t</sec>" for i in range(40000))
            + "</sec></body></article>")
with open(f"{out}/fuzz_text_pipeline/carriage-returns.txt", "w", newline="") as f:
    f.write("One here." + "\r" * 100000 + "Two here." + " " * 100000 + "Three.")
PY
