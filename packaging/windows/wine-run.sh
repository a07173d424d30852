#!/usr/bin/env bash
# Runs a Windows program under wine: the CMAKE_CROSSCOMPILING_EMULATOR of the Windows test build.
#   wine-run.sh QT_PREFIX PROGRAM.exe [ARGS...]
# Qt's and MinGW's DLLs are found through WINEPATH. Wine passes no QT_* variable on, so each one
# set here (QT_QPA_PLATFORM=offscreen from the tests' environment) goes as WINEQT_*, which wine hands
# to the program under its own name.
set -euo pipefail
source "$(dirname "$0")/common.sh"
qt_prefix=$1
shift

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

export WINEPREFIX="${WINEPREFIX:-$QT_CACHE_ROOT/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path "$gcc_runtime");$(windows_path "$pthread_dir")"

while IFS='=' read -r name _; do
    case "$name" in
    QT_*) export "WINE$name=${!name}" ;;
    esac
done < <(env)
# QtTest and qDebug write nothing to a redirected stdout under wine otherwise.
export WINEQT_FORCE_STDERR_LOGGING=1
# The offscreen platform reads the fonts of one folder and knows no aliases: with Liberation Sans alone
# there, Arial and MS Sans Serif come out as it, their metric twin, as fontconfig gives them on Linux.
if [ -z "${WINEQT_QPA_FONTDIR:-}" ]; then
    fonts="$QT_CACHE_ROOT/fonts-sans"
    if [ ! -f "$fonts/LiberationSans-Regular.ttf" ]; then
        mkdir -p "$fonts"
        cp /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf "$fonts/"
    fi
    export WINEQT_QPA_FONTDIR="$(windows_path "$fonts")"
fi

"$WIN_DIR/wine-prefix.sh" >/dev/null
exec wine "$@"
