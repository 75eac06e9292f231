#!/usr/bin/env bash
# wizard_test driver: $1 the test program, $2 its work folder.
# Runs the in-process tests, then setup.exe's wizard under Wine in a Wine prefix of
# its own (the x86_64 twin; with KESTRANE_IMAGES=i686 the shipped image of build/dist,
# without the in-process tests), driven with real X input (xdotool) on the Xvfb screen. Control states come
# from wizard_probe (another process), pixels from screenshots, files from the disk.
# Saves a screenshot of each page at rest: wizard-page-{0,1,2}.png and wizard-page-2-failed.png.
set -uo pipefail
test_exe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
top=$KESTRANE_SOURCE_DIR
bin=$KESTRANE_BINARY_DIR
probe=$bin/test-bin/wizard_probe.exe
helper=$bin/test-bin/install_helper.exe
check=(python3 "$top/tests/install/check_install.py")
python=/usr/bin/python3

source "$top/tests/common/driver.sh"
setup=$images/setup.exe
skindemo=$images_bin/skindemo.exe

# --- In-process tests ---------------------------------------------------------------
[ $shipped = yes ] || "$top/scripts/wine-run.sh" "$test_exe" || fail "in-process tests (pacing, painter)"

# --- A prefix of our own ---------------------------------------------------------------
new_prefix "$work"
product_folders "$helper"
payload=$images_tree/resources/setup/payload.zip

# Setup variants: a runtime installer that waits for the test (so the installing page
# lasts), and a licence package that is no XML.
cp "$setup" "$work/files/setup_slow.exe"
$wine "$helper" putres "$(wine_name "$work/files/setup_slow.exe")" EXE 227 \
    "$(wine_name "$bin/test-bin/slow_runtime.exe")" ||
    fail "making setup_slow"
printf 'this is no licence package\n' >"$work/files/broken.xml"
cp "$setup" "$work/files/setup_badlicence.exe"
$wine "$helper" putres "$(wine_name "$work/files/setup_badlicence.exe")" INSTALLCONF 198 \
    "$(wine_name "$work/files/broken.xml")" || fail "making setup_badlicence"

reset() { # nothing installed, no runtime (a new prefix), nothing held
    rm -rf "${unix[appdata]}/Ostrevo" "${unix[programs]}/Corvane" "${unix[desktop]}/Kestrane.lnk" "$temp_dir"
    mkdir -p "$temp_dir" "${unix[programs]}" "${unix[desktop]}"
}

