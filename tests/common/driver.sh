# Sourced by the drivers that run setup and the uninstaller end to end in a Wine prefix
# of their own: checks and their tally, waiting, the prefix itself, and the product's
# folders as the programs see them.

failed=0
pass() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failed=$((failed + 1)); }
expect() { # description, command...: passes when the command succeeds
    local what=$1; shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
# part NAME: whether this run does the scenarios of part NAME. A long driver is
# registered once per part (KESTRANE_TEST_PART), so that its parts run side by side;
# run without a part, it does them all.
part() { [ -z "${KESTRANE_TEST_PART:-}" ] || [ "$KESTRANE_TEST_PART" = "$1" ]; }
# wine_tool PROGRAM ARGS...: one of Wine's own programs (reg, winepath). Wine now and then
# cannot start one on a busy machine and says "ShellExecuteEx" instead: asked again then,
# up to 30 s. Its standard output is printed once it ran.
wine_tool() {
    local out status deadline=$((SECONDS + 30))
    while :; do
        out=$($wine "$@")
        status=$?
        if [ $status = 0 ] || ! grep -q ShellExecuteEx <<<"$out" || [ $SECONDS -ge $deadline ]; then break; fi
        sleep 0.2
    done
    [ -z "$out" ] || printf '%s\n' "$out"
    return $status
}
wait_for() { # seconds, command...
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Pictures of a window, compared between runs and between the twins, are taken once it
# has stopped changing, not at a moment that happens to come after its last paint.
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
settled_picture() { # file, command... (run with the file to write the picture to)
    local file=$1
    shift
    "$@" "$file.previous.png"
    wait_for 20 picture_again "$file" "$@"
    local status=$?
    rm -f "$file.previous.png"
    return $status
}
picture_again() { # file, command...
    local file=$1
    shift
    "$@" "$file" || return 1
    same_image "$file" "$file.previous.png" && return 0
    cp "$file" "$file.previous.png"
    return 1
}

# The images a driver runs, from KESTRANE_IMAGES: "x86_64", the x86_64 twins of this
# build tree, or "i686", the shipped images exactly as they are in build/dist (under the
# 32-bit Wine). Sets $images (their folder), $images_tree (the build tree that made them,
# whose payload.zip is the one inside setup.exe) and $shipped (yes for build/dist).
images=$KESTRANE_BINARY_DIR/bin images_tree=$KESTRANE_BINARY_DIR shipped=no
if [ "${KESTRANE_IMAGES:-x86_64}" = i686 ]; then
    images=${KESTRANE_DIST_DIR:?} images_tree=${KESTRANE_I686_DIR:?} shipped=yes
fi
# The build's helper programs and skindemo of the images' architecture.
images_bin=$images_tree/bin

# new_prefix WORK [DLL overrides]: a fresh prefix and HOME in WORK (with WORK/files for
# fixtures), a copy of the build tree's template, its server kept up between the many
# short runs and stopped when the driver ends. Sets $wine, which runs a program as on
# Chinese Windows (ANSI code page 936).
new_prefix() {
    export WINEPREFIX=$1/prefix HOME=$1/home WINEDEBUG=-all
    export WINEDLLOVERRIDES=${2:-mscoree,mshtml=} DISPLAY=${KESTRANE_DISPLAY:-:77}
    wine="env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64"
    if [ $shipped = yes ]; then
        # shellcheck source=../../scripts/wine32.sh
        source "$KESTRANE_SOURCE_DIR/scripts/wine32.sh"
        wine32_use || { echo "FAIL  the shipped images cannot run"; exit 1; }
        wine="env LC_ALL=zh_CN.UTF-8 $wine32"
    fi
    trap '/usr/lib/wine/wineserver -k 2>/dev/null' EXIT
    # shellcheck source=../../scripts/wine-prefix.sh
    source "$KESTRANE_SOURCE_DIR/scripts/wine-prefix.sh"
    rm -rf "$1/files" && mkdir -p "$1/files"
    wine_prefix_copy "$1" || { echo "FAIL  no prefix of our own in $1"; exit 1; }
    wine_services_start "$WINEPREFIX" "$HOME"
}

# A Windows path as a Unix one; through drive_c, as find lists the prefix, rather than
# through the drive's link in dosdevices.
unix_path() {
    local path
    path=$(wine_tool winepath -u "$1" 2>/dev/null)
    [ "${path:0:1}" = / ] || { echo "unix_path: no answer for $1: $path" >&2; return 1; }
    path=$(realpath -m -s "$path")
    echo "${path/#"$WINEPREFIX"\/dosdevices\/c:/"$WINEPREFIX"/drive_c}"
}
wine_name() { echo "Z:${1//\//\\}"; }

# product_folders HELPER: fills win[] and unix[] with the special folders that
# `install_helper folders` prints, and sets the install folder and group paths. The
# desktop becomes a real folder in the prefix instead of Wine's link to HOME.
declare -A win unix
product_folders() {
    local name value listing
    # A prefix just copied may refuse the very first program for a moment on a busy
    # machine ("ShellExecuteEx" fails): ask again until it answers.
    folders_listed() { listing=$($wine "$1" folders 2>/dev/null) && grep -q '^appdata=[A-Za-z]:' <<<"$listing"; }
    wait_for 60 folders_listed "$1" || fail "the prefix lists no special folders: $listing"
    while IFS='=' read -r name value; do
        value=${value%$'\r'}
        win[$name]=${value%\\}
        unix[$name]=$(unix_path "${win[$name]}")
    done <<<"$listing"
    rm -f "${unix[desktop]}" && mkdir -p "${unix[desktop]}"
    install_win="${win[appdata]}\\Ostrevo\\Kestrane"
    install_dir="${unix[appdata]}/Ostrevo/Kestrane"
    temp_dir=${unix[temp]}
    group="${unix[programs]}/Corvane/Kestrane"
}
