/*
 * Splits a message into the one or two lines the dialog draws, with widths supplied by a measuring
 * callback. Kind 1 text that contains a line feed keeps its two parts separate, and each part is
 * cut to the width. All other text is wrapped character by character into at most two lines. The
 * HDC overload measures with the device context's current font.
 */
#include "skin/MessageLines.h"

namespace {

// Only '\n' is stripped, not '\r'. Text made only of line feeds becomes empty.
std::wstring TrimLineFeeds(const std::wstring& text) {
    size_t begin = text.find_first_not_of(L'\n');
    if (begin == std::wstring::npos) return std::wstring();
    size_t end = text.find_last_not_of(L'\n');
    return text.substr(begin, end - begin + 1);
}

bool Fits(const std::wstring& text, const TextMeasure& measure) { return measure(text) <= kMessageLineWidth; }

// Two lines at most; whatever would start a third line is dropped.
MessageLines GreedyWrap(const std::wstring& text, const TextMeasure& measure) {
    MessageLines lines;
    if (Fits(text, measure)) {
        lines.first = text;
        return lines;
    }
    std::wstring running;
    for (wchar_t c : text) {
        running += c;
        if (!Fits(running, measure)) {
            // The first overflow starts line two. Measuring restarts from the overflowing
            // character, so each line is checked against the width on its own.
            if (lines.count == 2) break;
            lines.count = 2;
            running.assign(1, c);
        }
        (lines.count == 1 ? lines.first : lines.second) += c;
    }
    return lines;
}

std::wstring Truncate(const std::wstring& text, const TextMeasure& measure) {
    std::wstring running;
    for (wchar_t c : text) {
        running += c;
        if (!Fits(running, measure)) {
            running.pop_back();
            break;
        }
    }
    return running;
}

}  // namespace

MessageLines SplitMessageLines(int kind, const std::wstring& text, const TextMeasure& measure) {
    if (kind != 1) return GreedyWrap(TrimLineFeeds(text), measure);
    size_t feed = text.find(L'\n');
    if (feed == std::wstring::npos) return GreedyWrap(text, measure);
    std::wstring head = text.substr(0, feed);
    std::wstring tail = TrimLineFeeds(text.substr(feed + 1));
    // A line feed with nothing after it leaves the head to be wrapped like any other text.
    if (tail.empty()) return GreedyWrap(head, measure);
    MessageLines lines;
    lines.count = 2;
    // Each part keeps its longest prefix that fits, so nothing overflows onto another line.
    lines.first = Truncate(head, measure);
    lines.second = Truncate(tail, measure);
    return lines;
}

MessageLines SplitMessageLines(HDC dc, int kind, const std::wstring& text) {
    return SplitMessageLines(kind, text, [dc](const std::wstring& part) {
        SIZE size{};
        GetTextExtentPoint32W(dc, part.c_str(), static_cast<int>(part.size()), &size);
        return static_cast<int>(size.cx);
    });
}
