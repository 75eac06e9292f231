// Splitting the list values of the slideshow settings.
#pragma once

#include <string>
#include <vector>

// Appends the pieces of text, cut at separator, to list. White space around the text
// and after each separator is dropped; white space just before a separator stays. A
// trailing separator adds no piece; two in a row, or a leading one, add an empty piece.
void SplitText(std::wstring text, wchar_t separator, std::vector<std::wstring>* list);
