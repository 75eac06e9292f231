# Sourced: Wine prefixes copied from the build tree's template, their servers, and Xvfb
# screens on free display numbers, for tests that run side by side.

# The template: a prefix and HOME made once per build tree by `scripts/wine-env.sh up`
# (the wine_env fixture), never run in afterwards, so that copies of it are consistent.
wine_template=${KESTRANE_WINE_TEMPLATE:-${KESTRANE_WINE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/x86_64/wine}/template}

# The folders of Windows' own libraries: about 1.3 GB that Wine only reads, so a copy
# links them instead of copying them (a prefix is copied for every test).
wine_system_folders=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs)

# wine_prefix_copy FOLDER: a new prefix and HOME in FOLDER/prefix and FOLDER/home, a copy
# of the template. The links Wine made from the user's folders to the template's HOME
# point to the new HOME.
wine_prefix_copy() {
    local dest=$1 link target excludes=() folder
    [ -f "$wine_template/prefix/system.reg" ] || {
        echo "no Wine template in $wine_template (the wine_env_up fixture makes it)" >&2
        return 1
    }
    rm -rf "$dest/prefix" "$dest/home"
    mkdir -p "$dest/prefix" "$dest/home"
    for folder in "${wine_system_folders[@]}"; do excludes+=(--exclude="./$folder"); done
    tar -C "$wine_template/prefix" "${excludes[@]}" -cf - . | tar -C "$dest/prefix" -xf - || return 1
    for folder in "${wine_system_folders[@]}"; do
        [ -d "$wine_template/prefix/$folder" ] || continue
        cp -al "$wine_template/prefix/$folder" "$dest/prefix/$folder" || return 1
    done
    cp -a "$wine_template/home/." "$dest/home/" || return 1
    while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        case $target in
        "$wine_template/home" | "$wine_template/home/"*) ln -sfn "$dest/home${target#"$wine_template/home"}" "$link" ;;
        esac
    done < <(find "$dest/prefix/drive_c/users" -type l -print0)
    [ -f "$dest/prefix/drive_c/windows/system32/kernel32.dll" ]
}

# wine_services_start PREFIX HOME: the prefix's server, kept up between a test's many
# short runs, and Wine's background services, started now and detached from our output
# (a service started by a program of the test would hold the test's pipe open, and
# CTest, or a $(...) reading the program's output, would wait for it).
wine_services_start() ( # in a subshell: the 32-bit Wine's library path stays in it
    wine=/usr/lib/wine/wine64
    # shellcheck source=wine32.sh
    source "$(dirname "${BASH_SOURCE[0]}")/wine32.sh"
    wine32_use 2>/dev/null && wine=$wine32
    export WINEPREFIX=$1 HOME=$2 LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
    /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
    "$wine" wineboot </dev/null >/dev/null 2>&1
)

# wine_servers_stop FOLDER: stops the wineserver of every prefix in FOLDER (to the depth
# the tests make them), and with it every Windows process still running there.
wine_servers_stop() {
    local reg
    while IFS= read -r -d '' reg; do
        WINEPREFIX=$(dirname "$reg") /usr/lib/wine/wineserver -k </dev/null >/dev/null 2>&1
    done < <(find "$1" -maxdepth 4 -name system.reg -print0 2>/dev/null)
}

# xvfb_start FOLDER: an Xvfb screen of 1024x768 on the first display number that is free
# (the server itself takes it, so that screens started at the same moment never share a
# number); its pid in FOLDER/xvfb.pid. Sets DISPLAY.
xvfb_start() {
    local dir=$1 pid number deadline
    rm -f "$dir/xvfb.display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/xvfb.display" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/xvfb.pid"
    deadline=$((SECONDS + 60))
    until [ -s "$dir/xvfb.display" ]; do
        if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            echo "Xvfb did not start:" >&2
            cat "$dir/xvfb.log" >&2
            return 1
        fi
        sleep 0.05
    done
    number=$(tr -dc 0-9 <"$dir/xvfb.display")
    export DISPLAY=:$number
}

# xvfb_stop FOLDER: ends the Xvfb screen that xvfb_start left there, if it still runs.
xvfb_stop() {
    local pid
    pid=$(cat "$1/xvfb.pid" 2>/dev/null) || return 0
    rm -f "$1/xvfb.pid"
    # Only that Xvfb: the number may belong to another process by now.
    if [ -n "$pid" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q '^Xvfb -displayfd'; then
        kill "$pid" 2>/dev/null
        local deadline=$((SECONDS + 10))
        while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
        kill -KILL "$pid" 2>/dev/null
    fi
    return 0
}