# --- Running setup and looking at it ---------------------------------------------------
status_file=$work/status
start() { # program, arguments...: runs in the background; its exit status lands in $status_file
    rm -f "$status_file"
    ( $wine "$@" >/dev/null 2>&1; echo $? >"$status_file" ) &
}
exited() { [ -s "$status_file" ]; }
exit_status() { wait_for 60 exited && cat "$status_file"; }
wizard_id=
find_wizard() { wizard_id=$(xdotool search --onlyvisible --name '^Kestrane-安装向导$' 2>/dev/null | head -1); [ -n "$wizard_id" ]; }
X=0 Y=0
wait_wizard() {
    wait_for 60 find_wizard || return 1
    eval "$(xdotool getwindowgeometry --shell "$wizard_id")"
    # Painted: the title band is blue, not the screen behind.
    wait_for 20 pixel_is_blue $((X + 275)) $((Y + 15))
}
shot() { xwd -root -silent | convert xwd:- "$1"; }
pixel_is_blue() {
    shot "$work/probe.png"
    $python -c "from PIL import Image; r,g,b=Image.open('$work/probe.png').convert('RGB').getpixel(($1,$2)); exit(0 if b>r+60 else 1)"
}
not_blue() { ! pixel_is_blue "$@"; }
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
away() { xdotool mousemove 5 5; }
state() { $wine "$probe" state 2>/dev/null | tr -d '\r'; }
control_is() { # id, expected "key=value" words...
    local line; line=$(state | grep "^control $1 ") || return 1
    local word
    for word in "${@:2}"; do grep -qw -- "$word" <<<"$line" || return 1; done
}
page_is() { # page number, from what the pages show
    case $1 in
    0) control_is 1014 visible=1 && control_is 1003 visible=1 ;;
    1) control_is 1014 visible=0 && control_is 1002 visible=1 ;;
    2) control_is 1008 visible=1 && control_is 1002 visible=0 ;;
    esac
}
bar_width() { # the bar's filled width on the screen now
    shot "$work/bar.png"
    $python - "$work/bar.png" "$X" "$Y" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
x0, y0 = int(sys.argv[2]), int(sys.argv[3])
print(sum(1 for x in range(26, 511) if im.getpixel((x0 + x, y0 + 320)) != (255, 255, 255)))
PY
}
bar_above() { [ "$(bar_width)" -gt "$1" ]; }
# Still pacing: wider than before, or resting at the 93 % ceiling (449 pixels) while
# the worker runs.
bar_running() { local width; width=$(bar_width); [ "$width" -gt "$1" ] || [ "$width" -ge 449 ]; }
window_shot() { # file: the wizard's rectangle of the screen
    shot "$work/full.png"
    convert "$work/full.png" -crop "550x385+$X+$Y" +repage "$1"
}
# The skinned message box (286x148): its top-left corner in MX, MY.
MX=0 MY=0
find_message() {
    local id geometry
    for id in $(xdotool search --onlyvisible --name '^提示$' 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry --shell "$id")
        if grep -qx 'WIDTH=286' <<<"$geometry" && grep -qx 'HEIGHT=148' <<<"$geometry"; then
            MX=$(sed -n 's/^X=//p' <<<"$geometry") MY=$(sed -n 's/^Y=//p' <<<"$geometry")
            return 0
        fi
    done
    return 1
}
wait_message() { wait_for 30 find_message; }
message_gone() { ! find_message; }
# Keys go to the window under the pointer (there is no window manager): the pointer
# goes to the box's body, with a click that activates it.
focus_message() { xdotool mousemove $((MX + 100)) $((MY + 70)) click 1; }
# The system message box of the close button, focused the same way.
system_question() {
    local id geometry
    id=$(xdotool search --onlyvisible --name '^安装向导$' 2>/dev/null | head -1)
    [ -n "$id" ] || return 1
    geometry=$(xdotool getwindowgeometry --shell "$id")
    xdotool mousemove $(( $(sed -n 's/^X=//p' <<<"$geometry") + 20 )) $(( $(sed -n 's/^Y=//p' <<<"$geometry") + 8 )) click 1
}
answer_yes() { xdotool mousemove $((MX + 198)) $((MY + 131)) click 1; }
answer_no() { xdotool mousemove $((MX + 252)) $((MY + 131)) click 1; }
message_text() { # file: the text lines of the message box now on the screen
    shot "$work/full.png"
    convert "$work/full.png" -crop "220x36+$((MX + 60))+$((MY + 51))" +repage "$1"
}
# The same text in the same kind of box, shown by skindemo, as the reference picture.
reference_text() { # kind, text, file
    local saved=$status_file
    status_file=$work/demo-status
    start "$skindemo" message "$1" "$2"
    wait_message && message_text "$3"
    focus_message
    xdotool key Return
    wait_for 30 exited
    status_file=$saved
}
# The demo payload's launcher shows the product's slideshow, a 650x380 window.
launched() { $wine "$probe" windows 2>/dev/null | tr -d '\r' | grep -q ' 650x380 '; }
not_launched() { ! launched; }
close_launched() { $wine "$probe" close 650 380; wait_for 20 not_launched; }
# Setup starts the launcher before it ends: once it has ended, a launcher that is not
# among the prefix's processes was not started.
no_launcher() { [ "$($wine "$helper" running StartUp.exe >/dev/null 2>&1; echo $?)" = 1 ] && not_launched; }
listing() { $wine "$helper" list "$install_win" | tr -d '\r' >"$1"; }
links_of() { # the target, working folder and icon of the three links
    local link
    for link in "$group/Kestrane.lnk" "$group/卸载Kestrane.lnk" "${unix[desktop]}/Kestrane.lnk"; do
        lnkinfo "$link" | grep -E '^\s*(Local path|Working directory|Icon location)'
    done
}
wizard_windows() { $wine "$probe" windows 2>/dev/null | tr -d '\r' | grep -c ' 550x385 '; }

