#!/usr/bin/env bash
# install_test.sh TEST_EXE WORK: runs the unit checks, then setup.exe -silent under
# Wine in a Wine prefix of its own (the x86_64 twin, or with KESTRANE_IMAGES=i686 the
# shipped image of build/dist and no unit checks), scenario after scenario, each from a reset state,
# and checks what landed on disk with outside tools (Python's zipfile, lnkinfo).
set -uo pipefail
test_exe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
bin=$KESTRANE_BINARY_DIR
helper=$bin/test-bin/install_helper.exe
check=(python3 "$here/check_install.py")

source "$here/../common/driver.sh"
setup=$images/setup.exe

# --- A prefix of our own ------------------------------------------------------------
new_prefix "$work"
product_folders "$helper"
common_group="${unix[common_programs]}/Corvane/Kestrane"
dotnet_key='HKLM\Software\Microsoft\NET Framework Setup\NDP\v2.0.50727'

# --- Unit checks --------------------------------------------------------------------
if part basics; then
[ $shipped = yes ] || expect "unit checks (install_test.exe)" $wine "$test_exe"
fi

# --- Payloads and setup variants ------------------------------------------------------
python3 - "$work/files" "$helper" "$images_tree/resources/setup/payload.zip" <<'PY'
import os, sys, zipfile
sys.path.insert(0, os.environ["KESTRANE_SOURCE_DIR"] + "/resources/setup")
from ansizip import AnsiZipInfo, folder_entry, file_entry
out, helper, payload = sys.argv[1], sys.argv[2], sys.argv[3]
stand_in = open(helper, "rb").read()
with zipfile.ZipFile(f"{out}/test_payload.zip", "w") as z:
    z.writestr(file_entry("StartUp.exe"), b"MZ launcher stand-in")
    z.writestr(file_entry("uninstall.exe"), b"MZ uninstaller stand-in")
    z.writestr(file_entry("VantrelCenter_Client.exe"), stand_in)
    z.writestr(folder_entry("数据"), b"")
    z.writestr(file_entry("数据/说明.txt", date_time=(2020, 2, 29, 23, 59, 58)), "产品说明\n".encode("gbk"))
    z.writestr(file_entry("数据/stored.bin", compress_type=zipfile.ZIP_STORED), bytes(range(256)) * 40)
    z.writestr(file_entry("deep/a/b/no_folder_entries.txt"), b"parents made on demand\n")
    z.writestr(file_entry("hidden.dat", attributes=0x22), b"hidden")
    z.writestr(file_entry("system.dat", attributes=0x24), b"system")
    z.writestr(file_entry("readonly.dat", attributes=0x21), b"read-only")
    z.writestr(file_entry("empty.txt"), b"")
with zipfile.ZipFile(f"{out}/crc_payload.zip", "w") as z:
    z.writestr(file_entry("StartUp.exe"), b"MZ launcher stand-in")
    z.writestr(file_entry("client/damaged.bin", compress_type=zipfile.ZIP_STORED), b"A" * 4096)
    z.writestr(file_entry("uninstall.exe"), b"MZ uninstaller stand-in")
data = bytearray(open(f"{out}/crc_payload.zip", "rb").read())
at = data.find(b"A" * 4096)
data[at + 100] ^= 0xFF  # the stored bytes no longer match their CRC-32
open(f"{out}/crc_payload.zip", "wb").write(data)
open(f"{out}/not_a_zip.bin", "wb").write(b"this is no archive\n" * 100)
# The build's payload with its directory's last record damaged: it opens, but its
# directory does not read to the end.
data = bytearray(open(payload, "rb").read())
at = data.rindex(b"PK\x01\x02")
data[at:at + 4] = b"PK\x09\x09"
open(f"{out}/broken_directory.zip", "wb").write(data)
# The build's payload with an end record that counts one entry less than its directory
# holds: a walk by the count misses the last entry.
data = bytearray(open(payload, "rb").read())
end = data.rindex(b"PK\x05\x06")
for at in (end + 8, end + 10):
    data[at:at + 2] = (int.from_bytes(data[at:at + 2], "little") - 1).to_bytes(2, "little")
