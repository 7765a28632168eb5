#!/usr/bin/env bash
# Morvane's entry points; each installs what is missing (Debian 12) first.
#   ./morvane.sh run      build and start the application
#   ./morvane.sh test     build the checked configuration (sanitizers, warnings
#                         as errors) and run the whole test suite
#   ./morvane.sh bench    build the benchmarks (optimised)
#   ./morvane.sh install  build and install (cmake --install; PREFIX=/usr/local by default)
#   ./morvane.sh format   format the C++ sources in place
set -euo pipefail
cd "$(dirname "$0")"

usage() {
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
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
    cmake --preset bench
    cmake --build --preset bench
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
