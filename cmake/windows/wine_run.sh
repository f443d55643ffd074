#!/usr/bin/env bash
# Runs a Windows program under Wine: CMake's emulator for the Windows
# presets, and the way ./tavrolin.sh starts the Windows programs. The Wine
# prefix is WINEPREFIX (./tavrolin.sh makes one in a temporary folder);
# without one, a prefix in the build folder is made on first use.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(cd "$(dirname "$0")/../.." && pwd)/build-win32/wineprefix"
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: nothing here needs them, and they would be downloaded.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
