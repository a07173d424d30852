#!/usr/bin/env bash
# Tries the Windows installer as a user would, under wine, in a prefix made afresh for each run (wine-prefix.sh:
# Windows' fonts and font smoothing) and on an X display of its own (Xvfb):
#   1. `setup.exe /S` installs for the user: the program, the Start-menu shortcut, the .KRD/.PRO associations;
#   2. the installed program starts (its self-test) with its forms in "Microsoft Sans Serif";
#   3. it opens a proposal file from a folder with an accented name; a screenshot of the window and an enlarged
#      one of the item grid are kept, and the grid's text must be smoothed (grey levels, not black and white);
#      killed and started again on the same file, it opens it (the lock it left is not taken for a live one);
#   4. `Desinstalar.exe /S` removes the program, the shortcut and the registry entries, and keeps the user's
#      .PRO file left in the program's folder, and nothing else there;
#   5. the zip beside the installer, unpacked into a folder with an accented name: the program's self-test and a
#      report PDF written by velq-pacote from that folder alone.
#   packaging/windows/trial.sh [SETUP.exe]     (default: the installer in dist/)
# The screenshots go to dist/teste-windows/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
OUT="$REPO_DIR/dist/teste-windows"
setup="${1:-$(find "$REPO_DIR/dist" -maxdepth 1 -name 'VELQRegistraPropostas-*-windows-x64-setup.exe' | sort -V | tail -1)}"
[ -f "$setup" ] || { echo "trial.sh: nenhum instalador; rode antes packaging/windows/build.sh" >&2; exit 2; }

install_missing "${WIN_PACKAGES[@]}" xvfb imagemagick xdotool unzip

source "$REPO_DIR/packaging/check.sh"

export WINEPREFIX="${VELQ_TRIAL_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/velq-delivery-wine}"
export WINEDEBUG=-all
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
"$WIN_DIR/wine-prefix.sh" >/dev/null 2>&1
rm -rf "$OUT"
mkdir -p "$OUT"

