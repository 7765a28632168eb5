#!/usr/bin/env bash
# Installs the Debian packages that Morvane needs to build, run and test.
# Idempotent and non-interactive; run as root (or through sudo) on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qtbase5-dev qtbase5-dev-tools fonts-dejavu-core
    libqcustomplot-dev libqt5svg5-dev
    libeigen3-dev
    libicu-dev
    libcpp-httplib-dev
    famfamfam-silk
    liblingua-en-tagger-perl
    libgtest-dev libbenchmark-dev
    xdg-utils
    xvfb xauth
    clang-format
)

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

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
