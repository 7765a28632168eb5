#!/usr/bin/env bash
# Morvane's entry points; each installs what is missing (Debian 12) first.
#   ./morvane.sh run      build and start the application
#   ./morvane.sh test     build the checked configuration (sanitizers, warnings
#                         as errors), run the whole test suite, then build,
#                         install, try and remove the Debian package
#   ./morvane.sh bench    build the benchmarks (optimised) and run them on ../shared
#                         (CLUSTER_BENCH=1 adds the clustering benchmark against scikit-learn,
#                         PIPELINE_BENCH=1 the 100,000-sentence text pipeline)
#   ./morvane.sh install  build and install (cmake --install; PREFIX=/usr/local by default)
#   ./morvane.sh package  build the Debian package build/package/morvane_<version>_amd64.deb
#   ./morvane.sh fuzz [SECONDS]  build the libFuzzer targets (clang) and run each for
#                         SECONDS (default 60), seeded from ../shared/realdata
#   ./morvane.sh format   format the C++ sources in place
set -euo pipefail
cd "$(dirname "$0")"

usage() {
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

deps() { bash scripts/install-deps.sh; }

build_dev() {
    cmake --preset dev >/dev/null
    cmake --build --preset dev
}

case "${1:-}" in
run)
    deps
    build_dev
    shift
    exec ./build/dev/bin/morvane "$@"
    ;;
test)
    # scikit-learn for the round trip of clustering elsewhere and back
    bash scripts/install-deps.sh python3-sklearn python3-numpy python3-scipy
    cmake --workflow --preset ci
    # The Debian package: built, checked, installed, run and removed.
    bash scripts/package-test.sh
    ;;
bench)
    deps
    cmake --preset bench >/dev/null
    cmake --build --preset bench
    shared="${SHARED_DIR:-../shared}"
    if [ ! -d "$shared/realdata" ]; then
        echo "morvane.sh: no real data at $shared (set SHARED_DIR)" >&2
        exit 1
    fi
    ./build/bench/bin/tagger_bench build/bench/morvane-data/en_tagger \
        "$shared/realdata/ud-ewt/en_ewt-ud-test.conllu" "$shared/realdata/manuscripts"
    ./build/bench/bin/boundary_bench build/bench/morvane-data/en_tagger \
        "$shared/realdata/ud-gum-academic"
    ./build/bench/bin/plot_bench
    # A result of many more clusters than colours: clearing and drawing it.
    ./build/bench/bin/plot_bench 50000 5 3000
    ./build/bench/bin/sections_bench
    # The text and numeric parts of a 100,000-sentence run (generated text, k = 10).
    if [ "${PIPELINE_BENCH:-0}" = 1 ]; then
        bash scripts/install-deps.sh python3
        docs=$(mktemp -d)
        /usr/bin/python3 "$shared/bench/make_corpus.py" --n 100000 --out "$docs/sentences" \
            --documents "$docs/documents" >/dev/null
        rm -rf "$docs/sentences"
        ./build/bench/bin/pipeline_bench build/bench/morvane-data/en_tagger "$docs/documents" 10 3
        rm -rf "$docs"
    fi
    # The clustering benchmark compares with scikit-learn (slow: minutes).
    if [ "${CLUSTER_BENCH:-0}" = 1 ]; then
        bash scripts/install-deps.sh python3-sklearn python3-numpy python3-scipy time
        bash bench/cluster_bench.sh 200
        bash bench/cluster_bench.sh 2000 --max-k 50
        bash bench/cluster_bench.sh 1000 --no-reference
    fi
    ;;
package)
    deps
    # man pages, the package's library dependencies, its checks
    bash scripts/install-deps.sh help2man file lintian appstream desktop-file-utils
    cmake --preset package >/dev/null
    cmake --build --preset package
    (cd build/package && cpack -G DEB >/dev/null)
    ls build/package/morvane_*_amd64.deb
    ;;
install)
    deps
    cmake --preset dev -DCMAKE_INSTALL_PREFIX="${PREFIX:-/usr/local}" >/dev/null
    cmake --build --preset dev
    cmake --install build/dev
    ;;
fuzz)
    seconds="${2:-60}"
    bash scripts/install-deps.sh clang libomp-dev
    cmake --preset fuzz >/dev/null
    targets=(fuzz_sections fuzz_search_reply fuzz_tagger_model fuzz_text_pipeline)
    cmake --build --preset fuzz --target "${targets[@]}"
    bash fuzz/seeds.sh "${SHARED_DIR:-../shared}" build/fuzz/corpus
    failed=()
    for target in "${targets[@]}"; do
        echo "== $target for ${seconds} s"
        leaks=1
        # Qt 5.15's JSON parser leaks on malformed input (inside Qt, not ours).
        [ "$target" = fuzz_search_reply ] && leaks=0
        mkdir -p "build/fuzz/corpus/$target.found"
        if ! ASAN_OPTIONS="detect_leaks=$leaks" ./build/fuzz/bin/"$target" \
            -max_total_time="$seconds" -max_len=2097152 -timeout=30 -rss_limit_mb=4096 \
            -print_final_stats=1 -detect_leaks="$leaks" -artifact_prefix="build/fuzz/$target-" \
            "build/fuzz/corpus/$target.found" "build/fuzz/corpus/$target" \
            >"build/fuzz/$target.log" 2>&1; then
            failed+=("$target")
        fi
        grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))|ERROR|SUMMARY' \
            "build/fuzz/$target.log" || true
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "morvane.sh: findings in ${failed[*]} (inputs under build/fuzz/, logs build/fuzz/*.log)" >&2
        exit 1
    fi
    ;;
format)
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    ;;
*)
    usage
    ;;
esac
