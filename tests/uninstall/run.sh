#!/usr/bin/env bash
# placeholder
set -u
"$KESTRANE_SOURCE_DIR/scripts/wine-run.sh" "$1"
