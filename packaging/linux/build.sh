#!/usr/bin/env bash
# Builds the Debian package of the program:
#   dist/velq-registra-propostas_<versão>_amd64.deb
# The program, velq-pacote with its report program, the desktop entry, the icons, the file types .KRD and .PRO,
# the manual pages and the user's guide, depending on Debian's Qt 6 packages. Installs with apt-get what the build
# needs; safe to rerun (only what changed is built again).
set -euo pipefail
REPO_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$REPO_DIR/build-deb"
DIST="$REPO_DIR/dist"
# dpkg-dev brings dpkg-shlibdeps, which derives the package's library dependencies from the programs.
PACKAGES=(build-essential cmake ninja-build pkg-config dpkg-dev file qt6-base-dev libxlsxwriter-dev libminizip-dev zlib1g-dev)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$REPO_DIR" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr
nice cmake --build "$BUILD" --parallel "$(nproc 2>/dev/null || echo 2)"
rm -f "$BUILD"/cpack/*.deb
(cd "$BUILD" && cpack -G DEB -B "$BUILD/cpack")

mkdir -p "$DIST"
deb=$(find "$BUILD/cpack" -maxdepth 1 -name 'velq-registra-propostas_*_amd64.deb' -print -quit)
[ -n "$deb" ] || { echo "build.sh: o CPack não gravou o pacote" >&2; exit 1; }
cp "$deb" "$DIST/"
deb="$DIST/$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Installed-Size
ls -l "$deb"
