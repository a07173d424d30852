#!/usr/bin/env bash
# Builds the program for 64-bit Windows from this Linux machine and packs it:
#   dist/VELQRegistraPropostas-<versão>-windows-x64.zip        the program's folder
#   dist/VELQRegistraPropostas-<versão>-windows-x64-setup.exe  the installer (NSIS, per user)
# Safe to rerun: installs what is missing, builds the cross Qt once (build-qt.sh), then only
# what changed.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_win_packages
QT_PREFIX=$("$WIN_DIR/build-qt.sh")
BUILD="$WIN_BUILD"
DIST="$REPO_DIR/dist"
MINGW_STRIP=x86_64-w64-mingw32-strip
MINGW_OBJDUMP=x86_64-w64-mingw32-objdump

start=$(date +%s)
configure_windows_build "$QT_PREFIX"
nice cmake --build "$BUILD" --parallel "$JOBS" --target VELQRegistraPropostas velq-pacote velq-pacote-relatorio
echo "Programa compilado em $(( $(date +%s) - start )) s"

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
NAME="VELQRegistraPropostas-$VERSION-windows-x64"
STAGE="$BUILD/stage/$NAME"
rm -rf "$BUILD/stage"
mkdir -p "$STAGE"

# The program, the packet tool with its report program, and what they load: Qt, its plugins, the MinGW runtime.
# (Qt's project setup puts every Windows executable at the top of the build folder.)
cp "$BUILD/VELQRegistraPropostas.exe" "$BUILD/velq-pacote.exe" "$BUILD/velq-pacote-relatorio.exe" "$STAGE/"
cp "$QT_PREFIX"/bin/Qt6{Core,Gui,Widgets,PrintSupport}.dll "$STAGE/"
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll \
              imageformats/qjpeg.dll imageformats/qgif.dll; do
    mkdir -p "$STAGE/$(dirname "$plugin")"
    cp "$QT_PREFIX/plugins/$plugin" "$STAGE/$plugin"
done
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_runtime/libstdc++-6.dll" "$gcc_runtime/libgcc_s_seh-1.dll" "$STAGE/"
cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)" "$STAGE/"

# The standard dialogs in Portuguese: Qt's catalogues, found through qt.conf beside the program.
# qt_pt_BR.qm only loads when every catalogue it names is there (qtbase and qtmultimedia).
mkdir -p "$STAGE/translations"
for qm in qt_pt_BR.qm qtbase_pt_BR.qm qtmultimedia_pt_BR.qm; do
    cp "/usr/share/qt6/translations/$qm" "$STAGE/translations/"
done
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' > "$STAGE/qt.conf"
# The user's guide (not the developers' README), with Windows line ends.
"$REPO_DIR/packaging/guide.sh" windows "$VERSION" "$STAGE/LEIA-ME.txt"

find "$STAGE" -name '*.dll' -o -name '*.exe' | xargs "$MINGW_STRIP" --strip-unneeded

# Every DLL that a module imports is in the folder or part of Windows.
system_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll comdlg32.dll \
 winspool.drv ws2_32.dll mpr.dll netapi32.dll userenv.dll version.dll winmm.dll imm32.dll dwmapi.dll uxtheme.dll \
 shlwapi.dll shcore.dll setupapi.dll cfgmgr32.dll msvcrt.dll d3d9.dll d3d11.dll dxgi.dll d2d1.dll dwrite.dll dxguid.dll \
 authz.dll wtsapi32.dll rpcrt4.dll ntdll.dll comctl32.dll crypt32.dll secur32.dll bcrypt.dll iphlpapi.dll \
 api-ms-win-core-synch-l1-2-0.dll api-ms-win-core-winrt-l1-1-0.dll api-ms-win-core-winrt-string-l1-1-0.dll "
missing=0
while IFS= read -r module; do
    while IFS= read -r dll; do
        lower=${dll,,}
        [[ "$system_dlls" == *" $lower "* ]] && continue
        if [ -z "$(find "$STAGE" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
            echo "FALTA: ${module#"$STAGE"/} importa $dll, que não está na pasta" >&2
            missing=1
        fi
    done < <("$MINGW_OBJDUMP" -p "$module" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$STAGE" -name '*.dll' -o -name '*.exe')
[ "$missing" -eq 0 ] || exit 1
echo "Todas as DLLs importadas estão na pasta ou no Windows"

mkdir -p "$DIST"
rm -f "$DIST/$NAME.zip" "$DIST/$NAME-setup.exe"
(cd "$BUILD/stage" && zip -q -9 -r "$DIST/$NAME.zip" "$NAME")

# The installer takes exactly the staged files, and its uninstaller removes exactly those.
nsh="$BUILD/stage/files.nsh"
unnsh="$BUILD/stage/unfiles.nsh"
: > "$nsh"
: > "$unnsh"
(cd "$STAGE" && find . -type d | sort) | while IFS= read -r dir; do
    dir=${dir#./}
    [ "$dir" = "." ] && dir=""
    win=${dir//\//\\}
    echo "SetOutPath \"\$INSTDIR${win:+\\$win}\"" >> "$nsh"
    (cd "$STAGE/${dir:-.}" && find . -maxdepth 1 -type f | sort) | while IFS= read -r file; do
        file=${file#./}
        echo "File \"$STAGE/${dir:+$dir/}$file\"" >> "$nsh"
        echo "Delete \"\$INSTDIR${win:+\\$win}\\$file\"" >> "$unnsh"
    done
done
(cd "$STAGE" && find . -mindepth 1 -type d | sort -r) | while IFS= read -r dir; do
    dir=${dir#./}
    echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >> "$unnsh"
done
makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$VERSION" \
    -DOUTFILE="$DIST/$NAME-setup.exe" \
    -DFILES_NSH="$nsh" -DUNFILES_NSH="$unnsh" \
    -DICON="$REPO_DIR/app/resources/VELQRegistraPropostas.ico" \
    "$WIN_DIR/installer.nsi"

ls -l "$DIST/$NAME.zip" "$DIST/$NAME-setup.exe"
