#!/bin/sh
# Stands in for xdg-open in tests: writes each argument on its own line to
# the file named by KEOBURST_OPENED.
for a in "$@"; do printf '%s\n' "$a"; done > "$KEOBURST_OPENED"
