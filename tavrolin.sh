#!/usr/bin/env bash
# Set-up, build, run and test on a Debian 12 machine.
#
#   ./tavrolin.sh run              the main job on the default virtual PC
#   ./tavrolin.sh test [preset]    configure, build and run every test (sanitize:
#                                  ASan+UBSan, tsan: ThreadSanitizer); without a
#                                  preset the Windows build's tests under Wine too
#   ./tavrolin.sh build [preset [target...]]  build only, every target or the ones
#                                  named (presets: default, debug, sanitize, tsan,
#                                  win32 and win64: Windows programs by mingw-w64)
#   ./tavrolin.sh bench            build and run the benchmarks
#   ./tavrolin.sh screenshots      PNG files of every page and dialog of the window in
#                                  English, German, Japanese and Arabic at 100 % and 200 %
#   ./tavrolin.sh fuzz [SECONDS]   build the libFuzzer targets (clang) and run each
#                                  for SECONDS (60) on its corpus in tests/fuzz/corpus
#   ./tavrolin.sh format           format the C++ sources with .clang-format
#
# Missing Debian packages are installed first; builds are incremental.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev libcurl4-openssl-dev libarchive-dev libssl-dev
  libcpp-httplib-dev nlohmann-json3-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  hwdata unzip zip curl openssl sqlite3 ca-certificates clang-format
  clang libclang-rt-14-dev
  python3-aiosmtpd libwxgtk3.2-dev xvfb xauth fonts-noto-cjk fonts-noto-core fonts-dejavu-core
  libx11-dev
)

# The Windows build: the cross-compilers, the tools that build its libraries
# from Debian's source packages, and Wine (32- and 64-bit) with a virtual
# display for its tests.
WINDOWS_PACKAGES=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix dpkg-dev tcl
  wine wine32:i386 wine64 xvfb xauth
)

# Wine's 32-bit half needs the i386 architecture, and the Windows libraries
# their source packages (deb-src) next to the binary ones.
enable_windows_sources() {
  local sudo="" update=0
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    update=1
  fi
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    local src=/etc/apt/sources.list.d/debian.sources
    if [ -f "$src" ]; then
      sed 's/^Types: deb$/Types: deb-src/' "$src" | $sudo tee /etc/apt/sources.list.d/tavrolin-src.sources >/dev/null
    else
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/tavrolin-src.list >/dev/null
    fi
    update=1
  fi
  if [ $update -eq 1 ]; then $sudo apt-get update; fi
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # The package lists of a fresh machine may be stale or empty: update and try again.
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
    { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }
}

# build [preset [target...]]: every target, or only the ones named.
build() {
  local preset="${1:-default}"
  shift || true
  local dir=build
  [ "$preset" != default ] && dir="build-$preset"
  case "$preset" in
    win32 | win64)
      enable_windows_sources
      PACKAGES+=("${WINDOWS_PACKAGES[@]}")
      install_packages
      local arch=i686
      [ "$preset" = win64 ] && arch=x86_64
      TAVROLIN_WINDOWS_DEPS=$(cmake/windows/build_deps.sh "$arch")
      export TAVROLIN_WINDOWS_DEPS
      # A new set of libraries is a new configuration.
      if ! grep -qs "^TAVROLIN_WINDOWS_DEPS:PATH=$TAVROLIN_WINDOWS_DEPS\$" "$dir/CMakeCache.txt"; then
        rm -f "$dir/build.ninja" "$dir/CMakeCache.txt"
      fi
      ;;
    *) install_packages ;;
  esac
  if [ ! -f "$dir/build.ninja" ]; then
    cmake --preset "$preset"
  fi
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@"
  else
    cmake --build --preset "$preset"
  fi
}

# The sample catalog of the default PC's profile, served by tavrolin-service
# on 127.0.0.1: its packages under downloads/, its database packed as the
# service publishes it.
make_content() {
  local content="$1" profile="$2"
  rm -rf "$content"
  build/bin/tavrolin-dbtool catalog --profile "$profile" --out "$content/downloads"
  local expected="$content/downloads/expected.json" arch os
  arch=$(sed -n 's/^ *"arch": *\([0-9]*\).*/\1/p' "$expected" | head -1)
  os=$(sed -n 's/^ *"os": *\([0-9]*\).*/\1/p' "$expected" | head -1)
  mkdir -p "$content/databases/$arch/$os"
  build/bin/tavrolin-dbtool build --catalog "$content/downloads" --arch "$arch" --os "$os" \
    --out "$content/databases/$arch/$os/Drivers.7z"
}

# Starts the service with its standard input on this shell's descriptor 3,
# so it stops by itself when the script ends, however it ends. Call it from
# the script's own shell (not in $(...)), then read the address from OUT.
start_service() {
  local content="$1" out="$2"
  rm -f "$out"
  exec 3> >(exec build/bin/tavrolin-service --content "$content" --port 0 --stop-with-stdin >"$out" 2>&1)
  local i
  for i in $(seq 100); do
    grep -q '^listening on ' "$out" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "tavrolin-service did not start: see $out" >&2
  exit 1
}

