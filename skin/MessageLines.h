// Breaking the text of a message dialog into at most two lines of 220 pixels.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

struct MessageLines {
    int count = 1;  // 1: first only, drawn centred; 2: first above second
    std::wstring first;
    std::wstring second;
};

// Width in pixels of a text as drawn.
using TextMeasure = std::function<int(const std::wstring&)>;

const int kMessageLineWidth = 220;

// Kinds 0 and 2 wrap the whole text (line feeds at both ends removed); kind 1
// puts what follows its first line feed on the second line.
MessageLines SplitMessageLines(int kind, const std::wstring& text, const TextMeasure& measure);
// Measured with the device context's current font.
MessageLines SplitMessageLines(HDC dc, int kind, const std::wstring& text);
