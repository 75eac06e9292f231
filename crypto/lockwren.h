/* Exports of Lockwren.dll: whole-file encryption in the kit's encrypted-file format.
   Arguments are zero-terminated UTF-16 paths and passphrase; they are converted to the
   ANSI code page before use. Results: the LockwrenCode values of my_aes.h
   (0, -2, -1, 3, 6, 7, 8, 9, 10). The destination must not be the source. */
#ifndef LOCKWREN_H
#define LOCKWREN_H

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t __cdecl hwl_encrypt_file(const wchar_t* source, const wchar_t* destination,
                                 const wchar_t* passphrase);
int32_t __cdecl hwl_decrypt_file(const wchar_t* source, const wchar_t* destination,
                                 const wchar_t* passphrase);

#ifdef __cplusplus
}
#endif

#endif
