#!/usr/bin/env bash
# A signed release, end to end: a throwaway code-signing certificate made with openssl,
# an i686 tree of its own configured with it and with a release payload folder, built up
# to dist. osslsigncode must verify every shipped image, the dist copies and every
# program and DLL inside setup's payload against that certificate; a payload file that
# came signed by someone else keeps its signature, and the payload folder is left as it
# was. The signatures carry the commit's time as their signing time, and signing again
# gives the same bytes. Also: without the settings the configure step says once that
# nothing is signed, and a PKCS#12 key behind a password file signs as well.
# Arguments: the work folder, the folder of the third-party sources.
set -u
work=$1 deps_src=$2
top=${KESTRANE_SOURCE_DIR:?}
i686=${KESTRANE_I686_DIR:?}
rm -rf "$work/certs" "$work/payload" "$work/check" && mkdir -p "$work/certs" "$work/payload/bin" "$work/check"
status=0
fail() { echo "FAIL $*"; status=1; }

certs=$work/certs
make_cert() { # name, common name
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$2" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
    -keyout "$certs/$1.key" -out "$certs/$1.pem" 2>/dev/null
}
make_cert release "Kestrane throwaway release signer" && make_cert vendor "Another vendor" || { echo "FAIL openssl"; exit 1; }
verify() { # image, certificate
  osslsigncode verify -CAfile "$2" -in "$1" >"$work/check/verify.log" 2>&1 &&
    grep -q 'Signature verification: ok' "$work/check/verify.log"
}
sign=$top/resources/release/sign_image.sh

# The release's payload folder: its launcher, a DLL of its own, a program another vendor
# signed, and a text file. Built images stand in for the programs.
payload=$work/payload
cp "$i686/standins/runtime_standin.exe" "$payload/StartUp.exe"
cp "$i686/standins/runtime_standin.exe" "$payload/bin/helper.dll"
cp "$i686/standins/runtime_standin.exe" "$payload/bin/vendor.exe"
bash "$sign" --cert "$certs/vendor.pem" --key "$certs/vendor.key" "$payload/bin/vendor.exe" || fail "signing vendor.exe"
printf 'notes\r\n' >"$payload/readme.txt"
(cd "$payload" && find . -type f -exec sha256sum {} + | sort) >"$work/check/payload.before"

# Configured once without the settings, then with them.
tree=$work/tree
configure() {
  cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/i686-w64-mingw32.cmake" \
    -DKESTRANE_DEPS_SRC="$deps_src" -DKESTRANE_PAYLOAD_DIR="$payload" "$@" >"$work/check/configure.log" 2>&1
}
configure -DKESTRANE_SIGN_CERT= -DKESTRANE_SIGN_KEY= || { cat "$work/check/configure.log"; exit 1; }
said=$(grep -c 'not signed' "$work/check/configure.log")
[ "$said" -eq 1 ] || fail "without a certificate the configure step said 'not signed' $said times"
configure -DKESTRANE_SIGN_CERT="$certs/release.pem" -DKESTRANE_SIGN_KEY="$certs/release.key" ||
  { cat "$work/check/configure.log"; exit 1; }
! grep -q 'not signed' "$work/check/configure.log" || fail "with a certificate the configure step says 'not signed'"
if ! cmake --build "$tree" --target dist -j 4 >"$work/check/build.log" 2>&1; then
  tail -n 30 "$work/check/build.log"; echo "FAIL the signed tree did not build"; exit 1
fi

images=()
for name in setup.exe uninstall.exe Pixavon.dll Lockwren.dll; do
  [ -f "$tree/bin/$name" ] && images+=("$tree/bin/$name" "$tree/dist/$name")
