# Sourced by install_test.sh after its own scenarios (its helpers and variables are
# in scope): an install that is cut short, cancelled, or meets a running product, a
# damaged payload, a linked install folder or a full volume, or that starts inside the
# install folder, must leave the install folder holding either the whole old install or
# the whole new one, and the next setup must complete.
faults=$bin/test-bin/install_faults.exe
old_payload=$images_tree/resources/setup/payload.zip  # what the setup under test carries

# --- Payloads ---------------------------------------------------------------------------
python3 - "$work/files" "$old_payload" <<'PY'
import copy, os, random, sys, zipfile
sys.path.insert(0, os.environ["KESTRANE_SOURCE_DIR"] + "/resources/setup")
from ansizip import file_entry
out, payload = sys.argv[1], sys.argv[2]
rng = random.Random(20)
def copy_of(src, z, changed=()):
    for info in src.infolist():
        data = b"changed by the update\n" if info.filename in changed else src.read(info)
        z.writestr(copy.copy(info), data)  # writing changes the record it is given
with zipfile.ZipFile(payload) as src:
    infos = src.infolist()
    text = next(i for i in infos if i.filename.endswith(".txt") and not i.is_dir())
    # The next version: one file changed, one added.
    with zipfile.ZipFile(f"{out}/next_payload.zip", "w") as z:
        copy_of(src, z, changed=(text.filename,))
        z.writestr(file_entry("更新说明.txt"), "新版本\n".encode("gbk"))
    # Many small files: each takes a whole cluster, and unpacking them takes a while.
    with zipfile.ZipFile(f"{out}/many_payload.zip", "w", zipfile.ZIP_DEFLATED) as z:
        copy_of(src, z)
        for i in range(3000):
            z.writestr(file_entry(f"many/{i // 100:02}/f{i:04}.dat"), rng.randbytes(1000))
    # 4 MiB that do not compress: room for one copy beside the rest on 8 MiB, not two.
    with zipfile.ZipFile(f"{out}/four_mib_payload.zip", "w") as z:
        copy_of(src, z)
        z.writestr(file_entry("big.bin", compress_type=zipfile.ZIP_STORED), rng.randbytes(4 << 20))