open(f"{out}/uncounted_payload.zip", "wb").write(data)
# The build's payload and 64 MiB of zeros, which deflate packs into about 64 KB.
with zipfile.ZipFile(payload) as src, zipfile.ZipFile(f"{out}/big_payload.zip", "w") as z:
    for info in src.infolist():
        z.writestr(info, src.read(info))
    z.writestr(file_entry("zeros.bin"), bytes(64 << 20))
# A client installer that is no program: starting it fails.
with zipfile.ZipFile(f"{out}/bad_client_payload.zip", "w") as z:
    z.writestr(file_entry("StartUp.exe"), b"MZ launcher stand-in")
    z.writestr(file_entry("uninstall.exe"), b"MZ uninstaller stand-in")
    z.writestr(file_entry("VantrelCenter_Client.exe"), b"this is no program")
PY
variant() { # name, resource type, id, file: a copy of setup.exe with one resource replaced
    cp "$setup" "$work/files/$1.exe"
    $wine "$helper" putres "$(wine_name "$work/files/$1.exe")" "$2" "$3" "$(wine_name "$4")" ||
        fail "making the setup variant $1"
}
variant setup_test INSTALLDATA 199 "$work/files/test_payload.zip"
$wine "$helper" putres "$(wine_name "$work/files/setup_test.exe")" EXE 227 "$(wine_name "$helper")" ||
    fail "putting the runtime stand-in into setup_test"
variant setup_crc INSTALLDATA 199 "$work/files/crc_payload.zip"
variant setup_nozip INSTALLDATA 199 "$work/files/not_a_zip.bin"
variant setup_brokendir INSTALLDATA 199 "$work/files/broken_directory.zip"
variant setup_uncounted INSTALLDATA 199 "$work/files/uncounted_payload.zip"
variant setup_big INSTALLDATA 199 "$work/files/big_payload.zip"
variant setup_badclient INSTALLDATA 199 "$work/files/bad_client_payload.zip"

# --- Scenario helpers -------------------------------------------------------------------
set_dotnet() { # value args for reg add, or "none"; always in the 32-bit view unless given
    wine_tool reg delete "$dotnet_key" /v Install /f /reg:32 >/dev/null 2>&1
    wine_tool reg delete "$dotnet_key" /v Install /f /reg:64 >/dev/null 2>&1
    [ "$1" = none ] && return
    wine_tool reg add "$dotnet_key" /v Install "$@" /f >/dev/null 2>&1 || fail "reg add $*"
}
reset() { # a state as after a new prefix, with the runtime present
    rm -rf "${unix[appdata]}/Ostrevo" "${unix[programs]}/Corvane" "${unix[common_programs]}/Corvane" \
        "${unix[appdata]}/Vantrel Apps" "${unix[desktop]}/Kestrane.lnk" "${unix[common_desktop]}/Kestrane.lnk" \
        "$temp_dir"
    mkdir -p "$temp_dir" "${unix[programs]}" "${unix[desktop]}"
    set_dotnet /t REG_DWORD /d 1 /reg:32
}
run_setup() { # setup program, arguments...: sets rc and debug (the debugger output); with
    # setup_folder set (a Windows path), started by a program with that working folder
    if [ -n "${setup_folder:-}" ]; then
        WINEDEBUG=-all,warn+seh $wine "$helper" start "$setup_folder" "$(wine_name "$1")" "${@:2}" \
            2>"$work/wine.log"
    else
        WINEDEBUG=-all,warn+seh $wine "$@" 2>"$work/wine.log"
    fi
    rc=$?
    debug=$("${check[@]}" debug "$work/wine.log")
}
listing() { $wine "$helper" list "$install_win" >"$1"; }
tree_is() { # archive, names that must be absent...
    listing "$work/listing.txt"
    "${check[@]}" tree "$1" "$work/listing.txt" "$install_dir" "${@:2}"
}
links_ok() { # folder of the group, desktop folder, icon of the launcher links
    "${check[@]}" link "$1/Kestrane.lnk" "$install_win\\StartUp.exe" "$install_win" "$3" &&
        "${check[@]}" link "$2/Kestrane.lnk" "$install_win\\StartUp.exe" "$install_win" "$3" &&
        "${check[@]}" link "$1/卸载Kestrane.lnk" "$install_win\\uninstall.exe" "$install_win" ""
}
only_files() { # folder, names...: the folder holds exactly these
    [ "$(ls -A "$1" | sort)" = "$(printf '%s\n' "${@:2}" | sort)" ]
}
debug_has() { grep -qF -- "$1" <<<"$debug" || { echo "    debugger output: $debug"; false; }; }
gone() { [ "$($wine "$helper" running "$1" >/dev/null 2>&1; echo $?)" = 1 ]; }

