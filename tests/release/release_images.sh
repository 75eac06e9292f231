#!/usr/bin/env bash
# The shipped i686 images as the build leaves them: no symbol table or debug sections, a
# version resource that 7-Zip's PE reader shows with the release's version, company,
# product and each deliverable's description, the same images inside setup's payload
# at their places, and build/dist with those images and a SHA-256 list that checks.
# Argument: the work folder.
set -u
work=$1
i686=${KESTRANE_I686_DIR:?}
bin=$i686/bin
rm -rf "$work" && mkdir -p "$work"
status=0
fail() { echo "FAIL $*"; status=1; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$i686/CMakeCache.txt"; }
version=$(setting KESTRANE_VERSION)
company=$(setting KESTRANE_COMPANY_NAME)
client=$(setting KESTRANE_CLIENT_FOLDER)
dist=$(setting KESTRANE_DIST_DIR)
[ -n "$version" ] && [ -n "$dist" ] || { echo "FAIL $i686 has no release settings"; exit 1; }

# What a user sees in a file's properties, and where the payload puts each file.
declare -A description=([setup.exe]="Kestrane 安装程序" [uninstall.exe]="卸载程序"
                        [Pixavon.dll]="Kestrane 介绍幻灯片" [Lockwren.dll]="Kestrane 文件加密库")
declare -A place=([uninstall.exe]=uninstall.exe [Pixavon.dll]=$client/Pixavon.dll
                  [Lockwren.dll]=$client/Lockwren.dll)
shipped=()
for name in setup.exe uninstall.exe Pixavon.dll Lockwren.dll; do
  [ -f "$bin/$name" ] && shipped+=("$name")
done
for name in setup.exe Lockwren.dll; do
  [ -f "$bin/$name" ] || fail "$bin/$name was not built"
done

for name in "${shipped[@]}"; do
  image=$bin/$name
  sections=$(i686-w64-mingw32-objdump -h "$image" | awk '$2 ~ /^\./ {print $2}' | grep -E '^\.(debug|zdebug|stab)' | tr '\n' ' ')
  [ -z "$sections" ] || fail "$name has debug sections: $sections"
  i686-w64-mingw32-nm "$image" 2>&1 | grep -q 'no symbols' || fail "$name has a symbol table"

  info=$(7z l -tPE "$image" | sed -n '/^Comment = $/,/^Data Directories/p')
  field() { sed -n "s/^$1: //p" <<<"$info"; }
  for check in "FileVersion=$version" "ProductVersion=$version" "CompanyName=$company" \
               "ProductName=Kestrane" "FileDescription=${description[$name]}" "OriginalFilename=$name"; do
    [ "$(field "${check%%=*}")" = "${check#*=}" ] || fail "$name: ${check%%=*} is '$(field "${check%%=*}")', not '${check#*=}'"
  done

  cmp -s "$image" "$dist/$name" || fail "$dist/$name is not the built $name"
  if [ "$(setting KESTRANE_SIGN_CERT)" = "" ] && osslsigncode extract-signature -in "$image" -out "$work/sig" >/dev/null 2>&1; then
    fail "$name is signed although the build names no certificate"
  fi
done

# The payload as setup.exe carries it.
(cd "$work" && 7z x -tPE -y "$bin/setup.exe" '.rsrc/INSTALLDATA/199' >/dev/null) || fail "setup.exe has no INSTALLDATA"
payload=$work/.rsrc/INSTALLDATA/199
unzip -Z1 "$payload" StartUp.exe >/dev/null 2>&1 || fail "the payload has no StartUp.exe"
for name in "${shipped[@]}"; do
  [ "$name" = setup.exe ] && continue
  unzip -p "$payload" "${place[$name]}" >"$work/packed" 2>/dev/null || { fail "the payload has no ${place[$name]}"; continue; }
  cmp -s "$work/packed" "$bin/$name" || fail "the payload's ${place[$name]} is not the built $name"
done
echo "payload inside setup.exe: $(stat -c %s "$payload") bytes"

# dist holds the shipped images and nothing it does not list.
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort | tr '\n' ' ')
expected=$(printf '%s\n' "${shipped[@]}" | sort | tr '\n' ' ')
[ "$listed" = "$expected" ] || fail "SHA256SUMS lists '$listed', not '$expected'"
(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) || fail "the sums in $dist/SHA256SUMS do not check"

for name in "${shipped[@]}"; do echo "$name: $(stat -c %s "$bin/$name") bytes"; done
[ "$status" -eq 0 ] && echo "ok: ${#shipped[@]} shipped images"
exit $status
