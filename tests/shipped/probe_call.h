// Calls an exported function the way its header promises a caller will, and reports
// what the call did to the caller's machine state. On i686 every export here is cdecl:
// the caller removes the arguments, so the callee must leave the stack pointer where
// the call found it, and ebx, esi, edi and ebp as they were. The call is also made
// with the stack pointer off 16-byte alignment, which 32-bit Windows callers allow.
#pragma once

#include <stdint.h>

struct CallReport {
    uint32_t result;        // eax (a bool result is its low byte)
    int32_t popped;         // bytes the callee took off the stack: 0 for cdecl
    bool registersKept;     // ebx, esi, edi (and ebp, or the report would not exist)
};

// fn: the export; args: up to 8 pointer-sized arguments, first one first; skew: bytes
// subtracted from a 16-byte aligned stack pointer before the arguments are pushed.
CallReport probe_call(const void* fn, const uintptr_t* args, unsigned count, unsigned skew);
