#!/usr/bin/env bash
# The README's two commands on a fresh minimal Debian 12, as a new user runs them: a debootstrap root
# (--variant=minbase) of its own, a clone of the commit under test, and inside it, as root with no LANG and
# nothing installed by hand, `scripts/dev.sh test` (must pass) and `scripts/dev.sh run` (its build must show
# the window under Xvfb; then it is ended). Everything made is unmounted and removed at the end, also on failure.
# The full output goes to a log file; this script prints a summary of each stage, and the log's tail on failure.
#
#   .ci/fresh-root.sh [LOG]      (as root; LOG defaults to a file in /var/tmp)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
log=${1:-/var/tmp/velq-fresh-root.log}
: >"$log"

# The mirror the machine itself installs from (deb822 or one-line sources), so that the root is made from the
# same place; nothing of it is written into the repository.
mirror() {
    local uri
    uri=$(awk '
        /^URIs:/ { uris = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") found = uris }
        /^$/ { uris = "" }
        END { print found }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list)
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}

work=$(mktemp -d /var/tmp/velq-fresh-root.XXXXXX)
root=$work/root
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    # Whatever still runs inside the root (the program, a build) ends before the folders go.
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null || true
    done
    for m in dev sys proc; do
        mountpoint -q "$root/$m" && umount -R -l "$root/$m" 2>/dev/null || true
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

stage() { echo "== Raiz nova: $*"; }
fail() {
    echo "CI: raiz nova: $*" >&2
    echo "---- fim do log ($log) ----" >&2
    tail -n 60 "$log" >&2
    exit 1
}
inside() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

started=$SECONDS
m=$(mirror)
stage "debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$root" "$m" >>"$log" 2>&1 || fail "debootstrap falhou"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
git clone -q --no-hardlinks "$repo" "$root/root/velq" >>"$log" 2>&1 || fail "o clone falhou"
git -C "$root/root/velq" checkout -q "$(git -C "$repo" rev-parse HEAD)"
echo "   $((SECONDS - started)) s"

stage "scripts/dev.sh test"
started=$SECONDS
if ! inside bash -c 'cd /root/velq && scripts/dev.sh test' >>"$log" 2>&1; then
    fail "scripts/dev.sh test falhou"
fi
grep -E '^[0-9]+% tests passed|tests passed, .* failed|did not run|Skipped' "$log" | sed 's/^/   /' || true
echo "   $((SECONDS - started)) s"

stage "scripts/dev.sh run (até a janela aparecer sob Xvfb)"
started=$SECONDS
# Xvfb and xwininfo serve only this check; they are no part of what the README's commands need.
inside bash -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends xvfb x11-utils' \
    >>"$log" 2>&1 || fail "a instalação do Xvfb falhou"
inside Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >>"$log" 2>&1 &
xvfb_pid=$!
inside bash -c 'cd /root/velq && DISPLAY=:77 exec scripts/dev.sh run' >>"$log" 2>&1 &
run_pid=$!
shown=""
for _ in $(seq 1 900); do
    if inside xwininfo -display :77 -root -tree 2>/dev/null | grep -q "Registro de Propostas"; then
        shown=yes
        break
    fi
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 1
done
kill "$run_pid" 2>/dev/null || true
wait "$run_pid" 2>/dev/null || true
[ -n "$shown" ] || fail "scripts/dev.sh run não mostrou a janela"
echo "   a janela \"Registro de Propostas\" apareceu; $((SECONDS - started)) s"