# One byte flipped in the middle of the largest deflated entry's data: the directory is
# sound, the data are not.
data = bytearray(open(payload, "rb").read())
with zipfile.ZipFile(payload) as src:
    big = max((i for i in src.infolist() if i.compress_type == zipfile.ZIP_DEFLATED), key=lambda i: i.compress_size)
    start = big.header_offset + 30 + len(big.filename.encode("cp437")) + len(big.extra)
    data[start + big.compress_size // 2] ^= 0x5A
open(f"{out}/flipped_payload.zip", "wb").write(data)
PY
variant setup_next INSTALLDATA 199 "$work/files/next_payload.zip"
variant setup_many INSTALLDATA 199 "$work/files/many_payload.zip"
variant setup_four INSTALLDATA 199 "$work/files/four_mib_payload.zip"
variant setup_flipped INSTALLDATA 199 "$work/files/flipped_payload.zip"
next_payload=$work/files/next_payload.zip

no_leftovers() { only_files "${unix[appdata]}/Ostrevo" Kestrane; }
# Runs a setup that fails at its check ("not a zip") and so only puts back an old
# install set aside and removes leftovers, then compares the tree.
tree_after_restart() { # archive
    run_setup "$work/files/setup_nozip.exe" -silent
    [ "$rc" = 255 ] && no_leftovers && tree_is "$1"
}
next_setup_completes() {
    next_setup_completes_beside && nothing_outside
}
next_setup_completes_beside() { # the user's own things may stand beside the install folder
    run_setup "$setup" -silent
    [ "$rc" = 0 ] && tree_is "$old_payload" && links_ok "$group" "${unix[desktop]}" "$icon"
}

# --- The sequence cut short at each step, or stopped there ------------------------------------
# In two parts of install_test: kills (the setup killed) and stops (the rest).
# Steps as numbered by InstallStep; the unpacking step before the given entry.
declare -A step_numbers=([payload]=0 [checked]=1 [unpacking]=2 [unpacked]=3 [free]=4 [aside]=5 [in-place]=6
    [old-removed]=7 [linked]=8)
if part kills; then
kill_points=("payload 0 old" "checked 0 old" "unpacking 0 old" "unpacking 1 old" "unpacking 10 old"
    "unpacking 19 old" "unpacked 0 old" "free 0 old" "aside 0 old" "in-place 0 new" "old-removed 0 new"
    "linked 0 new")
for point in "${kill_points[@]}"; do
    read -r step entry outcome <<<"$point"
    first_install
    $wine "$faults" "$(wine_name "$work/files/setup_next.exe")" "${step_numbers[$step]}" "$entry" kill
    expect "killed at $step $entry: cut short there" [ "$?" = 9 ]
    # Its exit status can come before the prefix's server has closed what it held open,
    # which the restart must be able to remove.
    wait_for 60 gone "$(basename "$faults")" || fail "killed at $step $entry: the process stays in the prefix"
    want=$old_payload
    [ "$outcome" = new ] && want=$next_payload
    expect "killed at $step $entry: after a restart the install folder holds the $outcome install" \
        tree_after_restart "$want"
    expect "killed at $step $entry: the next setup completes" next_setup_completes
done

fi # part kills

if part stops; then
# A stop is what the wizard asks for when the user cancels: before the exchange the new
# folder goes and the old install stays; after it, the new install gets its shortcuts.
stop_points=("start -1 old" "payload 0 old" "checked 0 old" "unpacking 10 old" "unpacked 0 old" "free 0 old"
    "aside 0 new" "in-place 0 new" "linked 0 new")
step_numbers[start]=-1
for point in "${stop_points[@]}"; do
    read -r step entry outcome <<<"$point"
    first_install
    rm -rf "$group" "${unix[desktop]}/Kestrane.lnk"
    $wine "$faults" "$(wine_name "$work/files/setup_next.exe")" "${step_numbers[$step]}" "$entry" stop
    expect "stopped at $step $entry: ended by the stop" [ "$?" = 3 ]
    want=$old_payload
    [ "$outcome" = new ] && want=$next_payload
    expect "stopped at $step $entry: nothing beside the install folder" no_leftovers
    expect "stopped at $step $entry: the tree is the $outcome install's" tree_is "$want"
    if [ "$outcome" = new ]; then
        expect "stopped at $step $entry: the new install's shortcuts" links_ok "$group" "${unix[desktop]}" "$icon"
    else
        expect "stopped at $step $entry: no shortcuts made" [ ! -e "$group" ]
    fi
    expect "stopped at $step $entry: the next setup completes" next_setup_completes
done

fi # part stops

# The real setup.exe killed part way through unpacking many files.
if part kills; then
first_install
WINEDEBUG=-all $wine "$work/files/setup_many.exe" -silent &
installer=$!
many_written() { [ "$(find "${unix[appdata]}/Ostrevo" -path '*/many/*' -type f 2>/dev/null | wc -l)" -ge 300 ]; }
wait_for 120 many_written
kill -KILL "$installer" 2>/dev/null
wait "$installer" 2>/dev/null
expect "setup killed while unpacking: the old install untouched" untouched
expect "setup killed while unpacking: its shortcuts" links_ok "$group" "${unix[desktop]}" "$icon"
expect "setup killed while unpacking: after a restart the old install, nothing beside it" \
    tree_after_restart "$old_payload"
expect "setup killed while unpacking: the next setup completes" next_setup_completes
fi # part kills

holder=
start_holder() { # what (hold, load, mutex), its target, extra argument...: until stop_holder
    rm -f "$work/held" "$work/release"
    $wine "$helper" "$1" "$2" "$(wine_name "$work/held")" "$(wine_name "$work/release")" "${@:3}" &
    holder=$!
    wait_for 60 test -e "$work/held" || fail "the helper did not start to $1 $2"
}
stop_holder() { touch "$work/release"; wait "$holder"; }

if part stops; then

# --- A damaged payload over a good install ---------------------------------------------------
first_install
second "a payload with a flipped byte in its data" 255 untouched "$work/files/setup_flipped.exe"
expect "second install, flipped byte: the unpacking failed" debug_has "***unpack "

# --- The product running ---------------------------------------------------------------------
launcher_pid=
start_launcher() { # starts the installed launcher and waits until its program and library are mapped
    $wine "$install_win\\StartUp.exe" >/dev/null 2>&1 &
    launcher_pid=$!
    wait_for 60 grep -q 'Pixavon.dll' "/proc/$launcher_pid/maps"
}
stop_launcher() { kill "$launcher_pid" 2>/dev/null; wait "$launcher_pid" 2>/dev/null; }

# The launcher's process is watched through /proc and the library is held by the 64-bit
# helper, so these run with the x86_64 twins only; the shipped images' run says so.
if [ $shipped = yes ]; then
    echo "note  the product running and a host holding its library: run with the x86_64 twins only"
else
first_install
if start_launcher; then
    listing "$work/first.txt"
    started=$SECONDS
    second "the launcher running" 255 untouched "$setup"
    expect "second install, the launcher running: waited for it 10 s first" [ $((SECONDS - started)) -ge 10 ]
    expect "second install, the launcher running: said in the debugger output" \
        debug_has "***check: $install_win\\"
else
    fail "the installed launcher did not start"
fi
stop_launcher

first_install
if start_launcher; then
    ( sleep 3; kill "$launcher_pid" ) &
    run_setup "$work/files/setup_next.exe" -silent
    expect "the launcher ending within 10 s: setup waits for it, exit status 0" [ "$rc" = 0 ]
    expect "the launcher ending within 10 s: the new tree" tree_is "$next_payload"
    expect "the launcher ending within 10 s: nothing beside it" nothing_outside
fi
stop_launcher
fi


library=$(unzip -Z1 "$old_payload" | grep -i 'pixavon\.dll$' | head -n1)
if [ $shipped = no ]; then
first_install
start_holder load "$install_win\\${library//\//\\}"
second "a host with the installed library loaded" 255 untouched "$setup"
stop_holder
fi

first_install
start_holder hold "$install_win\\StartUp.exe" delete
run_setup "$work/files/setup_next.exe" -silent
stop_holder
expect "a file held with delete sharing: no obstacle, exit status 0" [ "$rc" = 0 ]
expect "a file held with delete sharing: the new tree" tree_is "$next_payload"

# Silent mode does not look at "OnlyRun": the product may be what started the update.
first_install
start_holder mutex OnlyRun
run_setup "$work/files/setup_next.exe" -silent
stop_holder
expect "OnlyRun held, nothing in use: silent setup installs, exit status 0" [ "$rc" = 0 ]
expect "OnlyRun held, nothing in use: the new tree" tree_is "$next_payload"

fi # part stops

if part states; then

# --- What stands at setup's names before it runs ----------------------------------------------
# Each row: the name (beside the install folder), what stands there, the setup that
# runs (next: the next version, nozip: one that fails at its check, old: the build's
# own) and how (silent: setup.exe -silent; pause: the sequence as the wizard's worker
# runs it, which does not wait for files in use, paused once nothing of the old install
# is in use until the holder has the folder), its exit status, and the install
# folder afterwards (old or new payload). Before each row: a first install of the old
# payload. After it: every user file byte for byte, and then (the holder gone) the next
# plain setup completes and removes setup's own leftovers, and only those.
#   ours: what a killed setup leaves (new: killed while unpacking; old: killed after the
#     new install took the place; old-alone: killed between the renames, no install)
#   user-folder, user-file: the user's own, of that name; link-folder, link-file: a
#     symbolic link to the user's documents or to one document; held: ours (Kestrane:
#     the install), kept by a program as its working folder, so that it can be neither
#     renamed nor removed (held-2s: it lets go after 2 s)
start_states=(
    "Kestrane.~new ours silent next 0 new"
    "Kestrane.~new user-folder silent next 0 new"
    "Kestrane.~new user-file silent next 0 new"
    "Kestrane.~new link-folder silent next 0 new"
    "Kestrane.~new link-file silent next 0 new"
    "Kestrane.~new held silent next 0 new"
    "Kestrane.~old ours silent old 0 old"
    "Kestrane.~old user-folder silent next 0 new"
    "Kestrane.~old user-folder-alone silent next 0 new"
    "Kestrane.~old user-file silent next 0 new"
    "Kestrane.~old link-folder silent next 0 new"
    "Kestrane.~old link-file silent next 0 new"
    "Kestrane.~old held silent next 0 new"
    "Kestrane.~old held-alone silent next 0 new"
    "Kestrane.~old held-alone silent nozip 255 old"
    "Kestrane user-file silent next 255 -"
    "Kestrane held-2s pause next 0 new"
    "Kestrane held pause next 1 old"
)
documents=$work/documents
user_things() { # the user's documents and what of the user's stands at $user_at: listing and digests
    find "$documents" $user_at -printf '%y %p %l %s\n' | sort
    find "$documents" $user_at -type f -exec md5sum {} + | sort
}
setup_folders_beside() { # names beside the install folder that carry setup's marker
    for folder in "${unix[appdata]}/Ostrevo"/Kestrane.~*; do
        [ -f "$folder/~kestrane.setup" ] && [ ! -L "$folder" ] && echo "${folder##*/}"
    done
}
for row in "${start_states[@]}"; do
    read -r name what mode with want_rc want <<<"$row"
    label="$name $what, $with setup ($mode)"
    program=$work/files/setup_$with.exe
    [ "$with" = old ] && program=$setup
    holder=
    first_install
    rm -rf "$documents" && mkdir -p "$documents"
    for doc in a.txt b.txt c.txt; do echo "the user's $doc" >"$documents/$doc"; done
    at="${unix[appdata]}/Ostrevo/$name" at_win="${win[appdata]}\\Ostrevo\\$name"
    case $what in
    ours | held | held-2s)
        case $name in
        Kestrane.~new) $wine "$faults" "$(wine_name "$work/files/setup_next.exe")" "${step_numbers[unpacking]}" 10 kill ;;
        Kestrane.~old) $wine "$faults" "$(wine_name "$work/files/setup_next.exe")" "${step_numbers[in-place]}" 0 kill ;;
        esac ;;
    held-alone) $wine "$faults" "$(wine_name "$work/files/setup_next.exe")" "${step_numbers[aside]}" 0 kill ;;
    user-folder | user-folder-alone)
        mkdir -p "$at/inner" && echo "the user's own" >"$at/own.txt" && echo "kept" >"$at/inner/kept.txt" ;;
    user-file) [ "$name" = Kestrane ] && rm -rf "$install_dir"
        echo "the user's file named $name" >"$at" ;;
    link-folder) ln -s "$documents" "$at" ;;
    link-file) ln -s "$documents/a.txt" "$at" ;;
    esac
    [ "$what" = user-folder-alone ] && rm -rf "$install_dir"
    user_at=
    case $what in user-* | link-*) user_at=$at ;; esac
    user_things >"$work/user-before.txt"
    hold=()
    case $what in
    held) hold=(cwd "$at_win") ;;
    held-alone) hold=(cwd "$at_win") ;;
    held-2s) hold=(cwd "$at_win" 2000) ;;
    esac
    if [ "$mode" = pause ]; then
        rm -f "$temp_dir/install_faults.reached" "$temp_dir/install_faults.go"
        WINEDEBUG=-all $wine "$faults" "$(wine_name "$program")" "${step_numbers[free]}" 0 pause &
        paused=$!
        wait_for 120 test -e "$temp_dir/install_faults.reached" || fail "$label: the sequence did not reach the exchange"
        start_holder "${hold[@]}"
        started=$SECONDS
        touch "$temp_dir/install_faults.go"
        wait "$paused"
        rc=$?
    else
        [ ${#hold[@]} -gt 0 ] && start_holder "${hold[@]}"
        started=$SECONDS
        run_setup "$program" -silent
    fi
    took=$((SECONDS - started))
    [ -n "$holder" ] && stop_holder && holder=
    expect "$label: exit status $want_rc" [ "$rc" = "$want_rc" ]
    case $want in
    old) if [ "$with" = nozip ]; then
             expect "$label: the old install whole, put back by the next run" tree_after_restart "$old_payload"
         else
             expect "$label: the old install" tree_is "$old_payload"
         fi ;;
    new) expect "$label: the new install" tree_is "$next_payload" ;;
    esac
    # Both renames retry for about 3 s; the new folder's removal follows.
    [ "$what" = held ] && [ "$mode" = pause ] &&
        expect "$label: gave up within the bound (${took} s)" [ "$took" -le 15 ]
    user_things >"$work/user-after.txt"
    expect "$label: every user file kept" cmp -s "$work/user-before.txt" "$work/user-after.txt"
    # A file where the install folder goes stops every setup until the user moves it.
    [ "$name" = Kestrane ] && [ "$what" = user-file ] && rm -f "$at" && user_at=
    expect "$label: the next setup completes" next_setup_completes_beside
    expect "$label: none of setup's own folders left" [ -z "$(setup_folders_beside)" ]
    [ -n "$user_at" ] && user_things >"$work/user-after.txt" &&
        expect "$label: every user file kept after the next setup" cmp -s "$work/user-before.txt" "$work/user-after.txt"
    rm -rf "$at" "$documents"
