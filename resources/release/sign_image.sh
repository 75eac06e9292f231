#!/usr/bin/env bash
# Signs Windows images in place with osslsigncode (Authenticode, SHA-256); a signature an
# image already has is replaced.
#
# usage: sign_image.sh --cert FILE [--key FILE] [--password-file FILE] [--timestamp URL]
#                      [--description TEXT] [--time SECONDS] IMAGE...
#   --cert           a PEM certificate (chain) with --key its PEM private key, or without
#                    --key a PKCS#12 file holding both
#   --password-file  the first line is the password of the key or the PKCS#12 file; it is
#                    never put on a command line
#   --timestamp      an RFC 3161 timestamp server
#   --time           the signing time in the signature (seconds since 1970); the same
#                    image, certificate and time give the same bytes (a timestamp server's
#                    answer differs every time)
set -euo pipefail

cert='' key='' password_file='' timestamp='' description='' signing_time=''
while [ $# -gt 0 ]; do
  case "$1" in
    --cert) cert=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    --password-file) password_file=$2; shift 2 ;;
    --timestamp) timestamp=$2; shift 2 ;;
    --description) description=$2; shift 2 ;;
    --time) signing_time=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "sign_image: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -z "$cert" ] || [ $# -eq 0 ]; then
  echo "usage: sign_image.sh --cert FILE [--key FILE] [--password-file FILE] [--timestamp URL] IMAGE..." >&2
  exit 2
fi

args=(sign -h sha256)
if [ -n "$key" ]; then args+=(-certs "$cert" -key "$key"); else args+=(-pkcs12 "$cert"); fi
[ -z "$password_file" ] || args+=(-readpass "$password_file")
[ -z "$timestamp" ] || args+=(-ts "$timestamp")
[ -z "$description" ] || args+=(-n "$description")
[ -z "$signing_time" ] || args+=(-time "$signing_time")

for image in "$@"; do
  # osslsigncode writes only new files: a folder of its own beside the image.
  temp=$(mktemp -d "$image.signing.XXXXXX")
  if ! osslsigncode "${args[@]}" -in "$image" -out "$temp/signed" >"$temp/log" 2>&1; then
    echo "sign_image: $image could not be signed:" >&2
    cat "$temp/log" >&2
    rm -rf "$temp"
    exit 1
  fi
  # Written over the image, which keeps its own name, mode and links.
  cat "$temp/signed" >"$image"
  rm -rf "$temp"
done
