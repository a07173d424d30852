#!/usr/bin/env bash
# Builds Debian's Qt 6.4.2 qtbase for 64-bit Windows (MinGW-w64, posix threads)
# once into a cache folder outside the work tree, and prints its prefix.
# Rerunning is cheap: the installed Qt is reused while its version, configure
# line and toolchain file stay the same.
set -euo pipefail
source "$(dirname "$0")/common.sh"

QT_CONFIGURE=(-release -shared -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests -no-opengl -no-dbus
    -no-feature-sql -no-feature-network -no-feature-xml -no-feature-concurrent
    -no-feature-tabletevent -no-feature-vulkan -no-icu -no-zstd
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion)

key=$(printf '%s\n' "$QT_VERSION" "${QT_CONFIGURE[*]}" "$(cat "$TOOLCHAIN")" | sha256sum | cut -c1-12)
prefix="$QT_CACHE_ROOT/qt-$QT_VERSION-$key"
if [ -f "$prefix/.velq-complete" ]; then
    echo "$prefix"
    exit 0
fi

install_win_packages >&2

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case "$host_qt" in
"$QT_VERSION"*) ;;
*) echo "qt6-base-dev $host_qt não é $QT_VERSION: as ferramentas do host (moc, uic, rcc) precisam da mesma versão" >&2; exit 1 ;;
esac

mkdir -p "$QT_CACHE_ROOT"
src="$QT_CACHE_ROOT/src-$QT_VERSION"
if [ ! -f "$src/.velq-unpacked" ]; then
    ensure_deb_src >&2
    trap 'remove_deb_src >&2' EXIT
    rm -rf "$src"
    mkdir -p "$src"
    (cd "$src" && apt-get source --only-source "qt6-base=$host_qt" >&2)
    remove_deb_src >&2
    touch "$src/.velq-unpacked"
fi
srcdir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

build="$QT_CACHE_ROOT/build-$key"
rm -rf "$build" "$prefix"
mkdir -p "$build"
start=$(date +%s)
(
    cd "$build"
    "$srcdir/configure" -prefix "$prefix" "${QT_CONFIGURE[@]}" -- \
        -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    nice cmake --build . --parallel "$JOBS"
    cmake --install .
) >&2
printf '%s\n' "$QT_VERSION" "${QT_CONFIGURE[*]}" > "$prefix/.velq-configure"
echo "Qt para Windows compilado em $(( $(date +%s) - start )) s" >&2
touch "$prefix/.velq-complete"
rm -rf "$build"
echo "$prefix"
