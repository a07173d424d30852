#!/usr/bin/env bash
# Builds the test suite for Windows and runs it under wine through CTest.
#   packaging/windows/test.sh [ctest options, e.g. -R tst_packet]
# Tests that need a tool only Linux has here (pdftotext, localedef) say so and are skipped.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_win_packages
QT_PREFIX=$("$WIN_DIR/build-qt.sh")
BUILD="$REPO_DIR/build-windows-test"

cmake -S "$REPO_DIR" -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_PREFIX_PATH="$QT_PREFIX" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release \
    -DWARNINGS_AS_ERRORS=ON \
    -DBUILD_TESTING=ON \
    ${VELQ_CONFORMANCE_DIR:+"-DVELQ_CONFORMANCE_DIR=$VELQ_CONFORMANCE_DIR"} \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$WIN_DIR/wine-run.sh;$QT_PREFIX"
nice cmake --build "$BUILD" --parallel "$JOBS"

"$WIN_DIR/wine-prefix.sh"
start=$(date +%s)
status=0
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@" || status=$?
echo "Testes sob wine em $(( $(date +%s) - start )) s"
exit "$status"
