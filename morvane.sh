#!/usr/bin/env bash
# Morvane's entry points; each installs what is missing (Debian 12) first.
#   ./morvane.sh run      build and start the application
#   ./morvane.sh test     build the checked configuration (sanitizers, warnings
#                         as errors) and run the whole test suite
#   ./morvane.sh bench    build the benchmarks (optimised) and run them on ../shared
#                         (CLUSTER_BENCH=1 adds the clustering benchmark against scikit-learn)
#   ./morvane.sh install  build and install (cmake --install; PREFIX=/usr/local by default)
#   ./morvane.sh format   format the C++ sources in place
set -euo pipefail
cd "$(dirname "$0")"

usage() {
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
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
    deps
    cmake --workflow --preset ci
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
    ./build/bench/bin/tagger_bench to_include/en_tagger \
        "$shared/realdata/ud-ewt/en_ewt-ud-test.conllu" "$shared/realdata/manuscripts"
    ./build/bench/bin/plot_bench
    # The clustering benchmark compares with scikit-learn (slow: minutes).
    if [ "${CLUSTER_BENCH:-0}" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            python3-sklearn python3-numpy python3-scipy time >/dev/null
        bash bench/cluster_bench.sh 200
        bash bench/cluster_bench.sh 2000 --max-k 50
        bash bench/cluster_bench.sh 1000 --no-reference
    fi
    ;;
install)
    deps
    cmake --preset dev -DCMAKE_INSTALL_PREFIX="${PREFIX:-/usr/local}" >/dev/null
    cmake --build --preset dev
    cmake --install build/dev
    ;;
format)
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    ;;
*)
    usage
    ;;
esac
