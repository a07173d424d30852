#!/usr/bin/env bash
# Tries the Debian package as a user of a clean Debian 12 would, in a Debian 12 root of its own (debootstrap,
# kept in ~/.cache/velq-debian12 and copied afresh for each run), so that this machine's packages hide no missing
# dependency:
#   0. lintian finds no error nor warning in the package;
#   1. `apt-get install ./velq-registra-propostas_<versão>_amd64.deb` brings in what the package needs;
#   2. the file types: a .KRD and a .PRO are recognised and open with the program (`xdg-mime`);
#   3. the window opens from the desktop entry's Exec line (under Xvfb) and a screenshot is kept;
#   4. velq-pacote answers and writes a report PDF (its report program and the fonts are there);
#   5. `apt-get remove` and `apt-get autoremove --purge` leave the root as it was before the installation.
#   packaging/linux/test.sh [PACOTE.deb]     (default: the one in dist/)
#   packaging/linux/test.sh --raiz           only makes the Debian root, for a later run
# Runs as root (chroot, mounts). Not part of .ci/run: the first run downloads a Debian root and Qt (a few minutes).
set -euo pipefail
REPO_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
CACHE="${VELQ_DEBIAN_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/velq-debian12}"
MIRROR="${VELQ_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
OUT="$REPO_DIR/dist/teste-deb"
deb="${1:-}"
prepare_only=0
if [ "$deb" = --raiz ]; then
    prepare_only=1
elif [ -z "$deb" ]; then
    deb=$(find "$REPO_DIR/dist" -maxdepth 1 -name 'velq-registra-propostas_*_amd64.deb' | sort -V | tail -1)
fi
[ "$prepare_only" -eq 1 ] || [ -f "$deb" ] || { echo "test.sh: nenhum pacote; rode antes packaging/linux/build.sh" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "test.sh: rode como root (chroot e montagens)" >&2; exit 2; }

source "$REPO_DIR/packaging/check.sh"

missing=()
for p in debootstrap xvfb imagemagick xdotool x11-utils lintian; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The pristine root: a minimal Debian 12 with what a desktop has for file types (xdg-utils with its MIME lookup,
# shared-mime-info, desktop-file-utils), made once.
base="$CACHE/base"
if [ ! -f "$CACHE/.velq-ready" ]; then
    rm -rf "$base"
    mkdir -p "$CACHE"
    debootstrap --variant=minbase bookworm "$base" "$MIRROR"
    mount -t proc proc "$base/proc"
    trap 'umount "$base/proc" 2>/dev/null || true' EXIT
    chroot "$base" apt-get update
    DEBIAN_FRONTEND=noninteractive chroot "$base" apt-get install -y --no-install-recommends \
        xdg-utils libfile-mimeinfo-perl shared-mime-info desktop-file-utils
    chroot "$base" apt-get clean
    umount "$base/proc"
    trap - EXIT
    touch "$CACHE/.velq-ready"
fi
[ "$prepare_only" -eq 0 ] || exit 0

root="$CACHE/run"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    for m in tmp/.X11-unix dev/pts dev proc; do
        mountpoint -q "$root/$m" && umount "$root/$m"
    done
    return 0
}
trap cleanup EXIT
cleanup
rm -rf "$root"
cp -a "$base" "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# What the root holds, apart from what apt, dpkg and the caches change on any installation.
listing() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log -o -path ./root \) -prune -o -print | sort)
}
listing > "$root/tmp/antes.txt"

rm -rf "$OUT"
mkdir -p "$OUT"
echo "== Pacote: $deb"
dpkg-deb --field "$deb" Package Version Depends
# Debian's own package checker, on this machine: no error nor warning (the informative notes it lists may stay).
check "lintian sem erros nem avisos" lintian --fail-on error,warning "$deb"
cp "$deb" "$root/tmp/"
in_root apt-get update -q
check "apt-get install ./$(basename "$deb")" \
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")"
in_root dpkg -L velq-registra-propostas > "$OUT/arquivos.txt"