done

fi # part states

if part stops; then

# --- The install folder a link -----------------------------------------------------------------
for linked in Kestrane Ostrevo; do
    reset
    documents=$work/documents
    rm -rf "$documents" && mkdir -p "$documents"
    for name in a.txt b.txt c.txt; do echo "the user's $name" >"$documents/$name"; done
    ls -lR "$documents" >"$work/documents-before.txt"
    if [ "$linked" = Kestrane ]; then
        rm -rf "${unix[appdata]}/Ostrevo" && mkdir -p "${unix[appdata]}/Ostrevo"
        ln -s "$documents" "$install_dir"
    else
        rm -rf "${unix[appdata]}/Ostrevo" && ln -s "$documents" "${unix[appdata]}/Ostrevo"
    fi
    run_setup "$setup" -silent
    ls -lR "$documents" >"$work/documents-after.txt"
    expect "$linked a link: exit status -1" [ "$rc" = 255 ]
    expect "$linked a link: what it points to untouched" cmp -s "$work/documents-before.txt" "$work/documents-after.txt"
    expect "$linked a link: no shortcuts" [ ! -e "$group" -a ! -e "${unix[desktop]}/Kestrane.lnk" ]
    expect "$linked a link: said in the debugger output" debug_has "is a link"
    rm -f "${unix[appdata]}/Ostrevo" "$install_dir"