payload=$images_tree/resources/setup/payload.zip  # what the build packed into setup.exe
icon="-"
unzip -l "$payload" tool.ico >/dev/null 2>&1 && icon="$install_win\\tool.ico"

# The scenarios run in parts side by side (install_test.basics, ...; all of them when
# the driver is run without a part).
if part basics; then
# --- First install ----------------------------------------------------------------------
reset
run_setup "$setup" -silent
expect "first install: exit status 0" [ "$rc" = 0 ]
expect "first install: the payload copy stays in the temporary folder" \
    cmp -s "$payload" "$temp_dir/~temp.install.data.zip"
expect "first install: the tree, times and attributes are the payload's" tree_is "$payload"
expect "first install: launcher, desktop and uninstall shortcuts" \
    links_ok "$group" "${unix[desktop]}" "$icon"
expect "first install: nothing in the all-users places" \
    [ ! -e "$common_group" -a ! -e "${unix[common_desktop]}/Kestrane.lnk" ]
expect "first install: the runtime present, nothing written for it" [ ! -e "$temp_dir/~dotnet2.0.exe" ]

# --- Second install over the first ---------------------------------------------------------
echo "added by the user" >"$install_dir/added.txt"
mkdir -p "$install_dir/added folder/inner" && echo x >"$install_dir/added folder/inner/x.txt"
echo "not a shortcut" >"$group/Kestrane.lnk"
rm -f "${unix[desktop]}/Kestrane.lnk"
run_setup "$setup" -silent
expect "second install: exit status 0" [ "$rc" = 0 ]
expect "second install: files added in between are gone" tree_is "$payload" "added.txt" "added folder"
expect "second install: the shortcuts are made again in place" \
    links_ok "$group" "${unix[desktop]}" "$icon"
expect "second install: no other shortcuts beside them" \
    only_files "$group" Kestrane.lnk 卸载Kestrane.lnk
expect "second install: one archive copy in the temporary folder" \
    only_files "$temp_dir" "~temp.install.data.zip"

# --- The switch -------------------------------------------------------------------------
for spelling in -SILENT -Silent; do
    reset
    run_setup "$setup" first "$spelling" last
    expect "switch $spelling: installs silently" [ "$rc" = 0 -a -f "$install_dir/StartUp.exe" ]
done
# Any other spelling starts the wizard, which installs nothing until asked; its close
# button ends it.
for spelling in /silent --silent; do
    reset
    $wine "$setup" "$spelling" >/dev/null 2>&1 &
    started=$!
    wizard=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kestrane-安装向导$' 2>/dev/null | head -n1)
    expect "switch $spelling: ignored, the wizard instead" [ -n "$wizard" ]
    expect "switch $spelling: nothing installed" \
        [ ! -e "$install_dir/StartUp.exe" -a ! -e "$temp_dir/~temp.install.data.zip" -a ! -e "$group" ]
    if [ -n "$wizard" ]; then
        eval "$(xdotool getwindowgeometry --shell "$wizard")"
        xdotool mousemove $((X + 536)) $((Y + 13)) click 1
    fi
    wait_for 20 bash -c "! kill -0 $started 2>/dev/null" || kill "$started" 2>/dev/null
    wait "$started" 2>/dev/null
done

