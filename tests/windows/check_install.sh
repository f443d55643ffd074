#!/usr/bin/env bash
# Tavrolin.exe /CHECKINSTALL under Wine: the program writes its log into the
# user's application data, UTF-16LE with a byte-order mark, with the start
# and stop lines, and ends with exit code 0.
#   check_install.sh WINE_RUN TAVROLIN_EXE
set -euo pipefail
run="$1" exe="$2"
appdata=$("$run" cmd /c echo %APPDATA% | tr -d '\r')
log="$("$run" winepath -u "$appdata\\Tavrolin\\program.log" | tr -d '\r')"
rm -f "$log"
"$run" "$exe" /CHECKINSTALL
[ "$(head -c2 "$log" | od -An -tx1 | tr -d ' ')" = fffe ] || { echo "no UTF-16LE byte-order mark: $log"; exit 1; }
text=$(iconv -f UTF-16LE -t UTF-8 "$log")
for line in '-----PROGRAM STARTED' '-----PROGRAM STOPPED'; do
  grep -q -- "$line" <<<"$text" || { echo "no \"$line\" line in $log:"; echo "$text"; exit 1; }
done
echo "$text"
