# Sourced by the slideshow benchmarks: write_settings BUILD WORK IMAGES writes the slides'
# settings (IMAGES: the "|"-separated list, a switch time no run reaches) to WORK/lib,
# encrypted as the build does it.
write_settings() {
  local build=$1 work=$2 images=$3
  printf '[Images]\r\nswitchTime=600\r\nswitchImages=%s\r\n' "$images" >"$work/settings.ini"
  printf '%s\n' "$(sed -n 's/^KESTRANE_SLIDESHOW_PASSPHRASE:STRING=//p' "$build/CMakeCache.txt")" >"$work/passphrase.txt"
  rm -f "$work/lib/sys_window.ini"
  "$build/host-tools/bin/lockwren" --passphrase-file "$work/passphrase.txt" encrypt "$work/settings.ini" \
    "$work/lib/sys_window.ini" >/dev/null
  rm -f "$work/passphrase.txt"
}
