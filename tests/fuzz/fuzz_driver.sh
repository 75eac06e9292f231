#!/usr/bin/env bash
# Runs one fuzz target from seeds made here and the inputs kept in regressions/<name>/,
# a fixed number of executions from a fixed random seed (tests/common/fuzz.sh; FUZZ_SECONDS
# runs it long instead); any crash, sanitizer report or broken invariant fails. Arguments:
# the target's name (unzip, install_conf), the fuzz program, the work folder.
set -eu
name=$1 fuzzer=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
top=${KESTRANE_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
source "$here/../common/fuzz.sh"
rm -rf "$work/corpus" "$work/seeds" "$work/artifacts"
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"

case $name in
unzip)
  # The reader tests' archives: made by zip, 7z and zipfile, and hostile ones.
  KESTRANE_SOURCE_DIR=$top python3 "$top/tests/archive/make_fixtures.py" "$work/seeds" >/dev/null
  find "$work/seeds" -name '*.zip' -size -300k -exec cp {} "$work/corpus/" \;
  max_len=65536 runs=6000 ;;
install_conf)
  cp "$top/resources/setup/licence.xml" "$work/corpus/licence.xml"
  cp "$top/build/deps/src/tinyxml/utf8test.xml" "$work/corpus/utf8test.xml"
  printf '<?xml version="1.0" encoding="GB2312"?>\n<InstallInfo dataSize="12.5"><Agreement><Title>T</Title><NewLine>a &amp; b</NewLine><Section>s</Section></Agreement></InstallInfo>\n' \
    >"$work/corpus/small.xml"
  printf '\xef\xbb\xbf<InstallInfo><Agreement><Title>\xe4\xb8\xad</Title></Agreement></InstallInfo>' >"$work/corpus/utf8.xml"
  max_len=16384 runs=40000 ;;
*) echo "unknown fuzz target $name" >&2; exit 2 ;;
esac
keep_regressions "$here/regressions/$name" "$work/corpus"
run_fuzzer "$fuzzer" $runs "$work" -max_len=$max_len
