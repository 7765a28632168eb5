#!/usr/bin/env bash
# Installs the Debian packages that Morvane needs to build, run and test, and
# any further packages named on the command line (the benchmarks and the fuzz
# targets ask for theirs this way). Idempotent and non-interactive; Debian 12,
# as root or through sudo. One line per step; the package manager's output
# goes to a log file that is shown only when a step fails.
set -euo pipefail

packages=(
    # the build
    build-essential cmake ninja-build pkg-config
    # the libraries
    qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libqcustomplot-dev libeigen3-dev libicu-dev
    # the local stand-in of the PLOS services, for the tests and offline use
    libcpp-httplib-dev
    # the topic space: Snowball stemmers, partial SVD on Eigen
    libstemmer-dev libspectra-dev
    # data taken at build time: icons, tagger statistics, the English stop
    # list, fonts of the documents
    famfamfam-silk liblingua-en-tagger-perl liblingua-stopwords-perl fonts-dejavu-core
    # opening files and the help documents with the desktop's programs
    xdg-utils
    # the format check of the tests; git lists the sources to format
    clang-format git
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
log="${TMPDIR:-/tmp}/morvane-install-deps.log"
: >"$log"

step() {
    local what="$1"
    shift
    echo "morvane: $what"
    if ! "$@" >>"$log" 2>&1; then
        echo "morvane: $what failed; the package manager said:" >&2
        cat "$log" >&2
        exit 1
    fi
}

export DEBIAN_FRONTEND=noninteractive
step "updating the package lists" "${sudo_cmd[@]}" apt-get update -qq
step "installing ${missing[*]} (log: $log)" \
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
