#include "slideshow/SlideText.h"

#include <cwctype>

namespace {
void Trim(std::wstring* text) {
    size_t end = text->size();
    while (end > 0 && std::iswspace((*text)[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && std::iswspace((*text)[begin])) ++begin;
    *text = text->substr(begin, end - begin);
}
}  // namespace

void SplitText(std::wstring text, wchar_t separator, std::vector<std::wstring>* list) {
    Trim(&text);
    while (!text.empty()) {
        const size_t at = text.find(separator);
        if (at == std::wstring::npos) {
            list->push_back(text);
            return;
        }
        list->push_back(text.substr(0, at));
        text.erase(0, at + 1);
        Trim(&text);
    }
}