echo "== Tipos de arquivo"
mkdir -p "$root/tmp/propostas"
cp "$REPO_DIR/examples/CP_000201_2026.KRD" "$root/tmp/propostas/"
cp "$REPO_DIR/tests/fixtures/propostas/"*.PRO "$root/tmp/propostas/" 2>/dev/null || true
pro=$(cd "$root/tmp/propostas" && ls ./*.PRO 2>/dev/null | head -1 || true)
query() { in_root xdg-mime query "$@" 2>/dev/null; }
check ".KRD é application/x-velq-processo" test "$(query filetype /tmp/propostas/CP_000201_2026.KRD)" = \
    application/x-velq-processo
check ".KRD abre com o programa" test "$(query default application/x-velq-processo)" = VELQRegistraPropostas.desktop
if [ -n "$pro" ]; then
    check ".PRO é application/x-velq-propostas" test "$(query filetype "/tmp/propostas/${pro#./}")" = \
        application/x-velq-propostas
fi
check ".PRO abre com o programa" test "$(query default application/x-velq-propostas)" = VELQRegistraPropostas.desktop

echo "== velq-pacote"
check "velq-pacote --version" in_root velq-pacote --version
check "velq-pacote check de um processo" in_root velq-pacote check /tmp/propostas/CP_000201_2026.KRD
check "velq-pacote relatorio grava o PDF" in_root velq-pacote relatorio /tmp/propostas/CP_000201_2026.KRD \
    /tmp/propostas/relatorio.pdf
check "o PDF começa como PDF" grep -q '^%PDF' "$root/tmp/propostas/relatorio.pdf"
check "a página de manual do velq-pacote" test -f "$root/usr/share/man/man1/velq-pacote.1.gz"
check "o guia do usuário" test -f "$root/usr/share/doc/velq-registra-propostas/LEIA-ME.txt"

echo "== A janela, pela linha Exec do item de menu"
desktop="$root/usr/share/applications/VELQRegistraPropostas.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
echo "Exec=$exec_line"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
# %f is the file the file manager gives; the desktop entry's other field codes are not used.
command_line=${exec_line//%f//tmp/propostas/CP_000201_2026.KRD}
# shellcheck disable=SC2086 # the Exec line is split into words as the desktop would split it
install -d -m 0700 "$root/tmp/runtime"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$display" XDG_RUNTIME_DIR=/tmp/runtime \
    sh -c "cd /tmp/propostas && exec $command_line" > "$OUT/programa.log" 2>&1 &
program=$!
window=""
for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --name '^Ardesca - Registro de Propostas$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
check "a janela abriu" test -n "$window"
if [ -n "$window" ]; then
    sleep 1
    geometry=$(DISPLAY=$display xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    check "a janela tem 1009x646 (tem $geometry)" test "$geometry" = 1009x646
    # The desktop entry's StartupWMClass names the window's class, so that the dock groups the window under it.
    wm_class=$(DISPLAY=$display xprop -id "$window" WM_CLASS | sed 's/.*= //')
    startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    check "a classe da janela ($wm_class) é a do item de menu ($startup_class)" \
        grep -q "\"$startup_class\"" <<< "$wm_class"
    DISPLAY=$display import -window root "$OUT/janela.png"
    echo "captura da tela: $OUT/janela.png"
fi
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true

echo "== Remoção"
check "apt-get remove" in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q velq-registra-propostas
left=()
while IFS= read -r path; do
    [ -e "$root$path" ] && [ ! -d "$root$path" ] && left+=("$path")
done < "$OUT/arquivos.txt"
check "nenhum arquivo do pacote ficou (${#left[@]})" test ${#left[@]} -eq 0
check ".KRD não abre mais com o programa" test "$(query default application/x-velq-processo)" = ""
in_root env DEBIAN_FRONTEND=noninteractive apt-get autoremove --purge -y -q > "$OUT/autoremove.log"
rm -rf "$root/tmp/propostas"
listing > "$root/tmp/depois.txt"
diff "$root/tmp/antes.txt" "$root/tmp/depois.txt" > "$OUT/diferenca.txt" || true
check "autoremove --purge deixa a raiz como antes (diferenças: $(grep -c '^[<>]' "$OUT/diferenca.txt"))" \
    test ! -s "$OUT/diferenca.txt"

echo
if [ "$failures" -eq 0 ]; then
    echo "Pacote testado: tudo certo (arquivos em $OUT)"
else
    echo "Pacote testado: $failures verificação(ões) falharam (arquivos em $OUT)" >&2
    exit 1
fi
