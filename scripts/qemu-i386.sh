#!/usr/bin/env bash
# Runs a static 32-bit x86 Linux program under user-mode emulation, on a CPU model with
# every feature the emulator offers (AES-NI and SSE2 included).
exec qemu-i386-static -cpu max "$@"
