#!/usr/bin/env bash
# Set-up, build, launch and test on a fresh Debian/Ubuntu machine.
#   scripts/dev.sh run    installs what is missing, builds and starts the program
#   scripts/dev.sh test   installs what is missing, builds with ASan+UBSan and runs every test
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
          libgl-dev fonts-liberation2 poppler-utils xvfb xauth clang libclang-rt-14-dev)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
run)
    install_missing
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
    cmake --build build -j "$jobs"
    exec ./build/app/VELQRegistraPropostas
    ;;
test)
    install_missing
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DWARNINGS_AS_ERRORS=ON
    cmake --build build-test -j "$jobs"
    export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
    ctest --test-dir build-test --output-on-failure -j "$jobs"
    ;;
*)
    echo "uso: scripts/dev.sh run|test" >&2
    exit 2
    ;;
esac