display=":$((200 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp &
xvfb=$!
cleanup() {
    wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display

user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
home="$WINEPREFIX/drive_c/users/$user"
instdir="$home/AppData/Local/Programs/VELQRegistraPropostas"
key_exists() { wine reg query "$1" >/dev/null 2>&1; }

# 1. The silent installation.
check "setup.exe /S termina sem erro" wine "$setup" /S
wineserver -w
check "programa instalado em %LOCALAPPDATA%\\Programs" test -f "$instdir/VELQRegistraPropostas.exe"
check "atalho no menu Iniciar" \
    test -f "$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VELQ Registro de Propostas.lnk"
krd=$(wine reg query 'HKCU\Software\Classes\.KRD' /ve 2>/dev/null | tr -d '\r' || true)
check ".KRD associado ao programa" grep -q 'VELQRegistraPropostas.Processo' <<< "$krd"

# 2. The installed program starts, with the forms' font.
selftest=$(timeout 120 wine "$instdir/VELQRegistraPropostas.exe" --self-test 2>/dev/null | tr -d '\r' || true)
echo "        $selftest"
check "autoteste: janela exibida, fonte Microsoft Sans Serif" grep -q '^Autoteste: .*fonte Microsoft Sans Serif' \
    <<< "$selftest"

# 3. A proposal file from a user's folder with an accented name, and the window as it shows it.
folder="$home/Documents/Propostas São Paulo"
mkdir -p "$folder"
cp "$REPO_DIR/tests/fixtures/propostas/CP_000124_2026_52998224725.PRO" "$folder/"
# Starts the installed program on that file and waits for its window (in $window; empty if none shows). In a
# subshell: should it not close, `wineserver -k` ends it without a word from this shell's job control.
open_pro() {
    (wine "$instdir/VELQRegistraPropostas.exe" \
        "C:\\users\\$user\\Documents\\Propostas São Paulo\\CP_000124_2026_52998224725.PRO" >/dev/null 2>&1 &)
    window=""
    for _ in $(seq 120); do
        window=$(xdotool search --name 'Registro de Propostas' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.5
    done
    sleep 3 # the grid is filled after the window shows
}
open_pro
if [ -n "$window" ]; then
    import -window root "$OUT/janela.png"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The item grid's first rows, the text columns (item, code, description).
    convert "$OUT/janela.png" -crop "520x80+$((X + 8))+$((Y + 217))" +repage "$OUT/grade.png"
    convert "$OUT/grade.png" -scale 300% "$OUT/grade-ampliada.png"
    colours=$(convert "$OUT/grade.png" -format %k info:)
    echo "        cores no recorte da grade: $colours"
    check "texto da grade suavizado (níveis de cinza)" test "$colours" -ge 16
    # Closed as a user closes it (nothing was typed, so nothing is asked).
    xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null || true
    check "programa fechado com Alt+F4" timeout 30 wineserver -w
else
    check "janela aberta com o arquivo de propostas" false
fi

# 3b. Killed, as the task manager ends it, and started again on the same file: the lock the killed program left
#     (wine gives the new program the same process number) must not keep the supplier out.
open_pro
pkill -KILL -f 'VELQRegistraPropostas\.exe' || true
sleep 1
open_pro
import -window root "$OUT/depois-de-morto.png"
check "reaberto depois de morto, sem \"já está aberto\"" eval '! xdotool search --name "^Erro" >/dev/null 2>&1'
wineserver -k 2>/dev/null || true
wineserver -w
data="$home/AppData/Local/VELQRegistraPropostas"
kept=$(cd "$data" 2>/dev/null && find . -mindepth 1 | sort || true)
echo "        nos dados do usuário ($data): ${kept:-nada}"

# 4. The silent uninstallation, with a .PRO of the user's in the program's folder.
cp "$folder/CP_000124_2026_52998224725.PRO" "$instdir/"
check "Desinstalar.exe /S termina sem erro" wine "$instdir/Desinstalar.exe" /S
wineserver -w # the uninstaller runs from a copy of itself
left=$(cd "$instdir" && find . -mindepth 1 | sort)
echo "        deixado em $instdir: ${left:-nada}"
check "fica na pasta do programa só o .PRO do usuário" test "$left" = "./CP_000124_2026_52998224725.PRO"
check "atalho removido" \
    test ! -e "$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VELQ Registro de Propostas.lnk"
for key in 'HKCU\Software\Classes\.KRD' 'HKCU\Software\Classes\.PRO' \
           'HKCU\Software\Classes\VELQRegistraPropostas.Processo' 'HKCU\Software\Classes\VELQRegistraPropostas.Proposta' \
           'HKCU\Software\VELQRegistraPropostas' \
           'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VELQRegistraPropostas'; do
    check "registro sem $key" eval '! key_exists "$key"'
done

# 5. The zip, unpacked by the user into a folder with an accented name: the program starts (its self-test) and the
#    tool writes a report PDF, both from the unpacked folder alone.
zip="${setup%-setup.exe}.zip"
if [ -f "$zip" ]; then
    unpacked="$home/Desktop/Programas de Licitação"
    mkdir -p "$unpacked"
    (cd "$unpacked" && unzip -q -o "$zip")
    portable="$unpacked/$(basename "$zip" .zip)"
    selftest=$(timeout 120 wine "$portable/VELQRegistraPropostas.exe" --self-test 2>/dev/null | tr -d '\r' || true)
    echo "        $selftest"
    check "zip: autoteste do programa desempacotado" grep -q '^Autoteste: .*fonte Microsoft Sans Serif' <<< "$selftest"
    cp "$REPO_DIR/tests/fixtures/propostas/CP_000124_2026_52998224725.PRO" "$unpacked/"
    check "zip: velq-pacote relatorio grava o PDF" timeout 120 wine "$portable/velq-pacote.exe" relatorio \
        "C:\\users\\$user\\Desktop\\Programas de Licitação\\CP_000124_2026_52998224725.PRO" \
        "C:\\users\\$user\\Desktop\\Programas de Licitação\\relatorio.pdf"
    check "zip: o PDF é um PDF" grep -q '^%PDF-' "$unpacked/relatorio.pdf"
    wineserver -w
else
    check "zip ao lado do instalador ($zip)" false
fi

echo "Capturas em $OUT"
[ "$failures" -eq 0 ] || { echo "$failures verificações falharam" >&2; exit 1; }
echo "Todas as verificações passaram"
