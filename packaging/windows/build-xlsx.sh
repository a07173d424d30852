#!/usr/bin/env bash
# Builds, from Debian's sources, the libraries our workbooks need for 64-bit Windows (MinGW-w64): zlib,
# minizip (unzips what we read) and libxlsxwriter (writes the .xlsx export), as static libraries, once
# into a cache folder outside the work tree, and prints its prefix (with pkg-config files under
# lib/pkgconfig and a pkg-config in bin that reads only them). Static: the program carries them, no DLL beside it.
set -euo pipefail
source "$(dirname "$0")/common.sh"

XLSX_SOURCES=(zlib minizip libxlsxwriter)
versions=""
for package in zlib1g-dev libminizip-dev libxlsxwriter-dev; do
    versions+="$(apt-cache policy "$package" | sed -n 's/^ *Candidate: //p') "
done
key=$(printf '%s\n' "$versions" "$(cat "$TOOLCHAIN")" "$(cat "$0")" | sha256sum | cut -c1-12)
cache_root="${VELQ_XLSX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velq-xlsx-mingw}"
prefix="$cache_root/prefix-$key"
if [ -f "$prefix/.velq-complete" ]; then
    echo "$prefix"
    exit 0
fi

install_win_packages >&2
ensure_deb_src >&2

# One set is kept: an older or unfinished one goes.
src="$cache_root/src-$key"
rm -rf "$cache_root"/src-* "$cache_root"/prefix-*
mkdir -p "$src" "$prefix/include" "$prefix/lib/pkgconfig"
start=$(date +%s)
(
    cd "$src"
    for package in "${XLSX_SOURCES[@]}"; do
        apt-get source --only-source "$package"
    done
    cc=x86_64-w64-mingw32-gcc-posix
    ar=x86_64-w64-mingw32-gcc-ar-posix

    # zlib: its sources compiled as they are (Debian's source leaves out the Windows makefiles).
    zlib=$(find . -mindepth 1 -maxdepth 1 -type d -name 'zlib-*' | head -1)
    mkdir -p objects/zlib
    for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
                uncompr zutil; do
        "$cc" -O2 -c "$zlib/$file.c" -o "objects/zlib/$file.o"
    done
    "$ar" rcs "$prefix/lib/libz.a" objects/zlib/*.o
    cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

    # minizip: the zip and unzip sources (Windows file functions in iowin32).
    minizip=$(find . -mindepth 1 -maxdepth 1 -type d -name 'minizip-*' | head -1)
    [ -f "$minizip/unzip.c" ] || minizip="$minizip/contrib/minizip"
    mkdir -p "$prefix/include/minizip" objects/minizip
    for file in ioapi unzip zip iowin32; do
        "$cc" -O2 -I"$prefix/include" -c "$minizip/$file.c" -o "objects/minizip/$file.o"
    done
    "$ar" rcs "$prefix/lib/libminizip.a" objects/minizip/*.o
    cp "$minizip"/{ioapi,unzip,zip,crypt,iowin32}.h "$prefix/include/minizip/"

    # libxlsxwriter: its CMake build on our zlib and minizip.
    xlsx=$(find . -mindepth 1 -maxdepth 1 -type d -name 'libxlsxwriter-*' | head -1)
    cmake -S "$xlsx" -B xlsx-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=ON -DUSE_STANDARD_TMPFILE=ON \
        -DZLIB_ROOT="$prefix" -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DMINIZIP_INCLUDE_DIRS="$prefix/include/minizip" -DMINIZIP_LIBRARIES="$prefix/lib/libminizip.a"
    nice cmake --build xlsx-build --parallel "$JOBS"
    cmake --install xlsx-build
) >&2

# pkg-config files for the static libraries: what our CMake asks for (xlsxwriter, minizip).
cat > "$prefix/lib/pkgconfig/minizip.pc" <<PC
prefix=$prefix
Name: minizip
Description: minizip for MinGW (static)
Version: 1.1
Libs: -L\${prefix}/lib -lminizip -lz
Cflags: -I\${prefix}/include/minizip -I\${prefix}/include
PC
cat > "$prefix/lib/pkgconfig/xlsxwriter.pc" <<PC
prefix=$prefix
Name: xlsxwriter
Description: libxlsxwriter for MinGW (static)
Version: 1.1.4
Libs: -L\${prefix}/lib -lxlsxwriter -lminizip -lz
Cflags: -I\${prefix}/include
PC
# The pkg-config our CMake runs for Windows: it sees these libraries only, never the Linux ones, also when ninja
# runs cmake again by itself.
mkdir -p "$prefix/bin"
cat > "$prefix/bin/pkg-config" <<SH
#!/bin/sh
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= exec /usr/bin/pkg-config "\$@"
SH
chmod +x "$prefix/bin/pkg-config"
echo "Bibliotecas das planilhas para Windows compiladas em $(( $(date +%s) - start )) s" >&2
touch "$prefix/.velq-complete"
rm -rf "$src"
echo "$prefix"
