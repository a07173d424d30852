#!/usr/bin/env bash
# Checks the window with a real assistive technology bus: the program runs under Xvfb with the AT-SPI bus of a
# D-Bus session of its own, and scripts/atspi_tree.py reads it as a screen reader (Orca) would: the name, role and
# description of every control, and the rows and columns of the item grid of a proposal file given at the start.
#   scripts/atspi-check.sh [PROGRAMA]     (default: build/app/VELQRegistraPropostas, else build-test/...)
# Installs python3-pyatspi, at-spi2-core, dbus and xvfb when they are missing. Not part of the suite (it needs a
# display server and a session bus); run it after changing the window's controls.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO_DIR=$PWD

program="${1:-}"
if [ -z "$program" ]; then
    for candidate in build/app/VELQRegistraPropostas build-test/app/VELQRegistraPropostas; do
        [ -x "$candidate" ] && { program=$candidate; break; }
    done
fi
[ -n "$program" ] && [ -x "$program" ] || { echo "atspi-check.sh: compile antes o programa (scripts/dev.sh run)" >&2; exit 2; }
program=$(realpath "$program")

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in python3-pyatspi at-spi2-core dbus xvfb imagemagick; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
display=":$((200 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

cp "$REPO_DIR/tests/fixtures/propostas/CP_000124_2026_52998224725.PRO" "$work/"
export DISPLAY=$display
export ASAN_OPTIONS=detect_leaks=0
# The session bus, the accessibility bus it starts, the program (accessible from the start, as under a running
# screen reader) and the reader.
status=0
dbus-run-session -- bash -c '
    set -u
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    sleep 1
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$1" "$2" > "$3/programa.log" 2>&1 &
    program=$!
    /usr/bin/python3 "$4" "$3/arvore.txt"
    status=$?
    import -window root "$3/janela.png" 2>/dev/null || true
    kill "$program" "$launcher" 2>/dev/null
    wait "$program" 2>/dev/null
    exit "$status"
' atspi "$program" "$work/CP_000124_2026_52998224725.PRO" "$work" "$REPO_DIR/scripts/atspi_tree.py" || status=$?

mkdir -p "$REPO_DIR/build-atspi"
cp "$work/arvore.txt" "$work/janela.png" "$work/programa.log" "$REPO_DIR/build-atspi/" 2>/dev/null || true
echo "Árvore lida pelo AT-SPI: build-atspi/arvore.txt; captura: build-atspi/janela.png"
exit "$status"
