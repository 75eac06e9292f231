#!/usr/bin/env bash
# The rules make_payload.py keeps for a release's payload folder: the kit's files join it
# at their places, a file of the same name already there (in any letter case, as Windows
# sees it) fails and is named, and so does a folder without the launcher StartUp.exe.
# Every entry carries the one time given, whatever the files' own times.
# Argument: the work folder.
set -u
work=$1
top=${KESTRANE_SOURCE_DIR:?}
make_payload=$top/resources/setup/make_payload.py
rm -rf "$work" && mkdir -p "$work/kit"
status=0
fail() { echo "FAIL $*"; status=1; }

printf 'MZ uninstaller' >"$work/kit/uninstall.exe"
printf 'MZ crypto' >"$work/kit/Lockwren.dll"
kit=(--time 1797478009 --file "$work/kit/uninstall.exe=uninstall.exe" --file "$work/kit/Lockwren.dll=client/2.1.19/Lockwren.dll"
     --require StartUp.exe)
folder() { # name, files below it...
  local dir=$work/$1; shift
  mkdir -p "$dir"
  for f in "$@"; do mkdir -p "$(dirname "$dir/$f")"; printf 'content of %s' "$f" >"$dir/$f"; done
}
pack() { # folder name; runs make_payload, its messages in $work/NAME.err
  python3 "$make_payload" "$work/$1.zip" "${kit[@]}" --tree "$work/$1" 2>"$work/$1.err"
}

# A good folder: its own tree as it is, the kit's files beside it.
folder good StartUp.exe LocalConfig.xml client/2.1.19/Drafton.exe
if pack good; then
  listing=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$work/good.zip")
  expected=$'LocalConfig.xml\nStartUp.exe\nclient/\nclient/2.1.19/\nclient/2.1.19/Drafton.exe\nclient/2.1.19/Lockwren.dll\nuninstall.exe'
  [ "$listing" = "$expected" ] || fail "good folder packed as: $listing"
  [ "$(unzip -p "$work/good.zip" client/2.1.19/Lockwren.dll)" = "MZ crypto" ] || fail "Lockwren.dll is not the kit's"
  # 1797478009 is 2026-12-17 03:26:49 UTC; DOS times count in steps of two seconds.
  times=$(python3 -c 'import sys, zipfile; print(sorted({i.date_time for i in zipfile.ZipFile(sys.argv[1]).infolist()}))' "$work/good.zip")
  [ "$times" = "[(2026, 12, 17, 3, 26, 48)]" ] || fail "entry times are $times, not the one given"
else
  fail "a good folder was refused: $(cat "$work/good.err")"
fi

# Folders that must fail, with the name the message must carry.
check_refused() { # folder, name the message names, what
  if pack "$1"; then fail "$3: packed"; return; fi
  [ ! -e "$work/$1.zip" ] || fail "$3: an archive was left"
  grep -qF "$2" "$work/$1.err" || fail "$3: the message does not name $2: $(cat "$work/$1.err")"
}
folder own_uninstaller StartUp.exe uninstall.exe
check_refused own_uninstaller uninstall.exe "a folder with its own uninstall.exe"
folder other_case StartUp.exe Client/2.1.19/LOCKWREN.DLL
check_refused other_case Client/2.1.19/LOCKWREN.DLL "a folder with the DLL in other letter case"
folder no_launcher LocalConfig.xml client/2.1.19/Drafton.exe
check_refused no_launcher StartUp.exe "a folder without StartUp.exe"

[ "$status" -eq 0 ] && echo "ok: payload folder rules"
exit $status