# --- 1. The whole road: licence, installing, finished, launch ---------------------------
reset
start "$setup"
if wait_wizard; then
    expect "the window is 550x385, centred on the 1024x768 screen" \
        test "$WIDTH $HEIGHT $X $Y" = "550 385 237 191"
    shot "$work/full.png"
    expect "red corners are transparent: the screen shows through, no key red shown" \
        $python - "$work/full.png" "$X" "$Y" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
x, y = int(sys.argv[2]), int(sys.argv[3])
behind = im.getpixel((2, 2))
ok = all(im.getpixel((x + cx, y + cy)) == behind for cx, cy in ((0, 0), (549, 0), (0, 384), (549, 384)))
ok &= all(im.getpixel((x + cx, y + cy)) != behind for cx, cy in ((275, 0), (10, 10), (275, 200)))
red = sum(1 for px in range(550) for py in range(385) if im.getpixel((x + px, y + py)) == (255, 0, 0))
sys.exit(0 if ok and red == 0 else 1)
PY
    title=$($python -c "import re,sys; print(re.search(r'<Title>(.*?)</Title>', open(sys.argv[1], encoding='utf-8').read()).group(1).strip())" "$top/resources/setup/licence.xml")
    expect "the licence text is in the box" bash -c "$wine '$probe' licence | grep -qF -- '$title'"
    expect "install disabled, agreement cleared" control_is 1003 visible=1 enabled=0
    expect "agreement cleared at start" control_is 1013 checked=0
    click 420 366
    expect "a disabled install does nothing" page_is 0
    click 30 335
    expect "ticking the agreement enables install" wait_for 5 control_is 1003 enabled=1
    click 30 335
    expect "clearing it disables install again" wait_for 5 control_is 1003 enabled=0
    click 30 335
    expect "and ticking once more enables it" wait_for 5 control_is 1003 enabled=1
    away
    # The tick box keeps its hover colour (blue frame) until Wine sees the pointer
    # leave; the page's picture is of the box at rest.
    wait_for 10 not_blue $((X + 20)) $((Y + 334))
    window_shot "$work/wizard-page-0.png"
    click 420 366
    expect "install goes to page 1" wait_for 10 page_is 1
    away
    expect "the bar climbs past 1 %" wait_for 20 bar_above 4
    expect "page 2 follows, launch-now ticked" wait_for 60 control_is 1010 visible=1 checked=1
    expect "page 2 shows the finish button" page_is 2
    settled_picture "$work/wizard-page-2.png" window_shot || fail "wizard-page-2.png: the window did not settle"
    click 490 366
    expect "finish ends setup with status 0" test "$(exit_status)" = 0
    expect "finish started the launcher" wait_for 30 launched
    expect "the launcher's window closes" close_launched
    listing "$work/wizard-listing.txt"
    expect "the installed tree is the payload" "${check[@]}" tree "$payload" "$work/wizard-listing.txt" "$install_dir"
    links_of >"$work/wizard-links.txt"
    cut -f1-3 "$work/wizard-listing.txt" | sort >"$work/wizard-tree.txt"
    reset
    $wine "$setup" -silent >/dev/null 2>&1
    listing "$work/silent-listing.txt"
    cut -f1-3 "$work/silent-listing.txt" | sort >"$work/silent-tree.txt"
    links_of >"$work/silent-links.txt"
    expect "the tree (names, attributes, sizes) is the same as after -silent" \
        cmp -s "$work/wizard-tree.txt" "$work/silent-tree.txt"
    expect "the three links are the same as after -silent" \
        bash -c "[ \$(grep -c 'Local path' '$work/wizard-links.txt') = 3 ] && cmp -s '$work/wizard-links.txt' '$work/silent-links.txt'"
