#!/usr/bin/env bash
# shipped_exports driver: $1 its work folder. The 32-bit shipped_host calls the exports of
# the shipped images in build/dist under the 32-bit Wine, the 64-bit one those of this
# tree's twins under wine64; every call must keep the caller's stack pointer and
# registers (the host checks), both must give the same results, and what one writes
# the other reads: files encrypted by one Lockwren.dll are decrypted by the other,
# archives written by one setup.exe are read by the other host's reader (and Python's).
set -uo pipefail
work=$1
top=$KESTRANE_SOURCE_DIR
export KESTRANE_IMAGES=i686
source "$top/tests/common/driver.sh"


declare -A host=([32]=$KESTRANE_I686_DIR/test-bin/shipped_host.exe [64]=$KESTRANE_BINARY_DIR/test-bin/shipped_host.exe)
declare -A image_dir=([32]=$images [64]=$KESTRANE_BINARY_DIR/bin)
declare -A payload=([32]=$KESTRANE_I686_DIR/resources/setup/payload.zip [64]=$KESTRANE_BINARY_DIR/resources/setup/payload.zip)
other() { [ "$1" = 32 ] && echo 64 || echo 32; }
# Without Wine's debugger: a crash ends the host at once (under emulation the debugger
# attaching to it can hang).
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
run() { # bits, arguments...: the host's output, without carriage returns; its status
    timeout 120 "$top/scripts/wine-run.sh" "${host[$1]}" "${@:2}" 2>"$work/wine-$1.log" | tr -d '\r'
    return "${PIPESTATUS[0]}"
}
for bits in 32 64; do
    [ -f "${host[$bits]}" ] || { fail "missing ${host[$bits]}"; exit 1; }
done
rm -rf "$work/files" && mkdir -p "$work/files"
f=$work/files
w() { wine_name "$1"; }  # the Windows path of a file of ours

# --- Lockwren.dll ------------------------------------------------------------------------
head -c 100003 /dev/urandom >"$f/plain.bin"
printf '产品说明：加密文件在两种构建之间交换。\n' | iconv -f utf-8 -t gbk >"$f/明文.txt"
: >"$f/empty.bin"
pass='口令 pass phrase'
crypt() { # bits, encrypt|decrypt, source, destination [passphrase [available memory]]
    run "$1" crypto "$(w "${image_dir[$1]}/Lockwren.dll")" "$2" "$(w "$3")" "$(w "$4")" "${5-$pass}" ${6:+"$6"}
}
for bits in 32 64; do
    for name in plain.bin 明文.txt empty.bin; do
        expect "Lockwren $bits-bit: encrypts $name, stack and registers kept" \
            bash -c '[ "$1" = "encrypt 0" ]' _ "$(crypt $bits encrypt "$f/$name" "$f/$name.enc$bits")"
    done
done
for bits in 32 64; do
    o=$(other $bits)
    for name in plain.bin 明文.txt empty.bin; do
        out=$(crypt "$bits" decrypt "$f/$name.enc$o" "$f/$name.dec$bits")
        expect "Lockwren $bits-bit decrypts the $o-bit encryption of $name" \
            bash -c '[ "$1" = "decrypt 0" ] && cmp -s "$2" "$3"' _ "$out" "$f/$name" "$f/$name.dec$bits"
    done
done
# The refusals give the same codes on both.
declare -A refusal=(
    ["wrong passphrase"]="decrypt|$f/plain.bin.enc32|$f/wrong.out|another phrase"
    ["missing source"]="encrypt|$f/nothing here.bin|$f/missing.out|$pass"
    ["destination is the source"]="encrypt|$f/plain.bin|$f/plain.bin|$pass"
    ["not an encrypted file"]="decrypt|$f/plain.bin|$f/notenc.out|$pass"
)
for what in "${!refusal[@]}"; do
    IFS='|' read -r op source destination phrase <<<"${refusal[$what]}"
    r32=$(crypt 32 "$op" "$source" "$destination" "$phrase")
    r64=$(crypt 64 "$op" "$source" "$destination" "$phrase")
    expect "Lockwren, $what: the same result on both ($r32 / $r64), not 0" \
        bash -c '[ "$1" = "$2" ] && [ "${1##* }" != 0 ] && [ -n "$1" ]' _ "$r32" "$r64"
done
# With at most 2 * 133120 + 16 bytes of memory available every call answers 3 first,
# whatever else it would refuse.
low_memory=266256
cp "$f/plain.bin.enc32" "$f/kept.enc32"
for bits in 32 64; do
    expect "Lockwren $bits-bit, low memory and the destination the source: 3" \
        bash -c '[ "$1" = "encrypt 3" ] && [ "$2" = "decrypt 3" ]' _ \
        "$(crypt $bits encrypt "$f/plain.bin" "$f/plain.bin" "$pass" $low_memory)" \
        "$(crypt $bits decrypt "$f/plain.bin.enc32" "$f/plain.bin.enc32" "$pass" $low_memory)"
    expect "Lockwren $bits-bit, one byte more memory: the destination the source is -1 again" \
        bash -c '[ "$1" = "encrypt -1" ]' _ "$(crypt $bits encrypt "$f/plain.bin" "$f/plain.bin" "$pass" $((low_memory + 1)))"
