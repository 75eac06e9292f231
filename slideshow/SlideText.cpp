#include "slideshow/SlideText.h"

#include <cwctype>

// One pass over the text: the pieces are cut by position, never by erasing the front of
// the text (which made long lists take quadratic time).
void SplitText(std::wstring text, wchar_t separator, std::vector<std::wstring>* list) {
    size_t begin = 0, end = text.size();
    while (end > begin && std::iswspace(text[end - 1])) --end;
    for (;;) {
        while (begin < end && std::iswspace(text[begin])) ++begin;
        if (begin >= end) return;
        const size_t at = text.find(separator, begin);
        if (at == std::wstring::npos || at >= end) {
            list->push_back(text.substr(begin, end - begin));
            return;
        }
        list->push_back(text.substr(begin, at - begin));
        begin = at + 1;
    }
}
