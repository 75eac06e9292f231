#!/usr/bin/env bash
# uninstall_test driver: $1 the test program, $2 its work folder.
# Runs the in-process tests, then drives uninstall.exe with real X input in a Wine
# prefix of its own (the x86_64 twins; with KESTRANE_IMAGES=i686 the shipped images of
# build/dist, without the in-process tests), each scenario after a fresh `setup.exe -silent`: the whole removal
# (with a listing of the prefix and HOME and a registry export before and after), the
# answers that end it at the confirmation, the running marker held by another process
# or by the product's launcher, copies of the program outside the install folder, a file
# held open, the window minimised while the removal ends, a program file that is
# read-only and still in use when "完成" is pressed, and an application-data folder
# whose name the command interpreter would expand.
# Screenshots of the boxes and both pages are saved in the work folder.
set -uo pipefail
test_exe=$1 work=$2
top=$KESTRANE_SOURCE_DIR
bin=$KESTRANE_BINARY_DIR
helper=$bin/test-bin/install_helper.exe
marker=$bin/test-bin/uninstall_helper.exe
python=/usr/bin/python3
source "$top/tests/common/driver.sh"
setup=$images/setup.exe
program=$images/uninstall.exe

[ $shipped = yes ] || "$top/scripts/wine-run.sh" "$test_exe" || fail "in-process tests (uninstall_test.exe)"