done
expect "Lockwren: the source file survived its refusals" cmp -s "$f/plain.bin" "$f/plain.bin.dec64"
expect "Lockwren: the encrypted file survived its refusals" cmp -s "$f/kept.enc32" "$f/plain.bin.enc32"

# --- Pixavon.dll -----------------------------------------------------------------------------
for bits in 32 64; do
    dir=$work/slides$bits
    rm -rf "$dir" && mkdir -p "$dir"
    python3 - "${payload[$bits]}" "$dir" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        if info.filename.isascii():
            z.extract(info, sys.argv[2])
PY
    dll=$(find "$dir" -name Pixavon.dll | head -n1)
    cp "${image_dir[$bits]}/Pixavon.dll" "$dll"
    cp "${host[$bits]}" "$dir/"
    host_was=${host[$bits]}
    host[$bits]=$dir/shipped_host.exe
    out=$(run "$bits" slides "$(w "$dll")")
    host[$bits]=$host_was
    echo "$out" | sed 's/^/    /'
    expect "Pixavon $bits-bit: showWindow returns 0 and shows the window, four times, stack and registers kept" \
        bash -c '[ "$(grep -c "^showWindow 0 window 650x380$" <<<"$1")" = 4 ] && ! grep -q broken <<<"$1"' _ "$out"
done

# --- setup.exe's zip_* exports ------------------------------------------------------------------
zip_failed=0
zip_expect() { # description, command...
    local what=$1; shift
    if "$@"; then pass "$what"; else echo "FAIL  (zip) $what"; zip_failed=$((zip_failed + 1)); fi
}
src=$f/zipsrc
mkdir -p "$src/tree/sub" "$src/tree/中文"
echo "first" >"$src/tree/a.txt"
head -c 70000 /dev/urandom >"$src/tree/sub/b.bin"
printf '说明\n' | iconv -f utf-8 -t gbk >"$src/tree/中文/说明.txt"
echo "one file" >"$src/one.txt"
echo "宽字符" >"$src/宽.txt"
zipped() { # bits, function, archive to read, what it must hold (file or folder), name inside for a file
    local bits=$1 fn=$2 archive=$3 expected=$4 o out
    o=$(other "$bits")
    [ -f "$archive" ] || { echo "    $fn: no $archive"; return 1; }
    python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' "$archive" ||
        { echo "    $fn: Python's zipfile finds a damaged entry"; return 1; }
    out=$work/unzipped-$fn-$bits
    rm -rf "$out" && mkdir -p "$out"
    run "$o" unzip "$(w "$archive")" "$(w "$out")" >/dev/null || { echo "    $fn: the $o-bit reader fails"; return 1; }
    if [ -d "$expected" ]; then
        diff -r "$expected" "$out/$(basename "$expected")" >/dev/null 2>&1 || diff -r "$expected" "$out" >/dev/null
    else
        cmp -s "$expected" "$out/$(basename "$expected")"
    fi
}
for bits in 32 64; do
    setup=$(w "${image_dir[$bits]}/setup.exe")
    out=$f/zips$bits
    mkdir -p "$out"
    for variant in "" _w; do
        name=${variant:+wide}
        name=${name:-narrow}
        one=$src/one.txt
        [ -n "$variant" ] && one=$src/宽.txt
        call() { run "$bits" zip "$setup" "$@"; }
        # With paths kept, what is added must lie below the archive's folder (entries are
        # named relative to it): these archives sit beside their sources.
        beside=$src/add_file$variant-$bits.zip
        r=$(call "zip_add_file$variant" "$(w "$beside")" "$(w "$one")")
        zip_expect "zip_add_file ($name) $bits-bit: true, read by the other" \
            bash -c '[ "$1" = "$2 1" ]' _ "$r" "zip_add_file$variant"
        zip_expect "zip_add_file ($name) $bits-bit: the archive holds the file" \
            zipped "$bits" "zip_add_file$variant" "$beside" "$one"
        beside=$src/add_folder$variant-$bits.zip
        r=$(call "zip_add_folder$variant" "$(w "$beside")" "$(w "$src/tree")" 0)
        zip_expect "zip_add_folder ($name) $bits-bit: true" bash -c '[ "$1" = "$2 1" ]' _ "$r" "zip_add_folder$variant"
        zip_expect "zip_add_folder ($name) $bits-bit: the archive holds the tree" \
            zipped "$bits" "zip_add_folder$variant" "$beside" "$src/tree"
        r=$(call "zip_file$variant" "$(w "$one")" "$(w "$out/file$variant.any")")
        zip_expect "zip_file ($name) $bits-bit: true" bash -c '[ "$1" = "$2 1" ]' _ "$r" "zip_file$variant"
        zip_expect "zip_file ($name) $bits-bit: file$variant.zip holds the file" \
            zipped "$bits" "zip_file$variant" "$out/file$variant.zip" "$one"
        r=$(call "zip_folder$variant" "$(w "$src/tree")" 0 "$(w "$out/folder$variant")")
        zip_expect "zip_folder ($name) $bits-bit: true" bash -c '[ "$1" = "$2 1" ]' _ "$r" "zip_folder$variant"
        zip_expect "zip_folder ($name) $bits-bit: folder$variant.zip holds the tree" \
            zipped "$bits" "zip_folder$variant" "$out/folder$variant.zip" "$src/tree"
    done
done
failed=$((failed + zip_failed))

echo "shipped exports: $failed failed"
[ "$failed" -eq 0 ]
