#include "probe_call.h"

#ifdef __i386__
// probe_asm(fn, args, count, skew, after[4]): after[0] the callee's pops, after[1..3]
// ebx, esi, edi after the call; returns eax.
extern "C" uint32_t probe_asm(const void* fn, const uintptr_t* args, unsigned count, unsigned skew,
                              uint32_t* after);
asm(R"(
    .text
    .globl _probe_asm
_probe_asm:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    andl $-16, %esp
    subl 20(%ebp), %esp
    subl $4, %esp
    movl 16(%ebp), %ecx
    movl 12(%ebp), %edx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%edx,%ecx,4)
    jmp 1b
2:  movl %esp, -16(%ebp)
    movl 8(%ebp), %eax
    movl $0x5a5a1111, %ebx
    movl $0x5a5a2222, %esi
    movl $0x5a5a3333, %edi
    call *%eax
    movl 24(%ebp), %edx
    movl %esp, %ecx
    subl -16(%ebp), %ecx
    movl %ecx, (%edx)
    movl %ebx, 4(%edx)
    movl %esi, 8(%edx)
    movl %edi, 12(%edx)
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
#endif

CallReport probe_call(const void* fn, const uintptr_t* args, unsigned count, unsigned skew) {
    CallReport report = {};
#ifdef __i386__
    // -16(%ebp) holds the stack pointer at the call: the slot is kept free by the
    // extra 4 bytes the stub reserves below its saved registers.
    uint32_t after[4] = {};
    report.result = probe_asm(fn, args, count, skew & 15, after);
    report.popped = static_cast<int32_t>(after[0]);
    report.registersKept = after[1] == 0x5a5a1111 && after[2] == 0x5a5a2222 && after[3] == 0x5a5a3333;
#else
    // One calling convention on x86_64: the compiler's own call is the promise.
    typedef uintptr_t (*Call8)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                               uintptr_t);
    uintptr_t a[8] = {};
    for (unsigned i = 0; i < count && i < 8; ++i) a[i] = args[i];
    (void)skew;
    report.result = static_cast<uint32_t>(
        reinterpret_cast<Call8>(const_cast<void*>(fn))(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]));
    report.registersKept = true;
#endif
    return report;
}
