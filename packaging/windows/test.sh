#!/usr/bin/env bash
# Builds the test suite for Windows and runs it under wine through CTest.
#   packaging/windows/test.sh [ctest options, e.g. -R tst_packet]
# Tests that need a tool only Linux has here (pdftotext, localedef) say so and are skipped; a summary at the end
# lists every skipped case with its reason.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_win_packages
QT_PREFIX=$("$WIN_DIR/build-qt.sh")
BUILD="$WIN_BUILD"
configure_windows_build "$QT_PREFIX"
nice cmake --build "$BUILD" --parallel "$JOBS"
# The program's Portuguese dialogs come from Qt's translations, which the zip carries beside the program; the build
# tree's programs look in the Qt folder itself (QLibraryInfo), so the same three catalogues go there.
mkdir -p "$QT_PREFIX/translations"
for qm in qt_pt_BR.qm qtbase_pt_BR.qm qtmultimedia_pt_BR.qm; do
    cp -u "/usr/share/qt6/translations/$qm" "$QT_PREFIX/translations/"
done

"$WIN_DIR/wine-prefix.sh"
start=$(date +%s)
status=0
log="$BUILD/Testing/Temporary/LastTest.log"
rm -f "$log"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@" || status=$?
echo "Testes sob wine em $(( $(date +%s) - start )) s"

# CTest counts a test program as passed when some of its cases were skipped (QSKIP): each skipped case is listed
# here with its reason, from the output CTest kept of every program.
if [ -f "$log" ]; then
    awk '
        /^[0-9]+\/[0-9]+ Test: / { test = $3 }
        /^SKIP   : / {
            line = $0
            sub(/^SKIP   : [^:]*::/, "", line)
            sub(/\r$/, "", line) # a Windows program ends its lines with CR LF
            skipped[++count] = sprintf("  %-22s %s", test, line)
        }
        END {
            if (count == 0) { print "Nenhum caso pulado."; exit }
            printf "Casos pulados: %d\n", count
            for (i = 1; i <= count; ++i) print skipped[i]
        }' "$log"
fi
exit "$status"
