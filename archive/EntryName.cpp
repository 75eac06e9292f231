#include "archive/EntryName.h"

#include "winutil/StringConv.h"

bool IsRelativeEntryName(const char* name) {
    if (name[0] == '\0' || name[0] == '\\') return false;
    if (name[1] == ':') return false;
    const char* start = name;
    for (const char* p = name;; p = NextAnsiChar(p)) {
        const bool end = *p == '\0';
        if (end || IsAnsiCharAt(p, '\\')) {
            if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
            if (end) return true;
            start = p + 1;
        }
    }
}