else
    fail "no wizard window"
fi
[ -s "$status_file" ] || { xdotool search --name '^Kestrane-安装向导$' windowkill 2>/dev/null; wait_for 20 exited; }

# --- 2. Finish with the launch-now box cleared --------------------------------------
reset
start "$setup"
if wait_wizard; then
    click 30 335; click 420 366
    if wait_for 60 control_is 1010 visible=1 checked=1; then
        click 35 310
        expect "launch-now cleared" wait_for 5 control_is 1010 checked=0
        click 490 366
        expect "finish without launch: status 0" test "$(exit_status)" = 0
        expect "finish without launch: the launcher did not run" no_launcher
    else
        fail "cleared launch: no page 2"
    fi
else
    fail "cleared launch: no wizard"
fi

# --- 3. Closing on pages 0 and 2 ends at once -------------------------------------------
for how in "close button" "Escape" "cancel button"; do
    reset
    start "$setup"
    if wait_wizard; then
        case $how in
        "close button") click 536 13 ;;
        Escape) xdotool mousemove $((X + 300)) $((Y + 150)) key Escape ;;
        "cancel button") click 490 366 ;;
        esac
        expect "page 0, $how: setup ends at once with status 0" test "$(exit_status)" = 0
    else
        fail "page 0, $how: no wizard"
    fi
done
reset
start "$setup"
if wait_wizard; then
    click 30 335; click 420 366
    wait_for 60 page_is 2
    click 536 13
    expect "page 2, close button: status 0, no launch" test "$(exit_status)" = 0
    expect "page 2, close button: the launcher did not run" no_launcher
fi

# --- 4. Page 1: the questions; No leaves the bar running --------------------------------
release() { touch "$temp_dir/wizard_release"; }
asks_and_continues() { # how, xdotool arguments that ask
    local before
    before=$(bar_width)
    xdotool "${@:2}"
    if ! wait_message; then fail "page 1, $1: no question"; return; fi
    answer_no
    wait_for 10 message_gone || { fail "page 1, $1: the question stays after 否"; return; }
    expect "page 1, $1: asks, and 否 leaves the bar running" wait_for 10 bar_running "$before"
    expect "page 1, $1: still on page 1" page_is 1
}
for round in 1 2; do
    reset
    start "$work/files/setup_slow.exe"
    if ! wait_wizard; then fail "page 1 round $round: no wizard"; release; continue; fi
    click 30 335; click 420 366
    wait_for 10 page_is 1; away
    wait_for 20 bar_above 4
    if [ $round = 1 ]; then
        # The system box of the close button: No keeps going.
        before=$(bar_width)
        click 536 13; away
        if wait_for 30 system_question; then
            xdotool key n
            expect "page 1, close: 否 on the system question leaves the bar running" wait_for 10 bar_running "$before"
        else
            fail "page 1, close: no system question"
        fi
        asks_and_continues "cancel button" mousemove $((X + 490)) $((Y + 366)) click 1 mousemove 5 5
        # Keys reach the window under the pointer (no window manager): over the body.
        body="mousemove $((X + 300)) $((Y + 150))"
        asks_and_continues "Escape" $body key Escape
        asks_and_continues "Alt+F4" $body key alt+F4
        asks_and_continues "Enter" $body key Return
        # Minimise with button 1000 and restore: controls and painting keep their places.
        state >"$work/state-before.txt"
        window_shot "$work/before-minimise.png"
        click 510 13; away
        expect "button 1000 minimises" wait_for 10 bash -c "$wine '$probe' state | grep -q 'iconic=1'"
        $wine "$probe" restore
        wait_for 10 bash -c "$wine '$probe' state | grep -q 'iconic=0'"
        painted_as_before() {
            window_shot "$work/after-restore.png"
            $python - "$work/before-minimise.png" "$work/after-restore.png" <<'PY'
import sys
from PIL import Image
a, b = (Image.open(p).convert('RGB') for p in sys.argv[1:3])
diff = [(x, y) for y in range(385) for x in range(550)
        if a.getpixel((x, y)) != b.getpixel((x, y)) and not (27 <= x < 510 and 317 <= y < 325)]
print(diff[:10]); sys.exit(0 if not diff else 1)
PY
        }
        expect "restored: the page painted at its place (all but the growing bar)" wait_for 10 painted_as_before
        state >"$work/state-after.txt"
        expect "restored: every control at its place" \
            cmp -s <(grep '^control' "$work/state-before.txt") <(grep '^control' "$work/state-after.txt")
        # The installing page at rest: the bar at its ceiling while the runtime's installer
        # runs (the picture compared between the twins).
        away
        expect "the bar rests at 93 % while the worker runs" wait_for 60 bar_above 448
        settled_picture "$work/wizard-page-1.png" window_shot || fail "wizard-page-1.png: the window did not settle"
        # Enter once more, and 是: setup ends while the worker runs.
        xdotool $body key Return
        if wait_message; then answer_yes; else fail "page 1, Enter: no question"; fi
        expect "page 1, 是: setup ends with status 0" test "$(exit_status)" = 0
    else
        click 536 13; away
        if wait_for 30 system_question; then
            xdotool key y
            expect "page 1, close and Yes: setup ends with status 0" test "$(exit_status)" = 0
        else
            fail "page 1, close: no system question"
        fi
    fi
    release
    [ -s "$status_file" ] || { xdotool search --name '^Kestrane-安装向导$' windowkill 2>/dev/null; wait_for 20 exited; }