# --- A prefix of our own --------------------------------------------------------------
# Without the menu builder, which rewrites HOME's menus whenever links change.
rm -rf "$work"/*.png "$work"/status.*
new_prefix "$work" "mscoree,mshtml=;winemenubuilder.exe=d"
# Wine's console host writes its defaults (HKCU\Console) the first time it opens a
# console window, which the interpreter deleting the program file does; Windows has
# them from the start. Written here, before any registry export.
$wine wineconsole cmd /c exit </dev/null >/dev/null 2>&1

product_folders "$helper"

# --- Helpers ------------------------------------------------------------------------------
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window "$1")" ]; }
no_window() { [ -z "$(window "$1")" ]; }
origin() { # window id: sets x and y, its top left on the screen
    eval "$(xdotool getwindowgeometry --shell "$1")"
    x=$X y=$Y
}
click() { # window id, x, y inside it
    origin "$1"
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
}
# xwd, not import: import grabs the X server while it reads, and polled often that
# starves Wine's own drawing and input.
pixel() { # window id, x, y: "r,g,b" of the window's pixel
    xwd -id "$1" -silent 2>/dev/null | convert xwd:- -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n1
}
shot() { # window id (the whole screen when empty), file
    if [ -n "$1" ]; then xwd -id "$1" -silent | convert xwd:- "$2"; else xwd -root -silent | convert xwd:- "$2"; fi
}
# The main window's page: 1 with the progress frame at (300, 325), 2 with the page's
# background there instead; 0 while there is no window or it is not painted yet (a
# window read before its first paint, slower under the 32-bit Wine, is neither).
page_of() {
    local id
    id=$(window "Kestrane卸载向导")
    [ -n "$id" ] || { echo 0; return; }
    case $(pixel "$id" 300 325) in
    168,168,168) echo 1 ;;
    247,250,253) echo 2 ;;
    *) echo 0 ;;
    esac
}
on_page() { [ "$(page_of)" = "$1" ]; }

runs=0
start() { # Windows path of the program to run: in the background, exit status in $status_file
    runs=$((runs + 1))
    status_file=$work/status.$runs
    rm -f "$status_file"
    ( $wine "$1" >/dev/null 2>&1; echo $? >"$status_file" ) &
}
ended() { [ -s "$status_file" ]; }
# The command interpreter that deletes the program file is started before the uninstaller
# ends: once it has ended too, what it would delete is gone or stays for good.
no_interpreter() { [ "$($wine "$helper" running cmd.exe >/dev/null 2>&1; echo $?)" = 1 ]; }
status_is() { wait_for 20 ended && [ "$(cat "$status_file")" = "$1" ]; }

# The skinned message box of a kind: notice, error or question, told apart by the
# colour of its kind icon (drawn at 16,52) at a point clear of the icon's glyph.
message_id=
kind_of() { # window id; "none" once it is no longer shown
    local r g b
    xdotool search --onlyvisible --name '^提示$' 2>/dev/null | grep -qx "$1" || { echo none; return; }
    IFS=, read -r r g b <<<"$(pixel "$1" 38 80)"
    if [ -z "$b" ]; then echo none
    elif [ "$b" -gt 150 ]; then echo question
    elif [ "$g" -gt 160 ]; then echo notice
    else echo error; fi
}
message_shown() { # kind: sets message_id when such a box is on the screen
    local id
    for id in $(xdotool search --onlyvisible --name '^提示$' 2>/dev/null); do
        if [ "$(kind_of "$id")" = "$1" ]; then message_id=$id; return 0; fi
    done
    return 1
}
await_message() { wait_for 60 message_shown "${1:-question}"; }
# Clicks a button of the box message_id until the box is gone (or shows another kind):
# a click that reaches a box before it takes input is retried.
press() { # x, y inside the box
    local kind attempt
    kind=$(kind_of "$message_id")
    for attempt in 1 2 3 4 5; do
        click "$message_id" "$1" "$2"
        wait_for 2 box_changed "$kind" && return 0
    done
    return 1
}
box_changed() { [ "$(kind_of "$message_id")" != "$1" ]; }
answer_ok() { press 199 131; }          # "确定" of the two-button box
answer_single_ok() { press 252 131; }   # "确定" of a one-button box
answer_cancel() { press 252 131; }      # "取消"
answer_close() { press 260 10; }
answer_escape() { click "$message_id" 100 70; xdotool key Escape; }

install() {
    # Whatever a failed scenario left running in the prefix ends here.
    /usr/lib/wine/wineserver -k 2>/dev/null
    /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
    rm -rf "${unix[appdata]}/Ostrevo" "${unix[programs]}/Corvane" "${unix[common_programs]}/Corvane" \
        "${unix[desktop]}/Kestrane.lnk" "${unix[common_desktop]}/Kestrane.lnk"
    $wine "$setup" -silent >/dev/null 2>&1 || fail "setup.exe -silent"
    [ -f "$install_dir/uninstall.exe" ] || fail "setup installed no uninstall.exe"
}
listing() { # file: every path of the prefix and HOME, with size and time for files
    find "$WINEPREFIX" "$HOME" \( -name '*.reg' -o -name '.update-timestamp' \) -prune -o \
        \( -type d -printf '%p|d\n' \) -o -printf '%p|%y|%s|%T@\n' | sort >"$1"
}
registry() { # file: both hives as reg exports them, without Wine's own volatile
    # settings (it keeps the mouse parameters it saw in "Temporary System Parameters",
    # and records each desktop's display under Control\Video when the desktop starts,
    # which on a busy machine may come after the first export)
    wine_tool reg export HKCU "$1.cu" /y >/dev/null 2>&1
    wine_tool reg export HKLM "$1.lm" /y >/dev/null 2>&1
    cat "$1.cu" "$1.lm" | iconv -f utf-16 -t utf-8 |
        awk '/^\[/ { skip = index($0, "[HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters") == 1 ||
                             index($0, "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\{") == 1 }
             !skip' >"$1"
    rm -f "$1.cu" "$1.lm"
}
# Lines of the listing that changed, outside the given path prefixes.
changed_outside() { # before, after, allowed prefixes...
    local before=$1 after=$2; shift 2
    diff "$before" "$after" | sed -n 's/^[<>] //p' | while IFS='|' read -r path _; do
        local ok=no prefix
        for prefix in "$@"; do
            case "$path" in "$prefix" | "$prefix"/*) ok=yes ;; esac
        done
        [ $ok = yes ] || echo "$path"
    done
}
unchanged_since() { # listing: nothing changed in the prefix or HOME
    listing "$work/now.txt"
    if ! cmp -s "$1" "$work/now.txt"; then diff "$1" "$work/now.txt" | head -n 10; return 1; fi
}
only_left() { # folder, names...: the folder holds exactly these
    [ "$(ls -A "$1" | sort)" = "$(printf '%s\n' "${@:2}" | sort)" ]
}

# --- The whole removal ------------------------------------------------------------------------
install
# Links of the product's name in both Startup folders, which the product may add.
for startup in "${unix[startup]}" "${unix[common_startup]}"; do
    mkdir -p "$startup" && cp "$group/Kestrane.lnk" "$startup/Kestrane.lnk"
done
mkdir -p "${unix[common_desktop]}" && cp "$group/Kestrane.lnk" "${unix[common_desktop]}/Kestrane.lnk"
# Data the product wrote into its folder: enough files that the first page shows a while.
mkdir -p "$install_dir/data"
(cd "$install_dir/data" && seq 1 1500 | xargs touch)
chmod a-w "$install_dir/LocalConfig.xml"  # read-only to Wine, as the product may leave a file
listing "$work/before.txt"
registry "$work/before.reg"

start "$install_win\\uninstall.exe"
if await_message; then
    origin "$message_id"
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
    expect "confirmation: centred on the screen" \
        [ "$x,$y" = "$(((screen_w - 286) / 2)),$(((screen_h - 148) / 2))" ]
    shot "$message_id" "$work/confirmation.png"
    expect "confirmation: no main window yet" no_window "Kestrane卸载向导"
    answer_ok
    seen_first=no
    deadline=$((SECONDS + 60))
    while [ $SECONDS -lt $deadline ]; do
        page=$(page_of)
        if [ "$page" = 1 ] && [ $seen_first = no ]; then
            seen_first=yes
            shot "$(window "Kestrane卸载向导")" "$work/page1.png"
        fi
        [ "$page" = 2 ] && break
        sleep 0.05
    done
    expect "'确定': the main window on page 1 first" [ $seen_first = yes ]
    expect "then page 2" on_page 2
    main=$(window "Kestrane卸载向导")
    settled_picture "$work/page2.png" shot "$main" || fail "page2.png: the window did not settle"
    expect "product links and group gone, Corvane stays" \
        [ ! -e "$group" -a -d "${unix[programs]}/Corvane" -a ! -e "${unix[desktop]}/Kestrane.lnk" ]
    expect "both Startup links gone" \
        [ ! -e "${unix[startup]}/Kestrane.lnk" -a ! -e "${unix[common_startup]}/Kestrane.lnk" ]
    expect "the all-users desktop link stays beside the user's desktop" [ -e "${unix[common_desktop]}/Kestrane.lnk" ]
    expect "the install folder holds only the running program (read-only file gone)" \
        only_left "$install_dir" uninstall.exe
    expect "the process still runs on the finish page" bash -c "! [ -s '$status_file' ]"
    click "$main" 490 366  # "完成"
    expect "'完成': the process ends at once" wait_for 3 ended
    expect "'完成': exit status 0" status_is 0
    expect "the program file disappears shortly after" wait_for 15 test ! -e "$install_dir/uninstall.exe"
    expect "the install folder itself stays, empty" only_left "$install_dir"
    listing "$work/after.txt"
    outside=$(changed_outside "$work/before.txt" "$work/after.txt" "$install_dir" "$group" \
        "${unix[startup]}/Kestrane.lnk" "${unix[common_startup]}/Kestrane.lnk" "${unix[desktop]}/Kestrane.lnk")
    expect "nothing changed outside the install folder and the link places" [ -z "$outside" ]
    [ -z "$outside" ] || echo "$outside" | head -n 10
    registry "$work/after.reg"
    expect "no registry value changed" cmp -s "$work/before.reg" "$work/after.reg"
    cmp -s "$work/before.reg" "$work/after.reg" || diff "$work/before.reg" "$work/after.reg" | head -n 10
else
    fail "no confirmation box"
fi

# --- Ending at the confirmation ------------------------------------------------------------------
install
listing "$work/before.txt"
for answer in answer_cancel answer_close answer_escape; do
    start "$install_win\\uninstall.exe"
    if ! await_message; then fail "$answer: no confirmation box"; continue; fi
    $answer
    ok=yes
    deadline=$((SECONDS + 20))
    until ended || [ $SECONDS -ge $deadline ]; do
        has_window "Kestrane卸载向导" && ok=no
        sleep 0.1
    done
    expect "$answer: the program ends" ended
    expect "$answer: no main window on the way" [ $ok = yes ]
    expect "$answer: nothing changed" unchanged_since "$work/before.txt"
done

# --- The running marker held elsewhere ---------------------------------------------------------------
rm -f "$work/files/ready" "$work/files/release"
$wine "$marker" mutex "$(wine_name "$work/files/ready")" "$(wine_name "$work/files/release")" &
holder=$!
wait_for 30 test -e "$work/files/ready" || fail "the marker helper did not start"
start "$install_win\\uninstall.exe"
if await_message; then
    answer_ok
    if await_message notice; then
        shot "$message_id" "$work/running.png"
        answer_single_ok
        expect "marker held: the running message after the confirmation, then exit 0" status_is 0
    else
        fail "marker held: no running message"
    fi
    expect "marker held: no main window, nothing removed" \
        bash -c "[ -z \"\$(xdotool search --onlyvisible --name '^Kestrane卸载向导\$')\" ]"
    expect "marker held: nothing changed" unchanged_since "$work/before.txt"
else
    fail "marker held: no confirmation box"
fi
touch "$work/files/release"
wait "$holder"

# The product's launcher running: it holds the marker as the product does.
$wine "$install_win\\StartUp.exe" >/dev/null 2>&1 &
launcher=$!  # the launcher's own process: wine runs the program in it
expect "the launcher holds OnlyRun while it runs" wait_for 30 $wine "$marker" held OnlyRun
# The slideshow shown: it has read (and tidied) its settings by then.
slideshow_shown() {
    local id
    for id in $(xdotool search --onlyvisible --classname startup.exe 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Width: 650' && xwininfo -id "$id" | grep -q 'Height: 380' && return 0
    done
    return 1
}
expect "the launcher shows its slideshow" wait_for 60 slideshow_shown
listing "$work/launched.txt"
listing_again() { listing "$work/now.txt"; cmp -s "$work/launched.txt" "$work/now.txt" || { cp "$work/now.txt" "$work/launched.txt"; false; }; }
wait_for 30 listing_again || fail "the launcher kept changing the prefix"
start "$install_win\\uninstall.exe"
if await_message; then
    answer_ok
    if await_message notice; then
        answer_single_ok
        expect "launcher running: the running message after the confirmation, then exit 0" status_is 0
    else
        fail "launcher running: no running message"
    fi
    expect "launcher running: nothing removed" unchanged_since "$work/launched.txt"
else
    fail "launcher running: no confirmation box"
fi
kill "$launcher" 2>/dev/null
wait "$launcher" 2>/dev/null
wait_for 20 bash -c "! $wine '$marker' held OnlyRun" || fail "the launcher's marker outlived it"

# A second uninstaller while the first shows its finish page.
start "$install_win\\uninstall.exe"
if await_message; then
    answer_ok
    wait_for 60 on_page 2 || fail "first uninstaller: no finish page"
    first_main=$(window "Kestrane卸载向导")
    first_status=$status_file
    start "$install_win\\uninstall.exe"
    if await_message; then
        answer_ok
        if await_message notice; then
            answer_single_ok
            expect "second uninstaller: the running message, then exit 0" status_is 0
        else
            fail "second uninstaller: no running message"
        fi
    fi
    click "$first_main" 536 13  # its close button
    expect "first uninstaller closed on its finish page: it ends" wait_for 20 test -s "$first_status"
    expect "closed without '完成': no interpreter left running" wait_for 60 no_interpreter
    expect "closed without '完成': the program file stays" test -f "$install_dir/uninstall.exe"
else
    fail "first uninstaller: no confirmation box"
fi

# --- Copies outside the install folder -----------------------------------------------------------------
install
user_win=${win[appdata]%\\AppData\\Roaming}
downloads=$(unix_path "$user_win\\Downloads")/mixed
rm -rf "$downloads" && mkdir -p "$downloads/sub"
echo "keep" >"$downloads/notes.txt" && echo "keep" >"$downloads/sub/more.txt"
cp "$program" "$downloads/uninstall.exe"
cp "$program" "${unix[desktop]}/uninstall.exe"
listing "$work/before.txt"
declare -A copies=(["$downloads/uninstall.exe"]="$user_win\\Downloads\\mixed\\uninstall.exe"
                   ["${unix[desktop]}/uninstall.exe"]="${win[desktop]}\\uninstall.exe")
for copy in "${!copies[@]}"; do
    start "${copies[$copy]}"
    if await_message; then
        answer_ok
        if await_message error; then
            shot "$message_id" "$work/refusal.png"
            answer_single_ok
            expect "copy in ${copy#"$WINEPREFIX/"}: refuses, then ends" wait_for 20 ended
        else
            fail "copy in ${copy#"$WINEPREFIX/"}: no refusal"
        fi
        expect "copy in ${copy#"$WINEPREFIX/"}: no main window" no_window "Kestrane卸载向导"
        expect "copy in ${copy#"$WINEPREFIX/"}: every file survives" unchanged_since "$work/before.txt"
    else
        fail "copy in ${copy#"$WINEPREFIX/"}: no confirmation box"
    fi
done

# --- The install folder a link ------------------------------------------------------------------------
# A junction a user made to "move" the program: emptying it would empty its target.
install
moved=$HOME/moved  # inside what the listing covers
rm -rf "$moved" && mv "$install_dir" "$moved" && ln -s "$moved" "$install_dir"
echo "the user's own" >"$moved/own.txt"
listing "$work/before.txt"
start "$install_win\\uninstall.exe"
if await_message; then
    answer_ok
    if await_message error; then
        shot "$message_id" "$work/linked-refusal.png"
        answer_single_ok
        expect "install folder a link: refuses, then ends" wait_for 20 ended
    else
        fail "install folder a link: no refusal"
    fi
    expect "install folder a link: no main window" no_window "Kestrane卸载向导"
    expect "install folder a link: nothing changed, the links neither" unchanged_since "$work/before.txt"
else
    fail "install folder a link: no confirmation box"
fi
rm -f "$install_dir" && rm -rf "$moved"

# --- A file held open ---------------------------------------------------------------------------------
install
held_win="$install_win\\client\\2.1.19\\Lockwren.dll"
rm -f "$work/files/held" "$work/files/release"
$wine "$helper" hold "$held_win" "$(wine_name "$work/files/held")" "$(wine_name "$work/files/release")" &
holder=$!
wait_for 30 test -e "$work/files/held" || fail "the holding helper did not start"
start "$install_win\\uninstall.exe"
if await_message; then
    answer_ok
    wait_for 60 on_page 2 || { fail "held file: no finish page"; shot "" "$work/failed-held.png"; }
    main=$(window "Kestrane卸载向导")
    settled_picture "$work/page2-incomplete.png" shot "$main" || fail "page2-incomplete.png: the window did not settle"
    expect "held file: it and its folder chain stay, the rest goes" \
        only_left "$install_dir" uninstall.exe client
    expect "held file: still in place" test -f "$install_dir/client/2.1.19/Lockwren.dll"
    expect "held file: the uninstall link stays in its group, the way to run it again" \
        only_left "$group" 卸载Kestrane.lnk
    expect "held file: the other links are gone" [ ! -e "${unix[desktop]}/Kestrane.lnk" ]
    expect "held file: the finish page says the removal is incomplete" \
        $python - "$work/page2.png" "$work/page2-incomplete.png" <<'PY'
import sys
from PIL import Image
done, partial = (Image.open(p).convert('RGB') for p in sys.argv[1:3])
box = (25, 305, 450, 323)
sys.exit(0 if list(done.crop(box).getdata()) != list(partial.crop(box).getdata()) else 1)
PY
    click "$main" 490 366  # "完成"
    expect "held file: '完成' ends the process" status_is 0
    expect "held file: no interpreter left running" wait_for 60 no_interpreter
    expect "held file: the program file stays for the next run" test -f "$install_dir/uninstall.exe"
else
    fail "held file: no confirmation box"
fi
touch "$work/files/release"
wait "$holder"
start "$install_win\\uninstall.exe"
if await_message; then
    answer_ok
    wait_for 60 on_page 2 || fail "second run: no finish page"
    click "$(window "Kestrane卸载向导")" 490 366
    expect "second run after the release: ends" status_is 0
    expect "second run: the rest and the program file go" \
        wait_for 15 only_left "$install_dir"
    expect "second run: the uninstall link and its group go too" [ ! -e "$group" -a -d "${unix[programs]}/Corvane" ]
else
    fail "second run: no confirmation box"
fi

# --- What a setup cut short left beside the install folder -----------------------------------
# A setup killed while unpacking leaves its new folder, marked as setup's own: the
# uninstaller removes it with the install. A user's folder and file of setup's names stay.
install
$wine "$bin/test-bin/install_faults.exe" "$(wine_name "$setup")" 2 10 kill >/dev/null 2>&1
expect "setup killed while unpacking: its new folder is there, marked" \
    test -f "$install_dir.~new/~kestrane.setup"
mkdir -p "$install_dir.~old" && echo "the user's own" >"$install_dir.~old/own.txt"
echo "the user's file" >"$install_dir.~new2"
start "$install_win\\uninstall.exe"
if await_message; then
    answer_ok
    wait_for 60 on_page 2 || fail "leftovers: no finish page"
    click "$(window "Kestrane卸载向导")" 490 366
    expect "leftovers: ends" status_is 0
    expect "leftovers: setup's new folder removed" [ ! -e "$install_dir.~new" ]
    expect "leftovers: the user's folder and file of setup's names stay" \
        [ "$(cat "$install_dir.~old/own.txt")" = "the user's own" -a "$(cat "$install_dir.~new2")" = "the user's file" ]
    expect "leftovers: the install folder emptied" wait_for 15 only_left "$install_dir"
else
    fail "leftovers: no confirmation box"
fi
rm -rf "$install_dir.~old" "$install_dir.~new2"

# --- Minimised while the removal ends ------------------------------------------------------------------
# The finish page is laid out while the client rectangle is empty; "完成" must still be
# where it belongs after the window is restored.
install
mkdir -p "$install_dir/data"
(cd "$install_dir/data" && seq 1 20000 | xargs touch)  # a removal that lasts some seconds
iconic() { $wine "$marker" iconic; }
start "$install_win\\uninstall.exe"
if await_message; then
    # Minimised the moment it shows, before the removal can end.
    rm -f "$work/files/minimiser-ready"
    # It says whether the data folder was still there when the window was minimised.
    ( $wine "$marker" minimise "$(wine_name "$work/files/minimiser-ready")" "$install_win\\data" \
        >/dev/null 2>&1 ) &
    minimiser=$!
    # Watching before the answer: a slow start would otherwise miss the whole removal.
    wait_for 60 test -e "$work/files/minimiser-ready" || fail "minimised: the minimiser did not start"
    answer_ok
    wait "$minimiser"
    minimised=$?
    if [ $minimised = 0 ] && wait_for 10 iconic; then
        wait_for 120 only_left "$install_dir" uninstall.exe || fail "minimised: the removal did not end"
        sleep 1  # the last pacing steps and the finish page, laid out while minimised
        $wine "$marker" restore
        expect "minimised: restored on the finish page" wait_for 20 on_page 2
        # "完成", pressed again while the window is there: a click before the restored
        # window takes input is lost, one at the wrong place never ends it.
        press_finish() { ended || { click "$(window "Kestrane卸载向导")" 490 366; wait_for 2 ended; }; }
        finished() { wait_for 20 press_finish && status_is 0; }
        expect "minimised: '完成' is at its place after restoring, and ends the process" finished
        expect "minimised: the program file goes" wait_for 15 test ! -e "$install_dir/uninstall.exe"
    else
        fail "minimised: the window was not minimised before the removal ended (minimiser status $minimised)"
    fi
else
    fail "minimised: no confirmation box"
fi
[ -s "$status_file" ] || { xdotool search --name '^Kestrane卸载向导$' windowkill 2>/dev/null; wait_for 20 ended; }

# --- The program file read-only, and mapped by a second uninstaller at "完成" -------------------------------
install
chmod a-w "$install_dir/uninstall.exe"  # read-only to Wine
start "$install_win\\uninstall.exe"
if await_message && answer_ok && wait_for 60 on_page 2; then
    first_main=$(window "Kestrane卸载向导")
    first_status=$status_file
    start "$install_win\\uninstall.exe"
    if await_message && answer_ok && await_message notice; then
        click "$first_main" 490 366  # "完成" of the first while the second still runs
        expect "in use at '完成': the first ends" wait_for 20 test -s "$first_status"
        sleep 2
        answer_single_ok  # the second ends
        expect "in use at '完成': the second ends with 0" status_is 0
        expect "in use at '完成': the read-only program file goes once released" \
            wait_for 20 test ! -e "$install_dir/uninstall.exe"
    else
        fail "in use at '完成': no running message from the second"
    fi
else
    fail "in use at '完成': the first uninstaller did not reach its finish page"
fi

# --- "%" in the application-data folder -----------------------------------------------------------------
# The interpreter expands %OS% even inside quotes: the self-deletion must not reach the
# file at the expanded path (a decoy), and keeps its own file instead.
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
saved_appdata=$(wine_tool reg query "$shell_folders" /v AppData | tr -d '\r' | sed -n 's/^ *AppData *\(REG_[A-Z_]*\) *\(.*\)$/\1|\2/p')
percent_win='C:\users\u\p%OS%q'
mkdir -p "$WINEPREFIX/drive_c/users/u/p%OS%q"
/usr/lib/wine/wineserver -k 2>/dev/null
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
# As written, not expanded: the shell names the folder as the registry holds it.
wine_tool reg add "$shell_folders" /v AppData /t REG_SZ /d "$percent_win" /f >/dev/null 2>&1
$wine "$setup" -silent >/dev/null 2>&1 || fail "'%': setup.exe -silent"
percent_program="$percent_win\\Ostrevo\\Kestrane\\uninstall.exe"
percent_unix="$WINEPREFIX/drive_c/users/u/p%OS%q/Ostrevo/Kestrane/uninstall.exe"
if [ -f "$percent_unix" ]; then
    short=$($wine "$marker" short "$percent_program" | tr -d '\r')
    decoy_win=$($wine "$marker" expand "$short" | tr -d '\r')
    decoy=$(unix_path "$decoy_win")
    mkdir -p "$(dirname "$decoy")" && echo decoy >"$decoy"
    expect "'%': the expanded path is another file" [ "$decoy_win" != "$short" -a -f "$decoy" ]
    start "$percent_program"
    if await_message && answer_ok && wait_for 60 on_page 2; then
        click "$(window "Kestrane卸载向导")" 490 366  # "完成"
        expect "'%': '完成' ends the process" status_is 0
        expect "'%': no interpreter left running" wait_for 60 no_interpreter
        expect "'%': the decoy at the expanded path is untouched" test -f "$decoy"
        expect "'%': its own file stays, as with a path too long for the command" test -f "$percent_unix"
    else
        fail "'%': no finish page"
    fi
else
    fail "'%': setup did not install into the folder named with %"
fi
wine_tool reg add "$shell_folders" /v AppData /t "${saved_appdata%%|*}" /d "${saved_appdata#*|}" /f >/dev/null 2>&1

echo "uninstall scenarios: $failed failed"
[ "$failed" -eq 0 ]
