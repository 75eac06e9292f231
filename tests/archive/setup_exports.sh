#!/usr/bin/env bash
# setup_exports.sh SETUP.EXE...: each setup.exe exports the archive writer by name: the
# Zipper class's members and the eight zip_* functions (narrow and wide), and nothing
# else (the class's type information goes with it).
set -uo pipefail
expected=(
  "Zipper::Zipper(char const*, char const*, bool)"
  "Zipper::~Zipper()"
  "Zipper::OpenZip(char const*, char const*, bool)"
  "Zipper::CloseZip()"
  "Zipper::GetFileInfo(Z_FileInfo&) const"
  "Zipper::AddFileToZip(char const*, bool)"
  "Zipper::AddFileToZip(char const*, char const*)"
  "Zipper::AddFileToZip(unsigned char const*, unsigned long, char const*)"
  "Zipper::AddFolderToZip(char const*, bool)"
  "Zipper::zip_file(char const*)"
  "Zipper::zip_folder(char const*, bool)"
  "Zipper::UnterminatePath(char*)"
  "Zipper::PrepareZipPath(char*)"
  "Zipper::PrepareSourcePath(char*) const"
  "Zipper::GetLastModified(char const*, _SYSTEMTIME&)"
  "vtable for Zipper"
  "zip_file(char const*, char const*)"
  "zip_file(wchar_t const*, wchar_t const*)"
  "zip_folder(char const*, bool, char const*)"
  "zip_folder(wchar_t const*, bool, wchar_t const*)"
  "zip_add_file(char const*, char const*)"
  "zip_add_file(wchar_t const*, wchar_t const*)"
  "zip_add_folder(char const*, char const*, bool)"
  "zip_add_folder(wchar_t const*, wchar_t const*, bool)"
)
allowed=("typeinfo for Zipper")
status=0
for image in "$@"; do
  if [ ! -f "$image" ]; then
    echo "FAIL  $image: missing"
    status=1
    continue
  fi
  # The names of the export table, demangled.
  exports=$(x86_64-w64-mingw32-objdump -p "$image" |
            sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[ 0-9]*\] //p' | x86_64-w64-mingw32-c++filt)
  for name in "${expected[@]}"; do
    if ! grep -qxF -- "$name" <<<"$exports"; then
      echo "FAIL  $image does not export $name"
      status=1
    fi
  done
  while IFS= read -r name; do
    known=0
    for wanted in "${expected[@]}" "${allowed[@]}"; do
      [ "$name" = "$wanted" ] && known=1
    done
    if [ $known -eq 0 ]; then
      echo "FAIL  $image also exports $name"
      status=1
    fi
  done < <(sort -u <<<"$exports")
  echo "checked $image: $(grep -c . <<<"$exports") exports"
done
exit $status
