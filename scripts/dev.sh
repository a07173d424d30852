#!/usr/bin/env bash
# Set-up, build, launch and test on a fresh Debian/Ubuntu machine.
#   scripts/dev.sh run    installs what is missing to build and run, builds and starts the program
#   scripts/dev.sh test   installs that and the test tools, builds with ASan+UBSan and runs every test
set -euo pipefail
cd "$(dirname "$0")/.."

# To build the program and to run it: the compiler, CMake and Ninja, Qt 6 with its tools, its platform plugins
# and its Portuguese texts (file dialog, print preview), a font with the metrics of Arial, and the libraries that
# write (libxlsxwriter) and unzip (minizip, whose headers include zlib's without depending on its package)
# workbooks.
RUN_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n fonts-liberation2
              libxlsxwriter-dev libminizip-dev zlib1g-dev)
# What the tests use besides: pdftotext reads the reports back; the locale sources and two locales more
# show that the machine's regional settings change nothing; LibreOffice Calc and openpyxl open the
# exported spreadsheet as a user's spreadsheet program does (tests/interop).
TEST_PACKAGES=(poppler-utils locales libreoffice-calc-nogui python3-openpyxl)
TEST_LOCALES=(de_DE en_US)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

has_locale() {
    locale -a 2>/dev/null | grep -ix "$1\.utf-\?8" >/dev/null
}

# Generates the UTF-8 locales the tests switch to, when the machine lacks them.
generate_locales() {
    local missing=()
    for name in "${TEST_LOCALES[@]}"; do
        has_locale "$name" || missing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    # Debian keeps the list of the locales to generate in /etc/locale.gen: enabled there, a later
    # locale-gen keeps them. Elsewhere localedef makes them.
    if [ -f /etc/locale.gen ]; then
        for name in "${missing[@]}"; do
            $sudo sed -i "s/^# *\(${name}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        done
        $sudo locale-gen
    fi
    for name in "${missing[@]}"; do
        if ! has_locale "$name"; then
            $sudo localedef -i "$name" -c -f UTF-8 "$name.UTF-8"
        fi
    done
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
run)
    # Without a graphical session the program could only abort in Qt's platform plugin: say so before any work.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "scripts/dev.sh run: não há sessão gráfica (nem DISPLAY nem WAYLAND_DISPLAY) onde abrir a janela." >&2
        echo "Rode numa sessão gráfica, ou só compile com: cmake --preset build && cmake --build --preset build" >&2
        exit 2
    fi
    install_missing "${RUN_PACKAGES[@]}"
    cmake --preset build
    cmake --build --preset build -j "$jobs"
    exec ./build/app/VELQRegistraPropostas
    ;;
test)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    generate_locales
    cmake --preset build-test
    cmake --build --preset build-test -j "$jobs"
    ctest --preset build-test -j "$jobs"
    ;;
*)
    echo "uso: scripts/dev.sh run|test" >&2
    exit 2
    ;;
esac
