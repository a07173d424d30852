# Shared by the Windows packaging scripts: paths and the packages they need.
# shellcheck shell=bash
WIN_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO_DIR="$(cd "$WIN_DIR/../.." && pwd)"
TOOLCHAIN="$WIN_DIR/mingw-toolchain.cmake"
QT_VERSION=6.4.2
QT_CACHE_ROOT="${VELQ_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velq-qt-mingw}"
JOBS="${JOBS:-$(( $(nproc 2>/dev/null || echo 2) > 6 ? 6 : $(nproc 2>/dev/null || echo 2) ))}"

WIN_PACKAGES=(build-essential cmake ninja-build pkg-config dpkg-dev
              qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
              g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
              wine wine64 fonts-wine nsis zip unzip fonts-liberation2 python3-fonttools)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing PACKAGE...: installs with apt-get those of the packages that are not installed yet.
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    as_root apt-get update
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"
}

install_win_packages() {
    install_missing "${WIN_PACKAGES[@]}"
}

# Qt's source comes from bookworm's deb-src. When apt has no deb-src at all, ensure_deb_src adds one file for the
# download, says so, and remove_deb_src takes it away again afterwards (also when the download fails).
DEB_SRC_FILE=/etc/apt/sources.list.d/velq-deb-src.sources
DEB_SRC_ADDED=0
ensure_deb_src() {
    if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        echo "O apt não tem nenhuma fonte deb-src: acrescento $DEB_SRC_FILE (Debian bookworm e bookworm-updates," \
             "main) para baixar o código-fonte do Qt, e o removo depois do download." >&2
        DEB_SRC_ADDED=1
        as_root sh -c "printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' > $DEB_SRC_FILE"
        as_root apt-get update
    fi
}

remove_deb_src() {
    [ "$DEB_SRC_ADDED" -eq 1 ] || return 0
    DEB_SRC_ADDED=0
    as_root rm -f "$DEB_SRC_FILE"
    echo "Removido $DEB_SRC_FILE; o apt volta às fontes que tinha." >&2
    as_root apt-get update -qq || true
}

# One Release build folder for the program, the packet tool and the tests, so that build.sh and test.sh
# share their objects. The tests run under wine through CTest (wine-run.sh).
WIN_BUILD="$REPO_DIR/build-windows"
configure_windows_build() {
    local qt_prefix=$1
    # The workbook libraries (libxlsxwriter, minizip, zlib), built from Debian's sources like Qt.
    local xlsx_prefix
    xlsx_prefix=$("$WIN_DIR/build-xlsx.sh")
    cmake -S "$REPO_DIR" -B "$WIN_BUILD" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_PREFIX_PATH="$qt_prefix;$xlsx_prefix" \
        -DPKG_CONFIG_EXECUTABLE="$xlsx_prefix/bin/pkg-config" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=ON \
        ${VELQ_CONFORMANCE_DIR:+"-DVELQ_CONFORMANCE_DIR=$VELQ_CONFORMANCE_DIR"} \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$WIN_DIR/wine-run.sh;$qt_prefix"
}