# --- The runtime and the client installer -----------------------------------------------------
reset
set_dotnet none
run_setup "$work/files/setup_test.exe" -silent
expect "runtime missing: exit status 0" [ "$rc" = 0 ]
expect "runtime missing: its installer written as ~dotnet2.0.exe" cmp -s "$helper" "$temp_dir/~dotnet2.0.exe"
expect "runtime missing: its installer ran and setup waited for it" [ -f "$temp_dir/~dotnet2.0.exe.ran" ]
expect "runtime missing: started without arguments" \
    bash -c '[ -f "$1" ] && ! grep -q " -silent" "$1"' _ "$temp_dir/~dotnet2.0.exe.ran"
if [ ! -f "$temp_dir/~dotnet2.0.exe.ran" ]; then
    echo "    debugger output: $debug"
    echo "    temporary folder: $(ls -A "$temp_dir" | tr '\n' ' ')"
    echo "    runtime value (32-bit view): $($wine reg query "$dotnet_key" /v Install /reg:32 2>&1 | tr -d '\r' | grep Install)"
fi
expect "client installer: ran with -silent and was waited for" \
    grep -q -- "-silent" "$temp_dir/VantrelCenter_Client.exe.ran"
expect "client installer: removed from the install folder afterwards" \
    tree_is "$work/files/test_payload.zip" VantrelCenter_Client.exe
expect "no tool.ico in the payload: the launcher shortcuts set no icon" \
    links_ok "$group" "${unix[desktop]}" "-"

declare -A runtime_cases=(
    ["DWORD 1 in the 32-bit view"]="/t REG_DWORD /d 1 /reg:32|no"
    ["DWORD 1 in the 64-bit view only"]="/t REG_DWORD /d 1 /reg:64|yes"
    ["DWORD 2"]="/t REG_DWORD /d 2 /reg:32|yes"
    ["text 1"]="/t REG_SZ /d 1 /reg:32|yes"
)
for name in "${!runtime_cases[@]}"; do
    IFS='|' read -r value runs <<<"${runtime_cases[$name]}"
    reset
    mkdir -p "${unix[appdata]}/Vantrel Apps/Client" && : >"${unix[appdata]}/Vantrel Apps/Client/start.exe"
    # shellcheck disable=SC2086
    set_dotnet $value
    run_setup "$work/files/setup_test.exe" -silent
    ran=no
    [ -f "$temp_dir/~dotnet2.0.exe.ran" ] && ran=yes
    written=no
    [ -e "$temp_dir/~dotnet2.0.exe" ] && written=yes
    expect "runtime value $name: installer run $runs" [ "$rc" = 0 -a "$ran" = "$runs" -a "$written" = "$runs" ]
done
# The last case ran with the client platform present.
expect "client present: its installer not run" [ ! -e "$temp_dir/VantrelCenter_Client.exe.ran" ]
expect "client present: its installer still removed" [ ! -e "$install_dir/VantrelCenter_Client.exe" ]

# --- A link where a temporary file goes ------------------------------------------------------
# Each temporary name holds a link to a user's document: setup replaces the link and never
# writes through it. Rows: name, how setup runs (silent, silent without the runtime, or the
# wizard, which reads the licence package and is closed on its first page), what the name
# holds afterwards ("-": nothing).
temp_link_rows=(
    "~temp.install.data.zip|silent|$images_tree/resources/setup/payload.zip"
    "~dotnet2.0.exe|no-runtime|$helper"
    "~temp.install.conf|wizard|-"
)
for row in "${temp_link_rows[@]}"; do
    IFS='|' read -r name how after <<<"$row"
    reset
    mkdir -p "$work/documents"
    head -c 3000 /dev/urandom >"$work/documents/report.doc"
    cp "$work/documents/report.doc" "$work/report-before.doc"
    ln -s "$work/documents/report.doc" "$temp_dir/$name"
    case $how in
    silent) run_setup "$setup" -silent ;;
    no-runtime) set_dotnet none; run_setup "$work/files/setup_test.exe" -silent ;;
    wizard)
        $wine "$setup" >/dev/null 2>&1 &
        started=$!
        wizard=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kestrane-安装向导$' 2>/dev/null | head -n1)
        expect "$name a link: the wizard shows its licence" [ -n "$wizard" ]
        if [ -n "$wizard" ]; then
            eval "$(xdotool getwindowgeometry --shell "$wizard")"
            xdotool mousemove $((X + 536)) $((Y + 13)) click 1
        fi
        wait_for 20 bash -c "! kill -0 $started 2>/dev/null" || kill "$started" 2>/dev/null
        wait "$started" 2>/dev/null
        rc=$? ;;
    esac
    expect "$name a link: setup goes on, exit status 0" [ "$rc" = 0 ]
    expect "$name a link: the user's document keeps its bytes" \
        cmp -s "$work/report-before.doc" "$work/documents/report.doc"
    if [ "$after" = - ]; then
        expect "$name a link: the name is gone afterwards, link and all" \
            [ ! -e "$temp_dir/$name" -a ! -L "$temp_dir/$name" ]
    else
        expect "$name a link: a file of setup's own in its place" \
            bash -c '[ ! -L "$2" ] && cmp -s "$1" "$2"' _ "$after" "$temp_dir/$name"
    fi
    rm -rf "$work/documents" "$work/report-before.doc"
