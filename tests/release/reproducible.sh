#!/usr/bin/env bash
# Two release builds of one commit give the same bytes: a clone of the sources at another
# path (with the working tree's uncommitted changes carried over) is configured with the
# settings of the i686 tree and built up to dist, later, in another time zone and under
# another umask. Every file of its dist must equal the i686 tree's, SHA256SUMS included;
# a difference names the file and the first offset that differs.
# Arguments: the work folder, the folder of the third-party sources.
set -u
work=$1 deps_src=$2
top=${KESTRANE_SOURCE_DIR:?}
i686=${KESTRANE_I686_DIR:?}
status=0
fail() { echo "FAIL $*"; status=1; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$i686/CMakeCache.txt"; }
dist=$(setting KESTRANE_DIST_DIR)
[ -f "$dist/SHA256SUMS" ] || { echo "FAIL $dist/SHA256SUMS is missing: build the i686 tree first"; exit 1; }

# The clone lives at a path of another length and depth than the original.
rm -rf "$work" && mkdir -p "$work"
clone=$work/another/place/kestrane-clone
if git -C "$top" rev-parse --verify -q HEAD >/dev/null; then
  git clone -q --no-hardlinks "$top" "$clone" || { echo "FAIL git clone"; exit 1; }
  git -C "$clone" checkout -q "$(git -C "$top" rev-parse HEAD)" || { echo "FAIL checkout"; exit 1; }
  if ! git -C "$top" diff --quiet HEAD; then
    git -C "$top" diff --binary HEAD | git -C "$clone" apply || { echo "FAIL the uncommitted changes do not apply"; exit 1; }
  fi
  (cd "$top" && git ls-files -z --others --exclude-standard | xargs -0 -r cp --parents -t "$clone")
else
  # Sources without their history: a copy, new file times and all.
  mkdir -p "$clone" && (cd "$top" && tar -c --exclude=./build .) | tar -x -C "$clone" || { echo "FAIL copying the sources"; exit 1; }
fi

# The i686 tree's own settings; paths into the sources point into the clone instead.
args=()
while IFS= read -r line; do
  name=${line%%:*} value=${line#*=}
  case "$name" in
    KESTRANE_DIST_DIR|KESTRANE_DEPS_SRC|KESTRANE_DISPLAY|KESTRANE_WINE_ROOT|KESTRANE_I686_DIR) continue ;;
  esac
  case "$value" in "$top"/*) value=$clone/${value#"$top"/} ;; esac
  args+=("-D$name=$value")
done < <(grep -E '^KESTRANE_[A-Z0-9_]+:(STRING|PATH|FILEPATH|BOOL)=' "$i686/CMakeCache.txt")

# The commit's time, unless the i686 tree was given another one.
epoch=$(setting KESTRANE_SOURCE_DATE_EPOCH)
env_epoch=()
[ "$epoch" = "$(git -C "$top" log -1 --format=%ct 2>/dev/null)" ] || env_epoch=(SOURCE_DATE_EPOCH="$epoch")

tree=$work/tree
if ! (umask 077 && env "${env_epoch[@]}" TZ=Pacific/Kiritimati \
      cmake -S "$clone" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$clone/cmake/toolchains/i686-w64-mingw32.cmake" \
        -DKESTRANE_DEPS_SRC="$deps_src" -DKESTRANE_DIST_DIR="$tree/dist" "${args[@]}" >"$work/configure.log" 2>&1 &&
      TZ=Pacific/Kiritimati cmake --build "$tree" --target dist -j "$(nproc)" >"$work/build.log" 2>&1); then
  tail -n 30 "$work/configure.log" "$work/build.log"; echo "FAIL the second build failed"; exit 1
fi

names=$(awk '{sub(/^\*/, "", $2); print $2}' "$dist/SHA256SUMS")
for name in $names SHA256SUMS; do
  if [ ! -f "$tree/dist/$name" ]; then
    fail "$name: not in the second build's dist"
  elif ! difference=$(cmp "$dist/$name" "$tree/dist/$name" 2>&1); then
    byte=$(sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p' <<<"$difference")
    if [ -n "$byte" ]; then
      fail "$name differs first at offset $((byte - 1)) ($(printf '0x%x' $((byte - 1))))"
    else
      fail "$name differs: $difference"
    fi
  fi
done
[ "$status" -eq 0 ] && echo "ok: the same bytes from $clone: $(tr '\n' ' ' <<<"$names")and SHA256SUMS"
exit $status
