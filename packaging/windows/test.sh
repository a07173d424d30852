#!/usr/bin/env bash
# Builds the test suite for Windows and runs it under wine through CTest.
#   packaging/windows/test.sh [ctest options, e.g. -R tst_packet]
# Tests that need a tool only Linux has here (pdftotext, localedef) say so and are skipped.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_win_packages
QT_PREFIX=$("$WIN_DIR/build-qt.sh")
BUILD="$WIN_BUILD"
configure_windows_build "$QT_PREFIX"
nice cmake --build "$BUILD" --parallel "$JOBS"

"$WIN_DIR/wine-prefix.sh"
start=$(date +%s)
status=0
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@" || status=$?
echo "Testes sob wine em $(( $(date +%s) - start )) s"
exit "$status"
