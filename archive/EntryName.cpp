/*
 * Checks and normalises entry names, stepping with NextAnsiChar and finding separators with
 * IsAnsiCharAt.
 */
#include "archive/EntryName.h"

#include "winutil/StringConv.h"

bool IsRelativeEntryName(const char* name) {
    if (name[0] == '\0' || name[0] == '\\') return false;
    // name[0] is known non-empty here, so name[1] is readable; ':' there means a drive, as in
    // "C:x".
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

bool CleanEntryName(std::string& name) {
    std::string clean;
    const char* start = name.c_str();
    const char* last = nullptr;  // the last character of the current component
    for (const char* p = name.c_str();; p = NextAnsiChar(p)) {
        const bool end = *p == '\0';
        if (end || IsAnsiCharAt(p, '\\')) {
            const std::string component(start, p);
            if (component != ".") {
                // last stays null for an empty component, so "a\\b" or a trailing separator fails.
                if (!last || IsAnsiCharAt(last, '.') || IsAnsiCharAt(last, ' ')) return false;
                if (!clean.empty()) clean += '\\';
                clean += component;
            }
            if (end) break;
            start = p + 1;
            last = nullptr;
        } else {
            last = p;
        }
    }
    // Dropping "." components can leave "", as from ".", which fails here.
    if (!IsRelativeEntryName(clean.c_str())) return false;
    name = clean;
    return true;
}
