#!/bin/sh
# Runs a test program on the display there is, or on a virtual one. Under
# AddressSanitizer the toolkit's own lasting allocations, and under
# ThreadSanitizer races inside its own uninstrumented threads, are not
# reported.
LSAN_OPTIONS="suppressions=$(dirname "$0")/toolkit_leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
TSAN_OPTIONS="suppressions=$(dirname "$0")/toolkit_races.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
export LSAN_OPTIONS TSAN_OPTIONS
if [ -n "$DISPLAY" ]; then exec "$@"; fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
