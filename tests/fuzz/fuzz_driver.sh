#!/usr/bin/env bash
# Runs one fuzz target from seeds made here, for FUZZ_SECONDS (default 20); any crash,
# sanitizer report or broken invariant fails. Arguments: the target's name (unzip,
# install_conf), the fuzz program, the work folder.
set -eu
name=$1 fuzzer=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
top=${KESTRANE_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
seconds=${FUZZ_SECONDS:-20}
rm -rf "$work/corpus" "$work/seeds" "$work/artifacts"
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"

case $name in
unzip)
  # The reader tests' archives: made by zip, 7z and zipfile, and hostile ones.
  KESTRANE_SOURCE_DIR=$top python3 "$top/tests/archive/make_fixtures.py" "$work/seeds" >/dev/null
  find "$work/seeds" -name '*.zip' -size -300k -exec cp {} "$work/corpus/" \;
  max_len=65536 ;;
install_conf)
  cp "$top/resources/setup/licence.xml" "$work/corpus/licence.xml"
  cp "$top/build/deps/src/tinyxml/utf8test.xml" "$work/corpus/utf8test.xml"
  printf '<?xml version="1.0" encoding="GB2312"?>\n<InstallInfo dataSize="12.5"><Agreement><Title>T</Title><NewLine>a &amp; b</NewLine><Section>s</Section></Agreement></InstallInfo>\n' \
    >"$work/corpus/small.xml"
  printf '\xef\xbb\xbf<InstallInfo><Agreement><Title>\xe4\xb8\xad</Title></Agreement></InstallInfo>' >"$work/corpus/utf8.xml"
  max_len=16384 ;;
*) echo "unknown fuzz target $name" >&2; exit 2 ;;
esac
# Inputs that once failed stay among the seeds.
if [ -d "$here/regressions/$name" ]; then cp "$here/regressions/$name"/* "$work/corpus/"; fi
[ -n "$(ls "$work/corpus")" ] || { echo "no seeds for $name" >&2; exit 1; }

exec "$fuzzer" -max_total_time="$seconds" -max_len=$max_len -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus"
