#!/usr/bin/env bash
# Makes a wine prefix for the Windows runs (WINEPREFIX, by default the tests' one), set like a Windows desktop:
# - Windows' outline fonts that wine lacks are installed under their names, made from the Liberation font with
#   their metrics: Arial (Liberation Sans), Times New Roman (Liberation Serif), Courier New (Liberation Mono), and
#   "Microsoft Sans Serif", the family Windows draws "MS Sans Serif" dialogs with. No free font has the metrics of
#   Microsoft Sans Serif; Liberation Sans stands in for it as it does on Linux, where the program's forms get it, so
#   the window under wine is laid out as there. outline-twin.py says why the copies are smoothed at every size.
# - "MS Sans Serif" is the bitmap font of that name, as on Windows: wine names its file in the registry but leaves
#   it out of the prefix.
# - font smoothing on, of the ClearType kind, as a new Windows account has it.
# A prefix made by an older version of this script is brought up to date (the marker holds the version).
set -euo pipefail
source "$(dirname "$0")/common.sh"
export WINEPREFIX="${WINEPREFIX:-$QT_CACHE_ROOT/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
SETUP_VERSION=2
marker="$WINEPREFIX/.velq-ready"
ready() { [ "$(cat "$marker" 2>/dev/null)" = "$SETUP_VERSION" ]; }
ready && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9> "$WINEPREFIX.lock"
flock 9
ready && exit 0
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init

# The first version named the Liberation fonts as replacements; an installed family of the same name wins over
# them, and "MS Sans Serif" was one of them where Windows has the bitmap font.
wine reg delete 'HKCU\Software\Wine\Fonts\Replacements' /f 2>/dev/null || true

liberation=/usr/share/fonts/truetype/liberation2
fonts="$WINEPREFIX/drive_c/windows/Fonts"
installed='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
mkdir -p "$fonts"
# Windows family | its file name | the Liberation font with its metrics
while IFS='|' read -r family file source; do
    for style in Regular Bold Italic BoldItalic; do
        case "$style" in
        Regular) suffix="" entry="$family (TrueType)" ;;
        BoldItalic) suffix="bi" entry="$family Bold Italic (TrueType)" ;;
        Bold) suffix="bd" entry="$family Bold (TrueType)" ;;
        Italic) suffix="i" entry="$family Italic (TrueType)" ;;
        esac
        /usr/bin/python3 "$WIN_DIR/outline-twin.py" "$liberation/Liberation$source-$style.ttf" "$family" \
            "$fonts/$file$suffix.ttf"
        wine reg add "$installed" /v "$entry" /t REG_SZ /d "$file$suffix.ttf" /f
    done
done <<'TABLE'
Arial|arial|Sans
Times New Roman|times|Serif
Courier New|cour|Mono
Microsoft Sans Serif|micross|Sans
TABLE

cp /usr/share/wine/fonts/sserife.fon "$fonts/"

desktop='HKCU\Control Panel\Desktop'
wine reg add "$desktop" /v FontSmoothing /t REG_SZ /d 2 /f
wine reg add "$desktop" /v FontSmoothingType /t REG_DWORD /d 2 /f
wine reg add "$desktop" /v FontSmoothingOrientation /t REG_DWORD /d 1 /f
wine reg add "$desktop" /v FontSmoothingGamma /t REG_DWORD /d 1400 /f
wineserver -w
echo "$SETUP_VERSION" > "$marker"
