#!/usr/bin/env bash
# Makes the user's guide LEIA-ME.txt for one system from packaging/LEIA-ME.txt.in.
#   packaging/guide.sh windows|linux VERSION OUTPUT
# Windows gets CRLF line ends and a UTF-8 byte order mark, so that every Notepad shows the accents.
set -euo pipefail
system=$1
version=$2
output=$3
case "$system" in
windows | linux) ;;
*) echo "uso: $0 windows|linux VERSÃO SAÍDA" >&2; exit 2 ;;
esac
template="$(dirname "$0")/LEIA-ME.txt.in"
text=$(awk -v target="$system" -v version="$version" '
    /^@#/ { next }
    /^@(windows|linux)$/ { if (section != "") { print "seção sem @fim na linha " NR > "/dev/stderr"; exit 1 }
                           section = substr($0, 2); next }
    /^@fim$/ { section = ""; next }
    section != "" && section != target { next }
    { gsub(/@VERSION@/, version); print }
    END { if (section != "") { print "seção sem @fim" > "/dev/stderr"; exit 1 } }
' "$template")
if [ "$system" = windows ]; then
    printf '\xef\xbb\xbf%s\n' "$text" | sed 's/$/\r/' > "$output"
else
    printf '%s\n' "$text" > "$output"
fi