run_main_job() {
  build default tavrolin-dbtool tavrolin-service tavrolin-vpc tavrolin-cli tavrolin-stub64 \
    tavrolin-fixture-setup
  local run=build/run vpc=build/bin/tavrolin-vpc host name
  make_content "$run/content" data/machines/win7-x64.json
  start_service "$run/content" "$run/service.out"
  host=$(sed -n 's/^listening on //p' "$run/service.out" | head -1)
  echo "Driver service: http://$host (access log $run/content/access.log)"
  for name in ServiceHost DownloadHost; do
    $vpc reg add 'HKCU\SOFTWARE\Tavrolin' /v "$name" /t REG_SZ /d "$host" /f >/dev/null
  done
  # The install states the catalog's outcomes assume (a device that already
  # carries its package).
  $vpc reg import "$run/content/downloads/registry.reg" >/dev/null
  # The scan fetches the driver database from the service first when the PC
  # has none or an old one.
  build/bin/tavrolin-cli scan
  build/bin/tavrolin-cli list
  build/bin/tavrolin-cli download --all || true
  # Without a terminal the installation's questions are answered No.
  local installed
  installed=$(build/bin/tavrolin-cli install --all --no </dev/null | tee /dev/stderr) || true
  if grep -q 'restart your PC' <<<"$installed"; then
    echo "Restarting the virtual PC"
    $vpc reboot
  fi
  # The program starts again (its start checks the installations that
  # waited for the reboot) and scans again: what was installed is gone.
  build/bin/tavrolin-cli scan
  build/bin/tavrolin-cli list
  exec 3>&-
  local pc="${TAVROLIN_MACHINE:-}"
  echo "Virtual PC: ${pc:-the default one at $($vpc path 'C:\')}"
  echo "Packages: $($vpc path '%USERPROFILE%\Documents\Tavrolin\Drivers')"
  echo "Log: $($vpc path '%APPDATA%\Tavrolin\program.log')"
  # With a display the program's window opens on the same PC.
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    build default tavrolin
    echo "Opening the program's window (close it to end)"
    build/bin/tavrolin
  fi
}

# Every page and dialog of the window in four languages at 100 % and 200 %,
# each language on a fresh virtual PC, on a virtual display.
make_screenshots() {
  build default tavrolin-screenshots
  local out=build/screenshots number pc
  rm -rf "$out"
  # Taken from the screen: once at 100 % and once at 200 % (GDK_SCALE), on a
  # screen twice as large.
  for number in 1 3 20 23; do
    for scale in 1 2; do
      pc=$(mktemp -d)
      TAVROLIN_MACHINE="$pc" GDK_SCALE=$scale \
        xvfb-run -a -s "-screen 0 $((1024 * scale))x$((768 * scale))x24 -nolisten tcp" \
        build/bin/tavrolin-screenshots "$out" "$number"
      rm -rf "$pc"
    done
  done
  echo "Screenshots: $(find "$out" -name '*.png' | wc -l) files in $out/"
}

# Every C++ source git knows, in place.
format_tree() {
  install_packages
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i
}

run_tests() {
  local preset="${1:-default}"
  case "$preset" in
    win32 | win64) run_windows_tests "$preset" ;;
    *)
      build "$preset"
      ctest --preset "$preset" -j2
      ;;
  esac
}

# The Windows build's tests under Wine, in a Wine prefix made for the run in
# a temporary folder, with a virtual display for the windows they make.
# The Linux build's tools (database builder, driver service) serve them.
run_windows_tests() {
  local preset="$1"
  build default tavrolin-dbtool tavrolin-service
  # The 32-bit program starts the 64-bit companion on a 64-bit system; the
  # platform's contract tests run as a native 64-bit program too.
  if [ "$preset" = win32 ]; then build win64 tavrolin-stub64 platform_tests; fi
  build "$preset"
  local temp
  temp=$(mktemp -d)
  export WINEPREFIX="$temp/wine"
  Xvfb -displayfd 4 -nolisten tcp -screen 0 1024x768x24 4>"$temp/display" 2>/dev/null &
  local xvfb=$!
  # shellcheck disable=SC2064
  trap "wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf '$temp'" EXIT
  local i
  for i in $(seq 100); do
    [ -s "$temp/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(cat "$temp/display")"
  cmake/windows/wine_run.sh wineboot --init
  wineserver --wait
  ctest --preset "$preset"
  if [ "$preset" = win32 ]; then ctest --preset win64 -R '^platform_tests$'; fi
}

# Each fuzz target for a while on its corpus. New inputs go to a scratch
# folder (the tree's corpus is only read); a finding stops the run with the
# crashing input written to build-fuzz/findings/, where a test is made of it.
run_fuzzers() {
  local seconds="${1:-60}"
  build fuzz
  local out=build-fuzz/findings scratch
  mkdir -p "$out"
  for f in build-fuzz/fuzz/fuzz_*; do
    local name
    name=$(basename "$f")
    scratch=$(mktemp -d)
    echo "== $name"
    "$f" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$out/$name-" "$scratch" "tests/fuzz/corpus/$name" 2>&1 |
      grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|==[0-9]+==ERROR|SUMMARY)' ||
      true
    rm -rf "$scratch"
    if ls "$out/$name-"* >/dev/null 2>&1; then
      echo "$name found a failing input: $(ls "$out/$name-"*)" >&2
      exit 1
    fi
  done
}

case "${1:-}" in
  run) run_main_job ;;
  test)
    run_tests "${2:-default}"
    # The plain test run covers the Windows build too.
    if [ -z "${2:-}" ]; then run_tests win32; fi
    ;;
  build)
    shift
    build "$@"
    ;;
  format) format_tree ;;
  screenshots) make_screenshots ;;
  fuzz) run_fuzzers "${2:-60}" ;;
  bench)
    build default
    for b in build/bench/bench_*; do
      [ -x "$b" ] || continue
      # The window's benchmarks need a display.
      case "$(basename "$b")" in bench_window_start | bench_result_list) window=1 ;; *) window=0 ;; esac
      if [ "$window" = 1 ] && [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$b"
      else
        "$b"
      fi
    done
    ;;
  *)
    # The comment at the top, all of it.
    awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