done

# --- Failures ------------------------------------------------------------------------------
reset
run_setup "$setup" -silent
listing "$work/before.txt"
rm -rf "$temp_dir"
run_setup "$setup" -silent
listing "$work/after.txt"
mkdir -p "$temp_dir"
expect "temporary folder missing: exit status -1" [ "$rc" = 255 ]
expect "temporary folder missing: the install folder as it was" cmp -s "$work/before.txt" "$work/after.txt"

rm -f "$work/held" "$work/release"
$wine "$helper" hold "$install_win\\StartUp.exe" "$(wine_name "$work/held")" "$(wine_name "$work/release")" &
holder=$!
wait_for 120 test -e "$work/held" || fail "the helper did not start to hold StartUp.exe"
run_setup "$setup" -silent
touch "$work/release"
wait "$holder"
expect "a file in use: exit status -1" [ "$rc" = 255 ]
expect "a file in use: the debugger output names it" debug_has "$install_win\StartUp.exe is in use"

reset
run_setup "$work/files/setup_nozip.exe" -silent
expect "payload no archive: exit status -1" [ "$rc" = 255 ]
expect "payload no archive: said in the debugger output" debug_has "~temp.install.data.zip does not open"
expect "payload no archive: no shortcuts" [ ! -e "$group" ]

reset
run_setup "$work/files/setup_crc.exe" -silent
expect "damaged entry: exit status -1" [ "$rc" = 255 ]
expect "damaged entry: the debugger output names it" debug_has "***unpack client\\damaged.bin failed"

# --- Shortcut fallback to all users ---------------------------------------------------------
reset
rm -rf "${unix[programs]}" && echo "not a folder" >"${unix[programs]}"
run_setup "$setup" -silent
rm -f "${unix[programs]}"
expect "per-user programs unusable: exit status 0" [ "$rc" = 0 ]
expect "per-user programs unusable: all-users shortcuts" \
    links_ok "$common_group" "${unix[common_desktop]}" "$icon"
expect "per-user programs unusable: no per-user desktop shortcut" [ ! -e "${unix[desktop]}/Kestrane.lnk" ]
expect "per-user programs unusable: the failed save is reported" \
    debug_has "***save ${win[programs]}\\Corvane\\Kestrane\\Kestrane.lnk failed"

reset
rm -rf "${unix[desktop]}" && echo "not a folder" >"${unix[desktop]}"
run_setup "$setup" -silent
rm -f "${unix[desktop]}" && mkdir -p "${unix[desktop]}"
expect "per-user desktop unusable: exit status 0" [ "$rc" = 0 ]
expect "per-user desktop unusable: the per-user group removed again" [ ! -e "$group" ]
expect "per-user desktop unusable: the maker's folder stays" [ -d "${unix[programs]}/Corvane" ]
expect "per-user desktop unusable: the failed save is reported" \
    debug_has "***save ${win[desktop]}\\Kestrane.lnk failed"