done
rm -rf "$work/documents"

# --- Room counted in clusters, both trees until the exchange ----------------------------------
room_case() { # size, first setup, second setup, name
    reset
    if ! mount_small "$1"; then
        echo "skip  $4: a small volume cannot be mounted here (needs root)"
        return
    fi
    run_setup "$2" -silent
    listing "$work/first.txt"
    expect "$4: the first install fits" [ "$rc" = 0 ]
    second "$4" 255 untouched "$3"
    expect "$4: said in the debugger output" debug_has "***check: no room"
    umount_small
}
room_case 12m "$setup" "$work/files/setup_many.exe" "3000 files of 1000 bytes on 12 MiB"
room_case 8m "$work/files/setup_four.exe" "$work/files/setup_four.exe" "a payload with room only in place of the old"
fi # part stops

if part places; then

# --- Where setup starts: its working folder and where its file lies -----------------------------
# A product that updates itself starts setup with the install folder, or a folder in it,
# as working folder, or runs a setup.exe it downloaded into its own folder. Rows: mode,
# working folder and where setup.exe lies (relative to the install folder; "-" outside
# it), exit status, the install afterwards.
probe=$bin/test-bin/wizard_probe.exe
wizard_control() { # id, expected "key=value"
    $wine "$probe" state 2>/dev/null | tr -d '\r' | grep "^control $1 " | grep -qw -- "$2"
}
# The last page: its finish button in place of the cancel button.
wizard_on_last_page() { wizard_control 1002 visible=0 && wizard_control 1008 visible=1; }
wizard_gone() { ! kill -0 "$1" 2>/dev/null; }
# Installs through the wizard started in a folder: ticks the agreement, installs, and on
# the last page clears the launch box and finishes. Sets rc, debug and page (done, failed
# or none).
run_wizard_in() { # working folder (a Windows path), setup program
    WINEDEBUG=-all,warn+seh $wine "$helper" start "$1" "$(wine_name "$2")" >/dev/null 2>"$work/wine.log" &
    local started=$! id attempt
    page=none
    id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kestrane-安装向导$' 2>/dev/null | head -n1)
    if [ -n "$id" ] && wait_for 30 wizard_control 1003 visible=1; then
        eval "$(xdotool getwindowgeometry --shell "$id")"
        for attempt in 1 2 3; do  # a click before the window takes input is lost
            xdotool mousemove $((X + 30)) $((Y + 335)) click 1
            wait_for 5 wizard_control 1003 enabled=1 && break
        done
        xdotool mousemove $((X + 420)) $((Y + 366)) click 1
        if wait_for 180 wizard_on_last_page; then
            page=failed
            if wizard_control 1010 visible=1; then
                page=done
                xdotool mousemove $((X + 35)) $((Y + 310)) click 1
                wait_for 5 wizard_control 1010 checked=0
            fi
            xdotool mousemove $((X + 490)) $((Y + 366)) click 1
        fi
    fi
    wait_for 60 wizard_gone "$started" || kill "$started" 2>/dev/null
    wait "$started" 2>/dev/null
    rc=$?
    debug=$("${check[@]}" debug "$work/wine.log")
}
payload_never_written() { [ ! -e "$temp_dir/~temp.install.data.zip" ]; }

