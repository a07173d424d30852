#!/usr/bin/env bash
# Makes the wine prefix of the Windows runs once: Windows' font names (Arial, MS Sans Serif, Times New
# Roman, Courier New) resolve to the Liberation fonts, as Windows' own fonts are not there.
set -euo pipefail
source "$(dirname "$0")/common.sh"
export WINEPREFIX="${WINEPREFIX:-$QT_CACHE_ROOT/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
[ -f "$WINEPREFIX/.velq-ready" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9> "$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.velq-ready" ] && exit 0
wineboot --init
key='HKCU\Software\Wine\Fonts\Replacements'
for pair in "Arial=Liberation Sans" "MS Sans Serif=Liberation Sans" "Microsoft Sans Serif=Liberation Sans" \
            "Tahoma=Liberation Sans" "Times New Roman=Liberation Serif" "Courier New=Liberation Mono"; do
    wine reg add "$key" /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f
done
wineserver -w
touch "$WINEPREFIX/.velq-ready"