expect "per-user desktop unusable: all-users shortcuts" \
    links_ok "$common_group" "${unix[common_desktop]}" "$icon"

fi # part basics

# --- Second installs over a good first install ------------------------------------------
# Whatever makes a second install fail must leave the first as it was: the tree (names,
# sizes, times, attributes), the shortcuts, and nothing new outside the install folder.
payload=$images_tree/resources/setup/payload.zip
first_install() {
    reset
    run_setup "$setup" -silent
    [ "$rc" = 0 ] || fail "first install before a second: exit status $rc"
    listing "$work/first.txt"
}
untouched() { # the install tree exactly as after the first install
    listing "$work/now.txt"
    cmp -s "$work/first.txt" "$work/now.txt" || { diff "$work/first.txt" "$work/now.txt" | head -5; false; }
}
nothing_outside() { # beside the install folder, only what setup always leaves
    only_files "${unix[appdata]}/Ostrevo" Kestrane && only_files "$temp_dir" "~temp.install.data.zip"
}
second() { # name, expected status (0 or 255), outcome (untouched or complete), setup
    local name=$1 want=$2 outcome=$3
    run_setup "$4" -silent
    expect "second install, $name: exit status $want" [ "$rc" = "$want" ]
    if [ "$outcome" = untouched ]; then
        expect "second install, $name: the first install untouched" untouched
    else
        expect "second install, $name: the tree is the payload's" tree_is "$payload"
    fi
    expect "second install, $name: the shortcuts" links_ok "$group" "${unix[desktop]}" "$icon"
    expect "second install, $name: nothing outside the install folder" nothing_outside
}
# No room: the install folder on a small volume (a tmpfs, which needs root). A volume
# mounted at the install folder or Ostrevo is a reparse point that setup refuses, so it
# goes over the application-data folder, with what that holds copied onto it.
mount_small() { # size
    rm -rf "$work/appdata-copy" && cp -a "${unix[appdata]}" "$work/appdata-copy" &&
        mount -t tmpfs -o "size=$1" kestrane_small "${unix[appdata]}" 2>/dev/null &&
        cp -a "$work/appdata-copy/." "${unix[appdata]}/"
}
umount_small() { umount "${unix[appdata]}"; }

if part seconds; then

first_install
rm -f "$work/held" "$work/release"
$wine "$helper" hold "$install_win\\StartUp.exe" "$(wine_name "$work/held")" "$(wine_name "$work/release")" &
holder=$!
wait_for 120 test -e "$work/held" || fail "the helper did not start to hold StartUp.exe"
second "a file held open" 255 untouched "$setup"
touch "$work/release"
wait "$holder"
expect "second install, a file held open: said in the debugger output" \
    debug_has "***check: $install_win\\StartUp.exe is in use"

first_install
chmod a-w "$install_dir/StartUp.exe"
listing "$work/now.txt"
expect "a read-only installed file: Wine shows the flag" \
    awk -F'\t' '$1 == "StartUp.exe" && $2 % 2 == 1 {found = 1} END {exit !found}' "$work/now.txt"
second "a read-only installed file" 0 complete "$setup"

first_install
second "a payload whose directory is damaged" 255 untouched "$work/files/setup_brokendir.exe"
expect "second install, damaged directory: said in the debugger output" \
    debug_has "***check: the directory of"

first_install
second "a payload whose directory holds more than its end record counts" 255 untouched \
    "$work/files/setup_uncounted.exe"
expect "second install, directory and end record disagree: said in the debugger output" \
    debug_has "***check: the directory of"

first_install
mkdir -p "$work/outside" && echo sentinel >"$work/outside/sentinel.txt"
ln -s "$work/outside" "$install_dir/outside link"
run_setup "$setup" -silent
expect "second install, a link to an outside folder: exit status 0" [ "$rc" = 0 ]
expect "second install, a link to an outside folder: its content kept" \
    [ "$(cat "$work/outside/sentinel.txt" 2>/dev/null)" = sentinel ]
