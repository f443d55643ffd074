#!/usr/bin/env bash
# tavrolin-cli.exe under Wine against the driver service on 127.0.0.1: a
# driver package for one of the Wine machine's devices (its monitor) is put
# into the service's catalog and database (tavrolin-dbtool); the scan fetches
# the database and finds the device outdated, and the download fetches the
# package and checks it.
#   cli_scan.sh WINE_RUN CLI_EXE LINUX_BIN
set -euo pipefail
run="$1" cli="$2" bin="$3"
work=$(mktemp -d)
trap 'exec 3>&- || true; rm -rf "$work"' EXIT

# The package: one INF for the hardware ID Wine gives its monitor.
mkdir -p "$work/package" "$work/content/downloads"
cat >"$work/package/monitor.inf" <<'INF'
[Version]
Signature   = "$WINDOWS NT$"
Class       = Monitor
ClassGuid   = {4D36E96E-E325-11CE-BFC1-08002BE10318}
Provider    = %Provider%
DriverVer   = 01/15/2030,9.9.9.9

[Manufacturer]
%Maker% = Models,NTx86,NTamd64

[Models.NTx86]
%Monitor% = Install, MONITOR\DEFAULT_MONITOR

[Models.NTamd64]
%Monitor% = Install, MONITOR\DEFAULT_MONITOR

[Install.NT]

[Strings]
Provider = "Tavrolin Tests"
Maker    = "Tavrolin Tests"
Monitor  = "Test monitor"
INF
# The same bytes on every run: a package downloaded before stays the same.
touch -d 2030-01-15T00:00:00 "$work/package/monitor.inf"
(cd "$work/package" && zip -q -X "$work/content/downloads/1_wine-monitor.zip" monitor.inf)
# The Wine machine is a 64-bit Windows 7.
mkdir -p "$work/content/databases/64/7"
"$bin/tavrolin-dbtool" build --catalog "$work/content/downloads" --arch 64 --os 7 \
  --out "$work/content/databases/64/7/Drivers.7z"

exec 3> >(exec "$bin/tavrolin-service" --content "$work/content" --port 0 --stop-with-stdin \
  >"$work/service.out" 2>&1)
for _ in $(seq 100); do
  grep -q '^listening on ' "$work/service.out" 2>/dev/null && break
  sleep 0.1
done
host=$(sed -n 's/^listening on //p' "$work/service.out" | head -1)
[ -n "$host" ] || { echo "the service did not start:"; cat "$work/service.out"; exit 1; }
for name in ServiceHost DownloadHost; do
  "$run" reg add 'HKCU\SOFTWARE\Tavrolin' /v "$name" /t REG_SZ /d "$host" /f >/dev/null
done

"$run" "$cli" scan
"$run" "$cli" list | tee "$work/list.out"
grep -q 'Generic Non-PnP Monitor' "$work/list.out" || { echo "the scan found no package for the monitor"; exit 1; }
"$run" "$cli" download --all
documents=$("$run" cmd /c echo %USERPROFILE% | tr -d '\r')
folder="$("$run" winepath -u "$documents\\Documents\\Tavrolin\\Drivers" | tr -d '\r')"
find "$folder" -name '*wine-monitor*' | grep -q . || { echo "no package in $folder"; ls -R "$folder" || true; exit 1; }
cmp "$(find "$folder" -name '*wine-monitor*.zip' | head -1)" "$work/content/downloads/1_wine-monitor.zip"
echo "downloaded: $(find "$folder" -name '*wine-monitor*')"
