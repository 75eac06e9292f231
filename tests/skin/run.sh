#!/usr/bin/env bash
# skin_test driver: $1 the test program, $2 its work folder.
set -u
test_exe=$1 work=$2
top=$KESTRANE_SOURCE_DIR
"$top/scripts/wine-run.sh" "$test_exe" || exit 1