# Wine 8 cannot remove a link to a folder without acting on its target: it may stay.
[ -L "$install_dir/outside link" ] && rm "$install_dir/outside link"
expect "second install, a link to an outside folder: the tree is the payload's" tree_is "$payload"
rm -rf "$work/outside"

first_install
echo "added by the user" >"$install_dir/added.txt"
second "a user's extra file" 0 complete "$setup"
expect "second install, a user's extra file: gone, as designed" [ ! -e "$install_dir/added.txt" ]

reset
if mount_small 8m; then
    run_setup "$setup" -silent
    listing "$work/first.txt"
    expect "small volume: the first install fits" [ "$rc" = 0 ]
    second "no room for the payload" 255 untouched "$work/files/setup_big.exe"
    expect "second install, no room: said in the debugger output" debug_has "***check: no room"
    umount_small
else
    echo "skip  no room on the volume: a small volume cannot be mounted here (needs root)"
fi

# --- Exit statuses -------------------------------------------------------------------------
reset
for place in programs desktop common_programs common_desktop; do
    rm -rf "${unix[$place]:?}" && echo "not a folder" >"${unix[$place]}"
done
run_setup "$setup" -silent
for place in programs desktop common_programs common_desktop; do
    rm -f "${unix[$place]}" && mkdir -p "${unix[$place]}"
done
expect "no shortcuts in either scope: exit status -1" [ "$rc" = 255 ]
expect "no shortcuts in either scope: the files are installed" tree_is "$payload"
expect "no shortcuts in either scope: said in the debugger output" debug_has "***no shortcuts in either scope"

reset
set_dotnet none
mkdir -p "$temp_dir/~dotnet2.0.exe"
run_setup "$work/files/setup_test.exe" -silent
expect "runtime installer cannot be written: exit status -1" [ "$rc" = 255 ]
expect "runtime installer cannot be written: the files are installed" \
    tree_is "$work/files/test_payload.zip" VantrelCenter_Client.exe
expect "runtime installer cannot be written: the shortcuts are made" links_ok "$group" "${unix[desktop]}" "-"

reset
set_dotnet none
: >"$temp_dir/~dotnet2.0.exe.fail"
run_setup "$work/files/setup_test.exe" -silent
expect "runtime installer fails: exit status -1" [ "$rc" = 255 -a -f "$temp_dir/~dotnet2.0.exe.ran" ]

# A client installer that cannot be started is no reason to stop, and no error box.
reset
WINEDEBUG=-all timeout 120 $wine "$work/files/setup_badclient.exe" -silent
rc=$?
expect "client installer no program: no box, exit status 0" [ "$rc" = 0 ]

# --- Two setups at once ----------------------------------------------------------------------
# The first is held in its runtime step (the stand-in waits on a marker); the second
# must leave at once without changing anything.
reset
set_dotnet none
: >"$temp_dir/~dotnet2.0.exe.wait"
WINEDEBUG=-all $wine "$work/files/setup_test.exe" -silent &
first=$!
# Held there: the runtime's installer runs, so everything before it is done.
wait_for 300 test -e "$temp_dir/~dotnet2.0.exe.started" || fail "two setups: the first did not reach its runtime step"
listing "$work/during.txt"
ls -A "$temp_dir" | sort >"$work/temp_during.txt"
run_setup "$work/files/setup_test.exe" -silent
listing "$work/now.txt"
expect "two setups: the second exits -1" [ "$rc" = 255 ]
expect "two setups: the second changed nothing" \
    bash -c 'cmp -s "$1" "$2" && [ "$(ls -A "$3" | sort)" = "$(cat "$4")" ]' _ \
    "$work/during.txt" "$work/now.txt" "$temp_dir" "$work/temp_during.txt"
rm -f "$temp_dir/~dotnet2.0.exe.wait"
wait "$first"
expect "two setups: the first exits 0" [ "$?" = 0 ]
expect "two setups: the final tree is complete" tree_is "$work/files/test_payload.zip" VantrelCenter_Client.exe
fi # part seconds

{ part kills || part stops || part states || part places; } && source "$here/replace_scenarios.sh"

echo "install scenarios: $failed failed"
[ "$failed" -eq 0 ]