done

# --- 5. A failed install: a file of the install folder held open -------------------------
reset
mkdir -p "$install_dir" && printf 'old launcher' >"$install_dir/StartUp.exe"
rm -f "$work/held" "$work/release-held"
( $wine "$helper" hold "$install_win\\StartUp.exe" "$(wine_name "$work/held")" "$(wine_name "$work/release-held")" ) &
wait_for 30 test -e "$work/held"
start "$setup"
if wait_wizard; then
    click 30 335; click 420 366
    expect "failed install: page 2 comes" wait_for 60 page_is 2
    expect "failed install: no launch offered" control_is 1010 visible=0
    settled_picture "$work/wizard-page-2-failed.png" window_shot || fail "wizard-page-2-failed.png: the window did not settle"
    expect "failed install: its own text in the completion text's place" \
        $python - "$work/wizard-page-2.png" "$work/wizard-page-2-failed.png" <<'PY'
import sys
from PIL import Image
ok_page, failed_page = (Image.open(p).convert('RGB') for p in sys.argv[1:3])
inside = lambda x, y: 25 <= x < 450 and 275 <= y < 293
diff = [(x, y) for y in range(240, 350) for x in range(550) if ok_page.getpixel((x, y)) != failed_page.getpixel((x, y))]
text = [p for p in diff if inside(*p)]
# Elsewhere only the launch-now box differs: it is not shown.
other = [p for p in diff if not inside(*p) and not (25 <= p[0] < 550 and 300 <= p[1] < 320)]
print(len(text), other[:10]); sys.exit(0 if len(text) > 50 and not other else 1)
PY
    click 490 366
    expect "failed install: finish ends with status -1" test "$(exit_status)" = 255
    expect "failed install: nothing launched" no_launcher
else
    fail "failed install: no wizard"
fi
touch "$work/release-held"