done
[ ${#images[@]} -ge 4 ] || fail "the signed tree has too few shipped images: ${images[*]}"
for image in "${images[@]}"; do
  verify "$image" "$certs/release.pem" || { fail "$image does not verify"; cat "$work/check/verify.log"; }
done
# The check means something: another certificate does not verify them.
! verify "$tree/bin/setup.exe" "$certs/vendor.pem" || fail "setup.exe verifies against an unrelated certificate"
(cd "$tree/dist" && sha256sum --quiet --strict -c SHA256SUMS) || fail "dist/SHA256SUMS does not check"

# Every program and DLL in the payload that setup.exe carries.
(cd "$work/check" && rm -rf .rsrc unpacked && 7z x -tPE -y "$tree/dist/setup.exe" '.rsrc/INSTALLDATA/199' >/dev/null &&
  mkdir unpacked && cd unpacked && unzip -q ../.rsrc/INSTALLDATA/199) || fail "the payload could not be unpacked"
unpacked=$work/check/unpacked
for expected in StartUp.exe bin/helper.dll bin/vendor.exe readme.txt uninstall.exe client/2.1.19/Lockwren.dll; do
  case "$expected" in uninstall.exe) [ -f "$tree/bin/uninstall.exe" ] || continue ;; esac
  [ -f "$unpacked/$expected" ] || fail "the payload has no $expected"
done
while IFS= read -r -d '' image; do
  name=${image#"$unpacked/"}
  if [ "$name" = bin/vendor.exe ]; then
    verify "$image" "$certs/vendor.pem" || fail "the payload's $name lost its own signature"
  else
    verify "$image" "$certs/release.pem" || fail "the payload's $name does not verify"
  fi
done < <(find "$unpacked" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
(cd "$payload" && find . -type f -exec sha256sum {} + | sort) | cmp -s - "$work/check/payload.before" ||
  fail "the build changed the release's payload folder"

# The signing time is the release's one time (the commit's), so the same image signed
# again later with the same certificate gives the same bytes.
epoch=$(sed -n 's/^KESTRANE_SOURCE_DATE_EPOCH:[A-Z]*=//p' "$tree/CMakeCache.txt")
expected_time=$(LC_ALL=C TZ=UTC date -d "@$epoch" '+%b %e %H:%M:%S %Y GMT')
osslsigncode verify -CAfile "$certs/release.pem" -in "$tree/dist/setup.exe" >"$work/check/verify.log" 2>&1
grep -qF "Signing time: $expected_time" "$work/check/verify.log" ||
  fail "setup.exe is not signed at the commit's time ($expected_time): $(grep 'Signing time' "$work/check/verify.log")"
for n in 1 2; do
  cp "$i686/standins/runtime_standin.exe" "$work/check/again$n.exe"
  bash "$sign" --cert "$certs/release.pem" --key "$certs/release.key" --time "$epoch" "$work/check/again$n.exe" ||
    fail "signing again$n.exe"
  [ "$n" = 2 ] || sleep 1
done
cmp "$work/check/again1.exe" "$work/check/again2.exe" || fail "one image signed twice at one signing time differs"

# PKCS#12 behind a password file; a wrong password signs nothing and changes nothing.
printf 'p12 secret\n' >"$certs/password"
printf 'wrong\n' >"$certs/wrong"
openssl pkcs12 -export -in "$certs/release.pem" -inkey "$certs/release.key" -out "$certs/release.p12" \
  -passout "file:$certs/password" || fail "openssl pkcs12"
cp "$i686/standins/runtime_standin.exe" "$work/check/p12.exe"
bash "$sign" --cert "$certs/release.p12" --password-file "$certs/password" "$work/check/p12.exe" &&
  verify "$work/check/p12.exe" "$certs/release.pem" || fail "a PKCS#12 key did not sign"
cp "$i686/standins/runtime_standin.exe" "$work/check/wrong.exe"
if bash "$sign" --cert "$certs/release.p12" --password-file "$certs/wrong" "$work/check/wrong.exe" 2>/dev/null; then
  fail "a wrong password signed"
fi
cmp -s "$work/check/wrong.exe" "$i686/standins/runtime_standin.exe" || fail "a failed signing changed the image"
[ -z "$(find "$work/check" -name 'wrong.exe.signing*')" ] || fail "a failed signing left files behind"

[ "$status" -eq 0 ] && echo "ok: ${#images[@]} shipped images and the payload's programs verify"
exit $status
