#!/usr/bin/env bash
# The Debian package as a user meets it: built, checked (lintian, the AppStream
# and desktop-entry validators), installed with the package manager, run from
# outside the source tree, and removed again. Part of ./morvane.sh test; needs
# root or sudo, like the package installs of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "morvane: package test: $*" >&2
    exit 1
}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "morvane: building the Debian package"
./morvane.sh package >/dev/null
deb=$(ls build/package/morvane_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)

scratch=$(mktemp -d)
# The build's own resource folder is hidden while the installed programs run:
# they must find the installed data folder, never the build or source tree.
resources=build/package/morvane-data
cleanup() {
    if dpkg-query -W -f='${Status}' morvane 2>/dev/null | grep -q 'install ok installed'; then
        "${sudo_cmd[@]}" apt-get remove --purge -y -qq morvane >/dev/null 2>&1 || true
    fi
    if [ -d "$resources.hidden" ]; then
        mv "$resources.hidden" "$resources"
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "morvane: checking $deb"
lintian --fail-on error "$deb" || fail "lintian reports errors"
dpkg-deb -x "$deb" "$scratch/tree"
appstreamcli validate --no-net "$scratch"/tree/usr/share/metainfo/*.metainfo.xml ||
    fail "the AppStream metadata does not validate"
desktop-file-validate "$scratch/tree/usr/share/applications/morvane.desktop" ||
    fail "the desktop entry does not validate"

echo "morvane: installing $deb"
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$PWD/$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "the package does not install"; }
mv "$resources" "$resources.hidden"

for program in morvane morvane-cli; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
    said=$(cd / && "$program" --version)
    [ "$said" = "$program $version" ] || fail "$program --version says \"$said\""
    [ -f "/usr/share/man/man1/$program.1.gz" ] || fail "no man page for $program"
done
[ -f /usr/share/applications/morvane.desktop ] || fail "no desktop entry"
[ -f /usr/share/icons/hicolor/48x48/apps/morvane.png ] || fail "no theme icon"

tagged=$(cd / && echo "The cells grew." | morvane-cli tag) ||
    fail "the installed morvane-cli cannot tag"
[ "$tagged" = "The/DET cells/NOUN grew/VERB ./." ] || fail "morvane-cli tag says \"$tagged\""

# The window for two seconds, offline: it must still be running when ended.
status=0
(cd / && env HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=offscreen \
    MORVANE_SEARCH_URL=http://127.0.0.1:9 MORVANE_JOURNAL_URL=http://127.0.0.1:9 \
    timeout 2 morvane >"$scratch/window.log" 2>&1) || status=$?
[ "$status" -eq 124 ] || { cat "$scratch/window.log" >&2; fail "morvane ended with status $status"; }

echo "morvane: removing the package"
"${sudo_cmd[@]}" apt-get remove --purge -y -qq morvane >/dev/null 2>&1 || fail "the package does not remove"
for path in /usr/bin/morvane /usr/bin/morvane-cli /usr/share/morvane /usr/share/applications/morvane.desktop; do
    [ ! -e "$path" ] || fail "$path is left after removal"
done
echo "morvane: the package builds, installs, runs and removes cleanly"