# --- 6. A second setup, "OnlyRun" held, a broken licence package ------------------------
refused() { # description, kind, expected text, wizard windows already shown, program...
    local what=$1 kind=$2 text=$3 wizards=$4; shift 4
    start "$@"
    if ! wait_message; then fail "$what: no message"; return; fi
    expect "$what: no wizard window of its own" test "$(wizard_windows)" = "$wizards"
    message_text "$work/message.png"
    focus_message
    xdotool key Return
    expect "$what: status 0" test "$(exit_status)" = 0
    reference_text "$kind" "$text" "$work/reference.png"
    expect "$what: the message reads \"$text\"" same_image "$work/message.png" "$work/reference.png"
}
reset
start "$setup"
if wait_wizard; then
    first_status=$status_file
    status_file=$work/second-status
    refused "second setup" 0 "安装程序已经运行！" 1 "$setup"
    status_file=$first_status
    expect "the first setup is still on page 0" page_is 0
    click 536 13
    wait_for 30 exited
else
    fail "second setup: no first wizard"
fi

rm -f "$work/mutex-ready" "$work/mutex-stop"
( $wine "$probe" mutex OnlyRun "$(wine_name "$work/mutex-ready")" "$(wine_name "$work/mutex-stop")" ) &
wait_for 30 test -e "$work/mutex-ready"
refused "OnlyRun held" 0 "Kestrane正在运行中，请退出后重试安装！" 0 "$setup"
touch "$work/mutex-stop"

refused "broken licence package" 1 "数据获取失败，程序安装中断！" 0 "$work/files/setup_badlicence.exe"

# --- 7. 是 on the cancel question while the payload is being unpacked ---------------------
# The old install stays whole: the window goes at once, the half-written new tree with it.
python3 - "$work/files/many.zip" "$payload" <<'PY'
import copy, os, random, sys, zipfile
sys.path.insert(0, os.environ["KESTRANE_SOURCE_DIR"] + "/resources/setup")
from ansizip import file_entry
rng = random.Random(7)
with zipfile.ZipFile(sys.argv[2]) as src, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for info in src.infolist():
        data = src.read(info)
        z.writestr(copy.copy(info), data)
    for i in range(20000):
        z.writestr(file_entry(f"many/{i // 200:03}/f{i:05}.dat"), rng.randbytes(1000))
PY
cp "$setup" "$work/files/setup_many.exe"
$wine "$helper" putres "$(wine_name "$work/files/setup_many.exe")" INSTALLDATA 199 "$(wine_name "$work/files/many.zip")" ||
    fail "making setup_many"
no_wizard_window() { [ "$(wizard_windows)" = 0 ]; }
many_written() { [ "$(find "${unix[appdata]}/Ostrevo" -path '*/many/*' -type f 2>/dev/null | wc -l)" -ge 300 ]; }
reset
$wine "$setup" -silent >/dev/null 2>&1 || fail "cancel while unpacking: the first install"
listing "$work/old.txt"
start "$work/files/setup_many.exe"
if wait_wizard; then
    click 30 335; click 420 366
    if wait_for 120 many_written; then
        xdotool mousemove $((X + 300)) $((Y + 150)) key Return
        if wait_message; then
            answer_yes
            expect "cancel while unpacking: the window goes at once" wait_for 5 no_wizard_window
            expect "cancel while unpacking: status 0" test "$(exit_status)" = 0
            listing "$work/after-cancel.txt"
            expect "cancel while unpacking: the old install as it was" cmp -s "$work/old.txt" "$work/after-cancel.txt"
            expect "cancel while unpacking: nothing beside it" \
                [ "$(ls -A "${unix[appdata]}/Ostrevo")" = Kestrane ]
            expect "cancel while unpacking: the old links stay" \
                "${check[@]}" link "$group/Kestrane.lnk" "$install_win\\StartUp.exe" "$install_win" "$install_win\\tool.ico"
        else
            fail "cancel while unpacking: no question"
        fi
    else
        fail "cancel while unpacking: no unpacking seen"
    fi
else
    fail "cancel while unpacking: no wizard"
fi
[ -s "$status_file" ] || { xdotool search --name '^Kestrane-安装向导$' windowkill 2>/dev/null; wait_for 20 exited; }

[ $failed -eq 0 ] && echo "wizard_test driver: all passed"
[ $failed -eq 0 ]