place_rows=(
    "silent . - 0 new"
    "silent client/2.1.19 - 0 new"
    "wizard . - 0 new"
    "wizard client/2.1.19 - 0 new"
    "silent - . 255 old"
    "silent . . 255 old"
    "wizard - . 255 old"
)
for row in "${place_rows[@]}"; do
    read -r mode cwd lies want outcome <<<"$row"
    what="$mode, working folder ${cwd/#-/outside}, setup.exe ${lies/#-/outside}"
    first_install
    program=$work/files/setup_next.exe
    if [ "$lies" != - ]; then
        program=$install_dir/$lies/setup.exe
        cp "$work/files/setup_next.exe" "$program"
        listing "$work/first.txt"
    fi
    # Started by a program, as a product starts its update: under the 32-bit Wine a
    # program started from the shell keeps a launcher in its working folder.
    folder=$(wine_name "$work")
    [ "$cwd" = . ] && folder=$install_win
    [ "$cwd" != - ] && [ "$cwd" != . ] && folder="$install_win\\${cwd//\//\\}"
    rm -f "$temp_dir/~temp.install.data.zip"
    started=$SECONDS
    if [ "$mode" = silent ]; then
        setup_folder=$folder run_setup "$program" -silent
        page=-
    else
        run_wizard_in "$folder" "$program"
    fi
    took=$((SECONDS - started))
    expect "$what: exit status $want" [ "$rc" = "$want" ]
    if [ "$outcome" = new ]; then
        expect "$what: the new install" tree_is "$next_payload"
        [ "$mode" = wizard ] && expect "$what: the finished page" [ "$page" = done ]
    else
        expect "$what: the install unchanged" untouched
        expect "$what: refused before the payload was written" payload_never_written
        expect "$what: said in the debugger output" debug_has "***setup cannot replace the folder it runs from"
        if [ "$mode" = silent ]; then
            # The wait for files in use alone takes 10 s.
            echo "note  $what: refused after ${took} s"
            expect "$what: no wait" [ "$took" -lt 10 ]
        else
            expect "$what: the failure page" [ "$page" = failed ]
        fi
    fi
    expect "$what: the shortcuts" links_ok "$group" "${unix[desktop]}" "$icon"
    expect "$what: the next setup completes" next_setup_completes
done

fi # part places
